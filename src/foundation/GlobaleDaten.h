#pragma once

#include "platform/database/Database.h"
#include "platform/files/InstanceLock.h"

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class Voreinstellungen;

// The state the whole program shares. The program runs on one thread, so
// these are plain variables; each is set by the part of the program that owns
// the task (mostly the application object at start-up and the settings
// object) and read everywhere else.
namespace GlobaleDaten {

// The one open database. Replaced as a whole when another database is opened;
// the connection object is owned here. Null while no database is open.
extern std::unique_ptr<fw::Connection> Datenbank;
// 3 = local SQLite file, 5 = PostgreSQL server; below 4 counts as local.
// Code asks IstServerDB() instead of comparing the number.
extern qint64 DatenbankTyp;
extern QString DatenbankPfad; // native path of the local file
extern QString DatenbankName; // server database name
extern QString DatenbankHost;
extern qint64 DatenbankPort;
extern QString DatenbankUserName;
extern QString DatenbankPassword; // never shown, logged or printed
// The mark that this instance has the local database file open, held from
// before anything is written to the file until another database takes its
// place (or the program ends): a second instance that finds it refuses the
// file. Kept over a close and reopening of the same file, and over its
// replacement by a new file (fw::WholeFileWriter hands it on). Null with a
// server database, unless the start fetches the shared database file into
// the local file (the lock is then that file's).
extern std::shared_ptr<fw::InstanceLock> DateiSperre;

// The single settings object, created by the application object after its
// constructor has opened the database and owned by the application object.
// Null until then: callers that may run earlier test it first.
extern Voreinstellungen* VorEin;

// Folder of the preference file, the semaphore settings file and the debug
// log: the program's own folder in portable mode, else the system preferences
// folder. Empty until the application object has chosen it.
extern QString PrefOrdner;

extern double LastUniqueID; // counter behind the record IDs

extern bool ForceQuit;     // quit without any close-down work
extern bool AutoBeenden;   // closing the main list quits the program
extern bool DebugAusgeben; // the debug log is on
extern bool DokuAvailable; // the user guide is in the resources folder
extern bool StoreVersion;  // running as the store edition

extern QStringList SchriftArten; // installed fonts, filled on first use

// Category number -> display text. Emptied (never replaced) whenever the
// categories or the database change.
extern QHash<QString, QString> KategorienPuffer;

// Shared palette, black until the application object fills it at start-up.
extern QColor Weiss;
extern QColor HellRot;
extern QColor DunkelRot;
extern QColor Rot;
extern QColor HellGelb;
extern QColor Gruen;
extern QColor HellGrau;
extern QColor DunkelGrau;
extern QColor Blau;
extern QColor Schwarz;

// Whether the open (or the configured) database is a server database: the
// type above 3, as the opening at start-up decides it.
bool IstServerDB();
// Closes the open database connection, if any, and lets it go.
void SchliesseDatenbank();

// Puts every global above back to its start value: no database (the
// connection is closed), no settings object, no folder, counter 0, flags and
// palette as at launch, caches empty. Tests start and end with it.
void Zuruecksetzen();

// Fixed texts, looked up afresh on every call (ZOLVO_TEXT).
QString PrefDateiName();
QString SemaDateiName();
QString SemaDateiServer();
QString Arten();
QString DokuDatei();
QString LeerEintrag();
QString KeinEintrag();

// The maker's addresses of the Help menu, read on each call from the file
// Links.txt in the resources folder (lines of a name, a tab and the
// address); an address the file lacks is an example.com placeholder.
QString MacZolvoURL();      // the product's page
QString KestraneURL();      // the maker's site
QString KestraneSMTP();     // mail link to the maker, subject "^P"
QString DatenschutzURL();   // privacy policy
QString KestraneForumURL(); // the maker's forum

} // namespace GlobaleDaten
