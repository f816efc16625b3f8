#pragma once

#include "platform/database/Database.h"
#include "platform/database/Transaction.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// One function per SQL statement on the open database
// (GlobaleDaten::Datenbank). Every value is passed bound, so IDs, names and
// category values with quotes select exactly the rows they name.
namespace DBInterface {

// The open database; throws DatabaseError when none is open.
fw::Connection& Datenbank();

// ---- selects
fw::RowSet DBSelProjekte();
fw::RowSet DBSelProjekteID(const QString& id);
fw::RowSet DBSelProjekteKategorie(const QString& nummer);
fw::RowSet DBSelProjekteErsteller(const QString& erstellerID);
fw::RowSet DBSelKategorien();
fw::RowSet DBSelKategorienID(const QString& id);
fw::RowSet DBSelKategorienNummer(const QString& nummer);
fw::RowSet DBSelKategorienMotherNummer(const QString& motherNummer);
fw::RowSet DBSelKategorienLevelMother(qint64 ebene, const QString& motherNummer);
fw::RowSet DBSelKategorienWertLevel(const QString& wert, qint64 ebene);
fw::RowSet DBSelKategorienWertMother(const QString& wert, const QString& motherNummer);
fw::RowSet DBSelErsteller();
fw::RowSet DBSelErstellerID(const QString& id);
fw::RowSet DBSelErstellerName(const QString& name);
fw::RowSet DBSelDoku();
fw::RowSet DBSelDokuID(const QString& id);
fw::RowSet DBSelDokuMotherID(const QString& motherID);
// ID and native path of the documents that may lie below a folder: every
// document whose DateiPfadAbs is LIKE the pattern (without regard to the case
// of ASCII letters; a backslash escapes "%" and "_"). A pattern that lets too many
// rows through is the caller's to sort out: only these two columns are read.
// A page at a time, in the order of the row locks: the DokuPfadeJeSeite rows
// whose ID comes after nach (the empty text: from the first). Read inside a
// transaction, a whole folder's paths would come down in one answer, which
// the server counts as the transaction left idle; a page of paths is about
// as long as a lock statement's answer of IDs.
inline constexpr int DokuPfadeJeSeite = 200;
fw::RowSet DBSelDokuPfade(const QString& muster, const QString& nach);
fw::RowSet DBSelGeloescht();
fw::RowSet DBSelGeloeschtDatum(const QDateTime& seit);
// The entries' columns that travel to the mobile app (all but Eingearbeitet
// and TextStyled), in the order of DBSelProjekte, handed to the function one
// entry at a time: a whole table's texts are never held twice. The function
// runs no statement of its own.
void DBSelProjekteAbgleich(const std::function<void(const fw::RowSet&)>& zeile);

// ---- existence tests
bool DBAvailAbstract(const fw::RowSet* rs);
bool DBAvailProjekteID(const QString& id);
bool DBAvailProjekteKategorie(const QString& nummer);
bool DBAvailProjekteErsteller(const QString& erstellerID);
bool DBAvailErstellerID(const QString& id);
bool DBAvailErstellerName(const QString& name);
bool DBAvailKategorienID(const QString& id);
bool DBAvailKategorieWertLevel(const QString& wert, qint64 ebene);

// ---- row writes of entries, categories, creators and documents
// (DBInterfaceSchreiben.cpp). The program writes rows of these four tables
// through the functions below alone; only the copy of whole tables between
// databases and the synchronisation's rows write them by table name. Each
// joins the caller's transaction; those that say so open one of their own,
// which joins the caller's where it has one.

// An entry's columns as they are stored, for an insert and a change.
struct NeuesProjekt {
    QString id;
    std::array<QString, 5> kategorien; // the Nummer of each level
    qint64 art = 1;
    QString ersteller;
    // The dates as they are stored (fw::Connection::DateTimeText), an empty
    // text as no value: an import writes the few dates its rows share once,
    // not once for every row.
    // Erstellt, Implementiert, Dokumentiert, Getestet, Freigegeben
    std::array<QString, 5> daten;
    QString titel;
    QString textfeld;
    QString textStyled;
    QString geaendert;
    QString eingearbeitet;
};
// A new entry with all its columns: the editor's and the import's. One
// statement text for every entry, so that a run of inserts reads the same
// text each time.
void DBInsProjekt(const NeuesProjekt& p);
// The editor's change: every column of p but ID, Erstellt and Eingearbeitet,
// written to the entry with the ID p.id. False, with nothing written, unless
// exactly one entry has the ID, also when another installation's deletion of
// it was committed while the write waited for the row. The caller's
// transaction stays open either way.
bool DBUpdProjekt(const NeuesProjekt& p);
// The main list's Copy, Delete and Set status and the category delete each
// run as one unit of work of their own (Festschreibung::Arbeitseinheit).
// Work that did not end stored throws the error that ended it, whose
// CommitOutcomeUnknown() holds while the work may be stored; stored work
// returns, also when the answer to its COMMIT was lost and the server, asked
// afterwards, had it.
//
// A copy of the entry under a new record ID, with copies of its documents:
// its values, Geaendert now and Eingearbeitet the no-date value. The new ID;
// empty, with nothing written and no ID taken, when no entry has the ID. A
// copy that may be stored leaves its ID in vielleicht.
QString DBKopiereProjekt(const QString& id, QString* vielleicht = nullptr);
// Deletes the entry and its documents, and records the deletion in the
// deletion log. False, with nothing logged, when there was no entry to
// delete (another installation deleted it meanwhile).
bool DBLoescheProjekt(const QString& id);
// The main list's Delete: the entries with their documents, each logged, in
// one unit of work in the order of the row locks (Sperrfolge), with the
// deletion log's IDs taken before its transaction. How many entries went
// (those another installation deleted meanwhile are passed over).
qsizetype DBLoescheProjekte(const QStringList& ids);
// Brings the entry's status dates to the stage of the main list's rule
// (StatusDaten::ZurStufe, each "now" read as it is written) and stamps
// Geaendert, also for a stage outside the rule. False when no entry has the
// ID (also one deleted while the write waited for it).
bool DBSetzeStatus(const QString& id, int stufe);
// The main list's Set status for these entries, in one unit of work in the
// order of the row locks.
void DBSetzeStatus(const QStringList& ids, int stufe);

// A category's columns. A date without a valid day is stored as no value.
struct NeueKategorie {
    QString id;
    QString nummer;
    QString motherNummer;
    qint64 ebene = 1;
    QString wert;
    QDateTime geaendert;
    QDateTime eingearbeitet;
};
void DBInsKategorie(const NeueKategorie& k);
// The same on a database being built.
void DBInsKategorie(fw::Connection& conn, const NeueKategorie& k);
// Copies what lies below the category quelle (not quelle itself) under the
// category mutter, depth first, every row with two new record IDs (its
// Nummer, then its ID), Geaendert now and Eingearbeitet the no-date value. A
// synchronised tree may lead back into itself: each row is copied once.
void DBKopiereUnterkategorien(const QString& quelle, const QString& mutter);
// How many rows lie below the category quelle, each counted once: what
// DBKopiereUnterkategorien copies and DBLoescheKategorie deletes with it.
qsizetype DBZaehleUnterkategorien(const QString& quelle);
// The name of the first category with the Nummer, stamped with Geaendert;
// false when there is none (also one deleted while the write waited).
bool DBUpdKategorieWert(const QString& nummer, const QString& wert);
// Deletes the category with everything below it, deepest first, each row
// with its row in the deletion log, in one unit of work that first locks all
// of them (DBSperreKategorieBaum). False, with nothing deleted, unless exactly
// one category has the Nummer.
bool DBLoescheKategorie(const QString& nummer);
// The categories' "+": a new category named wert on level ebene below the
// category mutter ("Top" on level 1), with a copy of what lies below the
// category vorlage (none when empty), in one unit of work that first holds
// mutter (DBHaeltKategorie), the record IDs taken before its transaction. The
// new category's ID; empty, with nothing written, when no category mutter is
// there any more (another installation deleted it). A category that may be
// stored leaves its ID in vielleicht.
QString DBEinfuegeKategorie(const QString& mutter, qint64 ebene, const QString& wert, const QString& vorlage,
                            QString* vielleicht = nullptr);

// A creator's columns. A date without a valid day is stored as no value.
struct NeuerErsteller {
    QString id;
    QString name;
    QDateTime geaendert;
    QDateTime eingearbeitet;
};
void DBInsErsteller(const NeuerErsteller& e);
// The same on a database being built.
void DBInsErsteller(fw::Connection& conn, const NeuerErsteller& e);
// The creator as the creators list holds it: a new row (Geaendert now,
// Eingearbeitet the no-date value) unless exactly one creator has the ID;
// else the new name with Geaendert now when it differs from the stored one
// other than in letter case, and nothing when it does not (nor when another
// installation deleted it while the write waited for it).
void DBSchreibeErsteller(const QString& id, const QString& name);
// Deletes the creator and records the deletion in the deletion log. False,
// with nothing logged, when there was no creator to delete.
bool DBLoescheErsteller(const QString& id);
// The creators window's OK: deletes the creators loeschen, each logged, and
// writes every creator of namen (ID and name) as DBSchreibeErsteller does,
// in one unit of work in the order of the row locks, with the deletion log's
// IDs taken before its transaction. False, with nothing written, when an
// entry names one of loeschen by now. Written again it changes nothing more:
// after "may be stored" the same list is written once more.
bool DBSchreibeErstellerListe(const QStringList& loeschen, const QHash<QString, QString>& namen);

// A row of the deletion log: the deletion of row loeschID of table
// loeschTabelle at loeschDatum, under its own record ID.
void DBInsGeloescht(const QString& id, const QDateTime& loeschDatum, const QString& loeschID,
                    const QString& loeschTabelle);

// A document's columns.
struct NeuesDokument {
    QString id;
    QString motherID;
    qint64 art = 1;
    QString titel;
    QString url;
    QString dateiPfadAbs;
    QString dateiPfadShell;
    QString textfeld;
    QString textStyled;
};
void DBInsDoku(const NeuesDokument& d);
// The document as the documents list holds it: a new row when no document
// has its ID; else, when the list marks it changed, its title, both texts and
// both paths (its kind, address and entry stay); nothing when another
// installation deleted it while the write waited for it.
void DBSchreibeDoku(const NeuesDokument& d, bool geaendert);

// ---- updates
// Both paths of one attached file.
void DBUpdDokuPfade(const QString& id, const QString& dateiPfadAbs, const QString& dateiPfadShell);

// ---- deletes
// The deletes say how many rows went.
qint64 DBDelProjekteID(const QString& id);
void DBDelDokuID(const QString& id);
void DBDelDokuMotherID(const QString& motherID);
qint64 DBDelErsteller(const QString& id);
qint64 DBDelKategorien(const QString& id);
void DBDelProjekteAll();
void DBDelKategorienAll();
void DBDelErstellerAll();
void DBDelGeloeschtAll();
// The deletion-log rows dated before the given day; that day's rows stay.
// No error check follows.
void DBDelGeloeschtVor(const QDate& tag);

// ---- several installations on one server
//
// Work that writes several rows runs as a unit of work, which runs its
// transaction through DBWiederholt, and takes its row locks in one order
// (Sperrfolge): two
// installations' transactions then never wait for each other crosswise, and
// when they still meet (a program of another version, a tool on the server),
// the loser runs again. A row inserted below a row that another installation
// may delete (a category below its mother, a document below its entry)
// first holds that row (DBHaeltKategorie, DBHaeltProjekt), so that it never
// hangs below nothing. A wait for a lock ends after the connection's lock
// time-out (fw::DatabaseError::LockWaitRanOut).

// Runs work that writes in a transaction of its own (fw::Transaction, after
// what must come before it, such as IDs taken ahead) once more when the
// server ended that transaction as the loser of a deadlock or as a
// serialization failure: the transaction was rolled back whole, and the same
// work usually passes a moment later. At most four runs, each new one after
// a short pause that grows and varies, so that two installations that met
// do not meet again at once; then the error goes to the caller. Inside an
// open transaction the work joins it and runs once: the failure has taken
// the caller's work too, and only the outermost work can run again. What the
// work does besides the database is done again with it.
// The windows' saves run as units of work (Festschreibung::Arbeitseinheit),
// which hold this step in its place, as do the sync dispatcher's commands
// that write; in src/db only the unit of work calls it, and outside src/db
// only that dispatcher, around the commands that write nothing.
void DBWiederholt(const std::function<void()>& arbeit);
// The same on another connection than the open database.
void DBWiederholt(fw::Connection& db, const std::function<void()>& arbeit);

// The order of row locks: table by table (Ersteller, Kategorien, Projekte,
// then an entry's documents after the entry), and within a table by ID, in
// the order of the IDs' UTF-8 bytes (the server's "C" collation, SQLite's
// binary one). Rows new to the database and the deletion log's rows lock
// nothing another installation waits for. Work that writes rows one by one
// writes them in this order; work whose writes come in another order locks
// them first (DBSperreZeilen).
QStringList Sperrfolge(QStringList ids);
// A table's place in that order; a table the program does not know comes
// after the others.
int SperrRang(const QString& tabelle);
// Locks the existing rows of the program's table (Ersteller, Kategorien,
// Projekte, Dokumente) with these IDs against other installations' writes
// until the transaction ends, in the order above, a thousand IDs a
// statement. Nothing on a local file, whose write lock covers the file.
void DBSperreZeilen(const QString& tabelle, const QStringList& ids);
// The same, and the IDs of the rows that are stored, read without their
// other columns (on a local file too).
QSet<QString> DBSperreVorhandene(const QString& tabelle, const QStringList& ids);
// IDs in the order of the row locks, each once: made before a transaction
// begins, a long list is not ordered inside it.
struct Sperrliste {
    QStringList ids;
};
Sperrliste SperrlisteAus(const QStringList& ids);
// The main list's Delete and Set status with their entries put in order
// before the command's unit of work, which a long selection would otherwise
// wait for inside it.
qsizetype DBLoescheProjekte(const Sperrliste& folge);
void DBSetzeStatus(const Sperrliste& folge, int stufe);
void DBSperreZeilen(const QString& tabelle, const Sperrliste& liste);
QSet<QString> DBSperreVorhandene(const QString& tabelle, const Sperrliste& liste);
// The same for every row of the table.
void DBSperreTabelle(const QString& tabelle);
// Locks the category with the Nummer and every row below it against other
// installations until the transaction ends, in the order above, and once
// more for rows added below it while this one waited: a category inserted
// below one of them meanwhile is then deleted with them.
void DBSperreKategorieBaum(const QString& nummer);
// Whether a category has the Nummer ("Top", above level 1, always exists),
// held against another installation's deletion until the transaction ends:
// a category inserted below it in the same transaction never hangs below
// nothing.
bool DBHaeltKategorie(const QString& nummer);
// The same for an entry, for documents written below it.
bool DBHaeltProjekt(const QString& id);

// ---- record IDs
// The largest ID of one of the program's tables in text order, as text
// (empty for an empty table).
QString DBMaxID(const QString& tabelle);
// What taking record IDs on a server reads under its lock: the rows of the
// setting "LastUniqueID" and their value (when there is one row), and the
// largest ID (text order, empty for an empty table) of Eingearbeitet,
// Geloescht, Projekte, Kategorien, Dokumente and Ersteller, in this order.
struct UniqueIDStand {
    int zeilen = 0;
    QString wert;
    std::array<QString, 6> maxima;
};
// Takes the lock that serialises taking record IDs on a server, and reads
// what lies under it, in one round trip: the read begins once the lock is
// held, so it sees what the installation before has stored. The lock lives
// as long as its transaction: outside one, the step's own short transaction
// (kurz, begun with the lock and the read; fw::Connection::BeginShort),
// which the caller commits once the counter is stored; inside one, the
// caller's. A server database only.
UniqueIDStand DBSperreUniqueID(std::optional<fw::Transaction>& kurz);
// Stores the counter under the lock: the setting's one row changed, or (with
// no row or several, as the stand said) the setting written anew.
void DBSpeichereUniqueID(const QString& wert, int zeilen);

// ---- settings rows of a database other than through the settings object
// Sets the setting (feld, Nummer 1) on the connection's database: the
// schema rows, and the counter of a database still being built.
void DBSetzeVoreinstellung(fw::Connection& conn, const QString& feld, const QString& wert);

// ---- filtered list of the main window and the chart counts

// The five date columns of an entry.
enum class DatumSpalte { Erstellt, Implementiert, Dokumentiert, Getestet, Freigegeben };

// The filter values of the main list and of the charts, built once from the
// window's popups and passed whole. The list reads the eleven filter values;
// a count reads the period too, and leaves out the status of the date it
// counts.
struct ProjektFilter {
    // Above 0 selects entries of that Art; 0 or less means all types.
    qint64 art = 0;
    // A creator ID; empty means all creators.
    QString ersteller;
    // Status of a date (the index of its popup): 1 = not set, 2 = set, any
    // other value adds no condition.
    qint64 implementiert = 0;
    qint64 dokumentiert = 0;
    qint64 getestet = 0;
    qint64 freigegeben = 0;
    // The category Nummer of each level 1 to 5; empty means all.
    std::array<QString, 5> kategorien;
    // Counts only: from the day of von to the whole day of bis.
    QDateTime von;
    QDateTime bis;

    // The status asked of a date; the creation date has none.
    qint64 Status(DatumSpalte spalte) const;
};

// The matching entries, ordered by Erstellt, with only the columns the main list
// shows (ID, Art, Ersteller, the five dates, Kategorie1 to 5, Titel,
// Textfeld): the styled text stays in the database.
fw::RowSet DBSelProjekteListe(const ProjektFilter& filter);
// The same rows handed to the function one at a time, none kept: for a
// caller that filters further and keeps only some.
void DBSelProjekteListe(const ProjektFilter& filter, const std::function<void(const fw::RowSet&)>& zeile);
// How the grouped count divides time: into months or into years.
enum class Zeitraster { Monat, Jahr };

// The entries whose date in the column lies in the filter's period, counted
// for every month or year of it at once, in one statement: one row per period that
// has entries, with the columns Jahr, Monat (0 when counted by year) and
// Anzahl, in no particular order. A period without entries has no row.
// It does the work of the five counts per bar, one for each dated column:
// DBCountProjekteErstellt, DBCountProjekteImplementiert,
// DBCountProjekteGetestet, DBCountProjekteDokumentiert and
// DBCountProjekteFreigegeben; a bar's count is its period's row.
fw::RowSet DBCountProjekteZeitraeume(DatumSpalte spalte, const ProjektFilter& filter, Zeitraster raster);

// ---- whole tables by name, for the copy between databases
// The name comes from a database's own table list: one that is no plain
// identifier is refused with the database error before anything runs. The
// rows of the table are handed to the function one at a time, in the order
// the database gives them, as they arrive: a whole table is never held, and
// the function runs no statement on conn.
void DBSelTabelle(fw::Connection& conn, const QString& tabelle, const std::function<void(const fw::RowSet&)>& zeile);
void DBDelTabelle(fw::Connection& conn, const QString& tabelle);

} // namespace DBInterface
