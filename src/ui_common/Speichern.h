#pragma once

#include "db/Festschreibung.h"

#include <QHash>
#include <QString>

#include <functional>

// A window's save: its write is one unit of work (Festschreibung::
// Arbeitseinheit) in a function of src/db, which throws the unit's error when
// the work did not end stored (Festschreibung::Ausgang::fehler:
// CommitOutcomeUnknown() while the work may be stored), and the window tells
// the user how it ended, as the server says, through this one function.
// Every window saves so: the main list's Copy, Set status and Delete, the
// categories' insert and delete, the creators window, the preferences' OK and
// the editor's guard (ProjektBearbeiten::Gesichert).
//
//     const Festschreibung::Stand stand = Speichern::Fuehre(
//         [&] { DBInterface::DBLoescheProjekte(ids); }, ResNichtGeloescht(), ResVielleichtGeloescht(),
//         [] { Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege); });
namespace Speichern {

// Runs arbeit and tells how it ended; the program goes on in every case.
// - Stored (also when the answer to the COMMIT was lost and the server,
//   asked afterwards, had the work): auffrischen runs as the refresh after
//   stored work (Aktualisierung::NachGespeichertem): a refresh that fails on
//   a database error says once that the work is stored and could not be
//   shown, with the cause, and never that the save failed.
// - Not stored: nicht with the cause below it (Debug::MeldeAbgelehnt).
// - May be stored (the answer to the COMMIT lost, the server not to be asked
//   afterwards): vielleicht with the cause below it. The caller keeps in
//   mind what it needs so that the next try neither repeats the work nor
//   loses it.
// Unless the work is stored, nothing is refreshed, and the window keeps what
// the user typed. A damaged or busy file and every error other than the
// database's go on to the caller's handling as before.
Festschreibung::Stand Fuehre(const std::function<void()>& arbeit, const QString& nicht, const QString& vielleicht,
                             const std::function<void()>& auffrischen = {});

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

} // namespace Speichern
