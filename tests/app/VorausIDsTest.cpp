// Work that writes in a transaction and gives rows record IDs takes those
// IDs ahead, before its transaction (Hilfsroutinen::IDVorrat): while the
// transaction is open, another installation's new ID does not wait for it.

#include "ZweiteInstallationFixture.h"

#include "categories/KategorienContainer.h"
#include "db/DBInterface.h"
#include "support/Installationen.h"
#include "sync/SyncIntern.h"

#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

namespace {

using Uhr = std::chrono::steady_clock;

// The key of the lock the test holds, at which the work's first row stops.
constexpr qint64 Halt = 4711;

class VorausIDs : public zweiteinstallation::ZweiteInstallation {
protected:
    void SetUp() override
    {
        ZweiteInstallation::SetUp();
        if (IsSkipped())
            return;
        // The first row the work inserts into a table waits for the test.
        Db().SQLExecute(QStringLiteral("create function halte() returns trigger language plpgsql as $$ begin perform "
                                       "pg_advisory_xact_lock(4711); return new; end $$"));
    }

    // Whether the program waits for the test's lock.
    bool WartetAufHalt(fw::Connection& beobachter)
    {
        return beobachter
                   .SQLSelect(QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and objid = "
                                             "? and not granted and database = (select oid from pg_database where "
                                             "datname = current_database())"),
                              {Halt})
                   .Value(0)
                   .toLongLong() > 0;
    }
};

TEST_P(VorausIDs, WhileTheWorksTransactionIsOpenAnotherInstallationsNewIDComesAtOnce)
{
    struct Fall {
        const char* name;
        const char* tabelle; // where the work's first row stops
        std::function<void()> arbeit;
    };
    const Fall faelle[] = {
        {"the incoming deletions", "Geloescht",
         [] {
             Synchronisieren::intern::Synchronisiere(
                 "<SetGeloescht>2025-03-01 00:00:00 +0000<Spalte>p1<Spalte>Projekte<Zeile>2025-03-01 00:00:00 "
                 "+0000<Spalte>c1<Spalte>Ersteller</SetGeloescht>");
         }},
        {"a category's deletion", "Geloescht", [] { DBInterface::DBLoescheKategorie(QStringLiteral("N1")); }},
        {"a copy of an entry", "Projekte", [] { DBInterface::DBKopiereProjekt(QStringLiteral("p1")); }},
        {"the creators list", "Geloescht",
         [] {
             ErstellerListe& w = ErstellerListe::Instance();
             w.show();
             for (int i = 0; i < w.Hauptliste()->ListCount(); ++i)
                 if (w.Hauptliste()->Cell(i, 1) == QLatin1String("c1"))
                     w.Hauptliste()->SetListIndex(i);
             w.Loeschen()->click();
             w.OK()->click();
         }},
        {"the main list's Delete", "Geloescht",
         [this] {
             Projekte& liste = Projekte::Instance();
             liste.Hauptliste()->SetListIndex(0);
             Programm().Seam().cautionAnswers << fw::CautionAnswer::Action;
             liste.Loeschen()->click();
         }},
        {"a new category with a copy of a subtree", "Kategorien",
         [] {
             KategorienContainer container; // N1 chosen on level 1: its subtree is copied
             container.EinfuegenKnopf(1)->click();
         }},
    };
    const fw::ServerParams server = dynamic_cast<const fw::PostgreSQLConnection&>(Db()).Server();
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Grunddaten();
        Db().SQLExecute(QStringLiteral("create trigger Halt before insert on %1 for each row execute function halte()")
                            .arg(QLatin1String(fall.tabelle)));
        auto halter = Programm().ZweiteVerbindung();
        halter->SQLSelect(QStringLiteral("select pg_advisory_lock(?)"), {Halt});

        // The other installation asks for its ID once the work waits.
        testsupport::Installation andere(
            [server](std::string&) { testsupport::ServerInstallation(server); },
            [](std::string& aus) {
                const Uhr::time_point start = Uhr::now();
                Hilfsroutinen::GetUniqueID();
                aus +=
                    std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Uhr::now() - start).count());
                testsupport::Installation::Halt();
            });
        ASSERT_TRUE(andere.Bereit());
        // The work goes on only once the ID has come or this time is up: an
        // ID that waits for the work's transaction never comes within it,
        // on any machine. One that does not wait comes in a few milliseconds
        // on an idle machine, well within a second on a loaded one.
        constexpr int Geduld = 20000;
        bool angehalten = false, gekommen = false;
        auto beobachter = Programm().ZweiteVerbindung();
        std::thread aufpasser([&] {
            const auto frist = Uhr::now() + std::chrono::seconds(60);
            while (!(angehalten = WartetAufHalt(*beobachter)) && Uhr::now() < frist)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            andere.Los();
            gekommen = andere.Bereit(Geduld);
            halter->SQLSelect(QStringLiteral("select pg_advisory_unlock(?)"), {Halt});
        });
        fall.arbeit();
        aufpasser.join();
        if (!gekommen) {
            ASSERT_TRUE(andere.Bereit()) << "the other installation never got its ID";
        }
        andere.Weiter();
        std::string zeilen;
        ASSERT_TRUE(andere.Ende(zeilen)) << zeilen;
        EXPECT_TRUE(angehalten) << "the work never stopped at its first row";
        EXPECT_TRUE(gekommen) << "the ID waited for the work's transaction";
        std::cout << fall.name << ": the other installation's ID came in " << zeilen << " ms" << std::endl;
        EXPECT_TRUE(fehler_.isEmpty()) << fehler_.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(Db().InTransaction());
        Db().SQLExecute(QStringLiteral("drop trigger Halt on %1").arg(QLatin1String(fall.tabelle)));
        fehler_.clear();
    }
}

ZOLVO_BEIDE_DATENBANKEN(VorausIDs);

} // namespace
