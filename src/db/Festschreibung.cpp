#include "db/Festschreibung.h"

#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "foundation/Debug.h"
#include "platform/application/Clock.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"

namespace Festschreibung {

namespace {

// A transaction whose COMMIT had not reached the server when the connection
// broke is still open there until its server process notices the
// connection gone, which it does at once when it waits for the next
// statement, or until the connection made anew ends it as left behind. It
// is asked again this often, this far apart.
constexpr int Versuche = 10;
constexpr int PauseMs = 200;

// What the server says of the transaction now; none while it is still open
// there. Throws when the server cannot be asked.
std::optional<Stand> Erfrage(fw::Connection& db, qint64 transaktion)
{
    for (int versuch = 0; versuch < Versuche; ++versuch) {
        // The read makes a broken connection anew, and the connection then
        // ends the session the lost COMMIT left idle in its transaction.
        const QString stand =
            db.SQLSelect(QStringLiteral("select pg_catalog.txid_status(?) as Stand"), {transaktion}, fw::RunAgain::Yes)
                .Text(QStringLiteral("Stand"));
        if (stand == QLatin1String("committed"))
            return Stand::Gespeichert;
        if (stand == QLatin1String("aborted"))
            return Stand::Rueckgaengig;
        // Empty: the server no longer knows the transaction, and nothing
        // can hold it any more.
        if (stand != QLatin1String("in progress"))
            return Stand::Unbekannt;
        // The session was not idle yet when the connection was made anew:
        // given time to notice its connection gone, or to become idle in its
        // transaction and be ended.
        fw::Pause(PauseMs);
        if (auto* server = dynamic_cast<fw::PostgreSQLConnection*>(&db))
            server->SettleSessionsLeftBehind();
    }
    return std::nullopt;
}

} // namespace

Beleg::Beleg(fw::Connection& db)
{
    if (db.GetEngine() != fw::Connection::Engine::PostgreSQL)
        return;
    // The transaction's number with its epoch (never handed out twice), as
    // far as it has one: one that wrote nothing is given none.
    const fw::RowSet rs = db.SQLSelect(QStringLiteral("select pg_catalog.txid_current_if_assigned() as Nummer"));
    geschrieben_ = !rs.IsNull(QStringLiteral("Nummer"));
    transaktion_ = geschrieben_ ? rs.Integer(QStringLiteral("Nummer")) : 0;
    db_ = &db;
}

Stand Beleg::Nach(const fw::DatabaseError& fehler) const
{
    if (!fehler.CommitOutcomeUnknown())
        return Stand::Rueckgaengig;
    if (!db_)
        return Stand::Unbekannt;
    if (!geschrieben_)
        return Stand::Gespeichert;
    // A server that cannot be reached leaves the outcome open; the session
    // the COMMIT left stays noted by the connection for the next chance.
    try {
        if (const std::optional<Stand> stand = Erfrage(*db_, transaktion_))
            return *stand;
    } catch (const fw::DatabaseError& e) {
        Debug::SchreibeDebug(e.Message());
    }
    return Stand::Unbekannt;
}

Ausgang Arbeitseinheit(fw::Connection& db, const std::function<void()>& arbeit, qsizetype idsVorab)
{
    return Arbeitseinheit(db, arbeit, [idsVorab] { return idsVorab; });
}

Ausgang Arbeitseinheit(fw::Connection& db, const std::function<void()>& arbeit,
                       const std::function<qsizetype()>& idsVorab)
{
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
            arbeit();
            beleg = Beleg(db);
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
