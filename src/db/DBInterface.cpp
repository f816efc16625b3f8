#include "db/DBInterface.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"

namespace DBInterface {

fw::Connection& Datenbank()
{
    if (!GlobaleDaten::Datenbank)
        throw fw::DatabaseError(-1, QStringLiteral("No database is open"));
    return *GlobaleDaten::Datenbank;
}

namespace {

// A plain read: on a server connection found broken outside a transaction
// it may run again on a new session.
fw::RowSet Select(const QString& sql, const fw::Params& params = {})
{
    return Datenbank().SQLSelect(sql, params, fw::RunAgain::Yes);
}

qint64 Delete(const QString& sql, const fw::Params& params = {})
{
    return Datenbank().SQLExecute(sql, params);
}

bool Avail(fw::RowSet rs)
{
    return DBAvailAbstract(&rs);
}

QDate Tag(const QDateTime& dt)
{
    if (!dt.isValid())
        throw fw::DatabaseError(-1, QStringLiteral("No date given"));
    return dt.date();
}

} // namespace

// ---------------------------------------------------------------- selects

fw::RowSet DBSelProjekte()
{
    return Select(QStringLiteral("select * from Projekte order by Erstellt"));
}

fw::RowSet DBSelProjekteID(const QString& id)
{
    return Select(QStringLiteral("select * from Projekte where (ID = ?)"), {id});
}

fw::RowSet DBSelProjekteKategorie(const QString& nummer)
{
    return Select(QStringLiteral("select * from Projekte where (Kategorie1 = ?) or  (Kategorie2 = ?) or  "
                                 "(Kategorie3 = ?) or  (Kategorie4 = ?) or  (Kategorie5 = ?)"),
                  {nummer, nummer, nummer, nummer, nummer});
}

fw::RowSet DBSelProjekteErsteller(const QString& erstellerID)
{
    return Select(QStringLiteral("select * from Projekte where (Ersteller = ?)"), {erstellerID});
}

fw::RowSet DBSelKategorien()
{
    return Select(QStringLiteral("select * from Kategorien"));
}

fw::RowSet DBSelKategorienID(const QString& id)
{
    return Select(QStringLiteral("select * from Kategorien where (ID = ?) order by ID"), {id});
}

fw::RowSet DBSelKategorienNummer(const QString& nummer)
{
    return Select(QStringLiteral("select * from Kategorien where (Nummer = ?) order by ID"), {nummer});
}

fw::RowSet DBSelKategorienMotherNummer(const QString& motherNummer)
{
    return Select(QStringLiteral("select * from Kategorien where (MotherNummer = ?)"), {motherNummer});
}

fw::RowSet DBSelKategorienLevelMother(qint64 ebene, const QString& motherNummer)
{
    return Select(
        QStringLiteral("select * from Kategorien where (Ebene = ?) and (MotherNummer = ?) order by Upper( Wert)"),
        {ebene, motherNummer});
}

fw::RowSet DBSelKategorienWertLevel(const QString& wert, qint64 ebene)
{
    return Select(QStringLiteral("select * from Kategorien where (Ebene = ?) and (Wert = ?)"), {ebene, wert});
}

fw::RowSet DBSelKategorienWertMother(const QString& wert, const QString& motherNummer)
{
    return Select(QStringLiteral("select * from Kategorien where (MotherNummer = ?) and (Wert = ?)"),
                  {motherNummer, wert});
}

fw::RowSet DBSelErsteller()
{
    return Select(QStringLiteral("select * from Ersteller order by Name"));
}

fw::RowSet DBSelErstellerID(const QString& id)
{
    return Select(QStringLiteral("select * from Ersteller where ID = ?"), {id});
}

fw::RowSet DBSelErstellerName(const QString& name)
{
    // Bound as it is: a name like O'Neil needs no doubling of its quote.
    return Select(QStringLiteral("select * from Ersteller where Name = ?"), {name});
}

fw::RowSet DBSelDoku()
{
    return Select(QStringLiteral("select * from Dokumente"));
}

fw::RowSet DBSelDokuID(const QString& id)
{
    return Select(QStringLiteral("select * from Dokumente where (ID = ?)"), {id});
}

fw::RowSet DBSelDokuMotherID(const QString& motherID)
{
    return Select(QStringLiteral("select * from Dokumente where (MotherID = ?) order by ID"), {motherID});
}

fw::RowSet DBSelDokuPfade(const QString& muster, const QString& nach)
{
    // lower() on both sides: PostgreSQL's LIKE heeds case, SQLite's does not.
    // In the order of the row locks: the paths are written row by row.
    const bool server = Datenbank().GetEngine() == fw::Connection::Engine::PostgreSQL;
    const QString id = server ? QStringLiteral("ID collate \"C\"") : QStringLiteral("ID");
    return Select(QStringLiteral("select ID, DateiPfadAbs from Dokumente where (lower(DateiPfadAbs) like lower(?) "
                                 "escape '\\') and (%1 > ?) order by %1 limit %2")
                      .arg(id)
                      .arg(DokuPfadeJeSeite),
                  {muster, nach});
}

fw::RowSet DBSelGeloescht()
{
    return Select(QStringLiteral("select * from Geloescht order by ID"));
}

fw::RowSet DBSelGeloeschtDatum(const QDateTime& seit)
{
    return Select(QStringLiteral("select * from Geloescht where (LoeschDatum >= ?)"), {Tag(seit)});
}

void DBSelProjekteAbgleich(const std::function<void(const fw::RowSet&)>& zeile)
{
    // Inside a transaction (an export's one moment of the server) the rows
    // are handed over as they arrive: the work on a whole answer after it
    // came would count as the transaction left idle, for as long as the
    // table is large. Outside one, the whole answer comes first, and runs
    // again on a new session where the connection broke under it.
    fw::Connection& db = Datenbank();
    db.SQLSelectEach(QStringLiteral("select ID, Art, Ersteller, Erstellt, Implementiert, Dokumentiert, Getestet, "
                                    "Freigegeben, Kategorie1, Kategorie2, Kategorie3, Kategorie4, Kategorie5, "
                                    "Textfeld, Titel, Geaendert from Projekte order by Erstellt"),
                     {}, zeile, fw::RunAgain::Yes,
                     db.InTransaction() ? fw::EachRow::RunsNoStatement : fw::EachRow::MayRunStatements);
}

// ---------------------------------------------------------------- existence tests

bool DBAvailAbstract(const fw::RowSet* rs)
{
    return rs && rs->RecordCount() > 0;
}

bool DBAvailProjekteID(const QString& id)
{
    return Avail(DBSelProjekteID(id));
}

bool DBAvailProjekteKategorie(const QString& nummer)
{
    return Avail(DBSelProjekteKategorie(nummer));
}

bool DBAvailProjekteErsteller(const QString& erstellerID)
{
    return Avail(DBSelProjekteErsteller(erstellerID));
}

bool DBAvailErstellerID(const QString& id)
{
    return Avail(DBSelErstellerID(id));
}

bool DBAvailErstellerName(const QString& name)
{
    return Avail(DBSelErstellerName(name));
}

bool DBAvailKategorienID(const QString& id)
{
    return Avail(DBSelKategorienID(id));
}

bool DBAvailKategorieWertLevel(const QString& wert, qint64 ebene)
{
    return Avail(DBSelKategorienWertLevel(wert, ebene));
}

// ---------------------------------------------------------------- updates

void DBUpdDokuPfade(const QString& id, const QString& dateiPfadAbs, const QString& dateiPfadShell)
{
    Datenbank().SQLExecute(QStringLiteral("update Dokumente set DateiPfadAbs = ?, DateiPfadShell = ? where (ID = ?)"),
                           {dateiPfadAbs, dateiPfadShell, id});
}

// ---------------------------------------------------------------- deletes

qint64 DBDelProjekteID(const QString& id)
{
    return Delete(QStringLiteral("Delete From Projekte where (ID = ?)"), {id});
}

void DBDelDokuID(const QString& id)
{
    Delete(QStringLiteral("Delete From Dokumente where (ID = ?)"), {id});
}

void DBDelDokuMotherID(const QString& motherID)
{
    Delete(QStringLiteral("Delete From Dokumente where (MotherID = ?)"), {motherID});
}

qint64 DBDelErsteller(const QString& id)
{
    return Delete(QStringLiteral("Delete From Ersteller where (ID = ?)"), {id});
}

qint64 DBDelKategorien(const QString& id)
{
    return Delete(QStringLiteral("Delete From Kategorien where (ID = ?)"), {id});
}

void DBDelProjekteAll()
{
    Delete(QStringLiteral("Delete From Projekte"));
}

void DBDelKategorienAll()
{
    Delete(QStringLiteral("Delete From Kategorien"));
}

void DBDelErstellerAll()
{
    Delete(QStringLiteral("Delete From Ersteller"));
}

void DBDelGeloeschtAll()
{
    Delete(QStringLiteral("Delete From Geloescht"));
}

void DBDelGeloeschtVor(const QDate& tag)
{
    if (!tag.isValid())
        throw fw::DatabaseError(-1, QStringLiteral("No date given"));
    Datenbank().SQLExecute(QStringLiteral("Delete from Geloescht where LoeschDatum < ?"), {tag});
}

// ---------------------------------------------------------------- record IDs

QString DBMaxID(const QString& tabelle)
{
    // Only the program's own table names come here.
    fw::RowSet rs = Select(QStringLiteral("select Max( ID) from ") + tabelle);
    if (rs.RecordCount() == 0)
        return QString();
    rs.MoveFirst();
    return rs.Value(0).toString();
}

namespace {

// Any constant shared by all installations: the key of the lock.
const QString UniqueIDSperre = QString::number(0x5A6F6C766F4944LL); // "ZolvoID"

// Raises a server error unless the connection is one.
fw::Connection& Server()
{
    fw::Connection& db = Datenbank();
    if (db.GetEngine() != fw::Connection::Engine::PostgreSQL)
        throw fw::DatabaseError(-1, QStringLiteral("The record ID lock is a server's"));
    return db;
}

} // namespace

UniqueIDStand DBSperreUniqueID(std::optional<fw::Transaction>& kurz)
{
    fw::Connection& db = Server();
    // The lock and the read as two statements of one text, which the server
    // runs one after the other: the read takes its view of the tables only
    // once the lock is held. The text holds no value, only the lock's key.
    // Its functions and operators are the catalog's: ones of the same names
    // that the database's owner put earlier in the search path would take
    // no lock or read other rows.
    const QString lesen =
        QStringLiteral("select pg_catalog.pg_advisory_xact_lock(") + UniqueIDSperre +
        QStringLiteral("); select (select pg_catalog.count(*) from Voreinstellung where Feld OPERATOR(pg_catalog.=) "
                       "'LastUniqueID' and Nummer OPERATOR(pg_catalog.=) 1) as Zeilen, (select pg_catalog.max(Wert) "
                       "from Voreinstellung where Feld OPERATOR(pg_catalog.=) 'LastUniqueID' and Nummer "
                       "OPERATOR(pg_catalog.=) 1) as Wert, (select pg_catalog.max(ID) from Eingearbeitet) as M1, "
                       "(select pg_catalog.max(ID) from Geloescht) as M2, (select pg_catalog.max(ID) from Projekte) as "
                       "M3, (select pg_catalog.max(ID) from Kategorien) as M4, (select pg_catalog.max(ID) from "
                       "Dokumente) as M5, (select pg_catalog.max(ID) from Ersteller) as M6");
    fw::RowSet rs;
    if (db.InTransaction())
        rs = db.SQLSelect(lesen);
    else
        kurz.emplace(db, lesen, rs);
    UniqueIDStand stand;
    rs.MoveFirst();
    stand.zeilen = int(rs.Integer(QStringLiteral("Zeilen")));
    if (stand.zeilen == 1)
        stand.wert = rs.Text(QStringLiteral("Wert"));
    for (int i = 0; i < 6; ++i)
        stand.maxima[std::size_t(i)] = rs.Text(QStringLiteral("M%1").arg(i + 1));
    return stand;
}

void DBSpeichereUniqueID(const QString& wert, int zeilen)
{
    fw::Connection& db = Server();
    if (zeilen == 1) {
        // The catalog's operators, as in the read.
        db.SQLExecute(QStringLiteral("update Voreinstellung set Wert = ? where Feld OPERATOR(pg_catalog.=) "
                                     "'LastUniqueID' and Nummer OPERATOR(pg_catalog.=) 1"),
                      {wert});
        return;
    }
    DBSetzeVoreinstellung(db, QStringLiteral("LastUniqueID"), wert);
}

void DBSetzeVoreinstellung(fw::Connection& conn, const QString& feld, const QString& wert)
{
    conn.SQLExecute(QStringLiteral("Delete from Voreinstellung where Feld = ? and Nummer = 1"), {feld});
    fw::DatabaseRecord zeile;
    zeile.SetText(QStringLiteral("Feld"), feld);
    zeile.SetInteger(QStringLiteral("Nummer"), 1);
    zeile.SetText(QStringLiteral("Wert"), wert);
    conn.InsertRecord(QStringLiteral("Voreinstellung"), zeile);
}

// ---------------------------------------------------------------- filtered list and counts

qint64 ProjektFilter::Status(DatumSpalte spalte) const
{
    switch (spalte) {
    case DatumSpalte::Erstellt:
        break;
    case DatumSpalte::Implementiert:
        return implementiert;
    case DatumSpalte::Dokumentiert:
        return dokumentiert;
    case DatumSpalte::Getestet:
        return getestet;
    case DatumSpalte::Freigegeben:
        return freigegeben;
    }
    return 0;
}

namespace {

QString SpaltenName(DatumSpalte spalte)
{
    switch (spalte) {
    case DatumSpalte::Erstellt:
        break;
    case DatumSpalte::Implementiert:
        return QStringLiteral("Implementiert");
    case DatumSpalte::Dokumentiert:
        return QStringLiteral("Dokumentiert");
    case DatumSpalte::Getestet:
        return QStringLiteral("Getestet");
    case DatumSpalte::Freigegeben:
        return QStringLiteral("Freigegeben");
    }
    return QStringLiteral("Erstellt");
}

// The status filters in the order of the statement text.
constexpr DatumSpalte StatusSpalten[] = {DatumSpalte::Implementiert, DatumSpalte::Dokumentiert, DatumSpalte::Getestet,
                                         DatumSpalte::Freigegeben};

// The list's select over the given columns: one condition per filter that is
// set, ordered by Erstellt. An unset date holds 1715-01-01 00:00:00, or NULL
// where another program left it empty; the list's bound is that day's last
// second, fixed in the statement text.
void ListeSQL(const QString& spalten, const ProjektFilter& f, QString& sql, fw::Params& params)
{
    QStringList bedingungen;
    if (f.art > 0) {
        bedingungen << QStringLiteral("(Art = ?)");
        params << f.art;
    }
    if (!f.ersteller.isEmpty()) {
        bedingungen << QStringLiteral("(Ersteller = ?)");
        params << f.ersteller;
    }
    for (DatumSpalte spalte : StatusSpalten) {
        const qint64 code = f.Status(spalte);
        if (code == 1)
            bedingungen << QStringLiteral("(") + SpaltenName(spalte) + QStringLiteral(" <= '1715-01-01 23:59:59' or ") +
                               SpaltenName(spalte) + QStringLiteral(" IS NULL)");
        else if (code == 2)
            bedingungen << QStringLiteral("(") + SpaltenName(spalte) + QStringLiteral(" > '1715-01-01 23:59:59')");
    }
    for (int i = 0; i < 5; ++i) {
        if (f.kategorien[i].isEmpty())
            continue;
        bedingungen << QStringLiteral("(Kategorie%1  = ?)").arg(i + 1);
        params << f.kategorien[i];
    }
    sql = QStringLiteral("select ") + spalten + QStringLiteral(" from Projekte");
    if (!bedingungen.isEmpty())
        sql += QStringLiteral(" where ") + bedingungen.join(QStringLiteral(" and "));
    sql += QStringLiteral(" order by Erstellt");
}

fw::RowSet Liste(const QString& spalten, const ProjektFilter& f)
{
    QString sql;
    fw::Params params;
    ListeSQL(spalten, f, sql, params);
    return Select(sql, params);
}

} // namespace

namespace {
const QString ListenSpalten = QStringLiteral("ID, Art, Ersteller, Erstellt, Implementiert, Dokumentiert, Getestet, "
                                             "Freigegeben, Kategorie1, Kategorie2, Kategorie3, Kategorie4, "
                                             "Kategorie5, Titel, Textfeld");
} // namespace

fw::RowSet DBSelProjekteListe(const ProjektFilter& filter)
{
    return Liste(ListenSpalten, filter);
}

void DBSelProjekteListe(const ProjektFilter& filter, const std::function<void(const fw::RowSet&)>& zeile)
{
    QString sql;
    fw::Params params;
    ListeSQL(ListenSpalten, filter, sql, params);
    Datenbank().SQLSelectEach(sql, params, zeile, fw::RunAgain::Yes);
}

namespace {

// A day as the date-only text "yyyy-MM-dd". Compared as text in a file, it
// lies before every time of that day in each stored form ("yyyy-MM-dd",
// "yyyy-MM-dd HH:mm:ss", the "T" form); the server reads it as the date.
QString TagText(const QDateTime& dt)
{
    return Tag(dt).toString(QStringLiteral("yyyy-MM-dd"));
}

// The conditions of a chart count: its date from the first day of the
// filter's period up to the start of the day after its last (so the whole last
// day belongs to the period), then the filters.
void ZaehlBedingungen(DatumSpalte spalte, const ProjektFilter& f, QString& sql, fw::Params& params)
{
    const QString s = SpaltenName(spalte);
    sql += QStringLiteral(" where (") + s + QStringLiteral(" >= ?) and (") + s + QStringLiteral(" < ?)");
    params << TagText(f.von) << Tag(f.bis).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    if (f.art > 0) {
        sql += QStringLiteral(" and (Art = ?)");
        params << f.art;
    }
    if (!f.ersteller.isEmpty()) {
        sql += QStringLiteral(" and (Ersteller = ?)");
        params << f.ersteller;
    }
    // A date counts as set from the year after the no-date value on; a NULL
    // date (left empty by another program) is no date.
    const QDate grenze = Hilfsroutinen::GetDatumUngueltig().addYears(1).date();
    for (DatumSpalte status : StatusSpalten) {
        const qint64 code = status == spalte ? 0 : f.Status(status);
        if (code != 1 && code != 2)
            continue;
        const QString name = SpaltenName(status);
        sql += code == 1
                   ? QStringLiteral(" and (") + name + QStringLiteral(" < ? or ") + name + QStringLiteral(" IS NULL)")
                   : QStringLiteral(" and (") + name + QStringLiteral(" >= ?)");
        params << grenze.toString(QStringLiteral("yyyy-MM-dd"));
    }
    for (int i = 0; i < 5; ++i) {
        if (f.kategorien[i].isEmpty())
            continue;
        sql += QStringLiteral(" and (Kategorie%1 = ?)").arg(i + 1);
        params << f.kategorien[i];
    }
}

} // namespace

fw::RowSet DBCountProjekteZeitraeume(DatumSpalte spalte, const ProjektFilter& f, Zeitraster raster)
{
    const QString s = SpaltenName(spalte);
    // The period of a date: a file keeps dates as text that begins with
    // "yyyy-MM", the server as dates with a year and a month of their own.
    QString jahr, monat;
    if (Datenbank().GetEngine() == fw::Connection::Engine::SQLite) {
        jahr = QStringLiteral("cast(substr(") + s + QStringLiteral(", 1, 4) as integer)");
        monat = QStringLiteral("cast(substr(") + s + QStringLiteral(", 6, 2) as integer)");
    } else {
        jahr = QStringLiteral("cast(extract(year from ") + s + QStringLiteral(") as integer)");
        monat = QStringLiteral("cast(extract(month from ") + s + QStringLiteral(") as integer)");
    }
    const bool monatlich = raster == Zeitraster::Monat;
    QString sql = QStringLiteral("select ") + jahr + QStringLiteral(" as Jahr, ") +
                  (monatlich ? monat : QStringLiteral("0")) +
                  QStringLiteral(" as Monat, count( *) as Anzahl from Projekte");
    fw::Params params;
    ZaehlBedingungen(spalte, f, sql, params);
    sql += QStringLiteral(" group by ") + jahr;
    if (monatlich)
        sql += QStringLiteral(", ") + monat;
    return Select(sql, params);
}

// ---------------------------------------------------------------- whole tables

namespace {

const QString& TabellenName(const QString& tabelle)
{
    if (!fw::IsPlainIdentifier(tabelle))
        throw fw::DatabaseError(-1, QStringLiteral("Invalid table name"));
    return tabelle;
}

} // namespace

void DBSelTabelle(fw::Connection& conn, const QString& tabelle, const std::function<void(const fw::RowSet&)>& zeile)
{
    conn.SQLSelectEach(QStringLiteral("select * from ") + TabellenName(tabelle), {}, zeile, fw::RunAgain::Yes,
                       fw::EachRow::RunsNoStatement);
}

void DBDelTabelle(fw::Connection& conn, const QString& tabelle)
{
    conn.SQLExecute(QStringLiteral("Delete from ") + TabellenName(tabelle));
}

} // namespace DBInterface
