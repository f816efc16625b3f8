#pragma once

#include "db/Festschreibung.h"

#include <QHash>
#include <QString>

#include <functional>

// A window's save: its write is one unit of work (Festschreibung::
// Arbeitseinheit), and the window tells the user how it ended, as the server
// says, through this one helper. Every window saves so: the main list's
// Copy, Set status and Delete, the categories' insert and delete, the
// creators window, the preferences' OK and the editor's guard
// (ProjektBearbeiten::Gesichert) through Fuehre; the import of rows, the
// exchange-file import, the table copy and the documents' folder change
// carried over, which word their outcome in a shape of their own, through
// Sage.
//
//     const Festschreibung::Stand stand = Rueckmeldung::Fuehre(
//         [&] { DBInterface::DBLoescheProjekte(ids); }, ResNichtGeloescht(), ResVielleichtGeloescht(),
//         [] { Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege); });
//
//     Rueckmeldung::Worte worte;
//     worte.nicht = [](const fw::DatabaseError& f) { return ...ResKopierFehler()... f ...; };
//     worte.vielleicht = ...;
//     const bool kopiert = Rueckmeldung::Sage(kopie.KopiereAlle(), worte) == Festschreibung::Stand::Gespeichert;
//
// Whatever way in, the helper tells the outcome once, runs the refresh
// after stored work (and only then) through Aktualisierung::
// NachGespeichertem, so that a refresh that fails never reads as a failed
// save, and returns how the work ended.
namespace Rueckmeldung {

// Runs arbeit, work on the open database in a function of src/db that
// throws its unit's error when the work did not end stored
// (Festschreibung::Ausgang::fehler: CommitOutcomeUnknown() while the work
// may be stored), and tells how it ended; the program goes on in every case.
// - Stored (also when the answer to the COMMIT was lost and the server,
//   asked afterwards, had the work): auffrischen runs as the refresh after
//   stored work (Aktualisierung::NachGespeichertem): a refresh that fails on
//   a database error says once that the work is stored and could not be
//   shown, with the cause, and never that the save failed.
// - Not stored: nicht with the cause below it (Debug::Ursache).
// - May be stored (the answer to the COMMIT lost, the server not to be asked
//   afterwards): vielleicht with the cause below it. The caller keeps in
//   mind what it needs so that the next try neither repeats the work nor
//   loses it.
// Unless the work is stored, nothing is refreshed, and the window keeps what
// the user typed. nichtAktuell, when given, is told in place of
// Aktualisierung::ResGespeichertNichtAktuell when the refresh fails: for a
// window whose own words fit what it shows then. A damaged or busy file goes on to the caller's handling
// (the unhandled-error handler, which names it) before anything is told, and
// so does every error other than the database's.
Festschreibung::Stand Fuehre(const std::function<void()>& arbeit, const QString& nicht, const QString& vielleicht,
                             const std::function<void()>& auffrischen = {}, const QString& nichtAktuell = QString());

// The words of a window that tells its outcome in a shape of its own: each
// builds the whole message, its cause included, from the error that ended
// the work. An outcome without words is not told.
struct Worte {
    // Not stored.
    std::function<QString(const fw::DatabaseError&)> nicht;
    // May be stored: the answer to the COMMIT lost, the server not to be
    // asked afterwards.
    std::function<QString(const fw::DatabaseError&)> vielleicht;
    // Stored after all: the answer to the COMMIT lost, and the server, asked
    // afterwards, had the work. Told before the refresh.
    std::function<QString(const fw::DatabaseError&)> doch;
    // Stored, its COMMIT answered: what there is to say then (the copy's
    // rows refused); empty says nothing. Told before the refresh.
    QString gespeichert;
    // Told in place of Aktualisierung::ResGespeichertNichtAktuell when the
    // refresh after stored work fails.
    QString nichtAktuell;
    // The log line of the error; none logs the error's own message. For a
    // window whose log must not keep what the database's message may quote
    // (a value it refused).
    std::function<QString(Festschreibung::Stand, const fw::DatabaseError&)> protokoll;
};

// Tells how a unit of work ended (the error that ended it logged first) in
// the window's words, and runs auffrischen after stored work as Fuehre
// does. A damaged or busy file is told as every other error here: the
// error may be another file's than the open database's (the copy's
// source), which the unhandled-error handler does not know, and the
// windows that come here have always told it in their own words.
Festschreibung::Stand Sage(const Festschreibung::Ausgang& ausgang, const Worte& worte,
                           const std::function<void()>& auffrischen = {});
// The same for work whose error the caller has logged and worded already
// (the import engine's Import::Fehlschlag): meldung, when there is one, is
// told, and auffrischen runs after stored work.
Festschreibung::Stand Sage(Festschreibung::Stand stand, const QString& meldung,
                           const std::function<void()>& auffrischen = {}, const QString& nichtAktuell = QString());

// New rows that work may have stored (its COMMIT unheard, the server not to
// be asked), by what the work was done on (the entry copied, the parent of a
// new category): work that makes new rows under new IDs, done again, would
// make them twice, so the next try first looks for the row the last one may
// have made.
class VielleichtNeu {
public:
    // The row the last try for schluessel may have made, when da finds it
    // stored: the work is done. Empty when there is none or it is not
    // stored: the work is to be done anew. The note is let go either way.
    QString Gefunden(const QString& schluessel, const std::function<bool(const QString& id)>& da);
    // Keeps the row id that a try for schluessel made in mind while the try
    // may be stored.
    void Merke(Festschreibung::Stand stand, const QString& schluessel, const QString& id);
    void Vergiss() { ids_.clear(); }

private:
    QHash<QString, QString> ids_;
};

} // namespace Rueckmeldung
