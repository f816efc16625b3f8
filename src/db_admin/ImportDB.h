#pragma once

#include "platform/database/DatabaseError.h"
#include "platform/files/WholeFile.h"

#include <QString>

#include <functional>
#include <optional>

// Replaces the open local database file by a copy of another database file
// that the user picks (File > Import > Database, enabled only while the open
// database is a local file). The database stays at its path: only the
// file's content is exchanged, so the preference file keeps naming it.
//
// The exchange is guarded by a backup copy beside the file ("Projects.rsd"
// keeps "Projects.rba"; it replaces one an earlier import left only once it
// and the copy of the chosen file are complete), read through the open
// connection (fw::SQLiteConnection::CopyTo): it holds every save, also those
// in a write-ahead log another program keeps beside the file. On every way
// out but success the backup is put back, byte for byte, and stays beside
// the file.
// When it cannot be put back (a full disk), the message ResWiederherstellFehler
// names the backup and the database's path instead of ResImportFehler:
// - a refusal of the version check or the upgrade (write protected, locked,
//   newer schema, too old, backup name) has shown its message and unwinds
//   as a forced quit, which then writes nothing over the restored file;
// - a database error, a failed connect or a file that is no database of the
//   program, or a damaged one, shows ResImportFehler and asks for the
//   ordinary quit (fw::Quit()), which then finds no open database.
// A failure before the exchange (the chosen file is a folder, a device or a
// pipe, the backup cannot be written, the chosen file cannot be copied)
// stops with a message and changes nothing. The chosen file is read as one
// committed state, through SQLite's copy of a database
// (fw::SQLiteConnection::CopyDatabase), so a file another program commits to
// meanwhile is never taken half before and half after a commit, and that
// program is never held up past its lock time-out: the copy holds the
// file's read lock a moment at a time and starts over after its commits
// (in write-ahead-log mode, where a reader holds no writer up, it reads in
// one go). A program that holds the file in the middle of a write
// for long, or commits to it throughout, is named: ResQuelleInArbeit. A file
// left with an unfinished transaction (ResQuelleUnvollendet) and a file in
// write-ahead-log mode in a folder that cannot be written
// (ResQuelleOrdnerNurLesbar) cannot be read without changing them, and are
// refused with their cause. A file SQLite does not read as a database is
// copied byte for byte and refused by the version check as before. The copy
// is in the program's own journal mode (a rollback journal), whatever the
// chosen file's; it goes to a temporary file beside the database and is
// renamed over it, so an interrupted copy never leaves half a database at
// the path.
//
// On success the imported file is the open local database, the backup is
// gone, the settings are saved and read afresh, the category cache emptied,
// the main window's open flag set and the main list rebuilt. An error in
// these closing steps leaves the imported file in place and reaches the
// unhandled-error handler; a rebuild that fails says that the import is
// stored (Aktualisierung::MeldeGespeichert).
namespace ImportDB {

// The whole import with its dialogs; returns however it ended.
void Importieren();

// What follows whenever another database has become the open one (this
// import, the File menu's switches): the preference file is written, the
// settings are read afresh from the database (with pufferZuerst the buffer
// is emptied before the file is written), the category cache is emptied, the
// main window's open flag set and the main list rebuilt (the broadcast
// Aktualisierung::Anlass::Datenbank). After work that stored data in the
// database (this import, a copy to a new server database) the rebuild is the
// one after stored work: its failure is told as such, never as the work's.
enum class Nach { Wechsel, Gespeichertem };
void Abschluss(bool pufferZuerst = false, Nach nach = Nach::Wechsel);

// The backup beside a database file: a trailing ".rsd" of the file name (any
// letter case) becomes ".rba", any other name gets ".rba" appended. Never
// the file itself, never a file in another folder.
QString BackupPfad(const QString& datenbankPfad);

// Copies the file to the path, written whole (fw::WholeFileWriter): the
// path holds either its old content or the whole copy. Not written when the
// copy failed or the source is no plain file (the path is unchanged).
fw::FileWritten KopiereDatei(const QString& von, const QString& nach);

// Copies the open local database (its file at pfad) to the path, written
// whole as KopiereDatei writes, as the backup above is read: through the
// program's open connection, so the copy holds every save, also those in a
// write-ahead log another program keeps beside the file, in the program's
// own journal mode (a rollback journal). What SQLite keeps beside the path
// (a log and its index, a journal: a writer's that was killed) goes with
// the file it replaces, so that nothing is read into the copy; where a
// program still uses them (its SQLite locks lie on the file or on the log's
// index: it has the file open in write-ahead-log mode, or is in the middle of
// a write), nothing is replaced and the result's error is EBUSY. With
// nothing beside the path, the file is replaced whoever has it open. When SQLite refused the copy, its error is
// in fehler (and the system's number, if any, in the result).
fw::FileWritten KopiereOffeneDatenbank(const QString& pfad, const QString& nach,
                                       std::optional<fw::DatabaseError>& fehler);

// Runs after each block that a copy of or into a file the user chose has
// written: the import's copy of the chosen file, the export's into it
// (tests cut the copy off by throwing from it, or commit to the source).
extern std::function<void(qint64 geschrieben, qint64 gesamt)> NachKopierBlock;

QString ResImportNachricht();
QString ResImportErklaerung();
QString ResGleichDatei();
QString ResImportFehler();
QString ResWiederherstellFehler();
QString ResSicherungFehler();
QString ResKopierFehler();
// Another program, or the program open on that file in another window,
// held the chosen file (^1) in the middle of a write beyond the wait, or
// committed to it during every pass of the copy: it is not read.
QString ResQuelleInArbeit();
// The same words for every copy of a database file through SQLite that the
// file's other writer stops (the import's, the copy of a file to a server):
// ^1 the file, ^2 what became of the work (with a blank after it), empty
// where the message around them says so.
QString ResDateiInArbeit();
// The chosen file (^1) holds a transaction a writer left unfinished.
QString ResQuelleUnvollendet();
// The chosen file (^1) is in write-ahead-log mode in a folder that cannot
// be written.
QString ResQuelleOrdnerNurLesbar();
QString ResKeineDatei();

} // namespace ImportDB
