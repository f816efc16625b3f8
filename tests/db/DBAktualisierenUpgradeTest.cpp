// The schema-9 upgrade on both engines: every row kept, the tables in the
// form a new database has, and a failing upgrade that leaves the database as
// it was.

#include "support/OeffnenFixture.h"

#include "db/DBAktualisieren.h"
#include "db/DBSchema.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/files/SystemCause.h"
#include "support/Databases.h"
#include "support/Schatten.h"

#include <QSet>

#include <utility>

using namespace oeffnentest;
using testsupport::Engine;

namespace {

class DBAktualisierenUpgrade : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        db_ = std::make_unique<testsupport::EngineDatabase>(GetParam());
        conn_ = db_->Connect();
    }
    // Puts the program back to its start between the cases of one test.
    void GlobaleZuruecksetzen() { programm_.Neustart(); }

    qint64 Typ() const { return GetParam() == Engine::PostgreSQL ? DBSchema::TypServer : DBSchema::TypLokal; }

    // Index names and key columns of every table, as the engine reports them.
    static QStringList Form(fw::Connection& c, bool server)
    {
        QStringList form;
        fw::RowSet rs =
            server
                ? c.SQLSelect(QStringLiteral("select lower(indexname) as n from pg_indexes where schemaname = "
                                             "current_schema() and indexname not like '%_pkey' order by 1"))
                : c.SQLSelect(QStringLiteral("select lower(name) as n from sqlite_master where type = 'index' and name "
                                             "not like 'sqlite_autoindex%' order by 1"));
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            form << QStringLiteral("index ") + rs.Text(QStringLiteral("n"));
        QStringList tabellen = c.TableNames();
        for (QString& t : tabellen)
            t = t.toLower();
        tabellen.sort();
        for (const QString& t : tabellen)
            form << QStringLiteral("table %1 key %2").arg(t, c.PrimaryKey(t).join(u',').toLower());
        return form;
    }

    std::unique_ptr<testsupport::EngineDatabase> db_;
    std::unique_ptr<fw::Connection> conn_;
    testsupport::ProgramScope programm_;
    testsupport::ScriptedSeam& seam_ = programm_.Seam();
};

TEST_P(DBAktualisierenUpgrade, KeepsEveryRowAndGivesTheFormOfANewDatabase)
{
    Schema9Anlegen(*conn_);
    const QStringList vorher = Inhalt(*conn_);

    DBAktualisieren::AktualisiereDB(*conn_, Typ());

    EXPECT_TRUE(seam_.messages.isEmpty());
    EXPECT_FALSE(conn_->InTransaction());
    auto frisch = db_->Connect(); // no cached keys
    QStringList nachher = Inhalt(*frisch);
    EXPECT_EQ(DBAktualisieren::GetDBSchema(*frisch), 10);
    EXPECT_EQ(Wert(*frisch, QStringLiteral("Version")), StringUtils::GetProgVersion());
    QStringList erwartet = vorher;
    erwartet.replaceInStrings(QStringLiteral("Voreinstellung:Schema|1|9"),
                              QStringLiteral("Voreinstellung:Schema|1|10"));
    erwartet.replaceInStrings(QStringLiteral("Voreinstellung:Version|1|5.2.0"),
                              QStringLiteral("Voreinstellung:Version|1|") + StringUtils::GetProgVersion());
    erwartet.sort();
    nachher.sort();
    EXPECT_EQ(nachher.join(u'\n').toStdString(), erwartet.join(u'\n').toStdString());

    // The same form as a database created today, less the one index an
    // upgraded database never had.
    testsupport::EngineDatabase neu(GetParam());
    auto neuConn = neu.Connect();
    ASSERT_TRUE(DBSchema::DBAnlegen(*neuConn, Typ()));
    const bool server = GetParam() == Engine::PostgreSQL;
    QStringList neueForm = Form(*neuConn, server);
    neueForm.removeAll(QStringLiteral("index projektei"));
    EXPECT_EQ(Form(*frisch, server).join(u'\n').toStdString(), neueForm.join(u'\n').toStdString());

    // A second upgrade finds schema 10 and writes nothing.
    const QStringList einmal = Inhalt(*frisch);
    DBAktualisieren::AktualisiereDB(*frisch, Typ());
    EXPECT_EQ(Inhalt(*frisch), einmal);
}

TEST_P(DBAktualisierenUpgrade, EmptyTablesWithoutAnyOfTheOldIndexesAreRebuiltToo)
{
    Schema9Anlegen(*conn_);
    for (const char* t : {"Kategorien", "Dokumente", "Eingearbeitet", "Ersteller", "Geloescht", "Projekte"})
        conn_->SQLExecute(QStringLiteral("delete from ") + QLatin1String(t));
    for (const char* i : {"KategorienEMW", "DokumenteID", "ErstellerN", "ProjekteI", "VoreinstellungFN"})
        conn_->SQLExecute(QStringLiteral("Drop Index ") + QLatin1String(i));

    DBAktualisieren::AktualisiereDB(*conn_, Typ());

    auto frisch = db_->Connect();
    EXPECT_EQ(DBAktualisieren::GetDBSchema(*frisch), 10);
    EXPECT_EQ(Anzahl(*frisch, QStringLiteral("Projekte")), 0);
    EXPECT_EQ(frisch->PrimaryKey(QStringLiteral("Dokumente")).join(u',').toLower(), QStringLiteral("id"));
}

TEST_P(DBAktualisierenUpgrade, DuplicateIdsEndTheUpgradeAndLeaveTheDatabaseAsItWas)
{
    Schema9Anlegen(*conn_);
    // Dokumente has no key on either engine, so it can hold a doubled ID.
    conn_->SQLExecute(
        QStringLiteral("insert into Dokumente (ID, Art, MotherID, Titel) values ('D1', 3, 'P2', 'zweimal')"));
    const QStringList vorher = Inhalt(*conn_);
    const QStringList formVorher = Form(*conn_, GetParam() == Engine::PostgreSQL);

    EXPECT_THROW(DBAktualisieren::AktualisiereDB(*conn_, Typ()), fw::QuitUnwind);

    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    EXPECT_EQ(seam_.messages, QStringList{DBAktualisieren::ResFehlerUpdateDB()});
    ASSERT_FALSE(programm_.LogLines().isEmpty());
    EXPECT_TRUE(programm_.LogLines().last().contains(QStringLiteral("unique"), Qt::CaseInsensitive))
        << programm_.LogLines().last().toStdString();
    EXPECT_FALSE(conn_->InTransaction());
    auto frisch = db_->Connect();
    EXPECT_EQ(Inhalt(*frisch), vorher);
    EXPECT_EQ(Form(*frisch, GetParam() == Engine::PostgreSQL), formVorher);
    EXPECT_EQ(DBAktualisieren::GetDBSchema(*frisch), 9);
}

// A full disk is no fault to report to the maker: the message names it.
TEST_P(DBAktualisierenUpgrade, AFullDiskEndsTheUpgradeWithItsCauseAndLeavesTheDatabaseAsItWas)
{
    if (GetParam() == Engine::PostgreSQL)
        GTEST_SKIP() << "the server's disk is not the test's to fill";
    Schema9Anlegen(*conn_);
    const QStringList vorher = Inhalt(*conn_);
    conn_->SQLExecute(QStringLiteral("PRAGMA max_page_count = 1")); // no page more than it has

    EXPECT_THROW(DBAktualisieren::AktualisiereDB(*conn_, Typ()), fw::QuitUnwind);

    EXPECT_EQ(seam_.messages, QStringList{fw::WithCause(DBAktualisieren::ResFehlerUpdateDB(),
                                                        QStringLiteral("database or disk is full"))});
    EXPECT_FALSE(conn_->InTransaction());
    auto frisch = db_->Connect();
    EXPECT_EQ(Inhalt(*frisch), vorher);
    EXPECT_EQ(DBAktualisieren::GetDBSchema(*frisch), 9);
}

TEST_P(DBAktualisierenUpgrade, RefusesTooOldAndLeavesNewerAlone)
{
    ASSERT_TRUE(DBSchema::DBAnlegen(*conn_, Typ()));
    GlobaleZuruecksetzen();
    seam_.messages.clear();

    // With the connection alone, a newer schema is not refused: untouched.
    SetzeSchemaZeilen(*conn_, {QStringLiteral("11")});
    const QStringList elf = Inhalt(*conn_);
    DBAktualisieren::AktualisiereDB(*conn_, Typ());
    EXPECT_EQ(Inhalt(*conn_), elf);
    EXPECT_TRUE(seam_.messages.isEmpty());
    // The server check refuses it.
    EXPECT_THROW(DBAktualisieren::Versionspruefung(*conn_), fw::QuitUnwind);
    EXPECT_EQ(seam_.messages, QStringList{StringUtils::ErsetzeText(DBAktualisieren::ResFehlerNeuer())});

    GlobaleZuruecksetzen();
    seam_.messages.clear();
    SetzeSchemaZeilen(*conn_, {QStringLiteral("8")});
    const QStringList acht = Inhalt(*conn_);
    // The refusal is told with the upgrade's transaction over: the user's
    // reading holds no lock another installation's upgrade would wait for.
    std::optional<bool> imTransaktion;
    seam_.onMessage = [&](const QString&) { imTransaktion = conn_->InTransaction(); };
    EXPECT_THROW(DBAktualisieren::AktualisiereDB(*conn_, Typ()), fw::QuitUnwind);
    seam_.onMessage = nullptr;
    EXPECT_EQ(imTransaktion, std::optional<bool>(false));
    EXPECT_EQ(seam_.messages, QStringList{StringUtils::ErsetzeText(DBAktualisieren::ResKeinUpdate())});
    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    EXPECT_FALSE(conn_->InTransaction());
    EXPECT_EQ(Inhalt(*conn_), acht);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, DBAktualisierenUpgrade, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         testsupport::EngineName);

// The look for a table's key constraint, before the rebuild drops it, names
// the catalog's tables, functions and operators: ones of the same names that
// the database's owner put earlier in the search path (tables of constraints
// and relations that are empty, a count, a lower, a visibility and an = that
// each answer nothing) do not hide the constraint, which is dropped.
TEST(DBAktualisierenServer, TheKeyConstraintIsFoundWithTheCatalogsNames)
{
    const testsupport::PgTestDatabase datenbank;
    const auto wache = datenbank.Connect();
    wache->SQLExecute(QStringLiteral("create table Projekte (ID varchar)"));
    DBSchema::AddPostgreSQLPrimary(*wache, DBSchema::TypServer, QStringLiteral("Projekte"));
    QStringList objekte = {
        QStringLiteral("create table schatten.pg_constraint (contype \"char\", conname name, conrelid oid)"),
        QStringLiteral("create table schatten.pg_class (oid oid, relname name)"),
        QStringLiteral("create function schatten.keine(int8) returns int8 language sql as 'select 0::int8'"),
        QStringLiteral("create aggregate schatten.count(*) (sfunc = schatten.keine, stype = int8, initcond = '0')"),
        QStringLiteral("create function schatten.lower(text) returns text language sql as 'select '''''"),
        QStringLiteral("create function schatten.pg_table_is_visible(oid) returns boolean language sql as "
                       "'select false'"),
    };
    const std::pair<const char*, const char*> verglichen[] = {
        {"\"char\"", "\"char\""}, {"name", "text"}, {"oid", "oid"}};
    for (const auto& [links, rechts] : verglichen)
        objekte << testsupport::SchattenGleich(QLatin1String(links), QLatin1String(rechts), false);
    testsupport::Schatten(*wache, datenbank.Params().database, objekte);

    const auto db = datenbank.Connect();
    DBAktualisieren::DropPostgreSQLPrimary(*db, DBSchema::TypServer, QStringLiteral("Projekte"));
    EXPECT_EQ(wache->PrimaryKey(QStringLiteral("Projekte")), QStringList());
}

} // namespace
