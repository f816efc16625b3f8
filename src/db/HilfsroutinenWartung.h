#pragma once

#include <QString>

namespace fw {
class Connection;
class DatabaseError;
} // namespace fw

// Maintenance of the database: the reorganisation of the File menu, the index
// rebuild, the integrity check and the removal of a stale journal file before
// a local database file is opened.
namespace Hilfsroutinen {

// Rebuilds the indexes of Kategorien, Dokumente, Projekte and Voreinstellung
// in one transaction, compacts the database, empties the category cache and
// checks a local file's integrity. With progress the shared progress window
// shows meanwhile.
void Reorganisieren(fw::Connection& db, bool fortschritt);
void ReIndex(fw::Connection& db, const QString& tabelle);
// Integrity check of the open local database file: one message per row of
// SQLite's answer that is not "ok". Nothing on a server database.
void DBIntegrity();
// Removes the journal beside the file GlobaleDaten::DatenbankPfad names when
// it is older than the file by more than five minutes and SQLite itself shows
// it is no one's: a hot journal is rolled back by opening the file first, and
// nothing is removed while another connection may be writing.
void LoescheJournalDatei();

// Tells the user that the database file is damaged or no database of the
// program, naming it and the maintenance that checks it; never the engine's
// raw text. The program's handler of such database errors (see
// fw::Application::SetDatabaseDamageHandler) and the opening use it.
void MeldeBeschaedigt(const QString& datei);
void MeldeBeschaedigt(const fw::DatabaseError& fehler);

QString ResReorgFortschritt();
QString ResDBIntegraty();
QString ResDBBeschaedigt();

} // namespace Hilfsroutinen
