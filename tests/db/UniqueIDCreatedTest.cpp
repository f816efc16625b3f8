// Record IDs, the deletion log and the settings on a database made by the
// program's own creation code.

#include "DBFixture.h"

#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/UniqueID.h"

using testsupport::Engine;

namespace {

class UniqueIDCreatedTest : public dbtest::CreatedDatabase {
protected:
    void SetUp() override
    {
        CreatedDatabase::SetUp();
        GlobaleDaten::VorEin = &vorEin_;
    }
    void TearDown() override
    {
        GlobaleDaten::VorEin = nullptr;
        GlobaleDaten::LastUniqueID = 0;
        CreatedDatabase::TearDown();
    }
    Voreinstellungen vorEin_{Voreinstellungen::OhnePrefDatei{}};
};

TEST_P(UniqueIDCreatedTest, DeletingAnEntryLogsItUnderANewID)
{
    Hilfsroutinen::LadeUniqueID(true);
    const QString entry = Hilfsroutinen::GetUniqueID();
    Entry(entry, 1, QString(), At(2026, 1, 5));

    DBInterface::DBTransactionBegin();
    DBInterface::DBDelProjekteID(entry);
    Hilfsroutinen::SetzeGeloescht(QStringLiteral("Projekte"), entry);
    DBInterface::DBTransactionCommit();

    EXPECT_EQ(Count(QStringLiteral("Projekte")), 0);
    fw::RowSet log = DBInterface::DBSelGeloescht();
    ASSERT_EQ(log.RecordCount(), 1);
    EXPECT_EQ(log.Text(QStringLiteral("LoeschID")), entry);
    EXPECT_EQ(log.Text(QStringLiteral("LoeschTabelle")), QStringLiteral("Projekte"));
    EXPECT_EQ(log.Text(QStringLiteral("ID")), QString::number(entry.toLongLong() + 1));

    // The next run loads the counter above every key, the log's included,
    // also when the counter was never stored.
    GlobaleDaten::LastUniqueID = 0;
    vorEin_.ResetPuffer();
    Hilfsroutinen::LadeUniqueID(false);
    EXPECT_GE(GlobaleDaten::LastUniqueID, entry.toDouble() + 1);
}

TEST_P(UniqueIDCreatedTest, SettingsRoundTripInTheCreatedTable)
{
    vorEin_.SetPort(QStringLiteral("8123"));
    vorEin_.SetPort(QStringLiteral("8124"));
    vorEin_.SetKategorienName(5, QString());
    vorEin_.ResetPuffer();
    EXPECT_EQ(vorEin_.GetPort(), QStringLiteral("8124"));
    EXPECT_EQ(vorEin_.GetKategorienName(5), QString());
    EXPECT_EQ(vorEin_.GetKategorienName(4), QStringLiteral("Categorie 4"));
}

INSTANTIATE_TEST_SUITE_P(Engines, UniqueIDCreatedTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         testsupport::EngineName);

} // namespace
