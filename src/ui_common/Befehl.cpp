#include "ui_common/Befehl.h"

#include "foundation/Debug.h"

namespace Befehl {

Festschreibung::Stand Fuehre(const std::function<void()>& arbeit, const QString& nicht, const QString& vielleicht)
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
    return Festschreibung::Stand::Gespeichert;
}

} // namespace Befehl
