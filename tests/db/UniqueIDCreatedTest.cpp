// Record IDs, the deletion log and the settings on a database made by the
// program's own creation code.

#include "DBFixture.h"

#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Transaction.h"

using testsupport::Engine;

namespace {

class UniqueIDCreatedTest : public dbtest::CreatedDatabase {};

TEST_P(UniqueIDCreatedTest, DeletingAnEntryLogsItUnderANewID)
{
    Hilfsroutinen::LadeUniqueID();
    const QString entry = Hilfsroutinen::GetUniqueID();
    Entry(entry, 1, QString(), At(2026, 1, 5));

    fw::Transaction loeschen(Db());
    DBInterface::DBDelProjekteID(entry);
    Hilfsroutinen::SetzeGeloescht(QStringLiteral("Projekte"), entry);
    loeschen.Commit();

    EXPECT_EQ(Count(QStringLiteral("Projekte")), 0);
    fw::RowSet log = DBInterface::DBSelGeloescht();
    ASSERT_EQ(log.RecordCount(), 1);
    EXPECT_EQ(log.Text(QStringLiteral("LoeschID")), entry);
    EXPECT_EQ(log.Text(QStringLiteral("LoeschTabelle")), QStringLiteral("Projekte"));
    EXPECT_EQ(log.Text(QStringLiteral("ID")), QString::number(entry.toLongLong() + 1));

    // The next run loads the counter above every key, the log's included,
    // also when the counter was never stored.
    GlobaleDaten::LastUniqueID = 0;
    Programm().VorEin().ResetPuffer();
    Hilfsroutinen::LadeUniqueID();
    EXPECT_GE(GlobaleDaten::LastUniqueID, entry.toDouble() + 1);
}

TEST_P(UniqueIDCreatedTest, SettingsRoundTripInTheCreatedTable)
{
    Programm().VorEin().SetPort(QStringLiteral("8123"));
    Programm().VorEin().SetPort(QStringLiteral("8124"));
    Programm().VorEin().SetKategorienName(5, QString());
    Programm().VorEin().ResetPuffer();
    EXPECT_EQ(Programm().VorEin().GetPort(), QStringLiteral("8124"));
    EXPECT_EQ(Programm().VorEin().GetKategorienName(5), QString());
    EXPECT_EQ(Programm().VorEin().GetKategorienName(4), QStringLiteral("Categorie 4"));
}

ZOLVO_BEIDE_DATENBANKEN(UniqueIDCreatedTest);

} // namespace
