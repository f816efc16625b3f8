#include "platform/database/Transaction.h"

namespace fw {

Transaction::Transaction(Connection& conn) : conn_(conn), outermost_(!conn.InTransaction())
{
    conn_.Begin();
    serial_ = conn_.TransactionSerial();
}

Transaction::Transaction(Connection& conn, const QString& select, RowSet& rows)
    : conn_(conn), outermost_(!conn.InTransaction())
{
    rows = conn_.BeginShort(select);
    serial_ = conn_.TransactionSerial();
}

Transaction::~Transaction()
{
    Leave(conn_, serial_, outermost_, !done_ && StillOpen());
}

void Transaction::Leave(Connection& conn, quint64 serial, bool outermost, bool open)
{
    // A connection that broke inside the work reconnects for what follows
    // the work, not for the rest of it.
    if (outermost)
        conn.TransactionLeft(serial);
    if (!open)
        return;
    try {
        conn.Rollback();
    } catch (const DatabaseError&) {
        // The engine has ended the transaction itself.
    }
}

bool Transaction::StillOpen() const
{
    return conn_.InTransaction() && conn_.TransactionSerial() == serial_;
}

void Transaction::Commit()
{
    if (done_)
        return;
    done_ = true;
    if (!StillOpen())
        throw DatabaseError(-1, QStringLiteral("The transaction was rolled back before its commit"));
    conn_.Commit();
}

Snapshot::Snapshot(Connection& conn) : conn_(conn)
{
    begun_ = conn_.BeginSnapshot();
    serial_ = conn_.TransactionSerial();
}

Snapshot::~Snapshot()
{
    if (begun_)
        Transaction::Leave(conn_, serial_, true, Holds());
}

bool Snapshot::Holds() const
{
    return !done_ && (!begun_ || (conn_.InTransaction() && conn_.TransactionSerial() == serial_));
}

void Snapshot::End()
{
    if (done_)
        return;
    if (!Holds())
        throw DatabaseError(-1, QStringLiteral("The snapshot ended before its reads were done"));
    done_ = true;
    // It read and wrote nothing to keep: a rollback ends it, and no answer
    // of it that went missing leaves anything to settle.
    if (begun_)
        conn_.Rollback();
}

Savepoint::Savepoint(Connection& conn) : conn_(conn), serial_(conn.TransactionSerial()), level_(conn.SetSavepoint()) {}

Savepoint::~Savepoint()
{
    if (done_ || !StillOpen())
        return;
    try {
        conn_.RollbackToSavepoint(level_);
    } catch (const DatabaseError&) {
        // The connection has rolled the whole transaction back instead.
    }
}

bool Savepoint::StillOpen() const
{
    return conn_.InTransaction() && conn_.TransactionSerial() == serial_ && conn_.SavepointLevel() >= level_;
}

void Savepoint::Release()
{
    if (done_)
        return;
    done_ = true;
    if (!StillOpen())
        throw DatabaseError(-1, QStringLiteral("The transaction was rolled back before the savepoint's release"));
    conn_.ReleaseSavepoint(level_);
}

} // namespace fw
