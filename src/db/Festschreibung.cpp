#include "db/Festschreibung.h"

#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "foundation/Debug.h"
#include "platform/application/Clock.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"

#include <chrono>
#include <thread>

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
    // The read makes the broken connection anew; a server that cannot be
    // reached leaves the outcome open.
    try {
        bool beendet = false;
        for (int versuch = 0; versuch < Versuche; ++versuch) {
            const QString stand =
                db_->SQLSelect(QStringLiteral("select txid_status(?) as Stand"), {transaktion_}, fw::RunAgain::Yes)
                    .Text(QStringLiteral("Stand"));
            if (stand == QLatin1String("committed"))
                return Stand::Gespeichert;
            if (stand == QLatin1String("aborted"))
                return Stand::Rueckgaengig;
            // Empty: the server no longer knows the transaction.
            if (stand != QLatin1String("in progress"))
                return Stand::Unbekannt;
            if (!beendet)
                beendet = BeendeVerlassene();
            fw::Pause(PauseMs);
        }
    } catch (const fw::DatabaseError& e) {
        Debug::SchreibeDebug(e.Message());
    }
    return Stand::Unbekannt;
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
// Whether the server was asked to end it.
bool Beleg::BeendeVerlassene() const
{
    // pg_stat_activity shows the transaction's number without its epoch.
    const QString nummer = QString::number(transaktion_ & 0xFFFFFFFF);
    const fw::RowSet rs = db_->SQLSelect(
        QStringLiteral("select pg_terminate_backend(pid) as Beendet from pg_stat_activity where pid = ? and "
                       "usename = session_user and backend_xid::text = ? and state = 'idle in transaction'"),
        {prozess_, nummer}, fw::RunAgain::Yes);
    if (rs.RecordCount() == 0 || !rs.Boolean(QStringLiteral("Beendet")))
        return false;
    Debug::SchreibeDebug(
        QStringLiteral("The session %1 left behind with its transaction open was ended").arg(prozess_));
    // The server has been asked to end it; it is gone, its transaction taken
    // back, a few milliseconds later. Waited for here, in real time: the
    // server's process does not go by the program's clock.
    for (int i = 0; i < SessionsEndeVersuche; ++i) {
        if (db_->SQLSelect(QStringLiteral("select count(*) as Anzahl from pg_stat_activity where pid = ?"), {prozess_},
                           fw::RunAgain::Yes)
                .Integer(QStringLiteral("Anzahl")) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(SessionsEndePauseMs));
    }
    return true;
}

Ausgang Arbeitseinheit(fw::Connection& db, const std::function<void()>& arbeit, qsizetype idsVorab)
{
    Beleg beleg;
    try {
        DBInterface::DBWiederholt(db, [&] {
            beleg = Beleg();
            // What the work needs of the record IDs, before the transaction:
            // inside it the lock on the IDs would be held to its end.
            std::optional<Hilfsroutinen::IDVorrat> vorrat;
            if (idsVorab > 0)
                vorrat.emplace(idsVorab);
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
