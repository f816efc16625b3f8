#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace fw {
class Connection;
}

// The seven tables of the program's database in their two forms: the local
// SQLite file (keys in the CREATE TABLE) and the PostgreSQL server (keys
// added by ALTER TABLE afterwards), and the creation of a new database.
namespace DBSchema {

// Database type codes as GlobaleDaten::DatenbankTyp holds them. Only the
// server code changes the form of the schema.
constexpr qint64 TypLokal = 3;
constexpr qint64 TypServer = 5;

// The schema version a new database is written with.
constexpr int SchemaVersion = 10;

struct Tabelle {
    QString name;
    QString kopf;        // "Create Table ... (columns" without the key clause and ")"
    QString schluessel;  // key columns: "ID" or "Feld, Nummer"
    QStringList indizes; // "Create Index ..." statements, in creation order
};

// The tables in creation order: Kategorien, Dokumente, Eingearbeitet,
// Ersteller, Geloescht, Projekte, Voreinstellung.
const QList<Tabelle>& Tabellen();
const Tabelle& TabelleNamens(const QString& name);

// The complete CREATE TABLE statement of a table for a database type.
QString CreateTable(const Tabelle& tabelle, qint64 typ);

// ", PRIMARY KEY (<columns>)" for the file form, empty for the server form.
QString AddSQLitePrimary(qint64 typ, const QString& schluesselSpalten);

// Server form only: adds the table's primary key on "id".
void AddPostgreSQLPrimary(fw::Connection& conn, qint64 typ, const QString& tabelle);

// Builds tables, keys, indexes, the initial data and the schema row on an
// open connection, and saves the preference file when the settings object
// exists. A refused statement ends it: the error goes to the debug log, the
// message ResAnlegeFehler is shown with the cause (Debug::Ursache), and the
// result is false.
bool DBAnlegen(fw::Connection& conn, qint64 typ);

// How the filling of a new database file ended.
enum class Fuellergebnis {
    Gefuellt,    // complete
    Abgelehnt,   // not started (the user declined): the file keeps what its creation gave it
    Gescheitert, // started and not complete; the filling has said why
};

// What fills a new database file after its creation, before it takes its
// place: the copy of another database into it (the connection to the new
// file). Empty: nothing.
using Fuellung = std::function<Fuellergebnis(fw::Connection& neu)>;

// Makes the file at the path into a new database, filled when fuellen is
// given, and stores its path in GlobaleDaten::DatenbankPfad. The database is
// built beside the target, readable by its owner alone, and takes the
// target's place (and the rights of the file there) only once it is
// complete, filling included (fw::WholeFileWriter): a run that stops on the
// way (a failure, a filling that failed, an error, the program killed)
// leaves an existing file as it was, and false is the result. A file or
// folder that cannot be written, or a full disk, is told to the user as the
// exports tell it; every way to false has told the user why. A file another
// instance has open is never replaced: DBAktualisieren::SperreDatei has told
// the user and asked the program to quit.
bool DBAnlegen(const QString& datei, qint64 typ, const Fuellung& fuellen = {});

// Asks for a new database file, builds (and fills) it and makes it the open
// database.
bool DBAnlegen(qint64 typ, const Fuellung& fuellen = {});

// Localised texts of the creation.
QString ResAnlegeFehler();

} // namespace DBSchema
