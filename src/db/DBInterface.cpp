#include "db/DBInterface.h"

#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"

namespace DBInterface {

fw::Connection &Datenbank() {
    if (!GlobaleDaten::Datenbank)
        throw fw::DatabaseError(-1, QStringLiteral("No database is open"));
    return *GlobaleDaten::Datenbank;
}

namespace {

fw::RowSet Select(const QString &sql, const fw::Params &params = {}) {
    return Datenbank().SQLSelect(sql, params);
}

void Delete(const QString &sql, const fw::Params &params = {}) {
    Datenbank().SQLExecute(sql, params);
}

bool Avail(fw::RowSet rs) {
    return DBAvailAbstract(&rs);
}

QDate Tag(const QDateTime &dt) {
    if (!dt.isValid())
        throw fw::DatabaseError(-1, QStringLiteral("No date given"));
    return dt.date();
}

} // namespace

// ---------------------------------------------------------------- selects

fw::RowSet DBSelProjekte() {
    return Select(QStringLiteral("select * from Projekte order by Erstellt"));
}

fw::RowSet DBSelProjekteID(const QString &id) {
    return Select(QStringLiteral("select * from Projekte where (ID = ?)"), {id});
}

fw::RowSet DBSelProjekteKategorie(const QString &nummer) {
    return Select(QStringLiteral("select * from Projekte where (Kategorie1 = ?) or  (Kategorie2 = ?) or  "
                                 "(Kategorie3 = ?) or  (Kategorie4 = ?) or  (Kategorie5 = ?)"),
                  {nummer, nummer, nummer, nummer, nummer});
}

fw::RowSet DBSelProjekteErsteller(const QString &erstellerID) {
    return Select(QStringLiteral("select * from Projekte where (Ersteller = ?)"), {erstellerID});
}

fw::RowSet DBSelKategorien() {
    return Select(QStringLiteral("select * from Kategorien"));
}

fw::RowSet DBSelKategorienID(const QString &id) {
    return Select(QStringLiteral("select * from Kategorien where (ID = ?) order by ID"), {id});
}

fw::RowSet DBSelKategorienNummer(const QString &nummer) {
    return Select(QStringLiteral("select * from Kategorien where (Nummer = ?) order by ID"), {nummer});
}

fw::RowSet DBSelKategorienMotherNummer(const QString &motherNummer) {
    return Select(QStringLiteral("select * from Kategorien where (MotherNummer = ?)"), {motherNummer});
}

fw::RowSet DBSelKategorienLevelMother(qint64 ebene, const QString &motherNummer) {
    return Select(
        QStringLiteral("select * from Kategorien where (Ebene = ?) and (MotherNummer = ?) order by Upper( Wert)"),
        {ebene, motherNummer});
}

fw::RowSet DBSelKategorienWertLevel(const QString &wert, qint64 ebene) {
    return Select(QStringLiteral("select * from Kategorien where (Ebene = ?) and (Wert = ?)"), {ebene, wert});
}

fw::RowSet DBSelKategorienWertMother(const QString &wert, const QString &motherNummer) {
    return Select(QStringLiteral("select * from Kategorien where (MotherNummer = ?) and (Wert = ?)"),
                  {motherNummer, wert});
}

fw::RowSet DBSelErsteller() {
    return Select(QStringLiteral("select * from Ersteller order by Name"));
}

fw::RowSet DBSelErstellerID(const QString &id) {
    return Select(QStringLiteral("select * from Ersteller where ID = ?"), {id});
}

fw::RowSet DBSelErstellerName(const QString &name) {
    // Bound as it is: a name like O'Neil needs no doubling of its quote.
    return Select(QStringLiteral("select * from Ersteller where Name = ?"), {name});
}

fw::RowSet DBSelDoku() {
    return Select(QStringLiteral("select * from Dokumente"));
}

fw::RowSet DBSelDokuID(const QString &id) {
    return Select(QStringLiteral("select * from Dokumente where (ID = ?)"), {id});
}

fw::RowSet DBSelDokuMotherID(const QString &motherID) {
    return Select(QStringLiteral("select * from Dokumente where (MotherID = ?) order by ID"), {motherID});
}

fw::RowSet DBSelGeloescht() {
    return Select(QStringLiteral("select * from Geloescht order by ID"));
}

fw::RowSet DBSelGeloeschtDatum(const QDateTime &seit) {
    return Select(QStringLiteral("select * from Geloescht where (LoeschDatum >= ?)"), {Tag(seit)});
}

// ---------------------------------------------------------------- existence tests

bool DBAvailAbstract(const fw::RowSet *rs) {
    return rs && rs->RecordCount() > 0;
}

bool DBAvailProjekteID(const QString &id) {
    return Avail(DBSelProjekteID(id));
}

bool DBAvailProjekteKategorie(const QString &nummer) {
    return Avail(DBSelProjekteKategorie(nummer));
}

bool DBAvailProjekteErsteller(const QString &erstellerID) {
    return Avail(DBSelProjekteErsteller(erstellerID));
}

bool DBAvailErstellerID(const QString &id) {
    return Avail(DBSelErstellerID(id));
}

bool DBAvailErstellerName(const QString &name) {
    return Avail(DBSelErstellerName(name));
}

bool DBAvailKategorienID(const QString &id) {
    return Avail(DBSelKategorienID(id));
}

bool DBAvailKategorieWertLevel(const QString &wert, qint64 ebene) {
    return Avail(DBSelKategorienWertLevel(wert, ebene));
}

// ---------------------------------------------------------------- deletes

void DBDelProjekteID(const QString &id) {
    Delete(QStringLiteral("Delete From Projekte where (ID = ?)"), {id});
}

void DBDelDokuID(const QString &id) {
    Delete(QStringLiteral("Delete From Dokumente where (ID = ?)"), {id});
}

void DBDelDokuMotherID(const QString &motherID) {
    Delete(QStringLiteral("Delete From Dokumente where (MotherID = ?)"), {motherID});
}

void DBDelErsteller(const QString &id) {
    Delete(QStringLiteral("Delete From Ersteller where (ID = ?)"), {id});
}

void DBDelKategorien(const QString &id) {
    Delete(QStringLiteral("Delete From Kategorien where (ID = ?)"), {id});
}

void DBDelProjekteAll() {
    Delete(QStringLiteral("Delete From Projekte"));
}

void DBDelKategorienAll() {
    Delete(QStringLiteral("Delete From Kategorien"));
}

void DBDelErstellerAll() {
    Delete(QStringLiteral("Delete From Ersteller"));
}

void DBDelGeloeschtAll() {
    Delete(QStringLiteral("Delete From Geloescht"));
}

// ---------------------------------------------------------------- record IDs

QString DBMaxID(const QString &tabelle) {
    // Only the program's own table names come here.
    fw::RowSet rs = Select(QStringLiteral("select Max( ID) from ") + tabelle);
    if (rs.RecordCount() == 0)
        return QString();
    rs.MoveFirst();
    return rs.Value(0).toString();
}

void DBSperreUniqueID() {
    // Any constant shared by all installations: the key of the lock.
    constexpr qint64 sperre = 0x5A6F6C766F4944; // "ZolvoID"
    fw::Connection &db = Datenbank();
    if (!db.InTransaction())
        throw fw::DatabaseError(-1, QStringLiteral("The record ID lock needs an open transaction"));
    if (db.GetEngine() == fw::Connection::Engine::PostgreSQL)
        db.SQLSelect(QStringLiteral("select pg_advisory_xact_lock(?)"), {sperre});
}

// ---------------------------------------------------------------- transactions

namespace {

const QString BeginFehler = QStringLiteral("Begin Transaction wiederholt aufgerufen");
const QString CommitFehler = QStringLiteral("Commit ohne aktive Transaktion");

void Begin(fw::Connection *conn) {
    if (!conn) {
        Debug::SchreibeDebug(BeginFehler);
        return;
    }
    try {
        conn->Begin();
    } catch (const fw::DatabaseError &) {
        // Nothing has been written yet, so nothing is lost; the writes that
        // follow report a broken connection themselves.
        Debug::SchreibeDebug(BeginFehler);
    }
}

void Commit(fw::Connection *conn) {
    if (!conn || !conn->InTransaction()) {
        Debug::SchreibeDebug(CommitFehler);
        return;
    }
    try {
        conn->Commit();
    } catch (const fw::DatabaseError &) {
        // The connection has rolled the transaction back: the caller's work
        // is lost and must not pass for saved.
        Debug::SchreibeDebug(CommitFehler);
        throw;
    }
}

} // namespace

void DBTransactionBegin() {
    Begin(GlobaleDaten::Datenbank.get());
}

void DBTransactionCommit() {
    Commit(GlobaleDaten::Datenbank.get());
}

void DBTransactionBegin(fw::Connection &conn) {
    Begin(&conn);
}

void DBTransactionCommit(fw::Connection &conn) {
    Commit(&conn);
}

// ---------------------------------------------------------------- filtered list and counts

namespace {

struct Status {
    const char *spalte;
    qint64 code;
};

struct Kategorien {
    const QString *nummer[5];
};

// An unset date holds 1715-01-01 00:00:00; the list's bound is that day's
// last second, fixed in the statement text.
QString ListenStatus(const char *spalte, qint64 code) {
    if (code == 1)
        return QStringLiteral(" (") + QLatin1String(spalte) + QStringLiteral(" <= '1715-01-01 23:59:59') and");
    if (code == 2)
        return QStringLiteral(" (") + QLatin1String(spalte) + QStringLiteral(" > '1715-01-01 23:59:59') and");
    return QString();
}

fw::RowSet Zaehle(const char *spalte, const QDateTime &von, const QDateTime &bis, qint64 art, const QString &ersteller,
                  std::initializer_list<Status> status, const Kategorien &kat) {
    const QString s = QLatin1String(spalte);
    // The whole last day belongs to the period: up to the start of the next.
    QString sql = QStringLiteral("select count( *) as Anzahl from Projekte where (") + s +
                  QStringLiteral(" >= ?) and (") + s + QStringLiteral(" < ?)");
    fw::Params params{Tag(von), Tag(bis).addDays(1)};
    if (art > 0) {
        sql += QStringLiteral(" and (Art = ?)");
        params << art;
    }
    if (!ersteller.isEmpty()) {
        sql += QStringLiteral(" and (Ersteller = ?)");
        params << ersteller;
    }
    // A date counts as set from the year after the no-date value on.
    const QDate grenze = Hilfsroutinen::GetDatumUngueltig().addYears(1).date();
    for (const Status &st : status) {
        if (st.code != 1 && st.code != 2)
            continue;
        sql += QStringLiteral(" and (") + QLatin1String(st.spalte) +
               (st.code == 1 ? QStringLiteral(" < ?)") : QStringLiteral(" >= ?)"));
        params << grenze;
    }
    for (int i = 0; i < 5; ++i) {
        if (kat.nummer[i]->isEmpty())
            continue;
        sql += QStringLiteral(" and (Kategorie%1 = ?)").arg(i + 1);
        params << *kat.nummer[i];
    }
    return Select(sql, params);
}

} // namespace

fw::RowSet DBSelProjekte(qint64 art, const QString &ersteller, qint64 implementiert, qint64 dokumentiert,
                         qint64 getestet, qint64 freigegeben, const QString &kategorie1, const QString &kategorie2,
                         const QString &kategorie3, const QString &kategorie4, const QString &kategorie5) {
    QString bedingung;
    fw::Params params;
    if (art > 0) {
        bedingung += QStringLiteral(" (Art = ?) and");
        params << art;
    }
    if (!ersteller.isEmpty()) {
        bedingung += QStringLiteral(" (Ersteller = ?) and");
        params << ersteller;
    }
    const Status status[] = {{"Implementiert", implementiert},
                             {"Dokumentiert", dokumentiert},
                             {"Getestet", getestet},
                             {"Freigegeben", freigegeben}};
    for (const Status &st : status) {
        bedingung += ListenStatus(st.spalte, st.code);
    }
    const QString *kategorien[] = {&kategorie1, &kategorie2, &kategorie3, &kategorie4, &kategorie5};
    for (int i = 0; i < 5; ++i) {
        if (kategorien[i]->isEmpty())
            continue;
        bedingung += QStringLiteral(" (Kategorie%1  = ?) and").arg(i + 1);
        params << *kategorien[i];
    }
    QString sql = QStringLiteral("select * from Projekte");
    if (!bedingung.isEmpty())
        sql += QStringLiteral(" where") + bedingung.left(bedingung.size() - 4);
    sql += QStringLiteral(" order by Erstellt");
    return Select(sql, params);
}

fw::RowSet DBCountProjekteErstellt(const QDateTime &von, const QDateTime &bis, qint64 art, const QString &ersteller,
                                   qint64 implementiert, qint64 dokumentiert, qint64 getestet, qint64 freigegeben,
                                   const QString &kategorie1, const QString &kategorie2, const QString &kategorie3,
                                   const QString &kategorie4, const QString &kategorie5) {
    return Zaehle("Erstellt", von, bis, art, ersteller,
                  {{"Implementiert", implementiert},
                   {"Dokumentiert", dokumentiert},
                   {"Getestet", getestet},
                   {"Freigegeben", freigegeben}},
                  {{&kategorie1, &kategorie2, &kategorie3, &kategorie4, &kategorie5}});
}

fw::RowSet DBCountProjekteImplementiert(const QDateTime &von, const QDateTime &bis, qint64 art,
                                        const QString &ersteller, qint64 dokumentiert, qint64 getestet,
                                        qint64 freigegeben, const QString &kategorie1, const QString &kategorie2,
                                        const QString &kategorie3, const QString &kategorie4,
                                        const QString &kategorie5) {
    return Zaehle("Implementiert", von, bis, art, ersteller,
                  {{"Dokumentiert", dokumentiert}, {"Getestet", getestet}, {"Freigegeben", freigegeben}},
                  {{&kategorie1, &kategorie2, &kategorie3, &kategorie4, &kategorie5}});
}

fw::RowSet DBCountProjekteGetestet(const QDateTime &von, const QDateTime &bis, qint64 art, const QString &ersteller,
                                   qint64 implementiert, qint64 dokumentiert, qint64 freigegeben,
                                   const QString &kategorie1, const QString &kategorie2, const QString &kategorie3,
                                   const QString &kategorie4, const QString &kategorie5) {
    return Zaehle("Getestet", von, bis, art, ersteller,
                  {{"Implementiert", implementiert}, {"Dokumentiert", dokumentiert}, {"Freigegeben", freigegeben}},
                  {{&kategorie1, &kategorie2, &kategorie3, &kategorie4, &kategorie5}});
}

fw::RowSet DBCountProjekteDokumentiert(const QDateTime &von, const QDateTime &bis, qint64 art, const QString &ersteller,
                                       qint64 implementiert, qint64 getestet, qint64 freigegeben,
                                       const QString &kategorie1, const QString &kategorie2, const QString &kategorie3,
                                       const QString &kategorie4, const QString &kategorie5) {
    return Zaehle("Dokumentiert", von, bis, art, ersteller,
                  {{"Implementiert", implementiert}, {"Getestet", getestet}, {"Freigegeben", freigegeben}},
                  {{&kategorie1, &kategorie2, &kategorie3, &kategorie4, &kategorie5}});
}

fw::RowSet DBCountProjekteFreigegeben(const QDateTime &von, const QDateTime &bis, qint64 art, const QString &ersteller,
                                      qint64 implementiert, qint64 dokumentiert, qint64 getestet,
                                      const QString &kategorie1, const QString &kategorie2, const QString &kategorie3,
                                      const QString &kategorie4, const QString &kategorie5) {
    return Zaehle("Freigegeben", von, bis, art, ersteller,
                  {{"Implementiert", implementiert}, {"Dokumentiert", dokumentiert}, {"Getestet", getestet}},
                  {{&kategorie1, &kategorie2, &kategorie3, &kategorie4, &kategorie5}});
}

} // namespace DBInterface
