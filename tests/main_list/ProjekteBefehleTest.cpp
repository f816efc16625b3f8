// The entry commands: copy, delete and the status dates write in one
// transaction each and roll back whole on a failure; the list's keys and
// mouse start them.

#include "ProjekteFixture.h"

#include "categories/KategorienContainer.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Application.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/windows/ContextClick.h"
#include "support/Aufpasser.h"
#include "support/Installationen.h"
#include "support/KeinSortierPlatz.h"
#include "support/PgProxy.h"
#include "support/Werkzeuge.h"

#include <QMenu>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace projektetest {
namespace {

class ProjekteBefehle : public ProjekteTest {
protected:
    void SetUp() override
    {
        ProjekteTest::SetUp();
        Programm().SetzeJetzt(Jetzt);
        fw::Application::SetUnhandledErrorHandler(
            [this](const std::exception*, const QString& meldung) { fehler_ << meldung; });
    }
    void TearDown() override
    {
        ProjekteTest::TearDown();
        fw::Application::SetUnhandledErrorHandler({});
        Projekte::Hooks() = {};
    }

    // A stored date as it compares: the server's date columns keep the day
    // only, the file keeps the time of day too.
    QDateTime Datum(const QString& id, const char* spalte)
    {
        fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Projekte where ID = ?"), {id});
        rs.MoveFirst();
        return Tag(rs.DateTime(QLatin1String(spalte)));
    }
    QDateTime Tag(const QDateTime& zeit) const
    {
        return IstServer() && zeit.isValid() ? QDateTime(zeit.date(), QTime(0, 0)) : zeit;
    }

    static inline const QDateTime Jetzt{QDate(2024, 5, 6), QTime(7, 8, 9)};
    QStringList fehler_;
};

TEST_P(ProjekteBefehle, ACopyTakesTheValuesANewIDAndCopiesOfTheDocuments)
{
    Neu({.id = QStringLiteral("quelle"),
         .art = 2,
         .ersteller = QStringLiteral("c1"),
         .erstellt = Am(2019, 2, 3),
         .kategorien = {QStringLiteral("1"), QStringLiteral("2")},
         .implementiert = Am(2019, 3, 4),
         .getestet = std::nullopt,
         .titel = QStringLiteral("Original"),
         .text = QStringLiteral("Text"),
         .eingearbeitet = Am(2023, 1, 1)});
    Dokument(QStringLiteral("d1"), QStringLiteral("quelle"), QStringLiteral("First"));
    Dokument(QStringLiteral("d2"), QStringLiteral("quelle"), QStringLiteral("Second"));
    Waehle({QStringLiteral("quelle")});
    Fenster().Kopieren()->click();

    fw::RowSet kopie =
        Db().SQLSelect(QStringLiteral("select * from Projekte where ID <> ?"), {QStringLiteral("quelle")});
    ASSERT_EQ(kopie.RecordCount(), 1);
    kopie.MoveFirst();
    const QString neu = kopie.Text(QStringLiteral("ID"));
    fw::RowSet quelle =
        Db().SQLSelect(QStringLiteral("select * from Projekte where ID = ?"), {QStringLiteral("quelle")});
    quelle.MoveFirst();
    for (const char* spalte : {"Art", "Ersteller", "Erstellt", "Implementiert", "Dokumentiert", "Getestet",
                               "Freigegeben", "Kategorie1", "Kategorie2", "Kategorie3", "Titel", "Textfeld"})
        EXPECT_EQ(kopie.Value(QLatin1String(spalte)), quelle.Value(QLatin1String(spalte))) << spalte;
    EXPECT_EQ(kopie.DateTime(QStringLiteral("Eingearbeitet")), KeinDatum());
    EXPECT_EQ(Tag(kopie.DateTime(QStringLiteral("Geaendert"))), Tag(Jetzt));
    fw::RowSet dokumente =
        Db().SQLSelect(QStringLiteral("select * from Dokumente where MotherID = ? order by Titel"), {neu});
    ASSERT_EQ(dokumente.RecordCount(), 2);
    dokumente.MoveFirst();
    EXPECT_EQ(dokumente.Text(QStringLiteral("Titel")), QStringLiteral("First"));
    EXPECT_NE(dokumente.Text(QStringLiteral("ID")), QStringLiteral("d1"));
    EXPECT_EQ(Anzahl(QStringLiteral("Dokumente"), QStringLiteral("MotherID = ?"), {QStringLiteral("quelle")}), 2);
    EXPECT_EQ(Fenster().GetListAnzahl(), 2) << "the list was refreshed";
}

TEST_P(ProjekteBefehle, BackspaceDeletesTheSelectedEntriesAfterTheQuestion)
{
    testsupport::ScriptedSeam* seam = &Seam();
    std::vector<bool> inTransaktion;
    seam->onCaution = [&](const fw::CautionRequest&) { inTransaktion.push_back(Db().InTransaction()); };
    for (int i = 0; i < 4; ++i) {
        Neu({.id = QStringLiteral("e%1").arg(i), .erstellt = Am(2020, 1, 1 + i)});
        Dokument(QStringLiteral("d%1").arg(i), QStringLiteral("e%1").arg(i), QStringLiteral("Doc"));
    }
    const QStringList drei{"e0", "e2", "e3"};
    Waehle(drei);
    fw::ListBox* liste = Fenster().Hauptliste();
    seam->cautionAnswers << fw::CautionAnswer::Cancel;
    QTest::keyClick(liste, Qt::Key_Backspace);
    EXPECT_EQ(Anzahl(QStringLiteral("Projekte")), 4);
    EXPECT_EQ(liste->SelCount(), 3);

    seam->cautionAnswers << fw::CautionAnswer::Action;
    QTest::keyClick(liste, Qt::Key_Backspace);
    ASSERT_EQ(seam->cautions.size(), 2);
    EXPECT_EQ(seam->cautions.at(1).message, QStringLiteral("Do you want to delete the selected entries?"));
    EXPECT_EQ(inTransaktion, (std::vector<bool>{false, false}));
    EXPECT_EQ(Ids(), QStringList{"e1"});
    EXPECT_EQ(Anzahl(QStringLiteral("Dokumente")), 1);
    EXPECT_EQ(Anzahl(QStringLiteral("Geloescht"), QStringLiteral("LoeschTabelle = ?"), {QStringLiteral("Projekte")}),
              3);
    EXPECT_TRUE(fehler_.isEmpty());
}

// A deletion-log row the database refuses: nothing of the deletion stays,
// the list is not rebuilt, and the user hears it once, with the cause, while
// the program goes on.
TEST_P(ProjekteBefehle, AFailedDeletionLogRowRollsTheWholeDeletionBack)
{
    for (int i = 0; i < 2; ++i) {
        Neu({.id = QStringLiteral("e%1").arg(i), .erstellt = Am(2020, 1, 1 + i)});
        Dokument(QStringLiteral("d%1").arg(i), QStringLiteral("e%1").arg(i), QStringLiteral("Doc"));
    }
    Db().SQLExecute(QStringLiteral("drop table Geloescht"));
    Db().SQLExecute(
        QStringLiteral("create table Geloescht (ID varchar(50) primary key, LoeschDatum timestamp, "
                       "LoeschID varchar(50), LoeschTabelle varchar(50) check (LoeschTabelle <> 'Projekte'))"));
    Waehle({QStringLiteral("e0"), QStringLiteral("e1")});
    Programm().LeereLog();
    Seam().cautionAnswers << fw::CautionAnswer::Action;
    Seam().messages.clear();
    QTest::keyClick(Fenster().Hauptliste(), Qt::Key_Delete);
    EXPECT_TRUE(fehler_.isEmpty()) << fehler_.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(fw::QuitRequested());
    ASSERT_EQ(Seam().messages.size(), 1);
    EXPECT_TRUE(Seam().messages.first().startsWith(Projekte::ResNichtGeloescht() + QStringLiteral("\n\n")))
        << Seam().messages.first().toStdString();
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Anzahl(QStringLiteral("Projekte")), 2);
    EXPECT_EQ(Anzahl(QStringLiteral("Dokumente")), 2);
    EXPECT_EQ(Anzahl(QStringLiteral("Geloescht")), 0);
    EXPECT_FALSE(Programm().LogLines().contains(QStringLiteral("Projekte"))) << "no rebuild";
}

TEST_P(ProjekteBefehle, AnIDWithQuotesNamesOnlyItsOwnEntry)
{
    const QString boese = QStringLiteral("x') or ('1'='1");
    Neu({.id = boese, .erstellt = Am(2020, 1, 1)});
    Neu({.id = QStringLiteral("1"), .erstellt = Am(2020, 1, 2)});
    Neu({.id = QStringLiteral("x"), .erstellt = Am(2020, 1, 3)});
    Waehle({boese});
    Fenster().DatumSetzen()->ChooseMenuRow(4);
    EXPECT_EQ(Datum(boese, "Freigegeben"), Tag(Jetzt));
    EXPECT_EQ(Datum(QStringLiteral("1"), "Freigegeben"), KeinDatum());
    Waehle({boese});
    Fenster().Kopieren()->click();
    EXPECT_EQ(Anzahl(QStringLiteral("Projekte")), 4);
    EXPECT_EQ(Anzahl(QStringLiteral("Projekte"), QStringLiteral("Titel = ?"), {QStringLiteral("Entry ") + boese}), 2);
    Waehle({boese});
    Seam().cautionAnswers << fw::CautionAnswer::Action;
    Fenster().Loeschen()->click();
    EXPECT_EQ(Anzahl(QStringLiteral("Projekte"), QStringLiteral("ID = ?"), {boese}), 0);
    EXPECT_EQ(Anzahl(QStringLiteral("Projekte")), 3);
}

TEST_P(ProjekteBefehle, StatusDatesByTheLevelRule)
{
    const QDateTime alt = Am(2021, 2, 3);
    struct Fall {
        const char* name;
        int stufe;
        std::array<std::optional<QDateTime>, 4> vorher;
        std::array<QDateTime, 4> nachher;
    };
    const QDateTime J = Jetzt, K = KeinDatum();
    const std::optional<QDateTime> k = KeinDatum(), n = std::nullopt, a = alt;
    const Fall faelle[] = {
        {"documented, unset", 2, {k, n, k, n}, {J, J, K, K}},
        {"released, implemented long ago", 4, {a, k, n, k}, {alt, J, J, J}},
        {"implemented, released entry", 1, {a, a, a, a}, {alt, K, K, K}},
        {"created, released entry", 0, {a, a, a, a}, {K, K, K, K}},
        {"tested, null dates", 3, {n, n, n, n}, {J, J, J, K}},
        {"no row chosen", -1, {a, n, k, a}, {alt, QDateTime(), K, alt}},
    };
    int i = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const QString id = QStringLiteral("f%1").arg(i++);
        Neu({.id = id,
             .erstellt = Am(2020, 1, i),
             .implementiert = f.vorher[0],
             .dokumentiert = f.vorher[1],
             .getestet = f.vorher[2],
             .freigegeben = f.vorher[3]});
        Fenster().Aktualisiere();
        Waehle({id});
        if (f.stufe >= 0)
            Fenster().DatumSetzen()->ChooseMenuRow(f.stufe);
        else
            Fenster().DatumSetzen()->Action();
        const char* spalten[] = {"Implementiert", "Dokumentiert", "Getestet", "Freigegeben"};
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(Datum(id, spalten[s]), Tag(f.nachher[s])) << spalten[s];
        EXPECT_EQ(Datum(id, "Geaendert"), Tag(Jetzt));
        EXPECT_EQ(Datum(id, "Erstellt"), Tag(Am(2020, 1, i)));
        EXPECT_EQ(Fenster().DatumSetzen()->MenuValue(), -1);
    }
}

TEST_P(ProjekteBefehle, AnEntryLeavesTheOpenListWhenItIsImplemented)
{
    Neu({.id = QStringLiteral("a"), .erstellt = Am(2020, 1, 1)});
    Neu({.id = QStringLiteral("b"), .erstellt = Am(2020, 1, 2)});
    Fenster().Implementiert()->SetListIndex(1);
    Fenster().Aktualisiere();
    Waehle({QStringLiteral("a")});
    Fenster().DatumSetzen()->ChooseMenuRow(1);
    EXPECT_EQ(Ids(), QStringList{"b"});
    EXPECT_EQ(Fenster().DatumSetzen()->Menu()->actions().size(), 5);
    EXPECT_EQ(Fenster().DatumSetzen()->MenuRow(0), QStringLiteral("Created"));
    EXPECT_EQ(Fenster().DatumSetzen()->MenuRow(4), QStringLiteral("Released"));
}

// Set status on a list sorted by that date moves the entry down; it stays
// selected, and the next Set status is that entry's alone.
TEST_P(ProjekteBefehle, SetStatusOnAListSortedByThatDateKeepsTheEntrySelected)
{
    Neu({.id = QStringLiteral("a"), .erstellt = Am(2020, 1, 1), .implementiert = Am(2021, 1, 1)});
    Neu({.id = QStringLiteral("b"), .erstellt = Am(2020, 1, 2)});
    Neu({.id = QStringLiteral("c"), .erstellt = Am(2020, 1, 3), .implementiert = Am(2022, 1, 1)});
    fw::ListBox* liste = Fenster().Hauptliste();
    liste->SetColumnSortDirection(1);
    liste->SetSortedColumn(8);
    ASSERT_EQ(Ids(), (QStringList{"b", "a", "c"}));
    Waehle({QStringLiteral("b")});
    Fenster().DatumSetzen()->ChooseMenuRow(1);
    EXPECT_EQ(Ids(), (QStringList{"a", "c", "b"}));
    EXPECT_EQ(Gewaehlte(), QStringList{"b"});

    Fenster().DatumSetzen()->ChooseMenuRow(3);
    EXPECT_EQ(Datum(QStringLiteral("b"), "Getestet"), Tag(Jetzt));
    for (const char* id : {"a", "c"})
        EXPECT_EQ(Datum(QLatin1String(id), "Getestet"), KeinDatum()) << id;
}

TEST_P(ProjekteBefehle, KeysAndMouseOfTheList)
{
    Neu({.id = QStringLiteral("a"), .erstellt = Am(2020, 1, 1), .kategorien = {QStringLiteral("ka")}});
    Neu({.id = QStringLiteral("b"), .erstellt = Am(2020, 1, 2), .kategorien = {QStringLiteral("kb")}});
    Kategorie(QStringLiteral("ka"), QStringLiteral("Top"), 1, QStringLiteral("alpha"));
    Kategorie(QStringLiteral("kb"), QStringLiteral("Top"), 1, QStringLiteral("Beta"));
    std::vector<std::pair<QString, int>> editor;
    Projekte::Hooks().EditorAendern = [&](const QString& id, int zeile) { editor.emplace_back(id, zeile); };
    Projekte& fenster = Fenster();
    fw::ListBox* liste = fenster.Hauptliste();
    fenster.show();

    // Typing scrolls to the first row of that letter and leaves the selection.
    liste->SetListIndex(0);
    QTest::keyClick(liste, Qt::Key_B);
    EXPECT_EQ(liste->ListIndex(), 0);

    // Backspace in the filter field edits the field.
    fenster.Filter()->setText(QStringLiteral("xy"));
    fenster.Filter()->setFocus();
    QTest::keyClick(fenster.Filter(), Qt::Key_Backspace);
    EXPECT_EQ(fenster.Filter()->text(), QStringLiteral("x"));
    EXPECT_TRUE(Seam().cautions.isEmpty());
    fenster.Filter()->clear();

    // A double click changes the entry of the row.
    liste->SetListIndex(1);
    emit liste->DoubleClick();
    ASSERT_EQ(editor.size(), 1u);
    EXPECT_EQ(editor.front(), std::make_pair(QStringLiteral("b"), 1));

    // The context menu offers what the buttons allow and runs the choice.
    fenster.Aktualisiere();
    liste->SetListIndex(0);
    Seam().menuChoices << QStringLiteral("Copy...");
    {
        fw::ContextClickForTest rechts(true);
        QTest::mouseClick(liste->viewport(), Qt::RightButton, Qt::NoModifier,
                          liste->visualRect(liste->model()->index(0, 1)).center());
    }
    ASSERT_EQ(Seam().popupMenus.size(), 1);
    QStringList angeboten;
    for (const auto& eintrag : Seam().popupMenus.front())
        if (eintrag.tag >= 201)
            angeboten << eintrag.text;
    EXPECT_EQ(angeboten, (QStringList{"Insert...", "Change...", "Delete...", "Copy..."}));
    EXPECT_EQ(Anzahl(QStringLiteral("Projekte")), 3);
}

// An entry deleted meanwhile by another installation is passed over; only
// the entries deleted here are logged, each once.
TEST_P(ProjekteBefehle, AnEntryDeletedByAnotherInstallationIsNeitherDeletedNorLoggedAgain)
{
    for (int i = 0; i < 3; ++i)
        Neu({.id = QStringLiteral("e%1").arg(i), .erstellt = Am(2020, 1, 1 + i)});
    Waehle({QStringLiteral("e0"), QStringLiteral("e1"), QStringLiteral("e2")});
    Programm().ZweiteVerbindung()->SQLExecute(QStringLiteral("delete from Projekte where ID = 'e1'"));
    Seam().cautionAnswers << fw::CautionAnswer::Action;
    Fenster().Loeschen()->click();
    EXPECT_TRUE(fehler_.isEmpty());
    EXPECT_TRUE(Ids().isEmpty());
    fw::RowSet log = Db().SQLSelect(QStringLiteral("select LoeschID from Geloescht order by LoeschID"));
    QStringList geloggt;
    for (; !log.IsEOF(); log.MoveNext())
        geloggt << log.Text(QStringLiteral("LoeschID"));
    EXPECT_EQ(geloggt, (QStringList{"e0", "e2"}));
}

// Another installation holds a row lock on an entry (it changes it) and then
// asks for a record ID, while this one deletes that entry and another in one
// transaction: neither waits for the other crosswise, both finish.
TEST_P(ProjekteBefehle, ADeletionAndAnotherInstallationsChangeAndIDDoNotDeadlock)
{
    if (!IstServer())
        GTEST_SKIP() << "a second installation at the same moment needs a server";
    // In the list e2 stands above e1: deleted from the bottom up or in the
    // order of the IDs, e1 comes first and e2 second.
    Neu({.id = QStringLiteral("e1"), .erstellt = Am(2020, 1, 2)});
    Neu({.id = QStringLiteral("e2"), .erstellt = Am(2020, 1, 1)});
    Dokument(QStringLiteral("d1"), QStringLiteral("e1"), QStringLiteral("Doc"));
    Dokument(QStringLiteral("d2"), QStringLiteral("e2"), QStringLiteral("Doc"));
    Fenster().Aktualisiere();
    std::unique_ptr<fw::Connection> zweite = Programm().ZweiteVerbindung();
    zweite->Begin();
    zweite->SQLExecute(QStringLiteral("update Projekte set Titel = 'anders' where ID = 'e2'"));

    const qint64 programm = Db().SQLSelect(QStringLiteral("select pg_backend_pid()")).Value(0).toLongLong();
    QString fehlerZweite;
    std::atomic<bool> geloescht{false};
    bool gewartet = false;
    std::thread andere([&] {
        try {
            // Once this installation waits for e2, the other asks for the
            // lock the program takes its record IDs under. A deletion that
            // is over without having waited for it never will.
            std::unique_ptr<fw::Connection> beobachter = Programm().ZweiteVerbindung();
            const auto wartet = [&] {
                return beobachter
                           ->SQLSelect(QStringLiteral("select count(*) from pg_locks where not granted and pid = ?"),
                                       {programm})
                           .Value(0)
                           .toLongLong() > 0;
            };
            gewartet = testsupport::WarteBis([&] { return geloescht || wartet(); }) && !geloescht;
            zweite->SQLSelect(QStringLiteral("select pg_advisory_xact_lock(?)"), {qint64(0x5A6F6C766F4944LL)});
            zweite->Commit();
        } catch (const fw::DatabaseError& e) {
            fehlerZweite = e.Message();
        }
    });
    Waehle({QStringLiteral("e1"), QStringLiteral("e2")});
    Seam().cautionAnswers << fw::CautionAnswer::Action;
    try {
        Fenster().Loeschen()->click();
    } catch (const std::exception& e) {
        fehler_ << QString::fromUtf8(e.what());
    }
    geloescht = true;
    andere.join();
    EXPECT_TRUE(gewartet) << "the deletion never waited for the other installation's row: the crosswise wait the "
                             "test is about did not come about";
    EXPECT_TRUE(fehler_.isEmpty()) << fehler_.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(fehlerZweite.isEmpty()) << fehlerZweite.toStdString();
    EXPECT_TRUE(Ids().isEmpty());
    EXPECT_EQ(Anzahl(QStringLiteral("Dokumente")), 0);
    EXPECT_EQ(Anzahl(QStringLiteral("Geloescht")), 2);
}

// Another installation deletes an entry in a transaction it commits a while
// later, while Set status runs on it and another entry: the status of the
// other entry is set, the deleted one is passed over, no error.
TEST_P(ProjekteBefehle, SetStatusPassesOverAnEntryDeletedWhileItWaitedForIt)
{
    if (!IstServer())
        GTEST_SKIP() << "a second installation at the same moment needs a server";
    Neu({.id = QStringLiteral("a"), .erstellt = Am(2020, 1, 1)});
    Neu({.id = QStringLiteral("b"), .erstellt = Am(2020, 1, 2)});
    Fenster().Aktualisiere();
    Waehle({QStringLiteral("a"), QStringLiteral("b")});
    testsupport::SpaeterCommit loeschen(Programm().ZweiteVerbindung(),
                                        {QStringLiteral("delete from Projekte where ID = 'a'")});
    Fenster().DatumSetzen()->ChooseMenuRow(4);
    EXPECT_EQ(loeschen.Warte().toStdString(), "") << "the other installation";
    EXPECT_TRUE(fehler_.isEmpty()) << fehler_.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Anzahl(QStringLiteral("Projekte"), QStringLiteral("ID = 'a'")), 0);
    EXPECT_EQ(Datum(QStringLiteral("b"), "Freigegeben"), Tag(Jetzt));
}

// The list's refill after a command's work is stored finds no room for its
// sort: the user hears that the work is stored and that the list could not
// be refreshed, never that the command stopped (which would have the user
// copy or delete again). The list shows the rows it showed, says it is not
// current and offers Update, also after the filters are changed and changed
// back, and Update with room shows the rows as stored.
TEST_P(ProjekteBefehle, ARefillThatFailsAfterTheWorkIsStoredSaysTheWorkIsStored)
{
    constexpr int Lange = 1000;
    testsupport::SchreibeLangeEintraege(Db(), Lange);
    struct Fall {
        const char* name;
        QString id;
        std::function<void(Projekte&)> befehl;
        // The entries afterwards, and those the work made of the chosen one.
        int eintraege;
        QString bedingung;
        int gefunden;
    };
    const Fall faelle[] = {
        {"copy", QStringLiteral("lang-5"), [](Projekte& f) { f.Kopieren()->click(); }, Lange + 1,
         QStringLiteral("Titel like 'Lang 5 %'"), 2},
        {"set status", QStringLiteral("lang-6"), [](Projekte& f) { f.DatumSetzen()->ChooseMenuRow(4); }, Lange + 1,
         QStringLiteral("ID = 'lang-6' and Freigegeben > '2000-01-01'"), 1},
        {"delete", QStringLiteral("lang-7"),
         [this](Projekte& f) {
             Seam().cautionAnswers << fw::CautionAnswer::Action;
             f.Loeschen()->click();
         },
         Lange, QStringLiteral("ID = 'lang-7'"), 0},
    };
    Projekte& fenster = Fenster();
    const auto hinweis = [&] {
        return std::make_pair(fenster.Hinweis()->isVisible(), fenster.Aktualisieren()->isEnabled());
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        fenster.Aktualisiere();
        Waehle({f.id});
        const QStringList vorher = Ids();
        Seam().messages.clear();
        {
            testsupport::KeinSortierPlatz voll;
            testsupport::ImProgramm([&] { f.befehl(fenster); });
        }
        EXPECT_TRUE(fehler_.isEmpty()) << fehler_.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(fw::QuitRequested());
        ASSERT_EQ(Seam().messages.size(), 1);
        const QString& meldung = Seam().messages.first();
        EXPECT_TRUE(meldung.startsWith(Aktualisierung::ResGespeichertNichtAktuell() + QStringLiteral("\n\n")))
            << meldung.toStdString();
        EXPECT_TRUE(testsupport::NenntKeinenSortierPlatz(meldung)) << meldung.toStdString();
        EXPECT_EQ(Anzahl(QStringLiteral("Projekte")), f.eintraege);
        EXPECT_EQ(Anzahl(QStringLiteral("Projekte"), f.bedingung), f.gefunden);
        EXPECT_EQ(Ids(), vorher);
        EXPECT_EQ(hinweis(), std::make_pair(true, true));
        fenster.Art()->SetListIndex(1);
        fenster.Art()->SetListIndex(0);
        EXPECT_EQ(hinweis(), std::make_pair(true, true)) << "the filters as before do not make the list current";

        fenster.Aktualisieren()->click();
        EXPECT_EQ(Seam().messages.size(), 1);
        EXPECT_EQ(fenster.GetListAnzahl(), f.eintraege);
        EXPECT_EQ(hinweis(), std::make_pair(false, false));
    }
}

// Copy, Set status, Delete and the category delete, each with its
// connection broken midway, the answer to its COMMIT lost, or its COMMIT
// lost on a path broken half-open, the server away afterwards or not: the
// user hears what the server says of the work (stored: nothing to hear, and
// the rows show it; not stored: why; may be stored: so), the rows are as the
// server says, and the program goes on. Done again once the server is back,
// the work is there once: Delete and Set status delete and set what is left,
// Copy copies only where the copy that may be stored is not.
TEST_P(ProjekteBefehle, ACommandWhoseCommitWentUnheardIsToldAsTheServerSaysAndTheProgramGoesOn)
{
    if (!IstServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    using testsupport::Bruch;
    struct Befehl {
        const char* name;
        QByteArray mitte; // a value that a statement of the work carries
        int commit;       // the work's COMMIT among those from the start: the IDs taken ahead commit first
        std::function<void()> fuehre;
        std::function<QString()> zeilen; // what the rows hold of the work, as the server has them
        QString vorher;
        QString nachher;
        QString nicht;
        QString vielleicht;
    };
    // Read past the relay, which the program's connection goes through.
    const auto andere = Programm().ZweiteVerbindung();
    const auto anzahl = [&andere](const char* tabelle, const QString& bedingung = QString()) {
        return andere
            ->SQLSelect(QStringLiteral("select count(*) as Anzahl from ") + QLatin1String(tabelle) +
                        (bedingung.isEmpty() ? QString() : QStringLiteral(" where ") + bedingung))
            .Integer(QStringLiteral("Anzahl"));
    };
    const QString paar = QStringLiteral("ID in ('bruch-a', 'bruch-b')");
    const Befehl befehle[] = {
        {"copy", "Kopierbruch", 2,
         [this] {
             Waehle({QStringLiteral("bruch-a")});
             Fenster().Kopieren()->click();
         },
         [anzahl] {
             return QStringLiteral("%1 entries, %2 documents")
                 .arg(anzahl("Projekte", QStringLiteral("Titel = 'Kopierbruch'")))
                 .arg(anzahl("Dokumente"));
         },
         QStringLiteral("1 entries, 1 documents"), QStringLiteral("2 entries, 2 documents"),
         Projekte::ResNichtKopiert(), Projekte::ResVielleichtKopiert()},
        {"set status", "bruch-b", 1,
         [this] {
             Waehle({QStringLiteral("bruch-a"), QStringLiteral("bruch-b")});
             Fenster().DatumSetzen()->ChooseMenuRow(4);
         },
         [anzahl, paar] {
             return QString::number(anzahl("Projekte", paar + QStringLiteral(" and Freigegeben > '2000-01-01'")));
         },
         QStringLiteral("0"), QStringLiteral("2"), Projekte::ResStatusNichtGesetzt(),
         Projekte::ResStatusVielleichtGesetzt()},
        {"delete", "bruch-b", 2,
         [this] {
             Waehle({QStringLiteral("bruch-a"), QStringLiteral("bruch-b")});
             Seam().cautionAnswers << fw::CautionAnswer::Action;
             Fenster().Loeschen()->click();
         },
         [anzahl, paar] {
             return QStringLiteral("%1 entries, %2 logged")
                 .arg(anzahl("Projekte", paar))
                 .arg(anzahl("Geloescht", QStringLiteral("LoeschTabelle = 'Projekte'")));
         },
         QStringLiteral("2 entries, 0 logged"), QStringLiteral("0 entries, 2 logged"), Projekte::ResNichtGeloescht(),
         Projekte::ResVielleichtGeloescht()},
        // The category's window opened (anew), its category chosen, and "-".
        {"category delete", "k710", 2,
         [] {
             KategorienContainer kategorien;
             kategorien.LoeschenKnopf(1)->click();
         },
         [anzahl] {
             return QStringLiteral("%1 categories, %2 logged")
                 .arg(anzahl("Kategorien"))
                 .arg(anzahl("Geloescht", QStringLiteral("LoeschTabelle = 'Kategorien'")));
         },
         QStringLiteral("2 categories, 0 logged"), QStringLiteral("0 categories, 2 logged"),
         KategorienContainer::ResKategorieNichtGeloescht(), KategorienContainer::ResKategorieVielleichtGeloescht()},
    };
    const Bruch brueche[] = {Bruch::Mitte, Bruch::Antwort, Bruch::AntwortGesperrt, Bruch::HalbOffenGesperrt};
    for (const Befehl& befehl : befehle) {
        for (const Bruch bruch : brueche) {
            SCOPED_TRACE(befehl.name);
            SCOPED_TRACE(testsupport::BruchName(bruch));
            for (const char* tabelle : {"Projekte", "Dokumente", "Kategorien", "Geloescht"})
                Db().SQLExecute(QStringLiteral("delete from ") + QLatin1String(tabelle));
            Neu({.id = QStringLiteral("bruch-a"), .erstellt = Am(2020, 1, 2), .titel = QStringLiteral("Kopierbruch")});
            Neu({.id = QStringLiteral("bruch-b"), .erstellt = Am(2020, 1, 1)});
            Dokument(QStringLiteral("bruch-d"), QStringLiteral("bruch-a"), QStringLiteral("Doc"));
            Kategorie(QStringLiteral("700"), QStringLiteral("Top"), 1, QStringLiteral("Oben"));
            Kategorie(QStringLiteral("710"), QStringLiteral("700"), 2, QStringLiteral("Unten"));
            Fenster().Aktualisiere();
            Seam().messages.clear();
            ASSERT_EQ(befehl.zeilen(), befehl.vorher);

            // Short enough that a wait for rows a session left holds ends
            // within the test.
            testsupport::ProgrammUeberRelais relais({.lockTimeoutMilliseconds = 8000});
            testsupport::Stelle(relais.Relais(), bruch, befehl.mitte, befehl.commit);
            testsupport::ImProgramm(befehl.fuehre);

            EXPECT_TRUE(fehler_.isEmpty()) << fehler_.join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(fw::QuitRequested());
            fehler_.clear();
            const bool gespeichert = bruch == Bruch::Antwort || bruch == Bruch::AntwortGesperrt;
            EXPECT_EQ(befehl.zeilen(), gespeichert ? befehl.nachher : befehl.vorher);
            if (bruch == Bruch::Antwort) {
                EXPECT_EQ(Seam().messages, QStringList());
                continue;
            }
            EXPECT_EQ(Seam().messages.size(), 1);
            const QString meldung = Seam().messages.value(0);
            EXPECT_TRUE(
                meldung.startsWith((bruch == Bruch::Mitte ? befehl.nicht : befehl.vielleicht) + QStringLiteral("\n\n")))
                << meldung.toStdString();
            EXPECT_TRUE(meldung.contains(QStringLiteral("The connection to the server broke off")))
                << meldung.toStdString();

            // The server back, the user does it again.
            relais.Relais().Sperre(false);
            testsupport::ImProgramm(befehl.fuehre);
            EXPECT_TRUE(fehler_.isEmpty()) << fehler_.join(QLatin1Char('\n')).toStdString();
            fehler_.clear();
            EXPECT_EQ(Seam().messages.size(), 1) << Seam().messages.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(befehl.zeilen(), befehl.nachher);
            EXPECT_EQ(testsupport::VerlasseneSitzungen(*andere), 0);
        }
    }
}

ZOLVO_BEIDE_DATENBANKEN(ProjekteBefehle);

} // namespace
} // namespace projektetest
