// Work that writes several rows beside other installations on one server:
// it takes its rows in one order (table by table: Ersteller, Kategorien,
// Projekte, then an entry's documents; by ID within a table), whatever
// order it meets them in, and a transaction that the server ends as the
// loser of a deadlock runs again.

#include "ZweiteInstallationFixture.h"

#include "categories/KategorienContainer.h"
#include "db/DBInterface.h"
#include "documents/DokuControl.h"
#include "support/Aufpasser.h"
#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// One row, by table and ID. The table is put into the SQL text and the ID is bound as a value.
struct Zeile {
    const char* tabelle;
    const char* id;
};

class Zeilenfolge : public zweiteinstallation::ZweiteInstallation {
protected:
    // An exchange file that renames the category Alpha and deletes the
    // creator Carl, imported as the File menu does.
    void ImportiereDatei()
    {
        const QString pfad = QDir(Programm().Ordner()).filePath(QStringLiteral("in.zvx"));
        QFile datei(pfad);
        ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
        // Holds one category row k1 with the value "Alpha neu" and one deletion of creator c1. The
        // deadlock test checks for both after the import.
        datei.write("<KategorienTabelle>k1<Spalte>N1<Spalte>Top<Spalte>1<Spalte>Alpha neu<Spalte>2025-03-01 00:00:00 "
                    "+0000</KategorienTabelle><GeloeschtTabelle>2025-03-01 00:00:00 +0000<Spalte>c1<Spalte>Ersteller"
                    "</GeloeschtTabelle>");
        datei.close();
        Synchronisieren::SyncImport(pfad);
    }

    // The creators list with every name changed, closed with OK.
    static void BenenneErstellerUm()
    {
        ErstellerListe& w = ErstellerListe::Instance();
        // The window is shown before its cells are edited. Each name in column 0 gets " neu"
        // appended, and the deadlock test then expects three names like "% neu".
        w.show();
        for (int i = 0; i < w.Hauptliste()->ListCount(); ++i)
            w.Hauptliste()->SetCell(i, 0, w.Hauptliste()->Cell(i, 0) + QStringLiteral(" neu"));
        w.OK()->click();
    }

    // Counts the rows of a table. The table and condition go into the SQL text unbound, so they
    // must be SQL from the test itself. The default "1 = 1" counts every row.
    qint64 Anzahl(const QString& tabelle, const QString& bedingung = QStringLiteral("1 = 1"))
    {
        return Db()
            .SQLSelect(QStringLiteral("select count(*) from %1 where %2").arg(tabelle, bedingung))
            .Value(0)
            .toLongLong();
    }
};

// Another installation holds the row that comes last in the order of the
// locks. While the work waits for it, the work holds every other row it
// writes already: had it taken them in another order, one of them would
// still be free, and a third installation that takes the rows in the order
// of the locks could hold it and wait for the work crosswise.
TEST_P(Zeilenfolge, WhileTheWorkWaitsForTheLastRowItHoldsEveryRowBefore)
{
    struct Fall {
        const char* name;
        Zeile letzte;             // held by the other installation
        std::vector<Zeile> davor; // the work's other rows
        std::function<void()> arbeit;
    };
    // Each case lists its rows in lock order, whatever order the work meets them in. For the
    // incoming deletions, the message names p2, p1, then c1, yet the work must hold c1 (Ersteller
    // comes first) and then p1 before it waits on p2.
    const Fall faelle[] = {
        {"the main list's Delete (p1 above p2)",
         {"Projekte", "p2"},
         {{"Projekte", "p1"}},
         [this] {
             // Queues the answer to the confirmation that Delete asks for.
             Programm().Seam().cautionAnswers << fw::CautionAnswer::Action;
             ListeMit({QStringLiteral("p1"), QStringLiteral("p2")}).Loeschen()->click();
         }},
        {"Set status",
         {"Projekte", "p2"},
         {{"Projekte", "p1"}},
         [] {
             // Applies row 4 of the status menu to both selected entries, so both p1 and p2 are
             // written.
             ListeMit({QStringLiteral("p1"), QStringLiteral("p2")}).DatumSetzen()->ChooseMenuRow(4);
         }},
        {"the incoming deletions",
         {"Projekte", "p2"},
         {{"Ersteller", "c1"}, {"Projekte", "p1"}},
         [] {
             Synchronisieren::intern::Synchronisiere(
                 "<SetGeloescht>2025-03-01 00:00:00 +0000<Spalte>p2<Spalte>Projekte<Zeile>2025-03-01 00:00:00 "
                 "+0000<Spalte>p1<Spalte>Projekte<Zeile>2025-03-01 00:00:00 +0000<Spalte>c1<Spalte>Ersteller"
                 "</SetGeloescht>");
         }},
        {"incoming creators",
         {"Ersteller", "c3"},
         {{"Ersteller", "c1"}},
         [] {
             // The message names c3 before c1, but by ID c1 comes first, so c3 is the row the work
             // must wait on last.
             Synchronisieren::intern::Synchronisiere(
                 "<SetErsteller>c3<Spalte>Berta<Spalte>2025-03-01 00:00:00 +0000<Zeile>c1<Spalte>Carlo<Spalte>"
                 "2025-03-01 00:00:00 +0000</SetErsteller>");
         }},
        {"an exchange file", {"Kategorien", "k1"}, {{"Ersteller", "c1"}}, [this] { ImportiereDatei(); }},
        {"the creators list", {"Ersteller", "c3"}, {{"Ersteller", "c1"}, {"Ersteller", "c2"}}, BenenneErstellerUm},
        {"the documents of a saved entry",
         {"Dokumente", "d2"},
         {{"Projekte", "p1"}, {"Dokumente", "d1"}},
         [this] {
             ProjektBearbeiten::Aendern(QStringLiteral("p1"), 0);
             ProjektBearbeiten& e = *ProjektBearbeiten::IfOpen();
             DokuControl::Liste* dokumente = e.Dokumente()->HauptListe();
             // After d1 is deleted, row 0 holds d2, which is why the title edit below reaches d2.
             dokumente->SetListIndex(0); // d1
             Programm().Seam().cautionAnswers << fw::CautionAnswer::Action;
             e.Dokumente()->Loeschen()->click();
             dokumente->SetCell(0, DokuControl::SpTitel, QStringLiteral("E neu")); // d2
             dokumente->SetCellCheck(0, DokuControl::SpGeaendert, true);
             // OK writes p1, then its documents by ID, so the work reaches d2, held by the other
             // connection, last.
             e.OK()->click();
         }},
        {"a category's deletion",
         {"Kategorien", "k2"},
         {{"Kategorien", "k1"}},
         [] { DBInterface::DBLoescheKategorie(QStringLiteral("N1")); }},
    };
    // The program's own backend PID, used below to ask which sessions block it.
    const qint64 programm = Db().SQLSelect(QStringLiteral("select pg_backend_pid()")).Value(0).toLongLong();
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Grunddaten();
        if (Projekte* liste = Projekte::IfOpen())
            liste->Aktualisiere();
        auto halter = Programm().ZweiteVerbindung();
        // The holder's transaction locks the last row with "for update" and keeps it until the
        // watcher rolls back, so the work must stop at that row.
        halter->Begin();
        halter->SQLSelect(QStringLiteral("select ID from %1 where ID = ? for update").arg(fall.letzte.tabelle),
                          {QLatin1String(fall.letzte.id)});
        const qint64 halterPid = halter->SQLSelect(QStringLiteral("select pg_backend_pid()")).Value(0).toLongLong();
        auto pruefer = Programm().ZweiteVerbindung();
        std::atomic<bool> gewartet{false};
        QStringList frei;
        std::thread aufpasser([&] {
            // Polls until the holder's PID shows up in the program's pg_blocking_pids, which means
            // the work is waiting on the held row.
            gewartet = testsupport::WarteBis([&] {
                return pruefer->SQLSelect(QStringLiteral("select ? = any(pg_blocking_pids(?))"), {halterPid, programm})
                    .Value(0)
                    .toBool();
            });
            // Rows the work holds cannot be taken; a free one can.
            for (const Zeile& z : fall.davor) {
                pruefer->Begin();
                // "skip locked" returns no row when another transaction holds it. A returned row
                // was free, so the work had not taken it yet. The rollback frees it again at once.
                if (pruefer
                        ->SQLSelect(
                            QStringLiteral("select ID from %1 where ID = ? for update skip locked").arg(z.tabelle),
                            {QLatin1String(z.id)})
                        .RecordCount() > 0)
                    frei << QStringLiteral("%1 %2").arg(z.tabelle, z.id);
                pruefer->Rollback();
            }
            // Releasing the last row only after every check lets the work finish. Releasing it
            // earlier would let the work commit and free its rows before they were checked.
            halter->Rollback();
        });
        // An exception is recorded instead of propagated, so the join below still runs. Destroying
        // a joinable std::thread would call std::terminate.
        try {
            fall.arbeit();
        } catch (const std::exception& e) {
            fehler_ << QString::fromUtf8(e.what());
        }
        aufpasser.join();
        EXPECT_TRUE(gewartet) << "the work never waited for the held row";
        EXPECT_EQ(frei, QStringList()) << "rows the work had not taken yet";
        EXPECT_TRUE(fehler_.isEmpty()) << fehler_.join(QLatin1Char('\n')).toStdString();
        // No transaction may stay open on the program's connection after the work.
        EXPECT_FALSE(Db().InTransaction());
        // Closes an editor the case left open, so the next case starts without one.
        if (ProjektBearbeiten* e = ProjektBearbeiten::IfOpen())
            e->close();
        fehler_.clear();
    }
}

// The server ends the work's transaction as the loser of a deadlock (its
// first write to the table fails so, once): the work runs again from its
// start, and what it did is there as if nothing had happened.
TEST_P(Zeilenfolge, WorkThatLosesADeadlockRunsAgainAndIsDone)
{
    struct Fall {
        const char* name;
        const char* tabelle; // whose first write fails
        std::function<void()> arbeit;
        std::function<bool()> getan;
    };
    const Fall faelle[] = {
        {"the main list's Delete", "Projekte",
         [this] {
             Programm().Seam().cautionAnswers << fw::CautionAnswer::Action;
             ListeMit({QStringLiteral("p1"), QStringLiteral("p2")}).Loeschen()->click();
         },
         [this] { return Anzahl(QStringLiteral("Projekte")) == 0 && Anzahl(QStringLiteral("Geloescht")) == 2; }},
        {"Set status", "Projekte",
         [] {
             ListeMit({QStringLiteral("p1"), QStringLiteral("p2")}).DatumSetzen()->ChooseMenuRow(4);
         },
         [this] { return Anzahl(QStringLiteral("Projekte"), QStringLiteral("Freigegeben > '2000-01-01'")) == 2; }},
        {"an entry's copy", "Projekte", [] { DBInterface::DBKopiereProjekt(QStringLiteral("p1")); },
         [this] { return Anzahl(QStringLiteral("Projekte")) == 3 && Anzahl(QStringLiteral("Dokumente")) == 4; }},
        {"the editor's save", "Projekte",
         [] {
             ProjektBearbeiten::Aendern(QStringLiteral("p1"), 0);
             ProjektBearbeiten& e = *ProjektBearbeiten::IfOpen();
             e.Titel()->setText(QStringLiteral("Eins neu"));
             e.OK()->click();
         },
         [this] { return Anzahl(QStringLiteral("Projekte"), QStringLiteral("Titel = 'Eins neu'")) == 1; }},
        {"the editor's step to the next entry", "Dokumente",
         [] {
             ListeMit({});
             ProjektBearbeiten::Aendern(QStringLiteral("p1"), 0);
             ProjektBearbeiten& e = *ProjektBearbeiten::IfOpen();
             e.Dokumente()->HauptListe()->SetCell(0, DokuControl::SpTitel, QStringLiteral("D neu"));
             e.Dokumente()->HauptListe()->SetCellCheck(0, DokuControl::SpGeaendert, true);
             e.VorButton()->click();
         },
         [this] {
             return Anzahl(QStringLiteral("Dokumente"), QStringLiteral("Titel = 'D neu'")) == 1 &&
                    ProjektBearbeiten::IfOpen()->ProjektID() == QLatin1String("p2");
         }},
        {"a new category", "Kategorien",
         [] {
             KategorienContainer container;
             container.EinfuegenKnopf(2)->click();
         },
         [this] { return Anzahl(QStringLiteral("Kategorien"), QStringLiteral("MotherNummer = 'N1'")) == 2; }},
        {"a category's deletion", "Kategorien", [] { DBInterface::DBLoescheKategorie(QStringLiteral("N1")); },
         [this] { return Anzahl(QStringLiteral("Kategorien")) == 0 && Anzahl(QStringLiteral("Geloescht")) == 2; }},
        {"the creators list", "Ersteller", BenenneErstellerUm,
         [this] { return Anzahl(QStringLiteral("Ersteller"), QStringLiteral("Name like '% neu'")) == 3; }},
        {"an incoming deletion", "Projekte",
         [] {
             Synchronisieren::intern::Synchronisiere(
                 "<SetGeloescht>2025-03-01 00:00:00 +0000<Spalte>p1<Spalte>Projekte</SetGeloescht>");
         },
         [this] { return Anzahl(QStringLiteral("Projekte")) == 1 && Anzahl(QStringLiteral("Geloescht")) == 1; }},
        {"an exchange file", "Ersteller", [this] { ImportiereDatei(); },
         [this] {
             // Grunddaten gives three creators (the creators-list case expects three renamed), so
             // deleting c1 leaves 2.
             return Anzahl(QStringLiteral("Ersteller")) == 2 &&
                    Anzahl(QStringLiteral("Kategorien"), QStringLiteral("Wert = 'Alpha neu'")) == 1;
         }},
    };
    // The sequence counts first writes. Its values are not taken back when the transaction rolls
    // back, so the rerun sees 2 and passes.
    Db().SQLExecute(QStringLiteral("create sequence Einmal"));
    // A sequence counts on whatever the transaction does: only the first
    // write fails.
    Db().SQLExecute(QStringLiteral("create function verklemmt() returns trigger language plpgsql as $$ begin if "
                                   "nextval('Einmal') = 1 then raise exception 'deadlock detected' using errcode = "
                                   "'40P01'; end if; return coalesce(new, old); end $$"));
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Grunddaten();
        if (Projekte* liste = Projekte::IfOpen())
            liste->Aktualisiere();
        // Restarting the sequence makes the first write of each case fail again.
        Db().SQLExecute(QStringLiteral("alter sequence Einmal restart"));
        // 40P01 is PostgreSQL's SQLSTATE for a detected deadlock. The trigger raises it on the
        // table's first row write, for inserts, updates and deletes alike.
        Db().SQLExecute(QStringLiteral("create trigger Verklemmt before insert or update or delete on %1 for each row "
                                       "execute function verklemmt()")
                            .arg(QLatin1String(fall.tabelle)));
        // Empties the log so the count below sees only this case's retries.
        Programm().LeereLog();
        try {
            fall.arbeit();
        } catch (const std::exception& e) {
            fehler_ << QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(fehler_.isEmpty()) << fehler_.join(QLatin1Char('\n')).toStdString();
        // Exactly one rerun is expected. A second one would mean the retry failed again, and none
        // would mean the error was not caught as a deadlock.
        EXPECT_EQ(Programm().LogLines().filter(QStringLiteral("Transaction run again after SQLSTATE 40P01")).size(), 1)
            << Programm().LogLines().join(QLatin1Char('\n')).toStdString();
        // Checks that the work's result is complete after the rerun. For example, the main list's
        // Delete must leave 0 Projekte rows and 2 Geloescht rows.
        EXPECT_TRUE(fall.getan());
        EXPECT_FALSE(Db().InTransaction());
        if (ProjektBearbeiten* e = ProjektBearbeiten::IfOpen())
            e->close();
        // Drops the trigger so the next case's table is not affected.
        Db().SQLExecute(QStringLiteral("drop trigger Verklemmt on %1").arg(QLatin1String(fall.tabelle)));
        fehler_.clear();
    }
}

ZOLVO_BEIDE_DATENBANKEN(Zeilenfolge);

} // namespace
