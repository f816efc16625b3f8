// The list printing's layout engine on a page graphics of fixed widths:
// columns, cells, pages and their frame, and the ways a run ends.
#include "DruckTestSupport.h"

#include "db/Voreinstellungen.h"
#include "foundation/StringUtils.h"
#include "printing/Drucken.h"
#include "support/ProgramScope.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

using drucktest::FesteGrafik;
using drucktest::Liste;

namespace {

// A fixed date in the first date format; margins L 50, B 10, G 10; print and
// screen font the same, so the font factor is 1; the stop test never stops.
class DruckenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        programm_.SetzeJetzt(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        programm_.VorEin().SetDatumFormat(0);
        Drucken::LinkerRandSkaliert = 50;
        Drucken::DruckRandSkaliert = 10;
        Drucken::SpaltenAbstandSkaliert = 10;
        vorher_ = Drucken::SetzeAbbruchTest([this] { return ++abbruchFragen_ == stopBeiFrage_; });
    }
    void TearDown() override { Drucken::SetzeAbbruchTest(vorher_); }

    void Drucke(const Drucken::ListenAbzug& liste, SeitenGrafik& g)
    {
        Drucken::DruckeDokument(liste, "Titel", 1, QString(), nullptr, g, nullptr, false, false, 20);
    }

    testsupport::ProgramScope programm_{testsupport::Datenbank::Einstellungen};
    int abbruchFragen_ = 0;
    int stopBeiFrage_ = 0; // 0: never

private:
    Drucken::AbbruchTest vorher_;
};

// Page 400 high, lines 20: page 1 has its heading at 90 and rows at 110 to
// 350 (13 rows), later pages the heading at 30 and rows at 50 to 350 (16).
constexpr int ZeilenSeite1 = 13;
constexpr int ZeilenFolgeseite = 16;

TEST_F(DruckenTest, AnEmptyListPrintsOnePageWithTitleHeadingsAndFooter)
{
    FesteGrafik g;
    Drucke(Liste({100, 100}, 0), g);
    EXPECT_EQ(g.seite, 1);
    const QString erstellt = "Created by " + StringUtils::GetProgName();
    EXPECT_EQ(g.Texte(1), QStringList({"Titel", "04.03.2026", erstellt, "Page:1", "S0", "S1"}));
    // Title: doubled size, bold, centred between L and W - B at 520, on the
    // baseline of one doubled line; the size is back afterwards.
    const auto& titel = g.gezeichnet[0];
    EXPECT_EQ(titel.groesse, 40);
    EXPECT_TRUE(titel.fett);
    EXPECT_DOUBLE_EQ(titel.x, 520 - 50);
    EXPECT_DOUBLE_EQ(titel.y, 40);
    EXPECT_EQ(g.TextSize(), 20);
    // Footer on the baseline H - B: date at L, program centred, page number
    // ending at W - B.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_DOUBLE_EQ(g.gezeichnet[i].y, 390);
        EXPECT_FALSE(g.gezeichnet[i].fett);
    }
    EXPECT_DOUBLE_EQ(g.gezeichnet[1].x, 50);
    EXPECT_DOUBLE_EQ(g.gezeichnet[2].x, 520 - double(qint64(g.StringWidth(erstellt))) / 2);
    EXPECT_DOUBLE_EQ(g.gezeichnet[3].x, 990 - 60);
    // Headings bold at their columns, on the heading baseline.
    EXPECT_DOUBLE_EQ(g.gezeichnet[4].x, 50);
    EXPECT_DOUBLE_EQ(g.gezeichnet[5].x, 160);
    EXPECT_DOUBLE_EQ(g.gezeichnet[4].y, 90);
    EXPECT_TRUE(g.gezeichnet[4].fett);
}

TEST_F(DruckenTest, RowsStandOneLineApartBelowTheHeadings)
{
    FesteGrafik g;
    Drucke(Liste({100}, 3), g);
    std::vector<double> ys;
    for (const auto& t : g.gezeichnet)
        if (t.text.startsWith('z'))
            ys.push_back(t.y);
    EXPECT_EQ(ys, std::vector<double>({110, 130, 150}));
}

TEST_F(DruckenTest, ALastRowThatFillsThePageGivesOneMorePageWithItsFrameOnly)
{
    struct Fall {
        int zeilen;
        qint64 blaetter;
    };
    for (const Fall fall : {Fall{ZeilenSeite1 - 1, 1}, Fall{ZeilenSeite1, 2}, Fall{ZeilenSeite1 + 1, 2},
                            Fall{ZeilenSeite1 + ZeilenFolgeseite, 3}}) {
        FesteGrafik g;
        Drucke(Liste({100}, fall.zeilen), g);
        EXPECT_EQ(g.seite, fall.blaetter) << fall.zeilen << " rows";
        EXPECT_EQ(Drucken::AktZeile, fall.zeilen);
    }
    FesteGrafik g;
    Drucke(Liste({100}, ZeilenSeite1), g);
    EXPECT_EQ(g.Texte(2), QStringList({"04.03.2026", "Created by " + StringUtils::GetProgName(), "Page:2", "S0"}));
}

TEST_F(DruckenTest, APageRangeLaysOutTheSkippedPagesWithoutDrawingThem)
{
    FesteGrafik g;
    g.erste = 3;
    g.letzte = 4;
    Drucke(Liste({100}, 100), g);
    EXPECT_EQ(g.seite, 2);
    const QStringList blatt1 = g.Texte(1);
    EXPECT_FALSE(blatt1.contains("Titel"));
    EXPECT_TRUE(blatt1.contains("Page:3"));
    const int ersteZeile = ZeilenSeite1 + ZeilenFolgeseite;
    EXPECT_EQ(blatt1.at(4), QStringLiteral("z%1s0").arg(ersteZeile));
    EXPECT_EQ(blatt1.last(), QStringLiteral("z%1s0").arg(ersteZeile + ZeilenFolgeseite - 1));
    EXPECT_TRUE(g.Texte(2).contains("Page:4"));
    EXPECT_EQ(g.Texte(2).at(4), QStringLiteral("z%1s0").arg(ersteZeile + ZeilenFolgeseite));
    EXPECT_EQ(Drucken::AktZeile, ersteZeile + 2 * ZeilenFolgeseite);
}

TEST_F(DruckenTest, APageTooSmallForOneRowEndsTheRunWithAMessage)
{
    // 60 high: no page has room below its heading.
    FesteGrafik g(1000, 60);
    Drucke(Liste({100}, 5), g);
    EXPECT_EQ(programm_.Seam().messages, QStringList{Drucken::ResSeiteZuKlein()});
    EXPECT_EQ(g.seite, 2);
    EXPECT_EQ(Drucken::AktZeile, 0);
}

TEST_F(DruckenTest, AFirstPageWithoutRoomIsNoReasonToStop)
{
    // 100 high: the title leaves page 1 no room, later pages take one row.
    FesteGrafik g(1000, 100);
    Drucke(Liste({100}, 3), g);
    EXPECT_TRUE(programm_.Seam().messages.isEmpty());
    // The last row fills page 4, so page 5 carries the frame alone.
    EXPECT_EQ(g.seite, 5);
    EXPECT_EQ(g.Texte(4).last(), "z2s0");
}

TEST_F(DruckenTest, AStopBetweenTwoPagesKeepsWhatWasLaidOut)
{
    stopBeiFrage_ = 2;
    FesteGrafik g;
    Drucke(Liste({100}, 100), g);
    EXPECT_EQ(g.seite, 2);
    EXPECT_EQ(abbruchFragen_, 2);
    EXPECT_EQ(Drucken::AktZeile, ZeilenSeite1 + ZeilenFolgeseite);
}

struct SpaltenFall {
    const char* name;
    std::vector<int> breiten;
    qint64 seitenBreite, s, links, rand;
    qint64 bildschirmGroesse; // 0: the screen font at its default, like the print font
    QString erwartet;
};

TEST_F(DruckenTest, ColumnPositions)
{
    const SpaltenFall faelle[] = {
        {"gap of 10 each, cut at W - B", {100, 0, 300, 700, 50}, 1000, 1, 50, 10, 0, "50,160,170,480,990,990"},
        {"screen font larger than the print font", {100, 55}, 1000, 1, 50, 10, 24, "50,143,199"},
        {"600 dpi", {100, 0, 600}, 4760, 8, 400, 40, 0, "400,1280,1360,4720"},
        {"300 dpi", {100, 0, 600}, 2380, 4, 200, 20, 0, "200,640,680,2360"},
        {"150 dpi", {100, 0, 600}, 1190, 2, 100, 10, 0, "100,320,340,1180"},
        {"left margin past the right edge", {100, 100}, 1000, 1, 2000, 10, 0, "2000,990,990"},
        {"no columns", {}, 1000, 1, 50, 10, 0, "50"},
    };
    for (const auto& fall : faelle) {
        if (fall.bildschirmGroesse)
            programm_.VorEin().SetSchriftGroesseBildschirm(fall.bildschirmGroesse);
        FesteGrafik g(fall.seitenBreite);
        Drucken::LinkerRandSkaliert = fall.links;
        Drucken::DruckRandSkaliert = fall.rand;
        EXPECT_EQ(Drucken::CalcSpaltenPos(g, Liste(fall.breiten, 0), fall.s, 20), fall.erwartet) << fall.name;
        programm_.VorEin().SetSchriftGroesseBildschirm(0);
    }
}

TEST_F(DruckenTest, FontFactorComparesPrintAndScreenFontOnThePageAndRestoresIt)
{
    FesteGrafik g;
    g.SetFontName("Helvetica");
    g.SetTextSize(17.5f);
    programm_.VorEin().SetSchriftGroesseBildschirm(10);
    EXPECT_DOUBLE_EQ(Drucken::GetSchriftFaktor(g, 30), 315.0 / 105.0);
    EXPECT_EQ(g.FontName(), "Helvetica");
    EXPECT_EQ(g.TextSize(), 17); // kept as a whole number
    // A screen font that measures nothing compares as equal.
    g.leereFonts.insert("System");
    EXPECT_DOUBLE_EQ(Drucken::GetSchriftFaktor(g, 30), 1.0);
    Drucken::LinkerRandSkaliert = 0;
    EXPECT_EQ(Drucken::CalcSpaltenPos(g, Liste({100}, 0), 1, 30), "0,110");
}

TEST_F(DruckenTest, PositionFieldsThatAreMissingOrNoNumbersCountZero)
{
    EXPECT_EQ(Drucken::GetSpaltenPos("10,abc,30", 1), 10);
    EXPECT_EQ(Drucken::GetSpaltenPos("10,abc,30", 2), 0);
    EXPECT_EQ(Drucken::GetSpaltenPos("10,abc,30", 4), 0);
    EXPECT_EQ(Drucken::GetSpaltenBreite("10,abc,30", 2), 30);
    EXPECT_EQ(Drucken::GetSpaltenBreite("10,25", 1), 15);
}

struct ZellenFall {
    const char* name;
    int ausrichtung;
    int versatz;
    bool fett;
    QString text;
    QString gezeichnet; // empty: nothing drawn
    double x;
};

// Column 0 spans 50 to 160 (width 110), the gap is 10; "abc" is 30 wide.
TEST_F(DruckenTest, CellsAreDrawnByTheirOwnAlignment)
{
    const ZellenFall faelle[] = {
        {"default: left, past the offset", 0, 5, false, "abc", "abc", 55},
        {"left", 1, 0, false, "abc", "abc", 50},
        {"left room leaves gap and offset", 1, 20, false, "abcdefghijk", "abcdefg...", 70},
        {"centre within width minus gap", 2, 0, false, "abc", "abc", 85},
        {"right ends a gap before the column end", 3, 0, false, "abc", "abc", 120},
        {"right may use the whole width", 3, 0, false, "abcdefghijkl", "abcdefghij...", 150 - 103},
        {"decimal is not drawn", 4, 0, false, "abc", "", 0},
        {"bold cell", 1, 0, true, "abc", "abc", 50},
    };
    for (const auto& fall : faelle) {
        Drucken::ListenAbzug liste = Liste({100}, 1);
        liste.zeilen[0][0] = {fall.text, fall.fett, fall.ausrichtung, fall.versatz};
        FesteGrafik g;
        Drucken::AktZeile = 0;
        Drucken::DruckeZeile(liste, {50, 160}, 200, g, nullptr, false);
        if (fall.gezeichnet.isEmpty()) {
            EXPECT_TRUE(g.gezeichnet.empty()) << fall.name;
            continue;
        }
        ASSERT_EQ(g.gezeichnet.size(), 1u) << fall.name;
        EXPECT_EQ(g.gezeichnet[0].text, fall.gezeichnet) << fall.name;
        EXPECT_DOUBLE_EQ(g.gezeichnet[0].x, fall.x) << fall.name;
        EXPECT_EQ(g.gezeichnet[0].fett, fall.fett) << fall.name;
    }
}

TEST_F(DruckenTest, ColumnsPastTheRightEdgePrintNothing)
{
    FesteGrafik g(300, 400);
    Drucke(Liste({100, 100, 100}, 1), g);
    const QStringList texte = g.Texte(1);
    // 50-160, 160-270, 270-290 (cut), so the third column shows only "...".
    EXPECT_TRUE(texte.contains("S0"));
    EXPECT_TRUE(texte.contains("z0s1"));
    EXPECT_TRUE(texte.contains("..."));
    EXPECT_FALSE(texte.contains("z0s2"));
}

TEST_F(DruckenTest, NegativeAndOversizedMarginsLayOutWithoutFault)
{
    struct Fall {
        qint64 links, rand;
    };
    for (const Fall fall : {Fall{-100, -50}, Fall{5000, 10}, Fall{50, 5000}}) {
        FesteGrafik g;
        Drucken::LinkerRandSkaliert = fall.links;
        Drucken::DruckRandSkaliert = fall.rand;
        Drucke(Liste({100, 100}, 40), g);
        EXPECT_LE(g.seite, 10) << fall.links << " " << fall.rand;
    }
}

// The pass between two pages: input reaches no window, Ctrl+period is seen.
TEST(DruckenAbbruch, TheKeyboardStopSwallowsInputAndSeesOnlyCtrlPeriod)
{
    class Fenster : public QWidget {
    public:
        int tasten = 0;

    protected:
        void keyPressEvent(QKeyEvent*) override { ++tasten; }
    } fenster;
    QCoreApplication::postEvent(&fenster, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::postEvent(&fenster, new QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, "."));
    EXPECT_FALSE(Drucken::TastaturAbbruch());
    EXPECT_EQ(fenster.tasten, 0);
    QCoreApplication::postEvent(&fenster, new QKeyEvent(QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier, "."));
    EXPECT_TRUE(Drucken::TastaturAbbruch());
    EXPECT_EQ(fenster.tasten, 0);
    // After the pass the window takes keys again.
    QKeyEvent taste(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
    QCoreApplication::sendEvent(&fenster, &taste);
    EXPECT_EQ(fenster.tasten, 1);
}

} // namespace
