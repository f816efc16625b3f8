/*
 * Turns the end of a unit of work into at most one message box and, only for stored work, a
 * refresh, and returns the Stand so the caller can branch on it. Fuehre catches the database error
 * of arbeit, maps it to Rueckgaengig or Unbekannt and hands the words on as Worte builders to the
 * Ausgang form of Sage, which logs the error and picks the text by Stand. Both lead into the Stand
 * form of Sage, the one place that shows a message or refreshes. VielleichtNeu keeps one id per
 * key from one try to the next.
 */
#include "ui_common/Rueckmeldung.h"

#include "foundation/Debug.h"
#include "platform/application/UserSeam.h"
#include "platform/files/SystemCause.h"
#include "ui_common/Aktualisierung.h"

namespace Rueckmeldung {

Festschreibung::Stand Fuehre(const std::function<void()>& arbeit, const QString& nicht, const QString& vielleicht,
                             const std::function<void()>& auffrischen, const QString& nichtAktuell)
{
    try {
        arbeit();
    } catch (const fw::DatabaseError& fehler) {
        // A bare throw rethrows the same error object, untouched, to the outer handler, before
        // anything is logged or shown.
        if (fehler.IsDamage() || fehler.IsBusy())
            throw;
        // The unit of work has rolled back what it did, unless the server
        // could not be asked about a COMMIT it may have done.
        const auto mitUrsache = [](const QString& text) {
            // The builder holds its own copy of the text, so it stays valid after this block has
            // left.
            return [text](const fw::DatabaseError& f) { return fw::WithCause(text, Debug::Ursache(f)); };
        };
        Worte worte;
        worte.nicht = mitUrsache(nicht);
        worte.vielleicht = mitUrsache(vielleicht);
        // The error is kept in the Ausgang so the Sage it goes to can log it and word it.
        Festschreibung::Ausgang ausgang{Festschreibung::Stand::Rueckgaengig, fehler};
        if (fehler.CommitOutcomeUnknown())
            ausgang.stand = Festschreibung::Stand::Unbekannt;
        return Sage(ausgang, worte);
    }
    // Without an error the message is empty, so nothing is shown, and only the refresh runs.
    return Sage(Festschreibung::Stand::Gespeichert, QString(), auffrischen, nichtAktuell);
}

Festschreibung::Stand Sage(const Festschreibung::Ausgang& ausgang, const Worte& worte,
                           const std::function<void()>& auffrischen)
{
    if (!ausgang.fehler)
        return Sage(ausgang.stand, worte.gespeichert, auffrischen, worte.nichtAktuell);
    const fw::DatabaseError& fehler = *ausgang.fehler;
    Debug::SchreibeDebug(worte.protokoll ? worte.protokoll(ausgang.stand, fehler) : fehler.Message());
    // Any stand other than these two goes to doch; an empty builder gives an empty text, and then
    // nothing is shown.
    const std::function<QString(const fw::DatabaseError&)>& text =
        ausgang.stand == Festschreibung::Stand::Rueckgaengig ? worte.nicht
        : ausgang.stand == Festschreibung::Stand::Unbekannt  ? worte.vielleicht
                                                             : worte.doch;
    return Sage(ausgang.stand, text ? text(fehler) : QString(), auffrischen, worte.nichtAktuell);
}

Festschreibung::Stand Sage(Festschreibung::Stand stand, const QString& meldung,
                           const std::function<void()>& auffrischen, const QString& nichtAktuell)
{
    if (!meldung.isEmpty())
        fw::Seam().MessageBox(meldung);
    // The message comes first; the refresh runs only for stored work and only when a refresh is
    // given.
    if (stand == Festschreibung::Stand::Gespeichert && auffrischen)
        Aktualisierung::NachGespeichertem(auffrischen, nichtAktuell);
    return stand;
}

QString VielleichtNeu::Gefunden(const QString& schluessel, const std::function<bool(const QString& id)>& da)
{
    // QHash::value gives an empty string for a missing key, so no note and an empty note both mean
    // the work is to be done anew.
    const QString frueher = ids_.value(schluessel);
    if (frueher.isEmpty())
        return QString();
    // The note is removed only after da returns, so a da that throws leaves it in place for the
    // next try.
    const bool gespeichert = da(frueher);
    ids_.remove(schluessel);
    return gespeichert ? frueher : QString();
}

void VielleichtNeu::Merke(Festschreibung::Stand stand, const QString& schluessel, const QString& id)
{
    // Only an unanswered COMMIT leaves a note; a second Merke for the same key replaces the id.
    if (stand == Festschreibung::Stand::Unbekannt && !id.isEmpty())
        ids_.insert(schluessel, id);
}

} // namespace Rueckmeldung
