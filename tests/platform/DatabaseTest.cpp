#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "support/Databases.h"
#include "support/TimeZoneScope.h"
#include "support/VollerTempOrdner.h"
#include "support/Werkzeuge.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QThread>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <deque>
#include <functional>
#include <latch>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

class ConnectionTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        db_ = std::make_unique<EngineDatabase>(GetParam());
        conn_ = db_->Connect();
        conn_->SQLExecute(QStringLiteral(
            "Create Table Projekte (ID VarChar, Art SmallInt, Eingearbeitet Date, Titel VarChar, Nummer Integer, "
            "PRIMARY KEY (ID))"));
    }
    std::unique_ptr<EngineDatabase> db_;
    std::unique_ptr<fw::Connection> conn_;
};

const QDateTime NoDate(QDate(1715, 1, 1), QTime(0, 0));

TEST_P(ConnectionTest, TypedValuesRoundTrip)
{
    struct Case {
        const char* id;
        QVariant art, date, title, number;
    };
    const Case cases[] = {
        {"plain", 1, QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7)), QStringLiteral("Title"), 42},
        {"no-date", 2, NoDate, QStringLiteral("Grüße €"), -7},
        {"nulls", QVariant(), QVariant(), QVariant(), QVariant()},
        {"quotes", 1, NoDate, QStringLiteral("O'Neil \"x\" ?"), 0},
        {"injection", 1, NoDate, QStringLiteral("x') or ('1'='1"), 1},
    };
    for (const Case& c : cases) {
        fw::DatabaseRecord r;
        r.SetText(QStringLiteral("ID"), QString::fromLatin1(c.id));
        r.SetValue(QStringLiteral("Art"), c.art);
        r.SetValue(QStringLiteral("Eingearbeitet"), c.date);
        r.SetValue(QStringLiteral("Titel"), c.title);
        r.SetValue(QStringLiteral("Nummer"), c.number);
        conn_->InsertRecord(QStringLiteral("Projekte"), r);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        fw::RowSet rs =
            conn_->SQLSelect(QStringLiteral("select * from Projekte where ID = ?"), {QString::fromLatin1(c.id)});
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.IsNull(QStringLiteral("Art")), c.art.isNull());
        EXPECT_EQ(rs.Integer(QStringLiteral("Art")), c.art.toLongLong());
        EXPECT_EQ(rs.Integer(QStringLiteral("Nummer")), c.number.toLongLong());
        EXPECT_EQ(rs.Text(QStringLiteral("Titel")), c.title.toString());
        if (c.date.isNull())
            EXPECT_TRUE(rs.IsNull(QStringLiteral("Eingearbeitet")));
        else // the server's Date column keeps the day only
            EXPECT_EQ(rs.DateTime(QStringLiteral("Eingearbeitet")).date(), c.date.toDateTime().date());
    }
    // A date-time that is no date binds as NULL on both engines, not as an
    // empty text (SQLite) or a refused statement (PostgreSQL).
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID, Eingearbeitet) values (?, ?)"),
                      {QStringLiteral("invalid-datetime"), QDateTime()});
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID, Eingearbeitet) values (?, ?)"),
                      {QStringLiteral("invalid-date"), QDate()});
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select ID from Projekte where Eingearbeitet is null")).RecordCount(), 3);
    // The value meant to break out of its quotes matches only itself.
    fw::RowSet hit =
        conn_->SQLSelect(QStringLiteral("select ID from Projekte where Titel = ?"), {QStringLiteral("x') or ('1'='1")});
    ASSERT_EQ(hit.RecordCount(), 1);
    EXPECT_EQ(hit.Text(QStringLiteral("id")), QStringLiteral("injection"));
    // The no-date value compares with the list filters' literal.
    fw::RowSet unset = conn_->SQLSelect(
        QStringLiteral("select count(*) as n from Projekte where Eingearbeitet <= '1715-01-01 23:59:59'"));
    EXPECT_EQ(unset.Integer(QStringLiteral("n")), 3);
}

TEST_P(ConnectionTest, DoublesBooleansAndTimesRoundTrip)
{
    conn_->SQLExecute(QStringLiteral("create table Werte (ID integer primary key, D double precision, B boolean, "
                                     "T timestamp)"));
    struct Case {
        qint64 id;
        QVariant d, b, t;
    };
    const Case cases[] = {
        {1, 0.1, true, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))},
        {2, -1234567.890625, false, NoDate},
        {3, 1e-300, QVariant(), QVariant()},
    };
    for (const Case& c : cases)
        conn_->SQLExecute(QStringLiteral("insert into Werte (ID, D, B, T) values (?, ?, ?, ?)"), {c.id, c.d, c.b, c.t});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        fw::RowSet rs = conn_->SQLSelect(QStringLiteral("select * from Werte where ID = ?"), {c.id});
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.Double(QStringLiteral("d")), c.d.toDouble());
        EXPECT_EQ(rs.IsNull(QStringLiteral("b")), c.b.isNull());
        EXPECT_EQ(rs.Boolean(QStringLiteral("b")), c.b.toBool());
        EXPECT_EQ(rs.DateTime(QStringLiteral("t")), c.t.toDateTime());
        EXPECT_EQ(rs.Text(QStringLiteral("t")),
                  c.t.isNull() ? QString() : fw::Connection::DateTimeText(c.t.toDateTime()));
    }
    // A boolean compares with a bound boolean on both engines.
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select ID from Werte where B = ?"), {true}).RecordCount(), 1);
}

TEST_P(ConnectionTest, EditedRowIsWrittenBack)
{
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID, Titel) values (?, ?)"),
                      {QStringLiteral("1"), QStringLiteral("old")});
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID, Titel) values (?, ?)"),
                      {QStringLiteral("2"), QStringLiteral("other")});
    fw::RowSet rs = conn_->SQLSelect(QStringLiteral("select * from Projekte where ID = ?"), {QStringLiteral("1")});
    rs.Edit();
    rs.SetValue(QStringLiteral("Titel"), QStringLiteral("new"));
    rs.SetValue(QStringLiteral("Eingearbeitet"), NoDate);
    rs.Update();
    fw::RowSet all = conn_->SQLSelect(QStringLiteral("select ID, Titel from Projekte order by ID"));
    EXPECT_EQ(all.Text(QStringLiteral("Titel")), QStringLiteral("new"));
    all.MoveNext();
    EXPECT_EQ(all.Text(QStringLiteral("Titel")), QStringLiteral("other"));
    all.MoveNext();
    EXPECT_TRUE(all.IsEOF());
}

TEST_P(ConnectionTest, WritingBackARowThatIsGoneIsAnError)
{
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID, Titel) values (?, ?)"),
                      {QStringLiteral("1"), QStringLiteral("old")});
    fw::RowSet rs = conn_->SQLSelect(QStringLiteral("select * from Projekte where ID = ?"), {QStringLiteral("1")});
    // Another client deletes the row meanwhile.
    db_->Connect()->SQLExecute(QStringLiteral("delete from Projekte where ID = ?"), {QStringLiteral("1")});
    rs.Edit();
    rs.SetValue(QStringLiteral("Titel"), QStringLiteral("new"));
    EXPECT_THROW(rs.Update(), fw::DatabaseError);
    EXPECT_TRUE(conn_->Error());
}

TEST_P(ConnectionTest, ARebuiltTableIsWrittenBackByItsNewKey)
{
    // An upgrade rebuilds a table with another key on the open connection.
    auto edit = [&](const QString& where, const QVariant& key) {
        fw::RowSet rs = conn_->SQLSelect(QStringLiteral("select * from Umbau where ") + where, {key});
        ASSERT_EQ(rs.RecordCount(), 1);
        rs.Edit();
        rs.SetValue(QStringLiteral("W"), QStringLiteral("changed"));
        rs.Update();
    };
    conn_->SQLExecute(QStringLiteral("create table Umbau (A integer primary key, B varchar(10), W varchar(10))"));
    conn_->SQLExecute(QStringLiteral("insert into Umbau (A, B) values (1, 'x')"));
    edit(QStringLiteral("A = ?"), 1);
    conn_->SQLExecute(QStringLiteral("drop table Umbau"));
    conn_->SQLExecute(QStringLiteral("create table Umbau (A integer, B varchar(10) primary key, W varchar(10))"));
    conn_->SQLExecute(QStringLiteral("insert into Umbau (A, B) values (1, 'x')"));
    conn_->SQLExecute(QStringLiteral("insert into Umbau (A, B) values (1, 'y')"));
    edit(QStringLiteral("B = ?"), QStringLiteral("x"));
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select * from Umbau where W = 'changed'")).RecordCount(), 1);
}

TEST_P(ConnectionTest, FailedStatementThrowsAndKeepsTheError)
{
    try {
        conn_->SQLExecute(QStringLiteral("select * from NoSuchTable"));
        FAIL() << "no error";
    } catch (const fw::DatabaseError& e) {
        EXPECT_NE(e.Code(), 0);
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_EQ(e.Statement(), QStringLiteral("select * from NoSuchTable"));
        EXPECT_EQ(e.GetEngine(), conn_->GetEngine());
    }
    EXPECT_TRUE(conn_->Error());
    conn_->SQLSelect(QStringLiteral("select count(*) from Projekte"));
    EXPECT_FALSE(conn_->Error());
}

TEST_P(ConnectionTest, ErrorInsideTransactionRollsEverythingBack)
{
    conn_->Begin();
    conn_->Begin(); // joins
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID) values (?)"), {QStringLiteral("a")});
    EXPECT_TRUE(conn_->Commit()); // inner: nothing committed yet
    EXPECT_TRUE(conn_->InTransaction());
    EXPECT_THROW(conn_->SQLExecute(QStringLiteral("insert into Projekte (ID) values (?)"), {QStringLiteral("a")}),
                 fw::DatabaseError);
    EXPECT_FALSE(conn_->InTransaction());
    EXPECT_FALSE(conn_->Commit());
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select * from Projekte")).RecordCount(), 0);

    conn_->Begin();
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID) values (?)"), {QStringLiteral("b")});
    conn_->Rollback();
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select * from Projekte")).RecordCount(), 0);
    conn_->Begin();
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID) values (?)"), {QStringLiteral("c")});
    EXPECT_TRUE(conn_->Commit());
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select * from Projekte")).RecordCount(), 1);
}

TEST_P(ConnectionTest, RowsOfChangingShapeEachGoIntoTheirOwnColumns)
{
    // The statement of one shape is kept for the next row of that shape: a
    // row of another table, other columns or another order of them is not
    // written through it.
    conn_->SQLExecute(QStringLiteral("Create Table Andere (ID VarChar, Titel VarChar, PRIMARY KEY (ID))"));
    struct Zeile {
        const char* tabelle;
        std::vector<std::pair<const char*, QVariant>> werte;
    };
    const Zeile zeilen[] = {
        {"Projekte", {{"ID", "a"}, {"Titel", "t1"}}}, {"Projekte", {{"ID", "b"}, {"Titel", "t2"}}},
        {"Projekte", {{"Titel", "t3"}, {"ID", "c"}}}, {"Projekte", {{"ID", "d"}, {"Nummer", 4}}},
        {"Andere", {{"ID", "e"}, {"Titel", "t5"}}},   {"Projekte", {{"ID", "f"}, {"Titel", "t6"}}},
    };
    for (const Zeile& z : zeilen) {
        fw::DatabaseRecord r;
        for (const auto& [spalte, wert] : z.werte)
            r.SetValue(QString::fromLatin1(spalte), wert);
        conn_->InsertRecord(QString::fromLatin1(z.tabelle), r);
    }
    const auto inhalt = [&](const char* tabelle) {
        QStringList zeilen;
        fw::RowSet rs = conn_->SQLSelect(QStringLiteral("select * from %1 order by ID").arg(QLatin1String(tabelle)));
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            QString zeile = rs.Text(QStringLiteral("ID")) + QLatin1Char(':') + rs.Text(QStringLiteral("Titel"));
            if (rs.HasColumn(QStringLiteral("Nummer")) && !rs.IsNull(QStringLiteral("Nummer")))
                zeile += QLatin1Char(':') + rs.Text(QStringLiteral("Nummer"));
            zeilen << zeile;
        }
        return zeilen;
    };
    EXPECT_EQ(inhalt("Projekte"), QStringList({"a:t1", "b:t2", "c:t3", "d::4", "f:t6"}));
    EXPECT_EQ(inhalt("Andere"), QStringList({"e:t5"}));

    // A column name that is no plain identifier is refused after a row of
    // the same table, too.
    fw::DatabaseRecord bad;
    bad.SetText(QStringLiteral("ID"), QStringLiteral("x"));
    bad.SetText(QStringLiteral("Titel) values ('y'); --"), QStringLiteral("z"));
    EXPECT_THROW(conn_->InsertRecord(QStringLiteral("Projekte"), bad), fw::DatabaseError);
    EXPECT_EQ(inhalt("Projekte").size(), 5);
}

TEST_P(ConnectionTest, ARefusedRowWriteRollsTheTransactionBackLikeAFailedStatement)
{
    conn_->Begin();
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID) values (?)"), {QStringLiteral("half")});
    fw::DatabaseRecord bad;
    bad.SetText(QStringLiteral("ID"), QStringLiteral("x"));
    bad.SetText(QStringLiteral("Titel) values ('y'); --"), QStringLiteral("z"));
    EXPECT_THROW(conn_->InsertRecord(QStringLiteral("Projekte"), bad), fw::DatabaseError);
    EXPECT_TRUE(conn_->Error());
    EXPECT_FALSE(conn_->InTransaction());
    EXPECT_FALSE(conn_->Commit());
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select * from Projekte")).RecordCount(), 0);
}

TEST_P(ConnectionTest, ValuesThatDoNotMatchThePlaceholdersAreRefused)
{
    // A value too few would be written as NULL, one too many dropped: both
    // are faults of the caller that must not pass as success.
    const QString insert = QStringLiteral("insert into Projekte (ID, Titel) values (?, ?)");
    const fw::Params wrong[] = {{QStringLiteral("few")}, {QStringLiteral("many"), QStringLiteral("t"), 3}};
    for (const fw::Params& params : wrong) {
        SCOPED_TRACE(params.first().toString().toStdString());
        try {
            conn_->SQLExecute(insert, params);
            ADD_FAILURE() << "no error";
        } catch (const fw::DatabaseError& e) {
            // Refused before it ran, with the engine's code all the same.
            EXPECT_EQ(e.GetEngine(), conn_->GetEngine());
        }
        EXPECT_TRUE(conn_->Error());
        EXPECT_THROW(conn_->SQLSelect(QStringLiteral("select * from Projekte where ID = ?"), {}), fw::DatabaseError);
    }
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select * from Projekte")).RecordCount(), 0);
    // A question mark inside a quoted text or a comment is no placeholder.
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID, Titel) /* which? */ values (?, 'why?') -- how?"),
                      {QStringLiteral("q")});
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select Titel from Projekte")).Text(QStringLiteral("Titel")),
              QStringLiteral("why?"));
}

TEST_P(ConnectionTest, ColumnListingGivesTypeCodes)
{
    fw::RowSet rs = conn_->FieldSchema(QStringLiteral("Projekte"));
    QStringList names;
    QList<int> codes;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        names << rs.Text(QStringLiteral("ColumnName")).toLower();
        codes << int(rs.Integer(QStringLiteral("FieldType")));
    }
    EXPECT_EQ(names, (QStringList{"id", "art", "eingearbeitet", "titel", "nummer"}));
    EXPECT_EQ(codes, (QList<int>{fw::TypeText, fw::TypeSmallInt, fw::TypeDate, fw::TypeText, fw::TypeInteger}));
    EXPECT_EQ(conn_->PrimaryKey(QStringLiteral("Projekte")).join(',').toLower(), QStringLiteral("id"));
    // NotNull is the column's own constraint (a key column has it too).
    conn_->SQLExecute(
        QStringLiteral("create table Pflicht (k integer primary key, a integer not null, b varchar(10))"));
    QList<bool> notNull;
    for (fw::RowSet p = conn_->FieldSchema(QStringLiteral("Pflicht")); !p.IsEOF(); p.MoveNext())
        notNull << p.Boolean(QStringLiteral("NotNull"));
    EXPECT_EQ(notNull, (QList<bool>{true, true, false}));
    EXPECT_TRUE(conn_->TableNames().contains(QStringLiteral("projekte"), Qt::CaseInsensitive));
}

TEST_P(ConnectionTest, ColumnsAreFoundWithoutRegardToCase)
{
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID, Titel) values (?, ?)"),
                      {QStringLiteral("1"), QStringLiteral("t")});
    fw::RowSet rs = conn_->SQLSelect(QStringLiteral("select ID, Titel from Projekte"));
    EXPECT_EQ(rs.Text(QStringLiteral("TITEL")), QStringLiteral("t"));
    EXPECT_EQ(rs.Text(QStringLiteral("titel")), QStringLiteral("t"));
    EXPECT_THROW(rs.Text(QStringLiteral("Missing")), fw::DatabaseError);
}

TEST_P(ConnectionTest, CursorMovesAndReportsEnds)
{
    for (const char* id : {"1", "2", "3"})
        conn_->SQLExecute(QStringLiteral("insert into Projekte (ID) values (?)"), {QString::fromLatin1(id)});
    fw::RowSet rs = conn_->SQLSelect(QStringLiteral("select ID from Projekte order by ID"));
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_TRUE(rs.IsFirst());
    rs.MoveLast();
    EXPECT_TRUE(rs.IsLast());
    EXPECT_EQ(rs.Text(QStringLiteral("ID")), QStringLiteral("3"));
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.IsBOF());
}

TEST_P(ConnectionTest, ColumnNamesFromTheDatabaseNeverBecomeStatementText)
{
    // A chosen file may name its columns anything; writing an edited row of a
    // table without a key names every column in the statement.
    conn_->SQLExecute(QStringLiteral("create table Fremd (a varchar(20), \"a; delete from Fremd; --\" varchar(20))"));
    conn_->SQLExecute(QStringLiteral("insert into Fremd (a) values (?)"), {QStringLiteral("one")});
    conn_->SQLExecute(QStringLiteral("insert into Fremd (a) values (?)"), {QStringLiteral("two")});
    fw::RowSet rs = conn_->SQLSelect(QStringLiteral("select * from Fremd where a = ?"), {QStringLiteral("one")});
    rs.Edit();
    rs.SetValue(QStringLiteral("a"), QStringLiteral("changed"));
    EXPECT_THROW(rs.Update(), fw::DatabaseError);
    EXPECT_TRUE(conn_->Error());
    fw::RowSet left = conn_->SQLSelect(QStringLiteral("select a from Fremd order by a"));
    ASSERT_EQ(left.RecordCount(), 2);
    EXPECT_EQ(left.Text(QStringLiteral("a")), QStringLiteral("one"));
}

TEST_P(ConnectionTest, OnlyARowSetOfOneTableCanBeEdited)
{
    conn_->SQLExecute(QStringLiteral("create table Alt (ID varchar(10) primary key, Titel varchar(20))"));
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID, Titel) values (?, ?)"),
                      {QStringLiteral("1"), QStringLiteral("p")});
    conn_->SQLExecute(QStringLiteral("insert into Alt (ID, Titel) values (?, ?)"),
                      {QStringLiteral("1"), QStringLiteral("a")});
    const char* selects[] = {
        "select ID, Titel from Projekte union select ID, Titel from Alt order by Titel desc",
        "select ID, Titel from Projekte where ID = '1' union all select ID, Titel from Alt",
        "select ID, Titel from Projekte except select ID, Titel from Alt",
        "select p.ID, p.Titel from Projekte p, Alt a where p.ID = a.ID",
    };
    for (const char* sql : selects) {
        SCOPED_TRACE(sql);
        fw::RowSet rs = conn_->SQLSelect(QString::fromLatin1(sql));
        ASSERT_GT(rs.RecordCount(), 0);
        EXPECT_THROW(rs.Edit(), fw::DatabaseError);
    }
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select Titel from Alt")).Text(QStringLiteral("Titel")),
              QStringLiteral("a"));
}

TEST_P(ConnectionTest, ATransactionEndsWithItsConnection)
{
    conn_->Begin();
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID) values (?)"), {QStringLiteral("lost")});
    conn_->Close();
    ASSERT_TRUE(conn_->Connect());
    EXPECT_FALSE(conn_->InTransaction());
    // A new transaction on the reopened connection begins and commits for real.
    conn_->Begin();
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID) values (?)"), {QStringLiteral("kept")});
    EXPECT_TRUE(conn_->Commit());
    auto other = db_->Connect();
    fw::RowSet rs = other->SQLSelect(QStringLiteral("select ID from Projekte"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Text(QStringLiteral("ID")), QStringLiteral("kept"));
}

TEST_P(ConnectionTest, ADayWhoseMidnightTheClocksSkipIsStoredAsThatDay)
{
    // In Asuncion the clocks go from 23:59:59 to 01:00 on 1 October 2023.
    testsupport::TimeZoneScope zone("America/Asuncion");
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID, Eingearbeitet) values (?, ?)"),
                      {QStringLiteral("1"), QDate(2023, 10, 1)});
    conn_->SQLExecute(QStringLiteral("insert into Projekte (ID, Eingearbeitet) values (?, ?)"),
                      {QStringLiteral("2"), QDateTime(QDate(2023, 10, 1), QTime(0, 0))});
    fw::RowSet rs = conn_->SQLSelect(QStringLiteral(
        "select count(*) as n from Projekte where Eingearbeitet >= '2023-10-01' and Eingearbeitet < '2023-10-02'"));
    EXPECT_EQ(rs.Integer(QStringLiteral("n")), 2);
    EXPECT_EQ(fw::Connection::DateTimeText(QDateTime(QDate(2023, 10, 1), QTime(0, 0))),
              QStringLiteral("2023-10-01 00:00:00"));
}

// SQLite keeps a text with a NUL character whole. The server takes values as
// C strings and would keep "abc" of "abc\0def" (and find the "abc" row by
// it): there the value is refused before the statement runs, and the
// transaction it stood in goes with it.
TEST_P(ConnectionTest, ATextWithANulCharacterIsKeptWholeOrRefusedBeforeAnythingIsWritten)
{
    const QString nul = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    const QString insert = QStringLiteral("insert into Projekte (ID, Titel) values (?, ?)");
    const QString lookup = QStringLiteral("select ID, Titel from Projekte where ID = ?");
    conn_->SQLExecute(insert, {QStringLiteral("abc"), QStringLiteral("shorter")});
    conn_->Begin();
    conn_->SQLExecute(insert, {QStringLiteral("first"), QStringLiteral("same transaction")});
    if (GetParam() == Engine::SQLite) {
        conn_->SQLExecute(insert, {nul, nul});
        conn_->Commit();
        fw::RowSet rs = conn_->SQLSelect(lookup, {nul});
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.Text(QStringLiteral("ID")), nul);
        EXPECT_EQ(rs.Text(QStringLiteral("Titel")), nul);
        return;
    }
    for (const auto& [sql, values] :
         {std::pair{insert, fw::Params{QStringLiteral("x"), nul}}, std::pair{lookup, fw::Params{nul}}}) {
        SCOPED_TRACE(sql.toStdString());
        try {
            conn_->SQLSelect(sql, values);
            ADD_FAILURE() << "the NUL went through";
        } catch (const fw::DatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("U+0000"))) << e.Message().toStdString();
        }
    }
    EXPECT_FALSE(conn_->InTransaction());
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select ID from Projekte")).RecordCount(), 1);
}

TEST_P(ConnectionTest, SelectEachHandsOverOneRowAtATime)
{
    for (int i = 1; i <= 3; ++i)
        conn_->SQLExecute(
            QStringLiteral("insert into Projekte (ID, Art, Eingearbeitet, Titel) values (?, ?, ?, ?)"),
            {QString::number(i), i, QDateTime(QDate(2024, 3, i), QTime(10, 0)), QStringLiteral("T%1").arg(i)});
    QStringList seen;
    conn_->SQLSelectEach(QStringLiteral("select ID, Art, Eingearbeitet from Projekte where Art > ? order by ID desc"),
                         {1}, [&](const fw::RowSet& rs) {
                             EXPECT_EQ(rs.RecordCount(), 1);
                             QDate date;
                             QTime time;
                             EXPECT_TRUE(rs.WallClock(QStringLiteral("eingearbeitet"), date, time));
                             // A statement run meanwhile keeps its own rows.
                             const fw::RowSet titel =
                                 conn_->SQLSelect(QStringLiteral("select Titel from Projekte where ID = ?"),
                                                  {rs.Text(QStringLiteral("ID"))});
                             seen << rs.Text(QStringLiteral("ID")) + QLatin1Char(' ') + date.toString(Qt::ISODate) +
                                         QLatin1Char(' ') + titel.Text(QStringLiteral("Titel"));
                         });
    EXPECT_EQ(seen, QStringList({QStringLiteral("3 2024-03-03 T3"), QStringLiteral("2 2024-03-02 T2")}));

    // A failure inside ends the select and leaves the connection as it was.
    int calls = 0;
    EXPECT_THROW(conn_->SQLSelectEach(QStringLiteral("select ID from Projekte"), {},
                                      [&](const fw::RowSet& rs) {
                                          ++calls;
                                          rs.Text(QStringLiteral("NoSuchColumn"));
                                      }),
                 fw::DatabaseError);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select ID from Projekte")).RecordCount(), 3);
    EXPECT_THROW(conn_->SQLSelectEach(QStringLiteral("select ID from NoSuchTable"), {}, [](const fw::RowSet&) {}),
                 fw::DatabaseError);
}

// A select whose function runs no statement on the connection holds one
// row at a time, on a server too (each row handed over as it arrives), not
// the whole answer; a function that ends it early (an error of its own, no
// memory) leaves the connection ready for the next statement.
TEST_P(ConnectionTest, SelectEachOfAFunctionThatRunsNoStatementHoldsARowAtATime)
{
    constexpr int Zeilen = 24;
    constexpr qsizetype Zeile = 1000 * 1000;
    conn_->SQLExecute(QStringLiteral("create table Gross (N integer, T text)"));
    {
        fw::Transaction t(*conn_);
        for (int i = 0; i < Zeilen; ++i)
            conn_->SQLExecute(QStringLiteral("insert into Gross (N, T) values (?, ?)"),
                              {i, QString(Zeile, QLatin1Char('a' + i % 26))});
        t.Commit();
    }
    // No order: a file would sort the rows in memory first.
    const QString alle = QStringLiteral("select N, T from Gross");
    const qint64 vorher = BelegterSpeicher();
    qint64 spitze = 0;
    int n = 0;
    conn_->SQLSelectEach(
        alle, {},
        [&](const fw::RowSet& rs) {
            EXPECT_EQ(rs.Text(QStringLiteral("T")),
                      QString(Zeile, QLatin1Char('a' + rs.Integer(QStringLiteral("N")) % 26)));
            ++n;
            spitze = std::max(spitze, BelegterSpeicher() - vorher);
        },
        fw::RunAgain::Yes, fw::EachRow::RunsNoStatement);
    EXPECT_EQ(n, Zeilen);
    // A row is a megabyte as the server sends it and two as a text: the
    // whole answer would be 24.
    EXPECT_LT(spitze, 8 * Zeile) << "the answer was held whole";

    struct Fall {
        const char* was;
        std::function<void()> wirf;
    };
    const Fall faelle[] = {
        {"an error of the function", [] { throw std::runtime_error("no"); }},
        {"no memory", [] { throw std::bad_alloc(); }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        int gesehen = 0;
        EXPECT_ANY_THROW(conn_->SQLSelectEach(
            alle, {},
            [&](const fw::RowSet&) {
                if (++gesehen == 2)
                    f.wirf();
            },
            fw::RunAgain::Yes, fw::EachRow::RunsNoStatement));
        EXPECT_EQ(gesehen, 2);
        EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select count(*) from Gross")).Value(0).toInt(), Zeilen);
    }
}

namespace {

// The process's resident memory now, and the most it held since the last
// StarteSpitze, in bytes.
qint64 Status(const char* feld)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& zeile : status.readAll().split('\n'))
        if (zeile.startsWith(feld))
            return zeile.mid(qstrlen(feld)).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

bool StarteSpitze()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

// A row read row by row is let go before the next one is read: when the
// function gets a row, the heap holds that row as it came, once, not the
// server's result it came in besides; and the row before it is gone before
// the next one comes, so that two large values one after the other are never
// held together. A file's rows come from SQLite's own copy of the row it
// stands on, which it keeps while the function runs. Values larger than the
// allocator's largest kept block go back to the system when they are freed.
TEST_P(ConnectionTest, ARowHandedOverIsLetGoBeforeTheNextOneIsRead)
{
    // Just below a power of two: the server's client library reads a row
    // into a buffer of the next power of two and fills it as far as the
    // data has come, which depends on how fast the rows come and the
    // process runs. Of a value this size, no more than a few megabytes of
    // that buffer can ever be new to a read, whatever the machine's load; of
    // one of 40 MB, up to 27 MB.
    constexpr qsizetype Wert = 64 * 1000 * 1000;
    constexpr int Zeilen = 3;
    conn_->SQLExecute(QStringLiteral("create table Gross (N integer, T text)"));
    for (int i = 0; i < Zeilen; ++i)
        conn_->SQLExecute(QStringLiteral("insert into Gross (N, T) values (?, ?)"),
                          {i, QString(Wert, QLatin1Char('a' + i))});
    // No order: a file would sort the rows in memory first.
    const auto lies = [](fw::Connection& c, const std::function<void(const fw::RowSet&)>& zeile) {
        c.SQLSelectEach(QStringLiteral("select N, T from Gross"), {}, zeile, fw::RunAgain::Yes,
                        fw::EachRow::RunsNoStatement);
    };
    // Once through first: the buffers that stay with the connection have
    // grown to a row by then.
    lies(*conn_, [](const fw::RowSet&) {});
    const qint64 zeile = GetParam() == Engine::PostgreSQL ? Wert : 2 * Wert;
    const qint64 vorher = BelegterSpeicher();
    std::vector<qint64> belegt;
    lies(*conn_, [&](const fw::RowSet& rs) {
        belegt.push_back(BelegterSpeicher() - vorher);
        EXPECT_EQ(rs.Text(QStringLiteral("T")).size(), Wert);
    });
    ASSERT_EQ(belegt.size(), std::size_t(Zeilen));
    for (const qint64 b : belegt)
        EXPECT_LT(b, zeile + Wert / 2) << b / 1000000 << " MB held as the function got a row";

    // The most the process held: a row's value as it came and the engine's
    // copy of it, never the row before besides. In a process of its own, on
    // a connection of its own.
    EXPECT_TRUE(EndetNormal([&] {
        const std::unique_ptr<fw::Connection> c = db_->Connect();
        lies(*c, [](const fw::RowSet&) {});
        if (!StarteSpitze())
            return true;
        const qint64 anfang = Status("VmRSS:");
        qsizetype gelesen = 0;
        lies(*c, [&](const fw::RowSet& rs) { gelesen += rs.Utf8Cell(1).value_or(QByteArray()).size(); });
        const qint64 spitze = Status("VmHWM:") - anfang;
        std::fprintf(stderr, "[          ] at most %lld MB beside the rows read before\n", spitze / 1000000);
        return gelesen == Zeilen * Wert && spitze < 2 * Wert + Wert / 2;
    }));
}

// A row set keeps long texts as their bytes until they are read: every read
// of the row must give what it gives for a text decoded at once.
TEST_P(ConnectionTest, LongTextsReadBackAsStoredThroughEveryRead)
{
    const QString noten = QStringLiteral("Grüße € 𝄞 ");
    const QVariant cases[] = {
        QString(100000, u'x'),
        noten.repeated(3000),
        QString(fw::LongTextBytes - 1, u'a'),
        QString(fw::LongTextBytes - 2, u'a') + QStringLiteral("ü"), // just long enough
        QStringLiteral(""),
        QVariant(),
        noten,
    };
    // No key: a row written back is found by all its values, the texts too.
    conn_->SQLExecute(QStringLiteral("create table Lang (ID varchar(10), T text, N integer)"));
    for (int i = 0; i < int(std::size(cases)); ++i)
        conn_->SQLExecute(QStringLiteral("insert into Lang (ID, T, N) values (?, ?, 1)"),
                          {QString::number(i), cases[i]});
    const QString byId = QStringLiteral("select ID, T, N from Lang where ID = ?");
    const auto gleich = [](const QVariant& v, const QVariant& erwartet) {
        if (erwartet.isNull())
            return v.isNull();
        return v.typeId() == QMetaType::QString && v.toString() == erwartet.toString();
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        const QVariant& erwartet = cases[i];
        const QString text = erwartet.toString();
        fw::RowSet rs = conn_->SQLSelect(byId, {QString::number(i)});
        ASSERT_EQ(rs.RecordCount(), 1);
        const fw::RowSet kopie = rs;
        EXPECT_EQ(rs.IsNull(QStringLiteral("T")), erwartet.isNull());
        EXPECT_EQ(rs.TextUtf8(QStringLiteral("T")), text.toUtf8());
        EXPECT_TRUE(gleich(rs.Value(QStringLiteral("T")), erwartet));
        // Read again, by index, as bytes once decoded, and in an earlier copy.
        EXPECT_TRUE(gleich(rs.Value(1), erwartet));
        EXPECT_EQ(rs.Text(QStringLiteral("t")), text);
        EXPECT_EQ(rs.TextUtf8(QStringLiteral("T")), text.toUtf8());
        EXPECT_EQ(kopie.Text(QStringLiteral("T")), text);

        // Written back by the row's values, the long text among them.
        rs.Edit();
        rs.SetValue(QStringLiteral("N"), 2);
        EXPECT_EQ(rs.TextUtf8(QStringLiteral("T")), text.toUtf8());
        rs.Update();
        fw::RowSet neu = conn_->SQLSelect(byId, {QString::number(i)});
        EXPECT_EQ(neu.Integer(QStringLiteral("N")), 2);
        EXPECT_TRUE(gleich(neu.Value(QStringLiteral("T")), erwartet));
        // An edited text is what the row set gives until it is written.
        neu.Edit();
        neu.SetValue(QStringLiteral("T"), text + QStringLiteral("!"));
        EXPECT_EQ(neu.TextUtf8(QStringLiteral("T")), (text + QStringLiteral("!")).toUtf8());
        EXPECT_FALSE(neu.IsNull(QStringLiteral("T")));
    }
    // Rows handed over one at a time read the same.
    int n = 0;
    conn_->SQLSelectEach(QStringLiteral("select ID, T from Lang order by N, ID"), {}, [&](const fw::RowSet& rs) {
        const int i = int(rs.Integer(QStringLiteral("ID")));
        EXPECT_TRUE(gleich(rs.Value(QStringLiteral("T")), cases[i])) << i;
        ++n;
    });
    EXPECT_EQ(n, int(std::size(cases)));
}

// A text given as its UTF-8 bytes is stored as the same QString would be:
// also a piece of a larger buffer, which no NUL ends (libpq reads C strings),
// and the empty text, which stays a text; in a new row and in an edited one.
TEST_P(ConnectionTest, TextsGivenAsUtf8AreStoredAsTheirText)
{
    const QByteArray puffer =
        "[" + QStringLiteral("Grüße € 𝄞 ").toUtf8() + QByteArray(2 * fw::LongTextBytes, 'x') + "]";
    const QByteArray stueck = QByteArray::fromRawData(puffer.constData() + 1, puffer.size() - 2);
    const std::pair<const char*, QByteArray> faelle[] = {
        {"piece of a buffer", stueck},
        {"short", QStringLiteral("kurz ü").toUtf8()},
        {"empty", QByteArray("")},
        {"null", QByteArray()},
    };
    for (const auto& [id, bytes] : faelle) {
        fw::DatabaseRecord r;
        r.SetText(QStringLiteral("ID"), QLatin1String(id));
        r.SetValue(QStringLiteral("Titel"), fw::Utf8TextValue(bytes));
        conn_->InsertRecord(QStringLiteral("Projekte"), r);
    }
    const QString byId = QStringLiteral("select * from Projekte where ID = ?");
    for (const auto& [id, bytes] : faelle) {
        SCOPED_TRACE(id);
        fw::RowSet rs = conn_->SQLSelect(byId, {QLatin1String(id)});
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_FALSE(rs.IsNull(QStringLiteral("Titel")));
        EXPECT_EQ(rs.Text(QStringLiteral("Titel")), QString::fromUtf8(bytes));

        rs.Edit();
        rs.SetValue(QStringLiteral("Titel"), fw::Utf8TextValue(stueck));
        rs.Update();
        EXPECT_EQ(rs.Text(QStringLiteral("Titel")), QString::fromUtf8(stueck));
        EXPECT_EQ(conn_->SQLSelect(byId, {QLatin1String(id)}).TextUtf8(QStringLiteral("Titel")), stueck);
    }
}

// Statement texts run again and again (a row select per imported row, the
// transaction commands) must give what a fresh statement gives: their new
// values, the table as it is now, and a clean start after a failure.
TEST_P(ConnectionTest, AStatementRunAgainTakesItsNewValuesAndTheTableAsItIsNow)
{
    const QString insert = QStringLiteral("insert into Projekte (ID, Titel) values (?, ?)");
    const QString byId = QStringLiteral("select * from Projekte where ID = ?");
    // More texts than a connection keeps prepared: every one still runs.
    for (int i = 0; i < 150; ++i) {
        conn_->SQLExecute(insert, {QStringLiteral("r%1").arg(i), QStringLiteral("T%1").arg(i)});
        EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select Titel from Projekte where ID = 'r%1'").arg(i))
                      .Text(QStringLiteral("Titel")),
                  QStringLiteral("T%1").arg(i));
    }
    for (int i : {7, 149, 0}) {
        const fw::RowSet rs = conn_->SQLSelect(byId, {QStringLiteral("r%1").arg(i)});
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.Text(QStringLiteral("Titel")), QStringLiteral("T%1").arg(i));
    }

    // A refused row, then the same text with a good one.
    EXPECT_THROW(conn_->SQLExecute(insert, {QStringLiteral("r1"), QStringLiteral("again")}), fw::DatabaseError);
    conn_->SQLExecute(insert, {QStringLiteral("new"), QStringLiteral("N")});
    EXPECT_EQ(conn_->SQLSelect(byId, {QStringLiteral("new")}).Text(QStringLiteral("Titel")), QStringLiteral("N"));
    // A select of a table that is not there yet, then made.
    const QString later = QStringLiteral("select * from Spaeter");
    EXPECT_THROW(conn_->SQLSelect(later), fw::DatabaseError);
    conn_->SQLExecute(QStringLiteral("create table Spaeter (A integer)"));
    EXPECT_EQ(conn_->SQLSelect(later).FieldCount(), 1);

    // A column added, then the table made anew with other columns.
    conn_->SQLExecute(QStringLiteral("alter table Projekte add column Neu varchar"));
    fw::RowSet rs = conn_->SQLSelect(byId, {QStringLiteral("r3")});
    EXPECT_TRUE(rs.HasColumn(QStringLiteral("Neu")));
    EXPECT_TRUE(rs.IsNull(QStringLiteral("Neu")));
    conn_->SQLExecute(QStringLiteral("drop table Projekte"));
    conn_->SQLExecute(QStringLiteral("create table Projekte (Titel varchar, ID varchar primary key, Anders integer)"));
    conn_->SQLExecute(insert, {QStringLiteral("x"), QStringLiteral("X")});
    rs = conn_->SQLSelect(byId, {QStringLiteral("x")});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.ColumnName(0).toLower(), QStringLiteral("titel"));
    EXPECT_EQ(rs.Text(QStringLiteral("Titel")), QStringLiteral("X"));
    EXPECT_TRUE(rs.IsNull(QStringLiteral("Anders")));

    // Closed and opened again.
    conn_->Close();
    ASSERT_TRUE(conn_->Connect());
    EXPECT_EQ(conn_->SQLSelect(byId, {QStringLiteral("x")}).RecordCount(), 1);
}

// An insert run many times stores each run's values, also when its table was
// made anew with other column types between two runs, or when a copy's
// refused row was taken back to its savepoint in between.
TEST_P(ConnectionTest, AnInsertRunAgainFitsTheTableAsItIsNow)
{
    const QString insert = QStringLiteral("insert into Wechsel (A, B) values (?, ?)");
    conn_->SQLExecute(QStringLiteral("create table Wechsel (A varchar(20) primary key, B varchar(20))"));
    conn_->SQLExecute(insert, {QStringLiteral("eins"), QStringLiteral("x")});
    conn_->Begin();
    {
        fw::Savepoint savepoint(*conn_);
        EXPECT_THROW(conn_->SQLExecute(insert, {QStringLiteral("eins"), QStringLiteral("doppelt")}), fw::DatabaseError);
    }
    conn_->SQLExecute(insert, {QStringLiteral("zwei"), QStringLiteral("y")});
    EXPECT_TRUE(conn_->Commit());
    EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select * from Wechsel")).RecordCount(), 2);

    conn_->SQLExecute(QStringLiteral("drop table Wechsel"));
    conn_->SQLExecute(QStringLiteral("create table Wechsel (A integer, B date)"));
    conn_->SQLExecute(insert, {7, QDateTime(QDate(2024, 5, 17), QTime(0, 0))});
    const fw::RowSet rs = conn_->SQLSelect(QStringLiteral("select A, B from Wechsel"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Integer(QStringLiteral("A")), 7);
    EXPECT_EQ(rs.DateTime(QStringLiteral("B")).date(), QDate(2024, 5, 17));
}

// Rows of different shape through inserts run again: a value left empty, a
// column added to the table, and more different insert texts than a
// connection keeps ready, each run twice.
TEST_P(ConnectionTest, InsertsOfDifferentShapeEachStoreTheirRow)
{
    conn_->SQLExecute(QStringLiteral("create table Formen (A integer, B varchar(20))"));
    const QString beide = QStringLiteral("insert into Formen (A, B) values (?, ?)");
    conn_->SQLExecute(beide, {1, QStringLiteral("eins")});
    conn_->SQLExecute(beide, {2, QVariant()});
    conn_->SQLExecute(QStringLiteral("alter table Formen add column C varchar(20)"));
    conn_->SQLExecute(beide, {3, QStringLiteral("drei")});
    conn_->SQLExecute(QStringLiteral("insert into Formen (C, A) values (?, ?)"), {QStringLiteral("vier"), 4});
    for (int runde = 0; runde < 2; ++runde)
        for (int i = 0; i < 40; ++i)
            conn_->SQLExecute(QStringLiteral("insert into Formen (A, B) values (?, ?) -- %1").arg(i),
                              {100 + i, QStringLiteral("r%1").arg(runde)});

    fw::RowSet rs = conn_->SQLSelect(QStringLiteral("select A, B, C from Formen where A < 100 order by A"));
    const struct {
        int a;
        QVariant b, c;
    } erwartet[] = {
        {1, QStringLiteral("eins"), {}}, {2, {}, {}}, {3, QStringLiteral("drei"), {}}, {4, {}, QStringLiteral("vier")}};
    for (const auto& zeile : erwartet) {
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.Integer(QStringLiteral("A")), zeile.a);
        EXPECT_EQ(rs.IsNull(QStringLiteral("B")), zeile.b.isNull()) << zeile.a;
        EXPECT_EQ(rs.Text(QStringLiteral("B")), zeile.b.toString()) << zeile.a;
        EXPECT_EQ(rs.IsNull(QStringLiteral("C")), zeile.c.isNull()) << zeile.a;
        EXPECT_EQ(rs.Text(QStringLiteral("C")), zeile.c.toString()) << zeile.a;
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.IsEOF());
    for (const QString& b : {QStringLiteral("r0"), QStringLiteral("r1")})
        EXPECT_EQ(conn_->SQLSelect(QStringLiteral("select A from Formen where A >= 100 and B = ?"), {b}).RecordCount(),
                  40)
            << b.toStdString();
}

TEST_P(ConnectionTest, ATextRunInsideASelectOfTheSameTextAndATextOfSeveralStatementsRunWhole)
{
    conn_->SQLExecute(QStringLiteral("create table Zahlen (N integer)"));
    const QString twoRows = QStringLiteral("insert into Zahlen values (1); insert into Zahlen values (2)");
    conn_->SQLExecute(twoRows);
    conn_->SQLExecute(twoRows);
    const QString all = QStringLiteral("select N from Zahlen order by N");
    QStringList seen;
    conn_->SQLSelectEach(all, {}, [&](const fw::RowSet& row) {
        seen << row.Text(QStringLiteral("N")) + QLatin1Char(':') + QString::number(conn_->SQLSelect(all).RecordCount());
    });
    EXPECT_EQ(seen, QStringList(
                        {QStringLiteral("1:4"), QStringLiteral("1:4"), QStringLiteral("2:4"), QStringLiteral("2:4")}));
    EXPECT_EQ(conn_->SQLSelect(all).RecordCount(), 4);
}

// Texts are stored as the bytes QString::toUtf8 gives, whatever they hold,
// next to each other in one statement and run after run, and a text bound
// by a select stays its value while statements run inside it.
TEST_P(ConnectionTest, BoundTextsAreStoredAsTheirUtf8)
{
    const QChar hoch(0xD834), tief(0xDD1E);
    const QString cases[] = {
        QStringLiteral("plain"),
        QString(), // a text with nothing set is an empty text, not NULL
        QStringLiteral(""),
        QStringLiteral("Grüße € 𝄞"),
        QStringLiteral("end ") + hoch, // a surrogate with nothing after it
        QString(tief) + QStringLiteral(" alone"),
        QString(hoch) + QStringLiteral("x") + tief + hoch + tief,
        QString(70000, u'ä'), // larger than any buffer kept between runs
        QStringLiteral("short after long"),
    };
    conn_->SQLExecute(QStringLiteral("create table Texte (N integer, A varchar, T varchar, B varchar)"));
    for (int i = 0; i < int(std::size(cases)); ++i)
        conn_->SQLExecute(QStringLiteral("insert into Texte (N, A, T, B) values (?, ?, ?, ?)"),
                          {i, QStringLiteral("a%1").arg(i), cases[i], QStringLiteral("b%1").arg(i)});
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        const fw::RowSet rs = conn_->SQLSelect(QStringLiteral("select * from Texte where N = ?"), {i});
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_FALSE(rs.IsNull(QStringLiteral("T")));
        EXPECT_EQ(rs.TextUtf8(QStringLiteral("T")), cases[i].toUtf8());
        EXPECT_EQ(rs.Text(QStringLiteral("A")), QStringLiteral("a%1").arg(i));
        EXPECT_EQ(rs.Text(QStringLiteral("B")), QStringLiteral("b%1").arg(i));
    }

    QStringList seen;
    conn_->SQLSelectEach(QStringLiteral("select N from Texte where A >= ?"), {QStringLiteral("a")},
                         [&](const fw::RowSet& row) {
                             seen << row.Text(QStringLiteral("N"));
                             conn_->SQLExecute(QStringLiteral("update Texte set B = ? where N = ?"),
                                               {QStringLiteral("zz-overwritten"), row.Integer(QStringLiteral("N"))});
                         });
    EXPECT_EQ(seen.size(), int(std::size(cases)));
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), EngineName);

// A long BLOB stays bytes, not a text to decode; a long text that is no
// valid UTF-8 reads as it always did, its bytes as stored; and so does a long
// text the connection reads for itself.
TEST(SQLiteConnection, LongBlobsBrokenUtf8AndLongDeclaredTypesReadAsBefore)
{
    SQLiteTestDatabase db;
    auto conn = db.Connect();
    conn->SQLExecute(QStringLiteral("create table Bin (ID integer primary key, B blob, T text)"));
    const QByteArray bytes = QByteArray(2 * fw::LongTextBytes, 'x');
    const QByteArray kaputt = QByteArray(fw::LongTextBytes, 'y') + "\xff\xc3(";
    conn->SQLExecute(QStringLiteral("insert into Bin (ID, B, T) values (1, ?, cast(? as text))"), {bytes, kaputt});
    fw::RowSet rs = conn->SQLSelect(QStringLiteral("select * from Bin"));
    const QVariant b = rs.Value(QStringLiteral("B"));
    EXPECT_EQ(b.typeId(), QMetaType::QByteArray);
    EXPECT_EQ(b.toByteArray(), bytes);
    EXPECT_EQ(rs.TextUtf8(QStringLiteral("T")), kaputt);
    EXPECT_EQ(rs.Text(QStringLiteral("T")), QString::fromUtf8(kaputt));
    rs.Edit();
    rs.SetValue(QStringLiteral("T"), QStringLiteral("neu"));
    rs.Update();
    EXPECT_EQ(conn->SQLSelect(QStringLiteral("select B from Bin where T = 'neu'")).Value(QStringLiteral("B")),
              QVariant(bytes));
    // The column listing reads a long declared type whole.
    conn->SQLExecute(QStringLiteral("create table Typ (A varchar%1)").arg(QString(fw::LongTextBytes, u'x')));
    EXPECT_EQ(conn->FieldSchema(QStringLiteral("Typ")).Integer(QStringLiteral("FieldType")), fw::TypeText);
}

TEST(SQLiteConnection, ConnectingNeverCreatesAFile)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("none.rsd"));
    fw::SQLiteConnection c(missing);
    EXPECT_FALSE(c.Connect());
    EXPECT_FALSE(QFile::exists(missing));

    const QString text = dir.filePath(QStringLiteral("text.rsd"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'x'));
    f.close();
    fw::SQLiteConnection t(text);
    EXPECT_FALSE(t.Connect());
    EXPECT_TRUE(t.Error());
}

// A file the user picked may be crafted. Its schema is not trusted: a view
// that reaches a virtual table with side effects is refused. And no
// statement may rewrite the schema behind SQLite's back, which could make a
// well-formed file damaged.
TEST(SQLiteConnection, ACraftedSchemaRunsNothingAndTheSchemaCannotBeRewritten)
{
    SQLiteTestDatabase db;
    auto c = db.Connect();
    c->SQLExecute(QStringLiteral("create table t (a integer)"));
    c->SQLExecute(QStringLiteral("create view v as select * from pragma_table_info('t')"));
    EXPECT_THROW(c->SQLSelect(QStringLiteral("select * from v")), fw::DatabaseError);
    EXPECT_EQ(c->SQLSelect(QStringLiteral("PRAGMA trusted_schema")).Value(0).toLongLong(), 0);

    c->SQLExecute(QStringLiteral("PRAGMA writable_schema = ON"));
    EXPECT_THROW(c->SQLExecute(QStringLiteral("update sqlite_master set sql = 'create table t (b integer)' "
                                              "where name = 't'")),
                 fw::DatabaseError);
    EXPECT_EQ(c->FieldSchema(QStringLiteral("t")).Text(QStringLiteral("ColumnName")), QStringLiteral("a"));
}

// A page that does not read as one: the error names the file and says it is
// damaged, so that the user can be told so instead of SQLite's words.
TEST(SQLiteConnection, AnErrorFromADamagedFileNamesTheFile)
{
    SQLiteTestDatabase db;
    {
        auto c = db.Connect();
        c->SQLExecute(QStringLiteral("create table t (a varchar)"));
        for (int i = 0; i < 50; ++i)
            c->SQLExecute(QStringLiteral("insert into t values (?)"), {QString(100, QLatin1Char('x'))});
    }
    QFile f(db.Path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    ASSERT_GE(f.size(), 2 * page);
    f.seek(page); // the table's first page
    f.write(QByteArray(int(page), '\xA5'));
    f.close();

    auto c = db.Connect();
    try {
        c->SQLSelect(QStringLiteral("select count(*) from t"));
        FAIL() << "the damaged page read";
    } catch (const fw::DatabaseError& e) {
        EXPECT_TRUE(e.IsDamage()) << e.Code() << " " << e.Message().toStdString();
        EXPECT_EQ(e.File(), db.Path());
    }
    EXPECT_FALSE(fw::DatabaseError(fw::Engine::PostgreSQL, fw::SQLiteCorruptCode, QStringLiteral("server"), QString())
                     .IsDamage())
        << "only SQLite's errors are about a file";
}

// A failing disk under SQLite's temporary folder: EIO on every write of a
// temporary file, or on every read back of what was written. A read that
// spills its sort there fails with the system's number, never as a damaged
// file (SQLite answers EIO on a read as one), and only a read begun and
// failed outside a transaction is marked as one that changed nothing
// stored. A write, or a read inside a transaction, is not. The connection
// reads on afterwards.
TEST(SQLiteConnection, OnlyAReadOutsideATransactionWhoseTemporaryFilesFailedIsMarkedSo)
{
    SQLiteTestDatabase db;
    {
        auto c = db.Connect();
        // About 8 MB of text: more than SQLite sorts in its memory.
        c->SQLExecute(QStringLiteral("create table T (A integer, B text)"));
        c->SQLExecute(QStringLiteral("create table U (A integer, B text)"));
        c->SQLExecute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                                     "insert into T select i, hex(randomblob(2000)) from n"));
    }
    const QString sortierteLesung = QStringLiteral("select A, B from T order by B");
    struct Fall {
        const char* name;
        std::function<void(fw::Connection&)> lauf;
        bool markiert;
    };
    const Fall faelle[] = {
        {"a read outside a transaction", [&](fw::Connection& c) { c.SQLSelect(sortierteLesung); }, true},
        {"a read inside a transaction",
         [&](fw::Connection& c) {
             fw::Transaction transaktion(c);
             c.SQLSelect(sortierteLesung);
         },
         false},
        {"a write outside a transaction",
         [](fw::Connection& c) { c.SQLExecute(QStringLiteral("insert into U select A, B from T order by B")); }, false},
    };
    const std::pair<const char*, VollerTempOrdner::Fehler> arten[] = {
        {"writing", VollerTempOrdner::Fehler::EA},
        {"reading back", VollerTempOrdner::Fehler::EAZurueckLesen},
    };
    for (const auto& [art, fehler] : arten) {
        for (const Fall& fall : faelle) {
            SCOPED_TRACE(std::string(fall.name) + ", EIO on " + art);
            std::optional<VollerTempOrdner> kaputt(std::in_place, fehler);
            auto c = db.Connect();
            try {
                fall.lauf(*c);
                FAIL() << "the temporary files did their work";
            } catch (const fw::DatabaseError& e) {
                EXPECT_GT(VollerTempOrdner::Abgewiesen(), 0);
                EXPECT_TRUE(e.IsIoError()) << e.Code() << " " << e.Message().toStdString();
                EXPECT_FALSE(e.IsDamage());
                EXPECT_EQ(e.SystemError(), EIO);
                EXPECT_EQ(e.TemporaryFilesFailed(), fall.markiert);
            }
            EXPECT_FALSE(c->InTransaction());
            EXPECT_EQ(c->SQLSelect(QStringLiteral("select count(*) from U")).Value(0).toLongLong(), 0);
            kaputt.reset();
            EXPECT_EQ(c->SQLSelect(sortierteLesung).RecordCount(), 2000);
        }
    }
}

// A damaged page of the database file is damage, whatever the temporary
// files did: met by a read after its sort spilled into them, met while
// their reads back fail, met by the read after one that failed on them, or
// met by a read whose row function ran a read that failed on them.
TEST(SQLiteConnection, ADamagedFileIsDamagedWhateverItsTemporaryFilesDid)
{
    SQLiteTestDatabase db;
    qint64 letzteSeite = 0;
    {
        auto c = db.Connect();
        // About 4 MB of text each: more than SQLite sorts in its memory.
        // The damage lies on T's last page in the order a read meets them.
        c->SQLExecute(QStringLiteral("create table U (A integer, B text)"));
        c->SQLExecute(QStringLiteral("create table T (A integer, B text)"));
        for (const char* tabelle : {"U", "T"})
            c->SQLExecute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                                         "4000) insert into %1 select i, hex(randomblob(500)) from n")
                              .arg(QLatin1String(tabelle)));
        letzteSeite = c->SQLSelect(QStringLiteral("select pageno from dbstat where name = 'T' and pagetype = 'leaf' "
                                                  "order by path desc limit 1"))
                          .Value(0)
                          .toLongLong();
    }
    ASSERT_GT(letzteSeite, 1000);
    QFile f(db.Path());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 seite = 4096;
    f.seek((letzteSeite - 1) * seite);
    f.write(QByteArray(int(seite), '\xA5'));
    f.close();

    const QString sortierteLesung = QStringLiteral("select A, B from T order by B");
    const auto scheitertAnTempDateien = [](fw::Connection& c) {
        EXPECT_THROW(c.SQLSelect(QStringLiteral("select A, B from U order by B")), fw::DatabaseError);
        EXPECT_GT(VollerTempOrdner::Abgewiesen(), 0);
    };
    struct Fall {
        const char* name;
        std::optional<VollerTempOrdner::Fehler> fehler;
        std::function<void(fw::Connection&)> vorher;
        std::function<void(fw::Connection&)> lesung;
    };
    const Fall faelle[] = {
        {"its sort spilled", std::nullopt, {}, {}},
        {"the temporary files fail to be read back", VollerTempOrdner::Fehler::EAZurueckLesen, {}, {}},
        {"after a read whose temporary files failed to be read back",
         VollerTempOrdner::Fehler::EAZurueckLesen,
         scheitertAnTempDateien,
         {}},
        {"a read whose row function ran a read whose temporary files failed to be read back",
         VollerTempOrdner::Fehler::EAZurueckLesen,
         {},
         [&](fw::Connection& c) {
             bool erste = true;
             const auto lief = qScopeGuard([&] { EXPECT_FALSE(erste) << "the row function ran"; });
             c.SQLSelectEach(QStringLiteral("select A from T"), {}, [&](const fw::RowSet&) {
                 if (std::exchange(erste, false))
                     scheitertAnTempDateien(c);
             });
         }},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        std::optional<VollerTempOrdner> kaputt;
        if (fall.fehler)
            kaputt.emplace(*fall.fehler);
        auto c = db.Connect();
        if (fall.vorher)
            fall.vorher(*c);
        try {
            if (fall.lesung)
                fall.lesung(*c);
            else
                c->SQLSelect(sortierteLesung);
            FAIL() << "the damaged page read";
        } catch (const fw::DatabaseError& e) {
            EXPECT_TRUE(e.IsDamage()) << e.Code() << " " << e.Message().toStdString();
            EXPECT_FALSE(e.TemporaryFilesFailed());
            EXPECT_EQ(e.File(), db.Path());
        }
    }
}

// The file of a database with table T of about 4 MB of text (more than
// SQLite sorts in its memory), and the page where T's last leaf lies in the
// order a read meets them.
struct GrosseTabelle {
    SQLiteTestDatabase db;
    qint64 letzteSeite = 0;
    static constexpr qint64 Seite = 4096;

    GrosseTabelle()
    {
        auto c = db.Connect();
        c->SQLExecute(QStringLiteral("create table T (A integer, B text)"));
        c->SQLExecute(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 4000) "
                                     "insert into T select i, hex(randomblob(500)) from n"));
        letzteSeite = c->SQLSelect(QStringLiteral("select pageno from dbstat where name = 'T' and pagetype = 'leaf' "
                                                  "order by path desc limit 1"))
                          .Value(0)
                          .toLongLong();
    }
    // A copy of the file beside it.
    QString Kopie(const QString& name) const
    {
        const QString pfad = QDir(db.Folder()).filePath(name);
        EXPECT_TRUE(QFile::copy(db.Path(), pfad));
        return pfad;
    }
};

// Connections on several threads at once, made at the same moment, each
// reading its own way: the temporary files of some fail with EIO (on
// writing, or on reading back what was written), others read a damaged
// database file, others a database file whose disk fails a read with EIO.
// Each error is the thread's own, every time: the damage is damage, the
// database file's failed read is told as it is alone and never as one of
// the temporary files, and the temporary files' failure is theirs.
TEST(SQLiteConnection, EachThreadsErrorIsItsOwn)
{
    GrosseTabelle tabelle;
    ASSERT_GT(tabelle.letzteSeite, 1000);
    const QString kaputt = tabelle.Kopie(QStringLiteral("kaputt.rsd"));
    {
        QFile f(kaputt);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((tabelle.letzteSeite - 1) * GrosseTabelle::Seite);
        f.write(QByteArray(int(GrosseTabelle::Seite), '\xA5'));
    }
    const QString fehlerhaft = tabelle.Kopie(QStringLiteral("fehlerhaft.rsd"));
    DateiLesefehler platte(fehlerhaft, (tabelle.letzteSeite - 1) * GrosseTabelle::Seite);
    ASSERT_TRUE(platte.Gesetzt());

    const QString lesen = QStringLiteral("select sum(length(B)) from T");
    // The database file's failed read alone, as SQLite tells it.
    std::optional<fw::DatabaseError> allein;
    {
        fw::SQLiteConnection c(fehlerhaft);
        ASSERT_TRUE(c.Connect());
        try {
            c.SQLSelect(lesen);
        } catch (const fw::DatabaseError& e) {
            allein = e;
        }
        ASSERT_TRUE(allein) << "the failing disk read";
        // SQLite's file layer of the system tells an EIO on reading a
        // database file as a damaged file system, and SQLite then as a
        // damaged file (SQLITE_CORRUPT), without the system's error.
        EXPECT_EQ(allein->Code(), SQLITE_CORRUPT) << allein->Message().toStdString();
        EXPECT_EQ(allein->SystemError(), 0);
        EXPECT_FALSE(allein->TemporaryFilesFailed());
        EXPECT_GT(DateiLesefehler::Abgewiesen(), 0);
    }

    struct Fall {
        const char* name;
        QString pfad;
        QString sql;
        int threads;
        std::function<bool(const fw::DatabaseError&)> richtig;
    };
    const Fall faelle[] = {
        {"the temporary files fail", tabelle.db.Path(), QStringLiteral("select A, B from T order by B"), 6,
         [](const fw::DatabaseError& e) {
             return e.IsIoError() && e.TemporaryFilesFailed() && e.SystemError() == EIO;
         }},
        {"a damaged database file", kaputt, lesen, 5,
         [](const fw::DatabaseError& e) { return e.IsDamage() && !e.TemporaryFilesFailed(); }},
        {"a database file whose disk fails", fehlerhaft, lesen, 5,
         [&allein](const fw::DatabaseError& e) {
             return e.Code() == allein->Code() && e.SystemError() == allein->SystemError() && !e.TemporaryFilesFailed();
         }},
    };
    constexpr int Lesungen = 6; // of each thread whose temporary files fail
    for (const auto fehler : {VollerTempOrdner::Fehler::EA, VollerTempOrdner::Fehler::EAZurueckLesen}) {
        SCOPED_TRACE(fehler == VollerTempOrdner::Fehler::EA ? "EIO on writing" : "EIO on reading back");
        VollerTempOrdner temp(fehler);
        struct Zaehlung {
            std::atomic<int> richtig{0};
            std::atomic<int> falsch{0};
            std::mutex sperre;
            QString erstesFalsch;
        };
        std::array<Zaehlung, std::size(faelle)> zaehlung;
        int alle = 0;
        for (const Fall& fall : faelle)
            alle += fall.threads;
        std::latch los(alle);
        std::atomic<int> tempLaeuft{faelle[0].threads};
        std::vector<std::thread> threads;
        for (size_t i = 0; i < std::size(faelle); ++i) {
            for (int t = 0; t < faelle[i].threads; ++t) {
                threads.emplace_back([&, i] {
                    const Fall& fall = faelle[i];
                    Zaehlung& z = zaehlung[i];
                    const auto falsch = [&z](const QString& was) {
                        if (++z.falsch == 1) {
                            const std::lock_guard<std::mutex> l(z.sperre);
                            z.erstesFalsch = was;
                        }
                    };
                    los.arrive_and_wait();
                    fw::SQLiteConnection c(fall.pfad);
                    const bool verbunden = c.Connect();
                    // The others read for as long as the temporary files fail.
                    for (int n = 0; verbunden && (i == 0 ? n < Lesungen : (n == 0 || tempLaeuft > 0)); ++n) {
                        try {
                            c.SQLSelect(fall.sql);
                            falsch(QStringLiteral("read without an error"));
                        } catch (const fw::DatabaseError& e) {
                            if (fall.richtig(e))
                                ++z.richtig;
                            else
                                falsch(QStringLiteral("code %1, system error %2, temporary files %3: %4")
                                           .arg(e.Code())
                                           .arg(e.SystemError())
                                           .arg(e.TemporaryFilesFailed())
                                           .arg(e.Message()));
                        }
                    }
                    if (!verbunden)
                        falsch(QStringLiteral("not connected: ") + c.ErrorMessage());
                    if (i == 0)
                        --tempLaeuft;
                });
            }
        }
        for (std::thread& t : threads)
            t.join();
        EXPECT_GT(VollerTempOrdner::Abgewiesen(), 0);
        for (size_t i = 0; i < std::size(faelle); ++i) {
            SCOPED_TRACE(faelle[i].name);
            EXPECT_EQ(zaehlung[i].falsch, 0) << "of " << zaehlung[i].falsch + zaehlung[i].richtig
                                             << ", the first: " << zaehlung[i].erstesFalsch.toStdString();
            EXPECT_GT(zaehlung[i].richtig, 0);
        }
    }
}

// Connections made at once on sixteen threads over a file layer of SQLite
// new to them (the system's, under another name, put in front of it): the
// layer that notes the temporary files' errors is made over it once and
// registered once, not once for each thread that found none.
TEST(SQLiteConnection, ConnectionsMadeAtOnceMakeOneLayer)
{
    SQLiteTestDatabase db;
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    ASSERT_TRUE(system);
    constexpr int Threads = 16;
    for (int runde = 0; runde < 40; ++runde) {
        // Kept for the rest of the process, as the layer made over it is.
        static std::deque<std::pair<sqlite3_vfs, std::string>> neue;
        auto& [neu, name] = neue.emplace_back(*system, "zolvo-test-neu-" + std::to_string(neue.size()));
        neu.zName = name.c_str();
        neu.pNext = nullptr;
        ASSERT_EQ(sqlite3_vfs_register(&neu, 1), SQLITE_OK);
        std::latch los(Threads);
        std::atomic<int> verbunden{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < Threads; ++t)
            threads.emplace_back([&] {
                los.arrive_and_wait();
                fw::SQLiteConnection c(db.Path());
                if (c.Connect())
                    ++verbunden;
            });
        for (std::thread& t : threads)
            t.join();
        sqlite3_vfs_register(system, 1);
        int schichten = 0;
        for (sqlite3_vfs* v = sqlite3_vfs_find(nullptr); v; v = v->pNext)
            schichten += v->pAppData == &neu ? 1 : 0;
        EXPECT_EQ(verbunden, Threads);
        EXPECT_EQ(schichten, 1) << "round " << runde;
    }
}

// What an error means is asked of the engine it came from: the same number
// or state from the other engine, or from the program itself, means nothing.
TEST(DatabaseError, ItsMeaningIsTheMeaningOfItsEngine)
{
    using fw::Engine;
    const QString text = QStringLiteral("the engine's words"), sql = QStringLiteral("insert");
    const auto sqlite = [&](int code) { return fw::DatabaseError(Engine::SQLite, code, text, sql); };
    const auto server = [&](const char* state, const QString& words = QString()) {
        return fw::DatabaseError(Engine::PostgreSQL, fw::PostgreSQLErrorCode, words.isEmpty() ? text : words, sql,
                                 QLatin1String(state));
    };
    struct Fall {
        const char* name;
        fw::DatabaseError fehler;
        std::optional<Engine> engine;
        const char* bedeutung; // the one question it answers yes, or none
    };
    const Fall faelle[] = {
        {"a busy file", sqlite(5), Engine::SQLite, "busy"},
        {"a damaged file", sqlite(11), Engine::SQLite, "damage"},
        {"a file that is no database", sqlite(26), Engine::SQLite, "damage"},
        {"a file without room", sqlite(13), Engine::SQLite, "full"},
        {"a failed read or write of the file", sqlite(10), Engine::SQLite, "io"},
        {"another error of a file", sqlite(1), Engine::SQLite, ""},
        {"a server without room", server("53100"), Engine::PostgreSQL, "full"},
        {"a server's temporary files at their limit",
         server("53400", QStringLiteral("ERROR:  temporary file size exceeds temp_file_limit (64kB)")),
         Engine::PostgreSQL, "temp limit"},
        {"another limit of the server's configuration",
         server("53400", QStringLiteral("ERROR:  all replication slots are in use")), Engine::PostgreSQL, ""},
        {"the temporary files' words in another state", server("54000", QStringLiteral("ERROR:  temp_file_limit")),
         Engine::PostgreSQL, ""},
        {"a deadlock", server("40P01"), Engine::PostgreSQL, "conflict"},
        {"a serialization failure", server("40001"), Engine::PostgreSQL, "conflict"},
        {"a wait for a lock that ran out", server("55P03"), Engine::PostgreSQL, "lock wait"},
        {"another error of the server", server("23505"), Engine::PostgreSQL, ""},
        {"a server error without a state", server(""), Engine::PostgreSQL, ""},
        {"SQLite's full code from the server", fw::DatabaseError(Engine::PostgreSQL, fw::SQLiteFullCode, text, sql),
         Engine::PostgreSQL, ""},
        {"SQLite's busy code from the server", fw::DatabaseError(Engine::PostgreSQL, fw::SQLiteBusyCode, text, sql),
         Engine::PostgreSQL, ""},
        {"the server's full state with a file",
         fw::DatabaseError(Engine::SQLite, 1, text, sql, QStringLiteral("53100")), Engine::SQLite, ""},
        {"the full code from the program", fw::DatabaseError(13, text), std::nullopt, ""},
        {"the busy code from the program", fw::DatabaseError(5, text), std::nullopt, ""},
        {"the damage code from the program", fw::DatabaseError(11, text), std::nullopt, ""},
        {"the io code from the program", fw::DatabaseError(10, text), std::nullopt, ""},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const fw::DatabaseError& e = fall.fehler;
        EXPECT_EQ(e.GetEngine(), fall.engine);
        const std::string bedeutung = fall.bedeutung;
        EXPECT_EQ(e.IsBusy(), bedeutung == "busy");
        EXPECT_EQ(e.IsDamage(), bedeutung == "damage");
        EXPECT_EQ(e.IsFull(), bedeutung == "full");
        EXPECT_EQ(e.IsIoError(), bedeutung == "io");
        EXPECT_EQ(e.TempFileLimitReached(), bedeutung == "temp limit");
        EXPECT_EQ(e.LostToConflict(), bedeutung == "conflict");
        EXPECT_EQ(e.LockWaitRanOut(), bedeutung == "lock wait");
    }
}

// Another connection to the file (another instance of the program, an
// upgrade) may change a table behind this connection's kept statements.
TEST(SQLiteConnection, AStatementRunAgainSeesATableChangedByAnotherConnection)
{
    SQLiteTestDatabase db;
    auto first = db.Connect();
    first->SQLExecute(QStringLiteral("create table T (A integer)"));
    first->SQLExecute(QStringLiteral("insert into T values (1)"));
    const QString all = QStringLiteral("select * from T");
    EXPECT_EQ(first->SQLSelect(all).FieldCount(), 1);
    auto second = db.Connect();
    second->SQLExecute(QStringLiteral("alter table T add column B varchar default 'b'"));
    fw::RowSet rs = first->SQLSelect(all);
    ASSERT_EQ(rs.FieldCount(), 2);
    EXPECT_EQ(rs.Text(QStringLiteral("B")), QStringLiteral("b"));
    second->SQLExecute(QStringLiteral("drop table T"));
    EXPECT_THROW(first->SQLSelect(all), fw::DatabaseError);
}

TEST(SQLiteConnection, SecondConnectionMeetsBusyWhileTheFirstWrites)
{
    SQLiteTestDatabase db;
    auto first = db.Connect();
    auto second = db.Connect();
    first->SQLExecute(QStringLiteral("create table t (a integer)"));
    first->Begin();
    first->SQLExecute(QStringLiteral("insert into t values (1)"));
    try {
        second->SQLExecute(QStringLiteral("insert into t values (2)"));
        FAIL() << "no busy error";
    } catch (const fw::DatabaseError& e) {
        EXPECT_EQ(e.Code(), fw::SQLiteBusyCode);
    }
    EXPECT_EQ(second->ErrorCode(), fw::SQLiteBusyCode);
    first->Commit();
    second->SQLExecute(QStringLiteral("insert into t values (2)"));
    EXPECT_EQ(first->SQLSelect(QStringLiteral("select * from t")).RecordCount(), 2);
}

TEST(DateTimeText, ReadsTheStoredForms)
{
    const QDateTime want(QDate(2023, 3, 26), QTime(2, 30, 0));
    EXPECT_EQ(fw::Connection::ParseDateTime(QStringLiteral("2023-03-26 02:30:00")), want);
    EXPECT_EQ(fw::Connection::ParseDateTime(QStringLiteral("2023-03-26T02:30:00")), want);
    EXPECT_EQ(fw::Connection::ParseDateTime(QStringLiteral("2023-03-26 02:30:00.250")).time().msec(), 250);
    EXPECT_EQ(fw::Connection::ParseDateTime(QStringLiteral("1715-01-01")), NoDate);
    EXPECT_FALSE(fw::Connection::ParseDateTime(QStringLiteral("2023-02-30")).isValid());
    EXPECT_FALSE(fw::Connection::ParseDateTime(QStringLiteral("yesterday")).isValid());
    EXPECT_EQ(fw::Connection::DateTimeText(NoDate), QStringLiteral("1715-01-01 00:00:00"));
}

TEST(DateTimeText, WritesEveryFieldWithItsDigits)
{
    const struct {
        QDateTime t;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), "2024-02-29 23:59:59"},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0)), "0001-01-01 00:00:00"},
        {QDateTime(QDate(987, 10, 5), QTime(7, 8, 9)), "0987-10-05 07:08:09"},
        {QDateTime(QDate(9999, 12, 31), QTime(12, 0, 1, 999)), "9999-12-31 12:00:01"},
        {QDateTime(QDate(10000, 1, 2), QTime(3, 4, 5)), "10000-01-02 03:04:05"},
        {QDateTime(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fw::Connection::DateTimeText(c.t), QString::fromLatin1(c.text));
    }
    EXPECT_EQ(fw::Connection::DateText(QDate(812, 3, 4)), QStringLiteral("0812-03-04 00:00:00"));
}

} // namespace

TEST(MayChangeSchema, FindsTheFourWordsAsWholeWordsInAnyCase)
{
    const struct {
        const char16_t* sql;
        bool change;
    } cases[] = {
        {u"create table T (A integer)", true},
        {u"CREATE INDEX I on T (A)", true},
        {u"Drop Table T", true},
        {u"alter table T add column B", true},
        {u"ROLLBACK TO SAVEPOINT sp1", true},
        {u"insert into T values ('created'); drop", true},
        {u"(drop)", true},
        {u"x.alter;", true},
        {u"\u00fccreate", true}, // a letter outside ASCII is no part of a word
        {u"", false},
        {u"select * from T", false},
        {u"insert into Projekte (Erstellt, Dropdown) values (?, ?)", false},
        {u"createTable", false},
        {u"create_", false},
        {u"_drop", false},
        {u"alter1", false},
        {u"2rollback", false},
        {u"roll back", false},
        {u"cr\u00e9ate", false},
        {u"cre", false},
        {u"CREATe", true},
        {u"\uff43reate", false}, // a full-width c is not a c
    };
    for (const auto& c : cases) {
        const QString sql = QString::fromUtf16(c.sql);
        EXPECT_EQ(fw::MayChangeSchema(sql), c.change) << sql.toStdString();
    }
}

TEST(IsPlainIdentifier, TakesOnlyNamesThatCannotChangeAStatement)
{
    const struct {
        QString name;
        bool plain;
    } cases[] = {
        {QStringLiteral("Titel"), true},
        {QStringLiteral("_x9"), true},
        {QString(63, QLatin1Char('a')), true},
        {QString(64, QLatin1Char('a')), false},
        {QString(), false},
        {QStringLiteral("9a"), false},
        {QStringLiteral("a-b"), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("Titel\n"), false},
        {QStringLiteral("Titel) values ('y'); --"), false},
        {QStringLiteral("Größe"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fw::IsPlainIdentifier(c.name), c.plain) << c.name.toStdString();
}
