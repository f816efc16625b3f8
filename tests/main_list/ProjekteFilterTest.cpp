// The filter bar (category cascade, creator popup) and the window's opening
// and closing with the filters kept from one run to the next.

#include "ProjekteFixture.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Application.h"
#include "support/KeinSortierPlatz.h"
#include "support/Werkzeuge.h"

#include <QSignalSpy>

namespace projektetest {
namespace {

// Each test starts with empty category and creator tables, so only the rows it adds itself appear,
// and counts calls to the quit handler in beendet_ to tell a close by the user from one by the
// application.
class ProjekteFilter : public ProjekteTest {
protected:
    void SetUp() override
    {
        ProjekteTest::SetUp();
        Db().SQLExecute(QStringLiteral("delete from Kategorien"));
        Db().SQLExecute(QStringLiteral("delete from Ersteller"));
        fw::Application::SetQuitHandler([this] { ++beendet_; });
    }
    void TearDown() override
    {
        ProjekteTest::TearDown();
        // The handler and the hooks capture this or test locals by reference, so both are cleared
        // before the next test can run them.
        fw::Application::SetQuitHandler({});
        Projekte::Hooks() = {};
    }

    // Returns the stored window value of the given number, or nullopt unless exactly one row
    // matches, so a missing row and a duplicate row both fail the comparisons that use it.
    std::optional<QString> Wert(int nummer)
    {
        fw::RowSet rs = Db().SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = ?"),
                                       {QStringLiteral("WertProjekte"), nummer});
        if (rs.RecordCount() != 1)
            return std::nullopt;
        rs.MoveFirst();
        return rs.Text(QStringLiteral("Wert"));
    }

    int beendet_ = 0;
};

// Level 1 lists a blank row plus A, B and C (four rows). With A and then A2 (row 2) chosen,
// switching level 1 to B keeps row 2 on level 2 and gives B2. Switching to C, which has only C1,
// leaves no row 2, so level 2 falls back to row 0 and levels 3 to 5 are disabled with a single
// row.
TEST_P(ProjekteFilter, CategoryLevelsKeepTheirRowPosition)
{
    const char* baum[][4] = {{"a", "Top", "1", "A"}, {"b", "Top", "1", "B"}, {"c", "Top", "1", "C"},
                             {"a1", "a", "2", "A1"}, {"a2", "a", "2", "A2"}, {"b1", "b", "2", "B1"},
                             {"b2", "b", "2", "B2"}, {"c1", "c", "2", "C1"}};
    for (const auto& k : baum)
        Kategorie(QLatin1String(k[0]), QLatin1String(k[1]), QByteArray(k[2]).toInt(), QLatin1String(k[3]));
    Projekte& fenster = Fenster();
    ASSERT_EQ(fenster.Kategorie(1)->ListCount(), 4);
    EXPECT_FALSE(fenster.Kategorie(2)->isEnabled());
    fenster.Kategorie(1)->SetListIndex(1);
    fenster.Kategorie(2)->SetListIndex(2);
    ASSERT_EQ(fenster.Kategorie(2)->Text(), QStringLiteral("A2"));

    // One spy per level; aenderungen returns the count of Change signals on each level and resets
    // the counts, so each check sees only the last step.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (int ebene = 1; ebene <= 5; ++ebene)
        spies.push_back(std::make_unique<QSignalSpy>(fenster.Kategorie(ebene), &fw::PopupMenu::Change));
    auto aenderungen = [&] {
        std::vector<int> n;
        for (auto& spy : spies) {
            n.push_back(int(spy->count()));
            spy->clear();
        }
        return n;
    };

    fenster.Kategorie(1)->SetListIndex(2);
    EXPECT_EQ(fenster.Kategorie(2)->Text(), QStringLiteral("B2"));
    // A single change on level 1 emits exactly one Change on every one of the five levels.
    EXPECT_EQ(aenderungen(), (std::vector<int>{1, 1, 1, 1, 1}));
    fenster.Kategorie(1)->SetListIndex(3);
    EXPECT_EQ(fenster.Kategorie(2)->ListIndex(), 0);
    EXPECT_TRUE(fenster.Kategorie(2)->isEnabled());
    for (int ebene = 3; ebene <= 5; ++ebene) {
        EXPECT_FALSE(fenster.Kategorie(ebene)->isEnabled()) << ebene;
        EXPECT_EQ(fenster.Kategorie(ebene)->ListCount(), 1) << ebene;
    }
    EXPECT_EQ(aenderungen(), (std::vector<int>{1, 1, 1, 1, 1}));
    EXPECT_TRUE(fenster.Hinweis()->isVisible());
}

// With no creators stored, the popup holds a blank row, a separator and "Change menu". Choosing
// row 2 runs the hook once, which adds a creator, and the popup comes back at row 0 with that
// creator in row 1.
TEST_P(ProjekteFilter, ChangeMenuOpensTheCreatorsAndRebuildsOnce)
{
    int geoeffnet = 0;
    Projekte::Hooks().ErstellerListe = [&] {
        ++geoeffnet;
        Ersteller(QStringLiteral("neu"), QStringLiteral("New creator"));
        return true;
    };
    Projekte& fenster = Fenster();
    fw::PopupMenu* popup = fenster.Ersteller();
    ASSERT_EQ(popup->ListCount(), 3);
    EXPECT_EQ(popup->List(0), QString());
    EXPECT_TRUE(popup->IsSeparator(1));
    EXPECT_EQ(popup->List(2), QStringLiteral("Change menu"));

    // Clearing the log leaves only lines written after the selection, so the count of lines ending
    // in "Projekte" is the number of list builds it caused.
    Programm().LeereLog();
    popup->SetListIndex(2);
    EXPECT_EQ(geoeffnet, 1);
    EXPECT_EQ(popup->ListIndex(), 0);
    EXPECT_EQ(popup->List(1), QStringLiteral("New creator"));
    EXPECT_EQ(Programm().LogLines().filter(QRegularExpression(QStringLiteral("Projekte$"))).size(), 1)
        << "one list build";
}

// The list's rebuild after the creators window finds no room for its sort.
// Once the window stored the creators (OK), the user hears that they are
// stored and that the list is not current; after Cancel nothing was stored,
// and the error goes on as any other. The list offers Update either way.
TEST_P(ProjekteFilter, ARebuildThatFailsAfterTheCreatorsWindowSaysWhetherItStored)
{
    // A thousand long entries give the rebuild something to sort while KeinSortierPlatz is active.
    testsupport::SchreibeLangeEintraege(Db(), 1000);
    testsupport::UnbehandelteFehler fehler;
    // The same steps run first with the creators window returning true (OK) and then false
    // (Cancel).
    for (const bool gespeichert : {true, false}) {
        SCOPED_TRACE(gespeichert ? "OK" : "Cancel");
        Projekte::Hooks().ErstellerListe = [gespeichert] { return gespeichert; };
        Projekte& fenster = Fenster();
        fenster.Aktualisiere();
        fw::PopupMenu* popup = fenster.Ersteller();
        // Messages and errors from the window's opening and first update are dropped, so the
        // checks see only what the failed rebuild produced.
        Seam().messages.clear();
        fehler.meldungen.clear();
        {
            // The scope limits the missing sort room to the single selection below.
            testsupport::KeinSortierPlatz voll;
            // The last row of the popup is the entry that opens the creators window.
            testsupport::ImProgramm([popup] { popup->SetListIndex(popup->ListCount() - 1); });
        }
        if (gespeichert) {
            EXPECT_EQ(fehler.meldungen, QStringList());
            ASSERT_EQ(Seam().messages.size(), 1);
            EXPECT_TRUE(Seam().messages.first().startsWith(Aktualisierung::ResGespeichertNichtAktuell() +
                                                           QStringLiteral("\n\n")))
                << Seam().messages.first().toStdString();
        } else {
            EXPECT_EQ(Seam().messages, QStringList());
            EXPECT_EQ(fehler.meldungen.size(), 1);
        }
        // In both outcomes Update stays enabled and the hint stays visible.
        EXPECT_TRUE(fenster.Aktualisieren()->isEnabled());
        EXPECT_TRUE(fenster.Hinweis()->isVisible());
    }
}

TEST_P(ProjekteFilter, FiltersComeBackAfterARestart)
{
    Ersteller(QStringLiteral("c1"), QStringLiteral("Ada"));
    Neu({.id = QStringLiteral("e1"),
         .art = 2,
         .ersteller = QStringLiteral("c1"),
         .getestet = Am(2021, 1, 1),
         .titel = QStringLiteral("foo bar")});
    Projekte& fenster = Fenster();
    fenster.Art()->SetListIndex(2);
    fenster.Getestet()->SetListIndex(2);
    fenster.FilterArt()->SetListIndex(1);
    fenster.Filter()->setText(QStringLiteral("foo"));
    fenster.Ersteller()->SetListIndex(1);
    // Closing the window stores the filters. Values 2, 5, 12 and 13 hold the type row, the tested
    // row, the filter text and the filter kind, and value 1 holds 14 comma-separated items. No
    // value is stored for the creator.
    fenster.close(); // by the user: the program quits
    // Runs the pending deferred deletions, so whatever the close scheduled with deleteLater has
    // happened before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(beendet_, 1);

    EXPECT_EQ(Wert(2), QStringLiteral("2"));
    EXPECT_EQ(Wert(5), QStringLiteral("2"));
    EXPECT_EQ(Wert(12), QStringLiteral("foo"));
    EXPECT_EQ(Wert(13), QStringLiteral("1"));
    ASSERT_TRUE(Wert(1));
    EXPECT_EQ(Wert(1)->split(QLatin1Char(',')).size(), 14);
    EXPECT_EQ(Anzahl(QStringLiteral("Voreinstellung"), QStringLiteral("Feld = ?"), {QStringLiteral("WertProjekte")}),
              13)
        << "values 1 to 13, none for the creator";
    // After the close, the open state is stored as "0" in a single OffenProjekte row.
    EXPECT_EQ(Anzahl(QStringLiteral("Voreinstellung"), QStringLiteral("Feld = ? and Wert = ?"),
                     {QStringLiteral("OffenProjekte"), QStringLiteral("0")}),
              1);

    Programm().VorEin().ResetPuffer();
    // A second call to Fenster builds a window from the stored values. The creator popup starts at
    // row 0 because nothing was stored for it.
    Projekte& wieder = Fenster();
    ASSERT_NE(&wieder, nullptr);
    EXPECT_EQ(wieder.Art()->ListIndex(), 2);
    EXPECT_EQ(wieder.Getestet()->ListIndex(), 2);
    EXPECT_EQ(wieder.FilterArt()->ListIndex(), 1);
    EXPECT_EQ(wieder.Filter()->text(), QStringLiteral("foo"));
    EXPECT_EQ(wieder.Ersteller()->ListIndex(), 0);
    // The hint is hidden because the rebuilt list matches the restored filters, and e1 (type 2,
    // title containing "foo") is the only row shown.
    EXPECT_FALSE(wieder.Hinweis()->isVisible());
    EXPECT_EQ(Ids(), QStringList{"e1"});
}

// "99" and "4" are past the last row, "abc" is not a number and "-3" is negative. Each control
// given one of these values starts at row 0 instead.
TEST_P(ProjekteFilter, StoredValuesThatNameNoRowLeaveRowZero)
{
    Programm().VorEin().SetFensterWert(QStringLiteral("Projekte"), 2, QStringLiteral("99"));
    Programm().VorEin().SetFensterWert(QStringLiteral("Projekte"), 3, QStringLiteral("abc"));
    Programm().VorEin().SetFensterWert(QStringLiteral("Projekte"), 13, QStringLiteral("-3"));
    Programm().VorEin().SetFensterWert(QStringLiteral("Projekte"), 6, QStringLiteral("4"));
    Projekte& fenster = Fenster();
    EXPECT_EQ(fenster.Art()->ListIndex(), 0);
    EXPECT_EQ(fenster.Implementiert()->ListIndex(), 0);
    EXPECT_EQ(fenster.FilterArt()->ListIndex(), 0);
    // The category tables are empty, so level 1 holds only its blank row and the stored "4" names
    // no row.
    EXPECT_EQ(fenster.Kategorie(1)->ListIndex(), 0);
    EXPECT_FALSE(fenster.Hinweis()->isVisible());
}

// Schliesse closes the window without calling the quit handler. Each opening calls
// SyncServerRestart with the current direct flag and port, so the second opening reports false
// after the flag changes.
TEST_P(ProjekteFilter, ClosingByTheApplicationDoesNotQuitAndEveryOpeningRestartsTheServer)
{
    std::vector<std::pair<bool, QString>> server;
    Projekte::Hooks().SyncServerRestart = [&](bool direkt, const QString& port) { server.emplace_back(direkt, port); };
    Programm().VorEin().SetiOSSyncDirekt(true);
    Programm().VorEin().SetPort(QStringLiteral("9123"));
    Fenster();
    Schliesse();
    EXPECT_EQ(beendet_, 0);
    EXPECT_EQ(Projekte::IfOpen(), nullptr);
    Programm().VorEin().SetiOSSyncDirekt(false);
    Fenster();
    EXPECT_EQ(server, (std::vector<std::pair<bool, QString>>{{true, "9123"}, {false, "9123"}}));
}

ZOLVO_BEIDE_DATENBANKEN(ProjekteFilter);

} // namespace
} // namespace projektetest
