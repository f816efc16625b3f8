#include "db/Festschreibung.h"

#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Clock.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace Festschreibung {

namespace {

// A transaction whose COMMIT had not reached the server when the connection
// broke is still open there until its server process notices the
// connection gone, which it does at once when it waits for the next
// statement. It is asked again this often, this far apart.
constexpr int Versuche = 10;
constexpr int PauseMs = 200;
// A session the program ended is looked for this often, this far apart,
// until it is gone: at most a second.
constexpr int SessionsEndeVersuche = 100;
constexpr int SessionsEndePauseMs = 10;

// The server database as the program addresses it. Transaction numbers and
// server processes are the server's own: a receipt is asked about only on a
// connection to the same one.
struct Datenbank {
    QString host;
    int port = 0;
    QString name;
    QString benutzer;
    bool operator==(const Datenbank&) const = default;
};

std::optional<Datenbank> DatenbankVon(const fw::Connection& db)
{
    const auto* server = dynamic_cast<const fw::PostgreSQLConnection*>(&db);
    if (!server)
        return std::nullopt;
    const fw::ServerParams& p = server->Server();
    return Datenbank{p.host, p.port, p.database, p.user};
}

// A receipt the server could not settle when its work ended.
struct Offen {
    Datenbank datenbank;
    qint64 transaktion = 0;
    qint64 prozess = 0;
};

// The program runs on one thread: the kept receipts are the program's.
std::vector<Offen> g_offene;
// Set while KlaereOffene asks: a connection made anew meanwhile settles
// nothing a second time.
bool g_klaert = false;

// What the server says of the transaction now; none while it is still open
// there. The session that holds it is ended when it waits idle in it, left
// behind by the program. Right after the error, a session that is not (yet)
// idle is given time to notice its connection gone; later it is at work,
// and is left to it. Throws when the server cannot be asked.
std::optional<Stand> Erfrage(fw::Connection& db, qint64 transaktion, qint64 prozess, bool gleichNachDemFehler)
{
    bool beendet = false;
    for (int versuch = 0; versuch < Versuche; ++versuch) {
        // The read makes a broken connection anew.
        const QString stand =
            db.SQLSelect(QStringLiteral("select txid_status(?) as Stand"), {transaktion}, fw::RunAgain::Yes)
                .Text(QStringLiteral("Stand"));
        if (stand == QLatin1String("committed"))
            return Stand::Gespeichert;
        if (stand == QLatin1String("aborted"))
            return Stand::Rueckgaengig;
        // Empty: the server no longer knows the transaction, and nothing
        // can hold it any more.
        if (stand != QLatin1String("in progress"))
            return Stand::Unbekannt;
        if (!beendet)
            beendet = BeendeVerlassene(db, prozess, transaktion);
        if (!beendet && !gleichNachDemFehler)
            return std::nullopt;
        fw::Pause(PauseMs);
    }
    return std::nullopt;
}

void Behalte(const fw::Connection& db, qint64 transaktion, qint64 prozess)
{
    const std::optional<Datenbank> datenbank = DatenbankVon(db);
    if (!datenbank)
        return;
    g_offene.push_back({*datenbank, transaktion, prozess});
    // A connection to that database that works again settles it at once:
    // the rows it holds may be another installation's next save.
    fw::SetMadeAnewHook(KlaereOffene);
}

} // namespace

Beleg::Beleg(fw::Connection& db)
{
    if (db.GetEngine() != fw::Connection::Engine::PostgreSQL)
        return;
    // The transaction's number with its epoch (never handed out twice), and
    // the server process that holds it.
    const fw::RowSet rs = db.SQLSelect(QStringLiteral("select txid_current() as Nummer, pg_backend_pid() as Prozess"));
    transaktion_ = rs.Integer(QStringLiteral("Nummer"));
    prozess_ = rs.Integer(QStringLiteral("Prozess"));
    db_ = &db;
}

Stand Beleg::Nach(const fw::DatabaseError& fehler) const
{
    if (!fehler.CommitOutcomeUnknown())
        return Stand::Rueckgaengig;
    if (!db_)
        return Stand::Unbekannt;
    // A server that cannot be reached leaves the outcome open.
    try {
        if (const std::optional<Stand> stand = Erfrage(*db_, transaktion_, prozess_, true))
            return *stand;
    } catch (const fw::DatabaseError& e) {
        Debug::SchreibeDebug(e.Message());
    }
    Behalte(*db_, transaktion_, prozess_);
    return Stand::Unbekannt;
}

void KlaereOffene(fw::Connection& db)
{
    if (g_offene.empty() || g_klaert || db.InTransaction())
        return;
    const std::optional<Datenbank> hier = DatenbankVon(db);
    const std::optional<Datenbank> offen =
        GlobaleDaten::Datenbank ? DatenbankVon(*GlobaleDaten::Datenbank) : std::nullopt;
    std::vector<Offen> fragen;
    std::vector<Offen> bleiben;
    for (const Offen& o : std::exchange(g_offene, {})) {
        if (o.datenbank == hier)
            fragen.push_back(o);
        else if (o.datenbank == offen)
            bleiben.push_back(o);
        // Else its database is no longer open: the receipt goes unasked.
    }
    g_klaert = true;
    for (std::size_t i = 0; i < fragen.size(); ++i) {
        try {
            if (!Erfrage(db, fragen[i].transaktion, fragen[i].prozess, false))
                bleiben.push_back(fragen[i]);
        } catch (const fw::DatabaseError& e) {
            // The server cannot be asked now: this receipt and the rest wait
            // for the next chance.
            Debug::SchreibeDebug(e.Message());
            bleiben.insert(bleiben.end(), fragen.begin() + qsizetype(i), fragen.end());
            break;
        }
    }
    g_klaert = false;
    g_offene = std::move(bleiben);
}

qsizetype OffeneBelege()
{
    return qsizetype(g_offene.size());
}

// The session that holds the transaction still waits for the program's
// next statement when the path to it broke half-open: the program's side
// was reset, the server's stays open and silent, as behind a dropped VPN or
// a NAT that forgot the path. The server would notice only when its
// keepalive gives up, hours later, and until then the session keeps the
// work's row locks, so that every save of those rows waits for them in vain.
// That session is the program's own and nothing will ever reach it again:
// it is ended from the new connection, and the server then says what became
// of the work. Only that session: the process noted with the transaction,
// of the same user, still holding that transaction and waiting idle in it.
bool BeendeVerlassene(fw::Connection& db, qint64 prozess, qint64 transaktion)
{
    // pg_stat_activity shows the transaction's number without its epoch.
    const QString nummer = QString::number(transaktion & 0xFFFFFFFF);
    const fw::RowSet rs = db.SQLSelect(
        QStringLiteral("select pg_terminate_backend(pid) as Beendet from pg_stat_activity where pid = ? and "
                       "usename = session_user and backend_xid::text = ? and state = 'idle in transaction'"),
        {prozess, nummer}, fw::RunAgain::Yes);
    if (rs.RecordCount() == 0 || !rs.Boolean(QStringLiteral("Beendet")))
        return false;
    Debug::SchreibeDebug(QStringLiteral("The session %1 left behind with its transaction open was ended").arg(prozess));
    // The server has been asked to end it; it is gone, its transaction taken
    // back, a few milliseconds later. Waited for here, in real time: the
    // server's process does not go by the program's clock.
    for (int i = 0; i < SessionsEndeVersuche; ++i) {
        if (db.SQLSelect(QStringLiteral("select count(*) as Anzahl from pg_stat_activity where pid = ?"), {prozess},
                         fw::RunAgain::Yes)
                .Integer(QStringLiteral("Anzahl")) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(SessionsEndePauseMs));
    }
    return true;
}

Ausgang Arbeitseinheit(fw::Connection& db, const std::function<void()>& arbeit, qsizetype idsVorab)
{
    return Arbeitseinheit(db, arbeit, [idsVorab] { return idsVorab; });
}

Ausgang Arbeitseinheit(fw::Connection& db, const std::function<void()>& arbeit,
                       const std::function<qsizetype()>& idsVorab)
{
    // What an earlier unit of work on this database left open is settled
    // first: its session may hold the rows this one writes.
    KlaereOffene(db);
    Beleg beleg;
    try {
        DBInterface::DBWiederholt(db, [&] {
            beleg = Beleg();
            // What the work needs of the record IDs, before the transaction:
            // inside it the lock on the IDs would be held to its end.
            std::optional<Hilfsroutinen::IDVorrat> vorrat;
            if (const qsizetype anzahl = idsVorab(); anzahl > 0)
                vorrat.emplace(anzahl);
            fw::Transaction transaktion(db);
            beleg = Beleg(db);
            arbeit();
            transaktion.Commit();
        });
    } catch (const fw::DatabaseError& e) {
        Ausgang ausgang{beleg.Nach(e), e};
        if (ausgang.stand != Stand::Unbekannt && ausgang.fehler->CommitOutcomeUnknown())
            ausgang.fehler->MarkConnectionLost(false);
        return ausgang;
    }
    return {};
}

} // namespace Festschreibung
