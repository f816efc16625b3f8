#pragma once

#include "db/Festschreibung.h"

#include <QString>

#include <functional>

// A command of a window whose work is one unit of work
// (Festschreibung::Arbeitseinheit), told to the user as the server says how
// it ended. The work throws the unit's error when it did not end stored
// (Festschreibung::Ausgang::fehler: CommitOutcomeUnknown() while the work may
// be stored), as the write functions of src/db that run a unit of their own
// do.
//
//     const Festschreibung::Stand stand = Befehl::Fuehre(
//         [&] { DBInterface::DBLoescheProjekte(ids); }, ResNichtGeloescht(), ResVielleichtGeloescht());
//     if (stand == Festschreibung::Stand::Gespeichert)
//         Aktualisierung::MeldeGespeichert(Aktualisierung::Anlass::Eintraege);
namespace Befehl {

// Runs arbeit. Stored work says nothing here: the caller refreshes as after
// stored work. Work that is not stored, or may be, is told with nicht or
// vielleicht and the cause below it (Debug::MeldeAbgelehnt), and the program
// goes on; the caller refreshes nothing as stored. A damaged or busy file
// and every error other than the database's go on to the caller's handling
// as before.
Festschreibung::Stand Fuehre(const std::function<void()>& arbeit, const QString& nicht, const QString& vielleicht);

} // namespace Befehl
