#include "ui_common/Speichern.h"

#include "foundation/Debug.h"
#include "ui_common/Aktualisierung.h"

namespace Speichern {

Festschreibung::Stand Fuehre(const std::function<void()>& arbeit, const QString& nicht, const QString& vielleicht,
                             const std::function<void()>& auffrischen)
{
    try {
        arbeit();
    } catch (const fw::DatabaseError& fehler) {
        // The unit of work has rolled back what it did, unless the server
        // could not be asked about a COMMIT it may have done.
        const bool offen = fehler.CommitOutcomeUnknown();
        Debug::MeldeAbgelehnt(offen ? vielleicht : nicht, fehler);
        return offen ? Festschreibung::Stand::Unbekannt : Festschreibung::Stand::Rueckgaengig;
    }
    if (auffrischen)
        Aktualisierung::NachGespeichertem(auffrischen);
    return Festschreibung::Stand::Gespeichert;
}

QString VielleichtNeu::Gefunden(const QString& schluessel, const std::function<bool(const QString& id)>& da)
{
    const QString frueher = ids_.value(schluessel);
    if (frueher.isEmpty())
        return QString();
    const bool gespeichert = da(frueher);
    ids_.remove(schluessel);
    return gespeichert ? frueher : QString();
}

void VielleichtNeu::Merke(Festschreibung::Stand stand, const QString& schluessel, const QString& id)
{
    if (stand == Festschreibung::Stand::Unbekannt && !id.isEmpty())
        ids_.insert(schluessel, id);
}

} // namespace Speichern
