#pragma once

#include "platform/files/WholeFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Several installations share one local database file: its master copy lies
// in a server database folder on a mounted share, and the semaphore file
// "Zolvo.sem" in a semaphore folder on the same share records which machine
// used the database last and whether it still has it in use. At start the
// shared copy is fetched when it is newer and the database marked as in use;
// at quit the local file is stored back and the database marked as free.
//
// Two text files carry this: the installation's settings file "^P (Sema)"
// (seven lines) and the semaphore file (six lines). Both are written in UTF-8,
// each line ended by "\n", as every installation of this program writes them;
// readers take CR, LF and CRLF line ends alike, read missing lines as empty
// and ignore lines after the last one. A flag counts as on only when its line
// is exactly "1". The module keeps no state: every call reads its file again.
namespace ServerSemaphore {

// ---- the settings file "^P (Sema)" in the preferences folder

struct Einstellungen {
    bool an = false;            // 1: sharing is on
    QString semaOrdner;         // 2: folder of the semaphore file
    QString serverDBOrdner;     // 3: folder of the shared copy
    QString mountBefehl;        // 4: command line that mounts the share
    QString ejectBefehl;        // 5: command line that releases it
    bool letztenZeigen = false; // 6: show who used the database last
    QString userName;           // 7: this installation's user name
    bool operator==(const Einstellungen&) const = default;
};

// The file's bytes. Empty when a value holds a line end: it would shift the
// lines after it, and a folder would then run as a command.
QByteArray KodiereEinstellungen(const Einstellungen& werte);
Einstellungen DekodiereEinstellungen(const QByteArray& bytes);

// Path of the settings file; empty while there is no preferences folder.
QString SemaDateiPfad();

// The one reader of the settings file. Nothing when it is missing or cannot
// be read. bedenken receives why the commands in it must not run (the file
// belongs to another user or others may write it), empty when they may.
std::optional<Einstellungen> LeseSemaDatei(QString* bedenken = nullptr);
// Writes the whole file with mode 0600 (it holds the mount command, and with
// it perhaps a password); a failed write leaves the previous file as it was.
bool SchreibeSemaDatei(const Einstellungen& werte);

// The settings as the start and quit read them: lines 2 to 5, line 6 and
// line 7 into the out-parameters, true when sharing is on. A missing or
// unreadable file, or one whose commands must not run, leaves the parameters
// as they were and gives false (the log says why).
bool LeseSemaPref(QString& semaOrdner, QString& serverDBOrdner, QString& mountBefehl, QString& ejectBefehl,
                  bool& letztenZeigen, QString& userName);

// ---- the semaphore file "Zolvo.sem" in the semaphore folder

struct Semaphor {
    double zeit = 0;     // 1: moment of writing, seconds since 1970
    QString maschine;    // 2: machine that wrote it
    QString inBenutzung; // 3: "1" while that machine has the database
    QString userName;    // 4
    QString uhrzeitText; // 5: the moment's time, for display only
    QString datumText;   // 6: the moment's date, for display only
};

QByteArray KodiereSemaphor(const QDateTime& moment, const QString& maschine, bool inBenutzung, const QString& userName);
Semaphor DekodiereSemaphor(const QByteArray& bytes);

// Writes the semaphore file at the path, stamped now by this machine. Not
// written (with the system's error) leaves the previous file whole.
fw::FileWritten SchreibeDaten(const QString& datei, bool inBenutzung, const QString& userName);

// In the folder, gives a semaphore file under its older name (the settings
// file's) the name "Zolvo.sem", or removes it when both are there.
void KorrigiereSemaDatei(const QString& ordner);

// ---- this machine and the local database file

// This machine's identification: the hardware address of the first network
// interface that is not the loopback, else /etc/machine-id.
QString GetMacAdress();
// Stands in for the machine's own identification (tests). An empty function
// returns to the machine's.
using MaschinenIDQuelle = std::function<QString()>;
void SetMaschinenIDQuelle(MaschinenIDQuelle quelle);

// The local database file named in the preference file, whether it exists or
// not; empty when there is none.
QString GetDBItem();
// Its modification time in seconds since 1970; now when it does not exist.
double GetDBZeit();

// A path from the settings file as a file reference: an absolute path,
// cleaned; empty when it is none.
QString Aufloesen(const QString& pfad);

// ---- at start and at quit

// At start, before the database is opened. Ends with the force-quit flag set
// and a forced quit (fw::QuitUnwind) when the start is refused or the user
// chooses Quit; the user is asked also when the database cannot be marked
// as in use (the semaphore file not written).
void TesteSemaphore();
// At quit, after the database was closed (or when none was open); the quit
// handler skips it after a forced quit.
void SchreibeSemaphore();

// Fetches the shared copy from the folder when it is newer than the local
// file. May end with a forced quit like TesteSemaphore.
void DBAktualisieren(const QString& serverDBOrdner);
// Stores the local file as the shared copy in the folder, read through
// SQLite as one committed state of it: every save is in the copy, also those
// in a write-ahead log another program keeps beside the file.
void DBSichern(const QString& serverDBOrdner);

// Runs the user's command line in the shell; an empty one is skipped.
void StarteApp(const QString& befehl);
// The command line as the log shows it: passwords ("user:password@",
// "password=", "pass=", "passwd=") replaced by "****".
QString OhneZugangsdaten(const QString& befehl);

// True once the wait for the semaphore folder is over: more than 10 seconds
// after the start, or the folder is there.
bool IsGeladenOrTimeOut(const QString& ordner, const QDateTime& start);

// Every file this module writes goes to a temporary file beside its target
// and is renamed into place once complete. Tests cut a write off here: the
// function is asked after each piece written and returns true to stop it.
using SchreibUnterbrechung = std::function<bool(const QString& ziel, qint64 geschrieben)>;
void SetSchreibUnterbrechung(SchreibUnterbrechung unterbrechung);

// ---- texts

QString ResFehlerSema();
QString ResStarten();
QString ResLetztText();
QString ResFehlerAndereMit();
QString ResFehlerAndereOhne();
QString ResAktualisiereDB();
QString ResFehlerDBDateiNichtAufServer();
QString ResSichereDB();
QString ResFehlerDBDateiNichtServer();
QString ResSchreibeFehler();
QString ResFehlerInBenutzung();

} // namespace ServerSemaphore
