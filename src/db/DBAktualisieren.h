#pragma once

#include <QString>

#include <memory>

namespace fw {
class Connection;
class InstanceLock;
} // namespace fw

// Guards every database before the program works with it: refuses a file it
// must not touch (write protected, locked, a dated backup copy, written by a
// newer program, too old to upgrade), brings a schema-9 database up to the
// current schema and records the running program's version in it.
//
// Every refusal shows its message, sets GlobaleDaten::ForceQuit and quits
// with fw::Quit(true), which throws fw::QuitUnwind: nothing after a refusal
// uses or changes the database. The forms ...OhneBeenden report a refusal
// instead: for the File menu's switches, which check the new database while
// the open one is still open and untouched, so the program can go on with it.
namespace DBAktualisieren {

// What the check does with a file that SQLite reads as damaged or as no
// database at all (a text file, say). The database named in the preference
// file is named to the user with MeldeBeschaedigt before the choice of
// another; a file the user has just chosen is not: its caller's refusal
// ("You selected no valid database.") is the one message, as for another
// program's SQLite file, and "Reorganize..." would work on the open
// database, not on the chosen file.
enum class Schaden { Melden, Schweigen };

// Complete check of a local database file before it is opened. Refusals
// come before any change: a refused file is left byte for byte as it was.
// Then a schema-9 file is upgraded, and the version row written when it
// holds another version. True when the file may be connected; false, with
// the file untouched, for an empty path, a file that does not connect or is
// no database of the program (the caller goes on as for a missing file),
// and a damaged file (reported as schaden says). A file that cannot be
// written, a locked one and one in a folder that cannot be written are
// refused with their name.
bool Versionspruefung(const QString& datei, Schaden schaden = Schaden::Schweigen);
// Check of a connected server database: refuses a newer schema only. False
// when it is no database of the program.
bool Versionspruefung(fw::Connection& conn);

// How a check that does not end the program came out.
enum class Pruefung {
    Brauchbar,      // may be connected and used
    KeineDatenbank, // no database of the program, or a damaged one: nothing shown
    Abgelehnt,      // refused: the refusal's message has been shown, nothing changed
};
// Versionspruefung of a chosen file, a refusal reported instead of quitting.
Pruefung VersionspruefungOhneBeenden(const QString& datei);
// The checks and the upgrade of a connected database before it is used:
// whether it is the program's, Versionspruefung and AktualisiereDB; a
// refusal (newer schema, too old, a failed upgrade, rolled back) reported
// instead of quitting.
Pruefung PruefeUndAktualisiereOhneBeenden(fw::Connection& conn, qint64 typ);

// Whether the database holds the program's settings table with the columns
// the checks read; any other database (an empty file, another program's)
// is none of the program's and is not touched.
bool IstProgrammDatenbank(fw::Connection& conn);
// The version row's value, empty without one.
QString GetDBVersion(fw::Connection& conn);

// Upgrades the file in place through a connection of its own. Nothing when
// the file cannot be written or does not connect.
void AktualisiereDB(const QString& datei);
// Upgrade of a connected database in one transaction (type 3 file, 5
// server): schema 9 is rebuilt, 8 and less refused, 10 and more untouched.
// On a server one installation upgrades at a time: another one's upgrade is
// waited for (ServerTimeouts::upgradeWaitMilliseconds, then a refusal with
// ResAktualisierungDauert), and the schema read after it.
void AktualisiereDB(fw::Connection& conn, qint64 typ);

// The stored schema number: the one "Schema" row's value read as a number
// (0 when it is none), 1 when there is no such row or more than one.
int GetDBSchema(fw::Connection& conn);
void SetDBSchema(fw::Connection& conn);
void SetDBVersion(fw::Connection& conn, const QString& version);

// Refuses a schema number above the program's own.
void TesteNeuer(int schema);
// Refuses a file whose name carries its own modification day after the
// first hyphen (a dated backup copy: "Name-YYMMDDHHMM.rsd").
void TesteBackup(const QString& datei);

// The mark that this instance has the local database file open
// (fw::InstanceLock), taken before anything reads, copies, replaces or
// deletes the file, under whatever name the file is reached. Null when the
// file is refused, untouched: another instance has it open
// (Debug::ResDBLocked), another program locks the whole file
// (ResAnderesProgramm, naming its process), or the lock cannot be asked (the file or its folder
// cannot be written, named as Versionspruefung names them; else
// ResKeineSperre with the system's cause). The refusal is Ablehnen's: with
// no database open it is a forced quit, which unwinds and never returns;
// with one open the program goes on with it, and the caller returns at once,
// but after ResDBLocked, whose text announces the end, the program quits the
// normal way (the open database's counter and preference file are stored).
std::shared_ptr<fw::InstanceLock> SperreDatei(const QString& datei);

// The properties the checks look at. Write protection is read from the mode
// bits, so that a read-only file counts as protected for root too; locked
// means the immutable or append-only attribute. (A folder in which the
// journal cannot be made refuses the file as well: ResOrdnerSchreibgeschuetzt.)
bool DateiSchreibgeschuetzt(const QString& datei);
bool DateiGesperrt(const QString& datei);

// Shows the text (placeholders already filled), sets the force-quit flag and
// quits; throws fw::QuitUnwind and never returns. Inside the ...OhneBeenden
// forms it shows textOhneEnde (the text when that is empty) and unwinds to
// the form, which reports the refusal.
[[noreturn]] void Ablehnen(const QString& text, const QString& textOhneEnde = QString());

// ---- the schema-9 rebuild

// Rebuilds the seven tables into the current form keeping every row, inside
// the caller's transaction. A failing statement ends in ResFehlerUpdateDB and
// a forced quit (the transaction rolled back).
void AktualisiereDB9(fw::Connection& conn, qint64 typ);
// Hook after a successful rebuild; nothing to do for schema 10.
void InitialisiereDB9(fw::Connection& conn, qint64 typ);
// Server only: drops the table's key constraint when the table has it.
void DropPostgreSQLPrimary(fw::Connection& conn, qint64 typ, const QString& tabelle);
// Server only: adds the table's key constraint on "id".
void AddPostgreSQLPrimary(fw::Connection& conn, qint64 typ, const QString& tabelle);

QString ResSchreibGeschuetzt();
QString ResSchreibGesperrt();
QString ResFehlerNeuer();
QString ResBackupAusgewählt();
QString ResKeinUpdate();
QString ResFehlerUpdateDB();
// The refusals as a menu command shows them: the program goes on, so they
// announce no ending.
QString ResSchreibGeschuetztOhneEnde();
QString ResSchreibGesperrtOhneEnde();
QString ResFehlerNeuerOhneEnde();
// The database's folder cannot be written (^1 the folder), and the lock that
// keeps a second instance away cannot be asked (^1 the file); the system's
// cause follows below.
// Another installation's upgrade of the same server database has not ended
// within the wait (^1 its seconds).
QString ResAktualisierungDauert();
QString ResAktualisierungDauertOhneEnde();
QString ResOrdnerSchreibgeschuetzt();
QString ResOrdnerSchreibgeschuetztOhneEnde();
QString ResKeineSperre();
QString ResKeineSperreOhneEnde();
// Another program (^2 its process ID) holds a lock over the whole file (^1).
QString ResAnderesProgramm();
QString ResAnderesProgrammOhneEnde();

} // namespace DBAktualisieren
