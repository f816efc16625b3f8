// A team's installations on one server database, each a process of its own
// running the program's code: the isolation level the program works with,
// new IDs while another installation imports, no ID handed out twice, a
// holder of the ID lock that freezes, and a setting two write at once.

#include "support/Installationen.h"
#include "support/Aufpasser.h"
#include "support/Databases.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"
#include "support/ProgramScope.h"

#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "db/UniqueID.h"
#include "exchange/Import.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/database/Transaction.h"

#include <QSet>

#include <csignal>
#include <optional>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using Uhr = std::chrono::steady_clock;

QStringList Zeilen(const std::string& text)
{
    return QString::fromStdString(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Saves as many new entries, one after another, and names their IDs.
testsupport::Installation::Schritt Speichere(int anzahl)
{
    return [anzahl](std::string& aus) {
        for (int n = 0; n < anzahl; ++n)
            aus += testsupport::SpeichereEintrag().toStdString() + "\n";
    };
}

// Runs them together; all the IDs they named.
QStringList Zusammen(std::vector<std::unique_ptr<testsupport::Installation>>& alle)
{
    std::vector<std::string> ausgaben;
    EXPECT_TRUE(testsupport::AlleBereit(alle));
    EXPECT_TRUE(testsupport::AlleLosBisEnde(alle, ausgaben));
    QStringList ids;
    for (const std::string& aus : ausgaben)
        ids << Zeilen(aus);
    return ids;
}

// Rows of the import: a title and a text each, the rest empty.
class ImportZeilen : public Import::Zeilen {
public:
    explicit ImportZeilen(int anzahl) : anzahl_(anzahl) {}
    int Anzahl() const override { return anzahl_; }
    QString Zelle(int zeile, int spalte) const override
    {
        if (spalte == 12)
            return QStringLiteral("Importiert %1").arg(zeile);
        return spalte == 13 ? QStringLiteral("Text") : QString();
    }

private:
    int anzahl_;
};

// The import of 2,000 rows, stopping halfway when asked (the transaction
// open), that names the IDs it gave.
testsupport::Installation::Schritt Importiere(bool anhalten)
{
    return [anhalten](std::string& aus) {
        int zeile = 0;
        if (Import::Importiere(ImportZeilen(2000), [&] {
                if (++zeile == 1000 && anhalten)
                    testsupport::Installation::Halt();
            }))
            throw std::runtime_error("the import failed");
        fw::RowSet rs =
            GlobaleDaten::Datenbank->SQLSelect(QStringLiteral("select ID from Projekte where Textfeld = 'Text'"));
        for (; !rs.IsEOF(); rs.MoveNext())
            aus += rs.Text(QStringLiteral("ID")).toStdString() + "\n";
    };
}

class Installationen : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto conn = server_.Connect();
        ASSERT_TRUE(DBSchema::DBAnlegen(*conn, DBSchema::TypServer));
    }

    testsupport::Installation::Schritt Start() const
    {
        const fw::ServerParams server = server_.Params();
        return [server](std::string&) { testsupport::ServerInstallation(server); };
    }

    testsupport::ProgramScope programm_;
    testsupport::PgTestDatabase server_;
};

TEST_F(Installationen, ADatabaseThatDefaultsToRepeatableReadRunsTheProgramsTransactionsReadCommitted)
{
    {
        auto conn = server_.Connect();
        conn->SQLExecute(QStringLiteral("ALTER DATABASE ") + server_.Params().database +
                         QStringLiteral(" SET default_transaction_isolation = 'repeatable read'"));
    }
    auto conn = server_.Connect();
    fw::Transaction transaktion(*conn);
    EXPECT_EQ(conn->SQLSelect(QStringLiteral("show transaction_isolation")).Value(0).toString(),
              QStringLiteral("read committed"));
    transaktion.Commit();

    // Two installations saving at the same time meet at the stored counter.
    std::vector<std::unique_ptr<testsupport::Installation>> beide;
    for (int i = 0; i < 2; ++i)
        beide.push_back(std::make_unique<testsupport::Installation>(Start(), Speichere(150)));
    const QStringList ids = Zusammen(beide);
    EXPECT_EQ(ids.size(), 300);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
}

TEST_F(Installationen, ANewIDDoesNotWaitForAnotherInstallationsImport)
{
    testsupport::Installation import(Start(), Importiere(true));
    ASSERT_TRUE(import.Bereit());
    import.Los();
    ASSERT_TRUE(import.Bereit()) << "the import did not get halfway";

    // This installation asks for an ID while the import's transaction is
    // open, the import held halfway. Should the ID wait for the import, its
    // session waits for a lock the import holds, and the ID could come only
    // once the import went on: the watch sees the session wait and lets the
    // import go on, and it stepping in is the fault, whatever the times. A
    // wait of another kind it ends after a minute, which an ID that does
    // not wait never comes near.
    testsupport::ServerInstallation(server_.Params());
    auto beobachter = server_.Connect();
    testsupport::Aufpasser aufpasser(
        std::chrono::seconds(60), [&] { import.Weiter(); },
        [&] {
            return beobachter
                       ->SQLSelect(QStringLiteral("select count(*) from pg_locks l join pg_stat_activity a on a.pid = "
                                                  "l.pid where not l.granted and a.datname = current_database()"))
                       .Value(0)
                       .toLongLong() > 0;
        });
    const QString id = Hilfsroutinen::GetUniqueID();
    const bool gewartet = aufpasser.Ende();
    if (!gewartet)
        import.Weiter();
    EXPECT_FALSE(gewartet) << "the ID waited for the import";

    std::string zeilen;
    ASSERT_TRUE(import.Ende(zeilen)) << zeilen;
    const QStringList importiert = Zeilen(zeilen);
    EXPECT_EQ(importiert.size(), 2000);
    EXPECT_FALSE(importiert.contains(id)) << "the import holds the same ID";
}

// An installation that holds the lock on the record IDs and then freezes
// (its process stopped, as a laptop suspended between two statements) or is
// cut off (its path reset): another installation's ID comes once the
// holder's session is gone (the server ends a short transaction that sits
// idle, or sees the connection end), or else its wait ends after the lock
// time-out and the user is told in words that another installation holds
// the database.
TEST_F(Installationen, AFrozenOrCutHolderOfTheIDLockKeepsNoOneWaitingForLong)
{
    struct Fall {
        const char* name;
        bool einfrieren; // else cut off
        fw::ServerTimeouts zeiten;
        bool meldung; // the wait runs out before the holder's session ends
    };
    const Fall faelle[] = {
        // The short transactions' bound is the test's own installation's
        // too: its pauses inside one stay far below it (milliseconds on an
        // idle machine), only the frozen holder reaches it.
        {"frozen, its session ended", true, {.lockTimeoutMilliseconds = 20000, .shortIdleMilliseconds = 2000}, false},
        {"frozen, the wait runs out first",
         true,
         {.lockTimeoutMilliseconds = 1000, .shortIdleMilliseconds = 60000},
         true},
        {"cut off", false, {.lockTimeoutMilliseconds = 20000, .shortIdleMilliseconds = 60000}, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        testsupport::ServerZeiten zeiten(fall.zeiten);
        testsupport::PgProxy relais(testsupport::PgMaintenanceParams());
        const fw::ServerParams ueber = relais.Ueber(server_.Params());
        testsupport::Installation halter([ueber](std::string&) { testsupport::ServerInstallation(ueber); },
                                         [](std::string&) {
                                             std::optional<fw::Transaction> kurz;
                                             DBInterface::DBSperreUniqueID(kurz);
                                             testsupport::Installation::Halt();
                                         });
        ASSERT_TRUE(halter.Bereit());
        halter.Los();
        ASSERT_TRUE(halter.Bereit()) << "the holder did not get the lock";
        if (fall.einfrieren)
            kill(halter.Pid(), SIGSTOP);
        else
            relais.Trenne();

        testsupport::ServerInstallation(server_.Params());
        std::optional<fw::DatabaseError> fehler;
        QString id;
        try {
            id = Hilfsroutinen::GetUniqueID();
        } catch (const fw::DatabaseError& e) {
            fehler = e;
        }
        if (fall.einfrieren)
            kill(halter.Pid(), SIGCONT);
        halter.Toete();
        // Which bound ended the wait shows in what came of it, not in how
        // long it took: the holder's session ended first, and the ID came;
        // or the lock time-out came first, and the wait failed in words. A
        // holder that kept everyone waiting meets the lock time-out where
        // its session should have ended first, and the ID where the wait
        // should have run out.
        if (fall.meldung) {
            ASSERT_TRUE(fehler.has_value());
            EXPECT_TRUE(fehler->LockWaitRanOut()) << fehler->Message().toStdString();
            EXPECT_EQ(Debug::Ursache(*fehler), StringUtils::ErsetzeText(Resourcen::ResAndereInstallationHaelt()));
        } else {
            EXPECT_FALSE(fehler.has_value()) << fehler->Message().toStdString();
            EXPECT_FALSE(id.isEmpty());
        }
        EXPECT_FALSE(GlobaleDaten::Datenbank->InTransaction());
        // Once the holder's session is gone, the next ID comes on the same
        // session: a wait that ran out left no transaction open on it.
        auto beobachter = server_.Connect();
        const auto frist = Uhr::now() + std::chrono::seconds(60);
        while (beobachter->SQLSelect(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory'"))
                       .Value(0)
                       .toLongLong() > 0 &&
               Uhr::now() < frist)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_NO_THROW(Hilfsroutinen::GetUniqueID());
    }
}

// Two installations write the same setting, which the database lacks, each
// inside a transaction of its own (as Set status writes the date format's
// default the first time): the second waits for the first, and both
// succeed; the last one's value stays.
TEST_F(Installationen, TwoWritingTheSameMissingSettingBothSucceed)
{
    const auto schreibe = [](const char* wert) {
        return [wert](std::string&) {
            fw::Transaction transaktion(*GlobaleDaten::Datenbank);
            GlobaleDaten::VorEin->SetPort(QString::fromLatin1(wert));
            testsupport::Installation::Halt();
            transaktion.Commit();
        };
    };
    testsupport::Installation erste(Start(), schreibe("1111"));
    testsupport::Installation zweite(Start(), schreibe("2222"));
    ASSERT_TRUE(erste.Bereit());
    ASSERT_TRUE(zweite.Bereit());
    erste.Los();
    ASSERT_TRUE(erste.Bereit()) << "the first did not write";
    zweite.Los();
    // The second waits for the first's row, then the first commits.
    auto beobachter = server_.Connect();
    const auto frist = Uhr::now() + std::chrono::seconds(60);
    while (beobachter
                   ->SQLSelect(QStringLiteral("select count(*) from pg_locks l join pg_stat_activity a on a.pid = "
                                              "l.pid where not l.granted and a.datname = current_database()"))
                   .Value(0)
                   .toLongLong() == 0 &&
           Uhr::now() < frist)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    erste.Weiter();
    ASSERT_TRUE(zweite.Bereit()) << "the second did not write";
    zweite.Weiter();
    std::string zeilen;
    EXPECT_TRUE(erste.Ende(zeilen)) << zeilen;
    EXPECT_TRUE(zweite.Ende(zeilen)) << zeilen;
    fw::RowSet rs = beobachter->SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = 'Port'"));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Text(QStringLiteral("Wert")), QStringLiteral("2222"));
}

TEST_F(Installationen, FourSavingWhileAFifthImportsNeverShareAnID)
{
    std::vector<std::unique_ptr<testsupport::Installation>> alle;
    for (int i = 0; i < 4; ++i)
        alle.push_back(std::make_unique<testsupport::Installation>(Start(), Speichere(500)));
    alle.push_back(std::make_unique<testsupport::Installation>(Start(), Importiere(false)));
    const QStringList ids = Zusammen(alle);
    EXPECT_EQ(ids.size(), 4 * 500 + 2000);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << "an ID handed out twice";
    auto conn = server_.Connect();
    EXPECT_EQ(conn->SQLSelect(QStringLiteral("select count(*) from Projekte")).Value(0).toLongLong(), ids.size());
}

} // namespace
