// The transaction guard and the savepoint scope on both engines: what is
// committed, what a failure takes back, and what another connection sees.
#include "platform/database/Transaction.h"
#include "support/Databases.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace testsupport;

namespace {

// Runs on the engine given by the parameter: conn_ does the work and other_ is a second connection
// that sees only what has been committed.
class TransactionTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        db_ = std::make_unique<EngineDatabase>(GetParam());
        conn_ = db_->Connect();
        // ID is the primary key, so inserting an existing ID fails; the tests use that to make a
        // statement fail.
        conn_->SQLExecute(QStringLiteral("Create Table t (ID VarChar, PRIMARY KEY (ID))"));
        other_ = db_->Connect();
    }

    void Insert(const char* id)
    {
        conn_->SQLExecute(QStringLiteral("insert into t values (?)"), {QString::fromLatin1(id)});
    }
    // The committed rows, as another installation sees them.
    QStringList Committed()
    {
        QStringList ids;
        // Read through other_, so rows in conn_'s open transaction stay invisible until committed.
        fw::RowSet rs = other_->SQLSelect(QStringLiteral("select ID from t order by ID"));
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            ids << rs.Text(QStringLiteral("ID"));
        return ids;
    }

    std::unique_ptr<EngineDatabase> db_;
    std::unique_ptr<fw::Connection> conn_;
    std::unique_ptr<fw::Connection> other_;
};

TEST_P(TransactionTest, CommitKeepsTheWorkAndLeavingTheScopeUncommittedUndoesIt)
{
    {
        fw::Transaction t(*conn_);
        Insert("a");
        EXPECT_TRUE(Committed().isEmpty());
        // Commit inside the scope, so the guard's destructor has nothing left to undo.
        t.Commit();
    }
    EXPECT_EQ(Committed(), QStringList{"a"});
    EXPECT_FALSE(conn_->InTransaction());

    // An error that is no database error (a forced quit's unwind) leaves the
    // scope as well.
    EXPECT_THROW(
        {
            fw::Transaction t(*conn_);
            Insert("b");
            throw std::runtime_error("unwind");
        },
        std::runtime_error);
    EXPECT_FALSE(conn_->InTransaction());
    EXPECT_EQ(Committed(), QStringList{"a"});
    // Without a transaction the insert is visible to the other connection at once.
    Insert("c"); // the connection works on without a transaction
    EXPECT_EQ(Committed(), (QStringList{"a", "c"}));
}

TEST_P(TransactionTest, NestedGuardsJoinAndOnlyTheOutermostCommits)
{
    fw::Transaction outer(*conn_);
    Insert("a");
    {
        fw::Transaction inner(*conn_);
        Insert("b");
        // Nested guards join the outer transaction, so this Commit commits nothing.
        inner.Commit();
    }
    EXPECT_TRUE(conn_->InTransaction());
    EXPECT_TRUE(Committed().isEmpty()) << "the inner commit committed the outer transaction";
    outer.Commit();
    EXPECT_EQ(Committed(), (QStringList{"a", "b"}));
}

TEST_P(TransactionTest, AnInnerGuardLeftUncommittedTakesTheWholeTransactionAndTheOuterCommitFails)
{
    fw::Transaction outer(*conn_);
    Insert("a");
    {
        fw::Transaction inner(*conn_);
        Insert("b");
    }
    EXPECT_FALSE(conn_->InTransaction());
    // The transaction is already gone, so the outer Commit throws instead of starting or
    // committing anything.
    EXPECT_THROW(outer.Commit(), fw::DatabaseError);
    EXPECT_TRUE(Committed().isEmpty());
}

TEST_P(TransactionTest, AFailedStatementOutsideASavepointRollsBackEverything)
{
    fw::Transaction t(*conn_);
    Insert("a");
    {
        fw::Savepoint sp(*conn_);
        Insert("b");
        sp.Release();
    }
    // Outside any savepoint, the failed statement rolls back the whole transaction, including "b"
    // released in the savepoint.
    EXPECT_THROW(Insert("a"), fw::DatabaseError); // the key is taken
    EXPECT_FALSE(conn_->InTransaction());
    EXPECT_THROW(t.Commit(), fw::DatabaseError);
    EXPECT_TRUE(Committed().isEmpty());
}

TEST_P(TransactionTest, AFailedStatementInsideASavepointRollsBackOnlyThatSavepointsWork)
{
    fw::Transaction t(*conn_);
    Insert("a");
    QStringList refused;
    // "c1 a" fails on its duplicate "a", and its savepoint takes back "c1" as well; the other two
    // rows go in.
    for (const char* rows : {"b1", "c1 a", "d1"}) {
        // One imported row with its dependent rows: all or nothing.
        const QStringList ids = QString::fromLatin1(rows).split(QLatin1Char(' '));
        try {
            fw::Savepoint row(*conn_);
            for (const QString& id : ids)
                conn_->SQLExecute(QStringLiteral("insert into t values (?)"), {id});
            row.Release();
        } catch (const fw::DatabaseError&) {
            refused << ids.first();
        }
    }
    EXPECT_EQ(refused, QStringList{"c1"});
    ASSERT_TRUE(conn_->InTransaction());
    // Each savepoint was released or rolled back, leaving the transaction open at level 0.
    EXPECT_EQ(conn_->SavepointLevel(), 0);
    Insert("e");
    t.Commit();
    EXPECT_EQ(Committed(), (QStringList{"a", "b1", "d1", "e"}));
}

TEST_P(TransactionTest, NestedSavepointsUndoFromTheFailedLevelInwards)
{
    fw::Transaction t(*conn_);
    fw::Savepoint outer(*conn_);
    Insert("a");
    try {
        fw::Savepoint inner(*conn_);
        Insert("b");
        // A duplicate: the inner savepoint undoes "b", while "a" in the outer savepoint stays.
        Insert("a");
        inner.Release();
    } catch (const fw::DatabaseError&) {
    }
    // Only the inner level was left; the outer savepoint is still open.
    EXPECT_EQ(conn_->SavepointLevel(), 1);
    Insert("c");
    outer.Release();
    t.Commit();
    EXPECT_EQ(Committed(), (QStringList{"a", "c"}));
}

TEST_P(TransactionTest, ASavepointLeftWithoutReleaseUndoesItsWorkOnly)
{
    fw::Transaction t(*conn_);
    Insert("a");
    {
        fw::Savepoint sp(*conn_);
        // Leaving the scope without Release rolls back to the savepoint only, so "a" and the later
        // "c" are committed.
        Insert("b");
    }
    Insert("c");
    t.Commit();
    EXPECT_EQ(Committed(), (QStringList{"a", "c"}));
}

TEST_P(TransactionTest, ASavepointNeedsAnOpenTransaction)
{
    // The constructor throws without a transaction, and the connection goes on working in
    // autocommit.
    EXPECT_THROW(fw::Savepoint sp(*conn_), fw::DatabaseError);
    Insert("a");
    EXPECT_EQ(Committed(), QStringList{"a"});
}

// Every test runs once on SQLite and once on PostgreSQL; EngineName names each instance.
INSTANTIATE_TEST_SUITE_P(Engines, TransactionTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), EngineName);

} // namespace
