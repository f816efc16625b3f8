// Several installations on one server database: the order of row locks, the
// rows held under new ones, and work run again after a deadlock.

#include "db/DBInterface.h"

#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"

#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace DBInterface {

namespace {

bool AufServer()
{
    return Datenbank().GetEngine() == fw::Connection::Engine::PostgreSQL;
}

// The tables in the order of their locks.
const char* const Reihenfolge[] = {"Ersteller", "Kategorien", "Projekte", "Dokumente"};

// The program's table of that name, as the statement names it.
QString GesperrteTabelle(const QString& tabelle)
{
    for (const char* name : Reihenfolge) {
        if (tabelle.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QLatin1String(name);
    }
    throw fw::DatabaseError(-1, QStringLiteral("No rows of this table are locked: %1").arg(tabelle));
}

// A thousand IDs at most in one statement: their placeholders stay well
// below what either engine takes.
constexpr qsizetype ZeilenJeSperre = 1000;

// The statement's rows, by ID in the order of the locks; the IDs as text.
QSet<QString> IDs(const fw::RowSet& rs)
{
    QSet<QString> ids;
    fw::RowSet zeilen = rs;
    for (zeilen.MoveFirst(); !zeilen.IsEOF(); zeilen.MoveNext())
        ids.insert(zeilen.Text(QStringLiteral("ID")));
    return ids;
}

} // namespace

QStringList Sperrfolge(QStringList ids)
{
    // The UTF-8 bytes compare as the server's "C" collation does; a stable
    // sort keeps a row named twice in the order it came. Each ID is made
    // into its bytes once, not at every comparison: a whole table's IDs are
    // sorted inside the transaction of an exchange-file import.
    std::vector<std::pair<QByteArray, qsizetype>> folge;
    folge.reserve(std::size_t(ids.size()));
    for (qsizetype i = 0; i < ids.size(); ++i)
        folge.emplace_back(ids[i].toUtf8(), i);
    std::stable_sort(folge.begin(), folge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList sortiert;
    sortiert.reserve(ids.size());
    for (const auto& [bytes, i] : folge)
        sortiert << ids[i];
    return sortiert;
}

int SperrRang(const QString& tabelle)
{
    int rang = 0;
    for (const char* name : Reihenfolge) {
        if (tabelle.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return rang;
        ++rang;
    }
    return rang;
}

namespace {

// The rows of the IDs, locked on a server, a thousand IDs a statement; with
// gelesen, the IDs of those stored are read on a local file too.
QSet<QString> Sperre(const QString& tabelle, const Sperrliste& liste, bool gelesen)
{
    const QString name = GesperrteTabelle(tabelle);
    QSet<QString> vorhanden;
    const QStringList& folge = liste.ids;
    if ((!AufServer() && !gelesen) || folge.isEmpty())
        return vorhanden;
    const QString sperre = AufServer() ? QStringLiteral(" order by ID collate \"C\" for update") : QString();
    const QString welche =
        AufServer() ? QStringLiteral("ID OPERATOR(pg_catalog.=) any (array[%1])") : QStringLiteral("ID in (%1)");
    for (qsizetype von = 0; von < folge.size(); von += ZeilenJeSperre) {
        const QStringList teil = folge.mid(von, ZeilenJeSperre);
        QStringList marken;
        marken.fill(QStringLiteral("?"), teil.size());
        // The server locks the rows in the order it hands them out. The
        // catalog's operator: one of the same name that the database's owner
        // put earlier in the search path would pick other rows.
        vorhanden += IDs(Datenbank().SQLSelect(QStringLiteral("select ID from %1 where %2%3")
                                                   .arg(name, welche.arg(marken.join(QStringLiteral(", "))), sperre),
                                               fw::Params(teil.begin(), teil.end())));
    }
    return vorhanden;
}

} // namespace

Sperrliste SperrlisteAus(const QStringList& ids)
{
    Sperrliste liste{Sperrfolge(ids)};
    liste.ids.erase(std::unique(liste.ids.begin(), liste.ids.end()), liste.ids.end());
    return liste;
}

void DBSperreZeilen(const QString& tabelle, const QStringList& ids)
{
    // A local file's write lock covers it: nothing to order.
    if (!AufServer()) {
        GesperrteTabelle(tabelle);
        return;
    }
    DBSperreZeilen(tabelle, SperrlisteAus(ids));
}

QSet<QString> DBSperreVorhandene(const QString& tabelle, const QStringList& ids)
{
    return DBSperreVorhandene(tabelle, SperrlisteAus(ids));
}

void DBSperreZeilen(const QString& tabelle, const Sperrliste& liste)
{
    Sperre(tabelle, liste, false);
}

QSet<QString> DBSperreVorhandene(const QString& tabelle, const Sperrliste& liste)
{
    return Sperre(tabelle, liste, true);
}

void DBSperreTabelle(const QString& tabelle)
{
    const QString name = GesperrteTabelle(tabelle);
    // Locked in the order of the IDs, as the rows come to the count: only
    // the count comes back, not every ID of the table inside the
    // transaction.
    if (AufServer())
        Datenbank().SQLSelect(
            QStringLiteral(
                "select pg_catalog.count(*) from (select ID from %1 order by ID collate \"C\" for update) as z")
                .arg(name));
}

void DBSperreKategorieBaum(const QString& nummer)
{
    if (!AufServer())
        return;
    // The rows reached from the category down, each once (a synchronised
    // tree may lead back into itself), locked by ID. A category that another
    // installation inserted below one of them while this statement waited
    // for it is not in the statement's view: the next one sees it. The
    // catalog's operators, as in the lock of rows by ID.
    static const QString sql = QStringLiteral(
        "with recursive Baum (ID, Nummer) as (select ID, Nummer from Kategorien where Nummer OPERATOR(pg_catalog.=) ? "
        "union select k.ID, k.Nummer from Kategorien k join Baum b on k.MotherNummer OPERATOR(pg_catalog.=) b.Nummer) "
        "select ID from Kategorien where ID OPERATOR(pg_catalog.=) any (select ID from Baum) order by ID collate "
        "\"C\" for update");
    QSet<QString> gesperrt = IDs(Datenbank().SQLSelect(sql, {nummer}));
    for (int runde = 0; runde < 16; ++runde) {
        const QSet<QString> jetzt = IDs(Datenbank().SQLSelect(sql, {nummer}));
        if (jetzt == gesperrt || jetzt.isEmpty())
            return;
        gesperrt = jetzt;
    }
}

bool DBHaeltKategorie(const QString& nummer)
{
    if (nummer == QLatin1String("Top"))
        return true;
    // Key share: a change of the category's name goes on, its deletion
    // waits for this transaction.
    const QString sql = QStringLiteral("select ID from Kategorien where (Nummer = ?)") +
                        (AufServer() ? QStringLiteral(" for key share") : QString());
    return Datenbank().SQLSelect(sql, {nummer}).RecordCount() > 0;
}

bool DBHaeltProjekt(const QString& id)
{
    const QString sql = QStringLiteral("select ID from Projekte where (ID = ?)") +
                        (AufServer() ? QStringLiteral(" for key share") : QString());
    return Datenbank().SQLSelect(sql, {id}).RecordCount() > 0;
}

void DBWiederholt(const std::function<void()>& arbeit)
{
    // Work without an open database (a sync command that only answers)
    // runs once as it is.
    if (!GlobaleDaten::Datenbank) {
        arbeit();
        return;
    }
    DBWiederholt(*GlobaleDaten::Datenbank, arbeit);
}

void DBWiederholt(fw::Connection& db, const std::function<void()>& arbeit)
{
    const bool eigene = !db.InTransaction();
    constexpr int Laeufe = 4;
    for (int lauf = 1;; ++lauf) {
        try {
            arbeit();
            return;
        } catch (const fw::DatabaseError& fehler) {
            if (!eigene || !fehler.LostToConflict() || lauf >= Laeufe || db.InTransaction())
                throw;
            Debug::SchreibeDebug(QStringLiteral("Transaction run again after SQLSTATE %1 (%2)")
                                     .arg(fehler.SqlState(), fehler.Statement()));
            // 20 to 50 ms before the second run, up to 60 to 90 before the
            // fourth: the other side is done by then as a rule.
            const int pause = 20 * lauf + int(QRandomGenerator::global()->bounded(30));
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
    }
}

} // namespace DBInterface
