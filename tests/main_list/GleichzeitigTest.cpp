// The main list's Delete and Set status and the incoming deletions while
// another installation works on the same entries: one order of row locks,
// so that neither waits for the other crosswise, and a transaction that
// still loses a deadlock runs again.

#include "ProjekteFixture.h"

#include "db/DBInterface.h"
#include "platform/application/Application.h"
#include "support/Aufpasser.h"
#include "support/Installationen.h"
#include "sync/SyncIntern.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace projektetest {
namespace {

using Uhr = std::chrono::steady_clock;

// The log line of a transaction run again after a deadlock.
const QString NochmalGelaufen = QStringLiteral("Transaction run again");

class Gleichzeitig : public ProjekteTest {
protected:
    void SetUp() override
    {
        ProjekteTest::SetUp();
        if (!IstServer())
            GTEST_SKIP() << "installations at the same moment need a server";
        fw::Application::SetUnhandledErrorHandler(
            [this](const std::exception*, const QString& meldung) { fehler_ << meldung; });
        // In the list a stands above b: from the bottom up b comes first, by
        // ID a.
        Neu({.id = QStringLiteral("a"), .erstellt = Am(2020, 1, 1)});
        Neu({.id = QStringLiteral("b"), .erstellt = Am(2020, 1, 2)});
        Fenster().Aktualisiere();
    }

    // The lines of this installation's log that tell of a transaction run
    // again.
    QString NochmalGelaufenZeilen() { return Programm().LogLines().filter(NochmalGelaufen).join(QLatin1Char('\n')); }
    void TearDown() override
    {
        fw::Application::SetUnhandledErrorHandler({});
        ProjekteTest::TearDown();
    }

    fw::ServerParams Server() const
    {
        return dynamic_cast<const fw::PostgreSQLConnection&>(*GlobaleDaten::Datenbank).Server();
    }

    // How many sessions of the database wait for a lock.
    qint64 Wartende(fw::Connection& beobachter)
    {
        return beobachter
            .SQLSelect(QStringLiteral("select count(*) from pg_locks l join pg_stat_activity a on a.pid = l.pid "
                                      "where not l.granted and a.datname = current_database()"))
            .Value(0)
            .toLongLong();
    }
    // Waits until as many wait; false when they do not within a minute.
    [[nodiscard]] bool WarteAuf(fw::Connection& beobachter, qint64 anzahl)
    {
        return testsupport::WarteBis([&] { return Wartende(beobachter) >= anzahl; });
    }

    QStringList fehler_;
};

// Another installation (a process of its own) deletes a and b with the main
// list's Delete while this one sets their status or applies the phone's
// deletions of b and a. A third connection holds one entry first, so that
// the two wait for it together: the one that waited first gets it when it
// is let go. Without one order of row locks the other would by then hold
// the other entry, and one of the two would lose a deadlock.
TEST_P(Gleichzeitig, DeleteBesideSetStatusOrIncomingDeletionsEndsWithoutADeadlock)
{
    struct Fall {
        const char* name;
        std::function<void()> arbeit; // this installation's
        bool loeschenZuerst;          // the other installation's Delete waits first
    };
    const auto status = [this] {
        Waehle({QStringLiteral("a"), QStringLiteral("b")});
        Fenster().DatumSetzen()->ChooseMenuRow(4);
    };
    const auto eingang = [] {
        Synchronisieren::intern::Synchronisiere(
            "<SetGeloescht>2025-03-01 00:00:00 +0000<Spalte>b<Spalte>Projekte<Zeile>2025-03-01 00:00:00 "
            "+0000<Spalte>a<Spalte>Projekte</SetGeloescht>");
    };
    const Fall faelle[] = {
        {"Delete first, then Set status", status, true},
        {"Set status first, then Delete", status, false},
        {"Delete first, then the incoming deletions", eingang, true},
        {"the incoming deletions first, then Delete", eingang, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Db().SQLExecute(QStringLiteral("delete from Projekte"));
        Db().SQLExecute(QStringLiteral("delete from Geloescht"));
        Neu({.id = QStringLiteral("a"), .erstellt = Am(2020, 1, 1)});
        Neu({.id = QStringLiteral("b"), .erstellt = Am(2020, 1, 2)});
        Fenster().Aktualisiere();
        Programm().LeereLog();

        const fw::ServerParams server = Server();
        testsupport::Installation andere([server](std::string&) { testsupport::ServerInstallation(server); },
                                         [this](std::string& aus) {
                                             DBInterface::DBLoescheProjekte({QStringLiteral("a"), QStringLiteral("b")});
                                             aus += NochmalGelaufenZeilen().toStdString();
                                         });
        ASSERT_TRUE(andere.Bereit());
        // Whoever waits first waits for the entry it locks first.
        auto halter = Programm().ZweiteVerbindung();
        halter->Begin();
        halter->SQLExecute(QStringLiteral("update Projekte set Titel = 'gehalten' where ID = ?"),
                           {fall.loeschenZuerst ? QStringLiteral("a") : QStringLiteral("b")});
        auto beobachter = Programm().ZweiteVerbindung();
        std::atomic<bool> ok{true};
        std::thread aufpasser([&] {
            if (!fall.loeschenZuerst) {
                ok = ok && WarteAuf(*beobachter, 1);
                andere.Los();
            }
            ok = ok && WarteAuf(*beobachter, 2);
            halter->Commit();
        });
        if (fall.loeschenZuerst) {
            andere.Los();
            ok = ok && WarteAuf(*Programm().ZweiteVerbindung(), 1);
        }
        // The other installation's thread is joined, whatever the work does.
        try {
            fall.arbeit();
        } catch (const std::exception& e) {
            fehler_ << QString::fromUtf8(e.what());
        }
        aufpasser.join();
        std::string zeilen;
        EXPECT_TRUE(andere.Ende(zeilen)) << zeilen;
        EXPECT_TRUE(ok) << "the two did not wait together";
        EXPECT_TRUE(fehler_.isEmpty()) << fehler_.join(QLatin1Char('\n')).toStdString();
        // Neither lost a deadlock (and ran again).
        EXPECT_EQ(zeilen, "") << "the other installation";
        EXPECT_EQ(NochmalGelaufenZeilen(), QString()) << "this installation";
        EXPECT_EQ(Anzahl(QStringLiteral("Projekte")), 0);
        fehler_.clear();
    }
}

// A deadlock that the program cannot avoid (another program on the server
// locks the same entries crosswise): the server ends the program's Set
// status as its loser, and it runs again and sets both dates.
TEST_P(Gleichzeitig, SetStatusThatLosesADeadlockRunsAgainAndSucceeds)
{
    auto andere = Programm().ZweiteVerbindung();
    // The server looks for the deadlock from the program's side.
    andere->SQLExecute(QStringLiteral("set deadlock_timeout = '60s'"));
    andere->Begin();
    andere->SQLExecute(QStringLiteral("update Projekte set Titel = 'andere' where ID = 'b'"));
    auto beobachter = Programm().ZweiteVerbindung();
    QString fehlerAndere;
    std::thread quer([&] {
        try {
            // Once the program holds a and waits for b, a is asked for.
            if (!WarteAuf(*beobachter, 1))
                fehlerAndere = QStringLiteral("the program never waited");
            andere->SQLExecute(QStringLiteral("update Projekte set Titel = 'andere' where ID = 'a'"));
            andere->Commit();
        } catch (const fw::DatabaseError& e) {
            fehlerAndere = e.Message();
        }
    });
    Waehle({QStringLiteral("a"), QStringLiteral("b")});
    try {
        Fenster().DatumSetzen()->ChooseMenuRow(4);
    } catch (const std::exception& e) {
        fehler_ << QString::fromUtf8(e.what());
    }
    quer.join();
    EXPECT_TRUE(fehler_.isEmpty()) << fehler_.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(fehlerAndere.isEmpty()) << fehlerAndere.toStdString();
    EXPECT_TRUE(NochmalGelaufenZeilen().startsWith(NochmalGelaufen + QStringLiteral(" after SQLSTATE 40P01")))
        << Programm().LogLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Anzahl(QStringLiteral("Projekte"), QStringLiteral("Titel = 'andere' and Freigegeben > ?"),
                     {QDateTime(QDate(2000, 1, 1), QTime(0, 0))}),
              2);
}

ZOLVO_BEIDE_DATENBANKEN(Gleichzeitig);

} // namespace
} // namespace projektetest
