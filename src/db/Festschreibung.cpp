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
// statement. It is asked again this often, this far apart.
constexpr int Versuche = 10;
constexpr int PauseMs = 200;

} // namespace

Beleg::Beleg(fw::Connection& db)
{
    if (db.GetEngine() != fw::Connection::Engine::PostgreSQL)
        return;
    // The transaction's number with its epoch: never handed out twice.
    transaktion_ = db.SQLSelect(QStringLiteral("select txid_current() as Nummer")).Integer(QStringLiteral("Nummer"));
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
            fw::Pause(PauseMs);
        }
    } catch (const fw::DatabaseError& e) {
        Debug::SchreibeDebug(e.Message());
    }
    return Stand::Unbekannt;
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
