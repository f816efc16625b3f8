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
    // A connection that broke inside the work reconnects for what follows
    // the work, not for the rest of it.
    if (outermost_)
        conn_.TransactionLeft(serial_);
    if (done_ || !StillOpen())
        return;
    try {
        conn_.Rollback();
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
