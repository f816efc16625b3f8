// Saving an entry on both engines: the columns an insert and a change write,
// the date cascade before the write, the vanished entry, and one transaction
// over the entry and its documents.

#include "EditorFixture.h"

#include "db/Voreinstellungen.h"
#include "support/Installationen.h"
#include "support/KeinSortierPlatz.h"
#include "support/OffeneHauptliste.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"
#include "support/Werkzeuge.h"

#include "db/DBInterface.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "main_list/Projekte.h"
#include "platform/application/Quit.h"
#include "platform/files/SystemCause.h"
#include "prefs_window/VoreinMenue.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <iostream>
#include <optional>
#include <stdexcept>

namespace editortest {
namespace {

class EintragSpeichern : public EditorTest {
protected:
    // Date columns as "yyyy-MM-dd HH:mm:ss", others as text, joined by "|".
    QString Zeile(const QString& id, const QStringList& spalten)
    {
        fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Projekte where ID = ?"), {id});
        if (rs.IsEOF())
            return QStringLiteral("(none)");
        QStringList werte;
        for (const QString& spalte : spalten) {
            const bool datum = spalte == QLatin1String("Erstellt") || spalte == QLatin1String("Implementiert") ||
                               spalte == QLatin1String("Dokumentiert") || spalte == QLatin1String("Getestet") ||
                               spalte == QLatin1String("Freigegeben") || spalte == QLatin1String("Geaendert") ||
                               spalte == QLatin1String("Eingearbeitet");
            werte << (datum ? rs.DateTime(spalte).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : rs.Text(spalte));
        }
        return werte.join(QLatin1Char('|'));
    }

    static QStringList Daten(const ProjektBearbeiten& e)
    {
        return {e.Implementiert()->text(), e.Dokumentiert()->text(), e.Getestet()->text(), e.Freigegeben()->text()};
    }

    static QStringList DatumSpalten()
    {
        return {QStringLiteral("Implementiert"), QStringLiteral("Dokumentiert"), QStringLiteral("Getestet"),
                QStringLiteral("Freigegeben")};
    }
};

TEST_P(EintragSpeichern, AnInsertWritesEveryColumnFromTheControls)
{
    ProjektBearbeiten& e = Einfuegen();
    const QString id = e.ProjektID();
    e.Art()->SetListIndex(1);
    e.Ersteller()->SetListIndex(2);  // Carl
    e.Kategorie(1)->SetListIndex(1); // Software
    e.Kategorie(2)->SetListIndex(2); // Zeit
    e.Titel()->setText(QStringLiteral("It's \"x\""));
    e.TextFeld()->setPlainText(QStringLiteral("eins\nzwei 'drei'\n\nvier"));
    const QString text = e.TextFeld()->Text();
    HaengeDateiAn(e, QStringLiteral("/home/me/Bericht.txt"));
    Programm().LeereLog();
    QTest::mouseClick(e.OK(), Qt::LeftButton);

    EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr) << "an insert closes the editor";
    EXPECT_EQ(aktualisiert_, 1);
    EXPECT_EQ(Zeile(id, {"ID", "Art", "Ersteller", "Kategorie1", "Kategorie2", "Kategorie3", "Kategorie4", "Kategorie5",
                         "Titel"}),
              id + QStringLiteral("|2|E-C|K2|K23||||It's \"x\""));
    EXPECT_EQ(Zeile(id, {"Textfeld"}), text);
    EXPECT_TRUE(text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')));
    EXPECT_FALSE(Zeile(id, {"TextStyled"}).isEmpty());
    EXPECT_EQ(Zeile(id, {"Erstellt", "Geaendert", "Eingearbeitet"}),
              Zeiten(QStringLiteral("2024-06-15 00:00:00|2024-06-15 10:30:00|1715-01-01 00:00:00")));
    EXPECT_EQ(GespeicherteDokumente(), QStringList{id + QStringLiteral(":Bericht.txt")});
    // The closing's own lines follow.
    EXPECT_EQ(Programm().LogLines().mid(0, 4), QStringList({QStringLiteral("Insert Projekte bearbeiten"),
                                                            QStringLiteral("Aktualisiere Projekte bearbeiten"),
                                                            QStringLiteral("Aktualisiere Projektbearbeiten"),
                                                            QStringLiteral("Aktualisiere Projektbearbeiten Ende")}));
    EXPECT_FALSE(Db().InTransaction());
}

TEST_P(EintragSpeichern, TheTypeRowAndTheCategoryNumberAreStoredNotTheirTexts)
{
    struct Case {
        const char* name;
        int art;
        int kategorie1; // row of level 1; -1 leaves the preset
        const char* erwartet;
    };
    const Case cases[] = {
        {"Error, Hardware", 0, -1, "1|K1|K11|K111"},
        {"Function, Sonstiges", 1, 2, "2|K3|K31|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjektBearbeiten& e = Einfuegen();
        const QString id = e.ProjektID();
        e.Art()->SetListIndex(c.art);
        if (c.kategorie1 >= 0)
            e.Kategorie(1)->SetListIndex(c.kategorie1);
        e.OK()->click();
        EXPECT_EQ(Zeile(id, {"Art", "Kategorie1", "Kategorie2", "Kategorie3"}), QString::fromLatin1(c.erwartet));
    }
}

TEST_P(EintragSpeichern, TheDateCascadeFillsEmptyEarlierDatesBeforeTheWrite)
{
    struct Case {
        const char* name;
        QStringList eingabe; // implemented, documented, tested, released
        const char* gespeichert;
        QStringList angezeigt;
    };
    const QString leer;
    const Case cases[] = {
        {"all empty",
         {leer, leer, leer, leer},
         "1715-01-01 00:00:00|1715-01-01 00:00:00|1715-01-01 00:00:00|1715-01-01 00:00:00",
         {leer, leer, leer, leer}},
        {"released only",
         {leer, leer, leer, QStringLiteral("05.05.2024")},
         "2024-05-05 00:00:00|2024-05-05 00:00:00|2024-05-05 00:00:00|2024-05-05 00:00:00",
         {QStringLiteral("05.05.2024"), QStringLiteral("05.05.2024"), QStringLiteral("05.05.2024"),
          QStringLiteral("05.05.2024")}},
        {"implemented and released",
         {QStringLiteral("01.01.2024"), leer, leer, QStringLiteral("05.05.2024")},
         "2024-01-01 00:00:00|2024-05-05 00:00:00|2024-05-05 00:00:00|2024-05-05 00:00:00",
         {QStringLiteral("01.01.2024"), QStringLiteral("05.05.2024"), QStringLiteral("05.05.2024"),
          QStringLiteral("05.05.2024")}},
        {"tested as day and month: this year, released stays empty",
         {leer, leer, QStringLiteral("5.3"), leer},
         "2024-03-05 00:00:00|2024-03-05 00:00:00|2024-03-05 00:00:00|1715-01-01 00:00:00",
         {QStringLiteral("5.3"), QStringLiteral("5.3"), QStringLiteral("5.3"), leer}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A change keeps the window open until OK closes it: the refresh the
        // save runs sees the fields as they were written.
        ProjektBearbeiten& e = Aendern(QStringLiteral("P3"));
        QStringList gesehen;
        aktualisierung_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [&] { gesehen = Daten(e); });
        e.Implementiert()->setText(c.eingabe[0]);
        e.Dokumentiert()->setText(c.eingabe[1]);
        e.Getestet()->setText(c.eingabe[2]);
        e.Freigegeben()->setText(c.eingabe[3]);
        e.OK()->click();
        EXPECT_EQ(Zeile(QStringLiteral("P3"), DatumSpalten()), QString::fromLatin1(c.gespeichert));
        EXPECT_EQ(gesehen, c.angezeigt);
        EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr) << "OK closes a change too";
        aktualisierung_ = {};
    }
}

TEST_P(EintragSpeichern, AChangeKeepsIDCreatedAndEingearbeitetAndStampsTheTimeOfTheSave)
{
    Db().SQLExecute(QStringLiteral("update Projekte set Eingearbeitet = ? where ID = 'P1'"),
                    {QDateTime(QDate(2024, 3, 3), QTime(12, 0))});
    ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
    e.Titel()->setText(QStringLiteral("Neu"));
    e.Ersteller()->SetListIndex(0); // Anna
    HaengeDateiAn(e, QStringLiteral("/home/me/Bericht.txt"));
    Programm().LeereLog();
    e.OK()->click();
    EXPECT_EQ(GespeicherteDokumente(), QStringList{QStringLiteral("P1:Bericht.txt")});
    EXPECT_EQ(Zeile(QStringLiteral("P1"), {"ID", "Titel", "Ersteller", "Erstellt", "Eingearbeitet", "Geaendert"}),
              Zeiten(QStringLiteral("P1|Neu|E-A|2024-01-10 00:00:00|2024-03-03 12:00:00|2024-06-15 10:30:00")));
    EXPECT_EQ(Programm().LogLines().value(0), QStringLiteral("Modify Projekte bearbeiten"));
    EXPECT_EQ(Programm().LogLines().value(1), QStringLiteral("Aktualisiere Projekte bearbeiten"));
    EXPECT_EQ(aktualisiert_, 1);
}

// Another installation deletes the entry before OK, or while OK's save
// waits for the row (its deletion committed a moment later).
TEST_P(EintragSpeichern, AVanishedEntryIsReportedAndTheEditorKeepsWhatWasTyped)
{
    const QStringList loeschen = {QStringLiteral("delete from Dokumente where MotherID = 'P1'"),
                                  QStringLiteral("delete from Projekte where ID = 'P1'")};
    for (const bool waehrendDesSpeicherns : {false, true}) {
        SCOPED_TRACE(waehrendDesSpeicherns ? "while the save waits" : "before OK");
        if (waehrendDesSpeicherns && !IstServer())
            continue; // a file has one writer at a time
        if (Zeile(QStringLiteral("P1"), {"ID"}) == QStringLiteral("(none)"))
            Db().SQLExecute(QStringLiteral("insert into Projekte (ID, Titel, Art) values ('P1', 'Erster', 1)"));
        ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
        e.Titel()->setText(QStringLiteral("getippt"));
        HaengeDateiAn(e, QStringLiteral("/home/me/Bericht.txt"));
        Seam().messages.clear();
        {
            std::optional<testsupport::SpaeterCommit> andere;
            if (waehrendDesSpeicherns) {
                andere.emplace(Programm().ZweiteVerbindung(), loeschen);
            } else {
                for (const QString& sql : loeschen)
                    Programm().ZweiteVerbindung()->SQLExecute(sql);
            }
            e.OK()->click();
            if (andere) {
                EXPECT_EQ(andere->Warte().toStdString(), "") << "the other installation";
            }
        }
        EXPECT_EQ(GespeicherteDokumente(), QStringList()) << "no documents under an entry that is gone";
        EXPECT_EQ(Seam().messages, QStringList({ProjektBearbeiten::ResProjektGeloescht()}));
        ASSERT_EQ(ProjektBearbeiten::IfOpen(), &e);
        EXPECT_EQ(e.Titel()->text(), QStringLiteral("getippt"));
        EXPECT_EQ(Zeile(QStringLiteral("P1"), {"ID"}), QStringLiteral("(none)"));
        EXPECT_FALSE(Db().InTransaction());
        Schliesse();
    }
}

TEST_P(EintragSpeichern, WithoutCreatorsTheEmptyTextIsWritten)
{
    DBInterface::DBDelErstellerAll();
    ProjektBearbeiten& e = Einfuegen();
    const QString id = e.ProjektID();
    ASSERT_EQ(e.Ersteller()->ListIndex(), -1);
    e.OK()->click();
    EXPECT_EQ(Zeile(id, {"ID", "Ersteller"}), id + QStringLiteral("|"));
}

TEST_P(EintragSpeichern, TheCreatedDayIsTheOneShownNotTheLabelReadInAnotherFormat)
{
    ProjektBearbeiten& e = Einfuegen();
    const QString id = e.ProjektID();
    Programm().VorEin().SetDatumFormat(2); // "15.06.2024" would no longer parse
    Programm().SetzeJetzt(QDateTime(QDate(2024, 6, 16), QTime(0, 5)));
    e.OK()->click();
    EXPECT_EQ(Zeile(id, {"Erstellt", "Geaendert"}), Zeiten(QStringLiteral("2024-06-15 00:00:00|2024-06-16 00:05:00")));
}

TEST_P(EintragSpeichern, AFailingDocumentWriteLeavesNeitherEntryNorDocuments)
{
    Db().SQLExecute(QStringLiteral("create unique index DokuTitelEinmal on Dokumente (Titel)"));
    testsupport::UnbehandelteFehler fehler;
    for (const bool aendern : {false, true}) {
        SCOPED_TRACE(aendern ? "change" : "insert");
        ProjektBearbeiten& e = aendern ? Aendern(QStringLiteral("P2")) : Einfuegen();
        const QString id = e.ProjektID();
        e.Titel()->setText(QStringLiteral("nie gespeichert"));
        // The first document is written, the second one fails.
        HaengeDateiAn(e, QStringLiteral("/a/Bericht.txt"));
        HaengeDateiAn(e, QStringLiteral("/b/Bericht.txt"));
        Seam().messages.clear();
        QTest::mouseClick(e.OK(), Qt::LeftButton);
        EXPECT_EQ(fehler.meldungen, QStringList()) << "the program goes on";
        EXPECT_EQ(Seam().messages.size(), 1);
        EXPECT_TRUE(Seam().messages[0].startsWith(ProjektBearbeiten::ResNichtGespeichert() + QStringLiteral("\n\n")))
            << Seam().messages[0].toStdString();
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_EQ(Zeile(id, {"Titel"}), aendern ? QStringLiteral("Zweiter") : QStringLiteral("(none)"));
        EXPECT_EQ(GespeicherteDokumente(), QStringList());
        EXPECT_EQ(aktualisiert_, 0) << "no refresh after a failed save";
        ASSERT_EQ(ProjektBearbeiten::IfOpen(), &e);
        EXPECT_EQ(e.Titel()->text(), QStringLiteral("nie gespeichert"));
        EXPECT_EQ(e.Dokumente()->HauptListe()->ListCount(), 2);
        Schliesse();
    }
}

// The disk full (the file may not grow by a page): the save of a new entry,
// of a change and of a change before a step is rolled back whole, the user
// learns the cause, the editor keeps what was typed, and with room again the
// same save goes through.
TEST_P(EintragSpeichern, OnAFullDiskTheSaveIsReportedAndTheEditorKeepsItsText)
{
    if (IstServer())
        GTEST_SKIP() << "the server's disk is not the test's to fill";
    Programm().VorEin().SetAutoSpeichern(true);
    enum class Weg { Einfuegen, Aendern, Blaettern };
    for (const Weg weg : {Weg::Einfuegen, Weg::Aendern, Weg::Blaettern}) {
        // Longer each time: the text saved before leaves no room it fits in.
        const QString text = QStringLiteral("Eine lange Zeile des Textes, ").repeated(5000 * (int(weg) + 1));
        SCOPED_TRACE(weg == Weg::Einfuegen ? "new entry" : weg == Weg::Aendern ? "change" : "change before a step");
        ProjektBearbeiten& e = weg == Weg::Einfuegen ? Einfuegen() : Aendern(QStringLiteral("P1"));
        const QString id = e.ProjektID();
        const QString gespeichert = Zeile(id, {"Titel"});
        const QString titel = QStringLiteral("Getippt %1").arg(int(weg));
        e.Titel()->setText(titel);
        e.TextFeld()->setPlainText(text);
        HaengeDateiAn(e, QStringLiteral("/home/me/Bericht.txt"));
        const auto speichere = [&] {
            if (weg == Weg::Blaettern)
                e.VorButton()->click();
            else
                e.OK()->click();
        };
        Seam().messages.clear();
        Db().SQLExecute(QStringLiteral("PRAGMA max_page_count = 1")); // no page more than it has
        speichere();
        Db().SQLExecute(QStringLiteral("PRAGMA max_page_count = 1073741823"));

        EXPECT_EQ(Seam().messages, QStringList{fw::WithCause(ProjektBearbeiten::ResNichtGespeichert(),
                                                             QStringLiteral("database or disk is full"))});
        ASSERT_EQ(ProjektBearbeiten::IfOpen(), &e);
        EXPECT_EQ(e.ProjektID(), id);
        EXPECT_EQ(e.Titel()->text(), titel);
        EXPECT_TRUE(e.TextFeld()->toPlainText() == text);
        EXPECT_EQ(Zeile(id, {"Titel"}), weg == Weg::Einfuegen ? QStringLiteral("(none)") : gespeichert);
        EXPECT_EQ(GespeicherteDokumente(), QStringList());
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_FALSE(fw::QuitRequested());

        speichere();
        EXPECT_EQ(Seam().messages.size(), 1) << "nothing more to say";
        EXPECT_EQ(Zeile(id, {"Titel"}), titel);
        EXPECT_EQ(Zeile(id, {"Textfeld"}).size(), text.size());
        EXPECT_EQ(GespeicherteDokumente(), QStringList{id + QStringLiteral(":Bericht.txt")});
        if (ProjektBearbeiten::IfOpen())
            Schliesse();
        Db().SQLExecute(QStringLiteral("delete from Dokumente"));
    }
}

// The server's session ended (a restart, an administrator): the save of a
// new entry and of a change goes through in the same run, on a new session.
TEST_P(EintragSpeichern, AfterTheServersSessionEndedTheSaveGoesThroughInTheSameRun)
{
    if (!IstServer())
        GTEST_SKIP() << "a session that ends is a server's";
    testsupport::UnbehandelteFehler fehler;
    for (const bool aendern : {false, true}) {
        SCOPED_TRACE(aendern ? "change" : "insert");
        ProjektBearbeiten& e = aendern ? Aendern(QStringLiteral("P2")) : Einfuegen();
        const QString id = e.ProjektID();
        e.Titel()->setText(QStringLiteral("nach dem Neustart"));
        HaengeDateiAn(e, QStringLiteral("/home/me/Bericht.txt"));
        testsupport::BeendeSitzung(Db());
        Seam().messages.clear();
        QTest::mouseClick(e.OK(), Qt::LeftButton);
        EXPECT_EQ(fehler.meldungen, QStringList()) << "the program goes on";
        EXPECT_EQ(Seam().messages, QStringList());
        EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
        EXPECT_EQ(Zeile(id, {"Titel"}), QStringLiteral("nach dem Neustart"));
        EXPECT_TRUE(GespeicherteDokumente().contains(id + QStringLiteral(":Bericht.txt")));
        EXPECT_FALSE(fw::QuitRequested());
    }
}

// The server cannot be reached (it is down, or the path to it): the save is
// reported with the connection and the system's cause, the editor stays
// open with what was typed and the program goes on; once the server is back
// the same OK stores it. A path that went dead without a word fails the
// save within the connection's time-outs, not after the system's hours:
// short ones here, so that the test is quick.
TEST_P(EintragSpeichern, WhileTheServerCannotBeReachedTheSaveIsReportedAndTheEditorKeepsItsText)
{
    if (!IstServer())
        GTEST_SKIP() << "a server that cannot be reached is a server's";
    enum class Weg { Getrennt, Tot };
    testsupport::UnbehandelteFehler fehler;
    const fw::ServerTimeouts kurz{.keepalivesIdleSeconds = 1,
                                  .keepalivesIntervalSeconds = 1,
                                  .keepalivesCount = 2,
                                  .userTimeoutMilliseconds = 2000};
    for (const Weg weg : {Weg::Getrennt, Weg::Tot}) {
        SCOPED_TRACE(weg == Weg::Getrennt ? "refused" : "dead path");
        testsupport::ProgrammUeberRelais relais(kurz);
        ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
        const QString gespeichert = Zeile(QStringLiteral("P1"), {"Titel"});
        const QString text = QStringLiteral("Getippt, während der Server fehlt.");
        e.Titel()->setText(QStringLiteral("getippt"));
        e.TextFeld()->setPlainText(text);
        // New connections meet no server; the open one is reset, or its path
        // goes dead: nothing arrives, nothing is acknowledged.
        relais.Relais().Sperre(true);
        if (weg == Weg::Getrennt)
            relais.Relais().Trenne();
        else
            relais.Relais().Halte();
        Seam().messages.clear();
        {
            // The system's own timers end the wait on the dead path, which a
            // busy machine does not stretch: about 2.5 s on an idle one (the
            // user time-out of 2 s). A save that waits for the system's
            // hours instead, or for the program's own user time-out of 30 s,
            // is ended by the relay after 20 s, and the test fails: the
            // brake, not a clock, tells.
            testsupport::Notbremse bremse(relais.Relais(), std::chrono::seconds(20));
            QElapsedTimer uhr;
            uhr.start();
            e.OK()->click();
            if (weg == Weg::Tot)
                std::cout << "a dead path failed the save after " << uhr.elapsed() << " ms" << std::endl;
            EXPECT_FALSE(bremse.Ende()) << "the save waited until the relay reset its connection";
        }
        EXPECT_EQ(fehler.meldungen, QStringList()) << "the program goes on";
        EXPECT_FALSE(fw::QuitRequested());
        EXPECT_EQ(Seam().messages.size(), 1);
        const QString& meldung = Seam().messages.first();
        EXPECT_TRUE(meldung.startsWith(ProjektBearbeiten::ResNichtGespeichert() + QStringLiteral("\n\n")))
            << meldung.toStdString();
        EXPECT_TRUE(meldung.contains(QStringLiteral("It is not possible to connect to the server")))
            << meldung.toStdString();
        EXPECT_FALSE(meldung.contains(testsupport::PgMaintenanceParams().password)) << "the password is masked";
        ASSERT_EQ(ProjektBearbeiten::IfOpen(), &e);
        EXPECT_EQ(e.Titel()->text(), QStringLiteral("getippt"));
        EXPECT_EQ(e.TextFeld()->toPlainText(), text);
        EXPECT_FALSE(Db().InTransaction());

        relais.Relais().Sperre(false);
        e.OK()->click();
        EXPECT_EQ(Seam().messages.size(), 1) << "nothing more to say";
        EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
        EXPECT_EQ(Zeile(QStringLiteral("P1"), {"Titel"}), QStringLiteral("getippt"));
        EXPECT_EQ(Zeile(QStringLiteral("P1"), {"Textfeld"}), text);
        Db().SQLExecute(QStringLiteral("update Projekte set Titel = ? where ID = 'P1'"), {gespeichert});
    }
}

// The connection breaks as the save's COMMIT is answered: the server, asked
// on a new connection, has the entry, so the editor says so and closes, as
// after a save heard, and no second OK can fail on the entry's own key. When
// the server cannot be asked, the editor says the entry may be stored and
// keeps the text; when the connection breaks midway, nothing is stored and
// the message names the connection.
TEST_P(EintragSpeichern, ASaveWhoseCommitWentUnheardIsToldAsTheServerHasIt)
{
    if (!IstServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    using testsupport::Bruch;
    testsupport::UnbehandelteFehler fehler;
    const QString p1 = Zeile(QStringLiteral("P1"), {"Titel"});
    for (const bool aendern : {false, true}) {
        for (const Bruch bruch : testsupport::Brueche) {
            SCOPED_TRACE(aendern ? "change" : "new entry");
            SCOPED_TRACE(testsupport::BruchName(bruch));
            ProjektBearbeiten& e = aendern ? Aendern(QStringLiteral("P1")) : Einfuegen();
            const QString id = e.ProjektID();
            const QString vorher = Zeile(id, {"Titel"});
            const QString titel = QStringLiteral("getippt: %1").arg(QString::fromUtf8(testsupport::BruchName(bruch)));
            e.Titel()->setText(titel);
            Seam().messages.clear();
            {
                testsupport::ProgrammUeberRelais relais;
                // The entry's write carries its title.
                testsupport::Stelle(relais.Relais(), bruch, titel.toUtf8());
                e.OK()->click();
            }
            EXPECT_EQ(fehler.meldungen, QStringList()) << "the program goes on";
            EXPECT_EQ(Seam().messages.size(), 1);
            const QString& meldung = Seam().messages.first();
            // The server had the COMMIT whenever it was its answer that was lost.
            const bool gespeichert = bruch != Bruch::Mitte;
            EXPECT_EQ(Zeile(id, {"Titel"}), gespeichert ? titel : vorher);
            EXPECT_EQ(Db().SQLSelect(QStringLiteral("select ID from Projekte where ID = ?"), {id}).RecordCount(),
                      gespeichert || aendern ? 1 : 0);
            EXPECT_FALSE(Db().InTransaction());
            if (bruch == Bruch::Antwort) {
                EXPECT_TRUE(meldung.startsWith(ProjektBearbeiten::ResGespeichert() + QStringLiteral("\n\n")))
                    << meldung.toStdString();
                EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
                continue;
            }
            EXPECT_TRUE(meldung.startsWith((bruch == Bruch::Mitte ? ProjektBearbeiten::ResNichtGespeichert()
                                                                  : ProjektBearbeiten::ResVielleichtGespeichert()) +
                                           QStringLiteral("\n\n")))
                << meldung.toStdString();
            EXPECT_TRUE(meldung.contains(QStringLiteral("The connection to the server broke off")))
                << meldung.toStdString();
            ASSERT_EQ(ProjektBearbeiten::IfOpen(), &e);
            EXPECT_EQ(e.Titel()->text(), titel);
            // The same OK, with the server back, stores it, as a change when
            // the new entry was stored: no duplicate key.
            e.OK()->click();
            EXPECT_EQ(Seam().messages.size(), 1) << Seam().messages.join('\n').toStdString();
            EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
            EXPECT_EQ(Zeile(id, {"Titel"}), titel);
        }
        Db().SQLExecute(QStringLiteral("update Projekte set Titel = ? where ID = 'P1'"), {p1});
    }
}

// The save's COMMIT is lost on a path that broke half-open: the program's
// side is reset, the server's stays open and silent, and the session there
// waits with the save's transaction open and its rows locked. The program
// ends that session of its own from the new connection, so the server can
// say that nothing is stored; where no new connection can be made while the
// OK settles (the path stays down a while, or only its first try fails),
// the entry may be stored, and the next OK ends the session first. Either
// way the next OK saves at once instead of waiting for the rows until the
// lock time-out, and no message blames another installation.
TEST_P(EintragSpeichern, AfterACommitLostOnAHalfOpenPathTheNextOKSavesAtOnce)
{
    if (!IstServer())
        GTEST_SKIP() << "a path to the server is a server's";
    struct Fall {
        const char* name;
        int gesperrt;  // new connections reset while the first OK settles: all (-1), or the first n
        bool geklaert; // the first OK could settle it
    };
    const Fall faelle[] = {
        {"the path back at once", 0, true},
        {"the path down while the OK settles", -1, false},
        {"only the first settling connection reset", 1, false},
    };
    testsupport::UnbehandelteFehler fehler;
    const QString p1 = Zeile(QStringLiteral("P1"), {"Titel"});
    const auto andere = Programm().ZweiteVerbindung();
    const QString andereInstallation = StringUtils::ErsetzeText(Resourcen::ResAndereInstallationHaelt());
    for (const Fall& fall : faelle) {
        for (const bool aendern : {false, true}) {
            SCOPED_TRACE(fall.name);
            SCOPED_TRACE(aendern ? "change" : "new entry");
            ProjektBearbeiten& e = aendern ? Aendern(QStringLiteral("P1")) : Einfuegen();
            const QString id = e.ProjektID();
            e.Titel()->setText(QStringLiteral("halb offen"));
            Seam().messages.clear();
            // Short enough that a wait for the rows the session holds ends
            // within the test.
            testsupport::ProgrammUeberRelais relais({.lockTimeoutMilliseconds = 8000});
            relais.Relais().HalbOffenVor("COMMIT");
            if (fall.gesperrt < 0)
                relais.Relais().Sperre(true);
            else if (fall.gesperrt > 0)
                relais.Relais().SperreNaechste(fall.gesperrt);
            QElapsedTimer uhr;
            uhr.start();
            e.OK()->click();
            const qint64 erstes = uhr.restart();
            ASSERT_EQ(ProjektBearbeiten::IfOpen(), &e);
            EXPECT_EQ(Seam().messages.size(), 1);
            EXPECT_TRUE(
                Seam().messages.first().startsWith((fall.geklaert ? ProjektBearbeiten::ResNichtGespeichert()
                                                                  : ProjektBearbeiten::ResVielleichtGespeichert()) +
                                                   QStringLiteral("\n\n")))
                << Seam().messages.first().toStdString();
            const qint64 liegenGeblieben = testsupport::VerlasseneSitzungen(*andere);
            EXPECT_EQ(liegenGeblieben, fall.geklaert ? 0 : 1);
            relais.Relais().Sperre(false);
            uhr.restart();
            e.OK()->click();
            const qint64 zweites = uhr.elapsed();
            std::cout << fall.name << (aendern ? ", a change" : ", a new entry") << ": the OK took " << erstes
                      << " ms and left " << liegenGeblieben << " session(s) idle in a transaction; the next OK took "
                      << zweites << " ms" << std::endl;
            EXPECT_EQ(fehler.meldungen, QStringList()) << "the program goes on";
            EXPECT_EQ(Seam().messages.size(), 1) << Seam().messages.join('\n').toStdString();
            for (const QString& meldung : Seam().messages)
                EXPECT_FALSE(meldung.contains(andereInstallation)) << meldung.toStdString();
            EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
            EXPECT_EQ(Zeile(id, {"Titel"}), QStringLiteral("halb offen"));
            // A next OK that waited for the rows the session left behind
            // holds waited until the lock time-out (the server's bound on
            // that session's idle transaction is far beyond it), and its
            // save failed in the words that blame another installation: the
            // messages above tell it, not the time the OK took.
            EXPECT_EQ(testsupport::VerlasseneSitzungen(*andere), 0);
            Schliesse();
        }
    }
    Db().SQLExecute(QStringLiteral("update Projekte set Titel = ? where ID = 'P1'"), {p1});
}

// A relay between (a tunnel, a pooler) that stops passing anything on while
// it keeps the connection open, answering the keepalives itself: OK ends
// after the ceiling on silence and the one question whether the server still
// works on the statement (whose connection the relay swallows too), without
// a new session tried through the same relay. The save is reported as on a
// lost connection, with the silence as the cause, and the editor keeps what
// was typed.
TEST_P(EintragSpeichern, ARelayThatFallsSilentEndsTheSaveWithinTheCeilingAndTheEditorKeepsItsText)
{
    if (!IstServer())
        GTEST_SKIP() << "a relay to the server is a server's";
    testsupport::UnbehandelteFehler fehler;
    std::optional<testsupport::ProgrammUeberRelais> relais;
    {
        testsupport::ServerZeiten zeiten({.connectSeconds = 3, .silenceMilliseconds = testsupport::KurzeStilleMs});
        relais.emplace();
    }
    ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
    const QString text = QStringLiteral("Getippt, während der Weg schweigt.");
    e.TextFeld()->setPlainText(text);
    relais->Relais().Stocke(true);
    Seam().messages.clear();
    QElapsedTimer uhr;
    uhr.start();
    const int vorher = relais->Relais().Verbindungen();
    {
        // A wait without end fails the test after a minute.
        testsupport::Notbremse bremse(relais->Relais(), std::chrono::seconds(60));
        e.OK()->click();
        EXPECT_FALSE(bremse.Ende()) << "the save waited until the relay reset its connection";
    }
    std::cout << "a silent relay failed the save after " << uhr.elapsed() << " ms" << std::endl;
    // The ceiling, then the question on a connection of its own, which the
    // relay takes and never answers, until its connect time-out: and no new
    // session tried through the same relay, which would wait out another
    // one. The relay counts the connections it took.
    EXPECT_EQ(relais->Relais().Verbindungen() - vorher, 1) << "connections the relay took while the save waited";
    EXPECT_EQ(fehler.meldungen, QStringList()) << "the program goes on";
    ASSERT_EQ(Seam().messages.size(), 1);
    const QString& meldung = Seam().messages.first();
    EXPECT_TRUE(meldung.startsWith(ProjektBearbeiten::ResNichtGespeichert() + QStringLiteral("\n\n") +
                                   QStringLiteral("Connection to the server lost")))
        << meldung.toStdString();
    EXPECT_TRUE(
        meldung.endsWith(QStringLiteral("The server sent no answer for %1 seconds: the connection counts as lost.")
                             .arg(testsupport::KurzeStilleMs / 1000)))
        << meldung.toStdString();
    ASSERT_EQ(ProjektBearbeiten::IfOpen(), &e);
    EXPECT_EQ(e.TextFeld()->toPlainText(), text);
    relais.reset();
    EXPECT_NE(Zeile(QStringLiteral("P1"), {"Textfeld"}), text);
}

// The main list's refill after a save fails: it finds no room for its sort,
// or the server is gone right after the answer to the COMMIT arrived (and
// back a moment later). The entry is stored once, and the user hears that it
// is stored and the list not current, never that it could not be saved: the
// editor closes as after any OK, and the list offers Update.
TEST_P(EintragSpeichern, ARefillThatFailsAfterTheSaveSaysTheEntryIsStored)
{
    testsupport::SchreibeLangeEintraege(Db(), 1000);
    testsupport::UnbehandelteFehler fehler;
    testsupport::OffeneHauptliste hauptliste;
    Projekte& liste = *hauptliste;
    // Around the refill, as the broadcast runs: what breaks it, and what
    // mends it again.
    std::function<void()> vorher;
    std::function<void()> nachher;
    aktualisierung_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [&] {
        if (vorher)
            vorher();
        const auto danach = qScopeGuard([&] {
            if (nachher)
                nachher();
        });
        liste.Aktualisiere();
        if (ProjektBearbeiten* e = ProjektBearbeiten::IfOpen())
            e->Aktualisiere();
    });
    for (const bool aendern : {false, true}) {
        for (const bool serverWeg : {false, true}) {
            if (serverWeg && !IstServer())
                continue;
            SCOPED_TRACE(aendern ? "change" : "new entry");
            SCOPED_TRACE(serverWeg ? "the server gone after the commit" : "no room for the sort");
            liste.Aktualisiere();
            ProjektBearbeiten& e = aendern ? Aendern(QStringLiteral("P1")) : Einfuegen();
            const QString id = e.ProjektID();
            const QString titel = QStringLiteral("gespeichert %1 %2").arg(aendern).arg(serverWeg);
            e.Titel()->setText(titel);
            Seam().messages.clear();
            {
                std::optional<testsupport::KeinSortierPlatz> voll;
                std::optional<testsupport::ProgrammUeberRelais> relais;
                if (serverWeg) {
                    relais.emplace();
                    vorher = [&relais] {
                        relais->Relais().Trenne();
                        relais->Relais().Sperre(true);
                    };
                    nachher = [&relais] { relais->Relais().Sperre(false); };
                } else {
                    voll.emplace();
                }
                e.OK()->click();
                vorher = nullptr;
                nachher = nullptr;
            }
            EXPECT_EQ(fehler.meldungen, QStringList()) << "the program goes on";
            EXPECT_EQ(Seam().messages.size(), 1) << Seam().messages.join('\n').toStdString();
            const QString& meldung = Seam().messages.first();
            EXPECT_TRUE(meldung.startsWith(Aktualisierung::ResGespeichertNichtAktuell() + QStringLiteral("\n\n")))
                << meldung.toStdString();
            if (serverWeg) {
                EXPECT_TRUE(meldung.contains(QStringLiteral("connect to the server")) ||
                            meldung.contains(QStringLiteral("The connection to the server broke off")))
                    << meldung.toStdString();
            } else {
                EXPECT_TRUE(testsupport::NenntKeinenSortierPlatz(meldung)) << meldung.toStdString();
            }
            EXPECT_EQ(Db().SQLSelect(QStringLiteral("select ID from Projekte where ID = ?"), {id}).RecordCount(), 1);
            EXPECT_EQ(Zeile(id, {"Titel"}), titel);
            EXPECT_TRUE(liste.Aktualisieren()->isEnabled());
            // Where the editor stayed open, a further OK stores what was
            // typed since as a change of the stored entry.
            if (ProjektBearbeiten* offen = ProjektBearbeiten::IfOpen()) {
                ADD_FAILURE() << "the editor stayed open";
                offen->Titel()->setText(titel + QStringLiteral(" weiter"));
                offen->OK()->click();
                EXPECT_EQ(Seam().messages.size(), 1) << Seam().messages.join('\n').toStdString();
                EXPECT_EQ(Zeile(id, {"Titel"}), titel + QStringLiteral(" weiter"));
                Schliesse();
            }
        }
    }
}

// Right after a save the server stored, the server goes away and stays away:
// the open connection is reset, and no new one reaches it. What runs after
// the save meets it (the main list's refill, the window's place written as
// it closes, the step's next entry): the user hears once that the work is
// stored, in the refill's words or, where the refill was done before the
// server went, in the editor's own; the work is stored once, and the program
// goes on. The preferences' OK closes its window the same way.
TEST_P(EintragSpeichern, AfterAStoredSaveAServerThatStaysAwayIsToldOnceAsStored)
{
    if (!IstServer())
        GTEST_SKIP() << "a server that goes away is a server's";
    enum class Weg { Neu, Aendern, Einstellungen, Schritt };
    struct Fall {
        const char* name;
        Weg weg;
        bool nachDemAuffrischen; // the server goes once the refill is done
        QString meldung;         // what the one message begins with
    };
    const Fall faelle[] = {
        {"the editor's OK on a new entry, then its close", Weg::Neu, false,
         Aktualisierung::ResGespeichertNichtAktuell()},
        {"the editor's OK on a change, then its close", Weg::Aendern, false,
         Aktualisierung::ResGespeichertNichtAktuell()},
        {"the preferences' OK, then their close", Weg::Einstellungen, false,
         Aktualisierung::ResGespeichertNichtAktuell()},
        {"the step to the next entry with auto-save", Weg::Schritt, false,
         Aktualisierung::ResGespeichertNichtAktuell()},
        {"the step to the next entry with auto-save, the refill done", Weg::Schritt, true,
         ProjektBearbeiten::ResGespeichertNichtWeiter()},
    };
    VoreinMenue::SetzeServerNeustart([](bool) {});
    const auto zurueck = qScopeGuard([] {
        delete VoreinMenue::IfOpen();
        VoreinMenue::SetzeServerNeustart({});
    });
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Programm().VorEin().SetAutoSpeichern(fall.weg == Weg::Schritt);
        testsupport::UnbehandelteFehler fehler;
        std::optional<testsupport::ProgrammUeberRelais> relais;
        // Once, as the broadcast after the save runs: before the refill or
        // after it.
        std::function<void()> trenne;
        const auto schnitt = [&trenne] {
            if (const std::function<void()> t = std::exchange(trenne, nullptr))
                t();
        };
        std::vector<Aktualisierung::Abo> abos;
        for (const auto anlass : {Aktualisierung::Anlass::Eintraege, Aktualisierung::Anlass::Hauptliste})
            abos.push_back(Aktualisierung::Abonniere(anlass, [&] {
                if (!fall.nachDemAuffrischen)
                    schnitt();
            }));
        testsupport::OffeneHauptliste hauptliste;
        Projekte& liste = *hauptliste;
        aktualisierung_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [&liste] {
            liste.Aktualisiere();
            if (ProjektBearbeiten* e = ProjektBearbeiten::IfOpen())
                e->Aktualisiere();
        });
        for (const auto anlass : {Aktualisierung::Anlass::Eintraege, Aktualisierung::Anlass::Hauptliste})
            abos.push_back(Aktualisierung::Abonniere(anlass, [&] {
                if (fall.nachDemAuffrischen)
                    schnitt();
            }));

        relais.emplace();
        trenne = [&relais] {
            relais->Relais().Sperre(true);
            relais->Relais().Trenne();
        };
        const QString titel = QStringLiteral("gespeichert: %1").arg(QString::fromLatin1(fall.name));
        QString id;
        if (fall.weg == Weg::Einstellungen) {
            VoreinMenue& f = VoreinMenue::Instance();
            f.show();
            f.AutoSpeichern()->setChecked(true);
            Seam().messages.clear();
            testsupport::ImProgramm([&f] { f.OK()->click(); });
        } else {
            ProjektBearbeiten& e = fall.weg == Weg::Neu ? Einfuegen() : Aendern(QStringLiteral("P1"));
            id = e.ProjektID();
            e.Titel()->setText(titel);
            Seam().messages.clear();
            testsupport::ImProgramm([&e, &fall] {
                if (fall.weg == Weg::Schritt)
                    e.VorButton()->click();
                else
                    e.OK()->click();
            });
        }
        EXPECT_EQ(trenne, nullptr) << "the server went";
        EXPECT_EQ(fehler.meldungen, QStringList()) << "the program goes on";
        EXPECT_FALSE(fw::QuitRequested());
        EXPECT_EQ(Seam().messages.size(), 1) << Seam().messages.join('\n').toStdString();
        const QString meldung = Seam().messages.value(0);
        EXPECT_TRUE(meldung.startsWith(fall.meldung + QStringLiteral("\n\n"))) << meldung.toStdString();
        EXPECT_TRUE(meldung.contains(QStringLiteral("connect to the server"))) << meldung.toStdString();
        if (fall.weg == Weg::Schritt) {
            // The step stays on the stored entry.
            ProjektBearbeiten* e = ProjektBearbeiten::IfOpen();
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->ProjektID(), id);
            EXPECT_EQ(e->SelectedRowIndex(), 0);
            EXPECT_EQ(e->Titel()->text(), titel);
        } else {
            EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
            EXPECT_EQ(VoreinMenue::IfOpen(), nullptr);
        }

        relais.reset();
        if (fall.weg == Weg::Einstellungen) {
            EXPECT_EQ(Einstellung(QStringLiteral("AutoSpeichern")), QStringLiteral("1"));
        } else {
            EXPECT_EQ(Db().SQLSelect(QStringLiteral("select ID from Projekte where ID = ?"), {id}).RecordCount(), 1);
            EXPECT_EQ(Zeile(id, {"Titel"}), titel);
        }
        Schliesse();
        fw::ResetQuitState();
    }
}

// Whatever ends the refresh after a new entry is stored, and however the
// program goes on, the editor counts the entry as stored from the moment it
// is: the next OK changes it and never inserts it a second time.
TEST_P(EintragSpeichern, AStoredNewEntryIsChangedByTheNextOKWhateverEndedTheRefresh)
{
    testsupport::UnbehandelteFehler fehler;
    aktualisierung_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege,
                                                [] { throw std::runtime_error("the refresh broke off"); });
    ProjektBearbeiten& e = Einfuegen();
    const QString id = e.ProjektID();
    e.Titel()->setText(QStringLiteral("eins"));
    Seam().messages.clear();
    QTest::mouseClick(e.OK(), Qt::LeftButton);
    EXPECT_EQ(fehler.meldungen.size(), 1);
    ASSERT_EQ(ProjektBearbeiten::IfOpen(), &e);
    EXPECT_EQ(Zeile(id, {"Titel"}), QStringLiteral("eins"));

    aktualisierung_ = {};
    e.Titel()->setText(QStringLiteral("zwei"));
    e.OK()->click();
    EXPECT_EQ(Seam().messages, QStringList());
    EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
    EXPECT_EQ(Db().SQLSelect(QStringLiteral("select ID from Projekte where ID = ?"), {id}).RecordCount(), 1);
    EXPECT_EQ(Zeile(id, {"Titel"}), QStringLiteral("zwei"));
}

ZOLVO_BEIDE_DATENBANKEN(EintragSpeichern);

} // namespace
} // namespace editortest
