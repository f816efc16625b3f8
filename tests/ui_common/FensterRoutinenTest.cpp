/*
 * Tests how window places are stored and restored. A window's rectangle is stored both under
 * "Win<name>" and under a key with this screen's size added, and on loading the screen-size key
 * wins over the plain one. Loading sets an "Offen<name>" flag, and storing clears it and hides the
 * window. Also tested: spreading column widths, restoring popup and field values, and the error
 * colours of text fields. The fixture takes Setze, Gespeichert and VorEin from SettingsFixture and
 * is instantiated for the SQLite engine only.
 */
#include "db/SettingsTestDatabase.h"

#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Window.h"
#include "ui_common/FensterRoutinen.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

using namespace settingstest;
using testsupport::Engine;

namespace {

// SetUp fixes the global colours the error colouring uses. TearDown drops the dark-mode override
// before the base fixture cleans up.
class FensterRoutinenTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        GlobaleDaten::Weiss = QColor(255, 255, 255);
        GlobaleDaten::HellRot = QColor(255, 220, 200);
        GlobaleDaten::DunkelRot = QColor(148, 17, 0);
    }
    void TearDown() override
    {
        fw::DesktopForTests::darkMode = -1;
        SettingsFixture::TearDown();
    }
    // Bildschirm is the first screen's available area. Suffix adds its width and height to a key,
    // for example "-1920-1080" on a 1920 × 1080 area.
    static QRect Bildschirm() { return QGuiApplication::screens().first()->availableGeometry(); }
    static QString Suffix() { return QStringLiteral("-%1-%2").arg(Bildschirm().width()).arg(Bildschirm().height()); }
};

// Loading sets the open flag. Storing writes the same rectangle to both keys, stores "0" as the
// open flag and hides the window.
TEST_P(FensterRoutinenTest, ClosingStoresTheRectangleForThisScreenSizeAndForAny)
{
    // Bildschirm calls first() on the screen list, so an empty list must stop the test here.
    ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    QWidget fenster;
    fenster.move(100, 50);
    fenster.resize(900, 600);
    FensterRoutinen::LadeFensterInfo(&fenster, QStringLiteral("Projekte"));
    EXPECT_TRUE(VorEin().IstOffen(QStringLiteral("Projekte")));
    FensterRoutinen::SpeichereFensterInfo(&fenster, QStringLiteral("Projekte"));

    EXPECT_EQ(Gespeichert(QStringLiteral("WinProjekte") + Suffix()), QStringLiteral("100,50,900,600"));
    EXPECT_EQ(Gespeichert(QStringLiteral("WinProjekte")), QStringLiteral("100,50,900,600"));
    EXPECT_EQ(Gespeichert(QStringLiteral("OffenProjekte")), QStringLiteral("0"));
    EXPECT_FALSE(VorEin().IstOffen(QStringLiteral("Projekte")));
    EXPECT_TRUE(fenster.isHidden());
}

// With only the plain key stored, its rectangle is used. Once a key for this screen size exists,
// that one wins.
TEST_P(FensterRoutinenTest, ThisScreenSizeWinsOverTheLastRectangle)
{
    const QRect b = Bildschirm();
    Setze(QStringLiteral("WinProjekte"), QStringLiteral("%1,%2,700,500").arg(b.left() + 30).arg(b.top() + 40));
    QWidget fenster;
    FensterRoutinen::LadeFensterInfo(&fenster, QStringLiteral("Projekte"));
    EXPECT_EQ(fenster.pos(), QPoint(b.left() + 30, b.top() + 40)) << "another screen size falls back to WinProjekte";
    EXPECT_EQ(fenster.size(), QSize(700, 500));

    Setze(QStringLiteral("WinProjekte") + Suffix(), QStringLiteral("%1,%2,640,480").arg(b.left() + 5).arg(b.top() + 6));
    // Clears the buffer, so the second load reads the newly written key rather than what the first
    // load saw.
    VorEin().ResetPuffer();
    FensterRoutinen::LadeFensterInfo(&fenster, QStringLiteral("Projekte"));
    EXPECT_EQ(fenster.pos(), QPoint(b.left() + 5, b.top() + 6));
    EXPECT_EQ(fenster.size(), QSize(640, 480));
}

TEST_P(FensterRoutinenTest, CornerOffEveryScreenKeepsThePositionButNotTheSize)
{
    // No screen holds x = -20000, so the position is ignored. Width 300 is applied, while the
    // height "abc" is raised to the minimum of 150. The open flag is still set.
    Setze(QStringLiteral("WinErstelltGraph"), QStringLiteral("-20000,10,300,abc"));
    QWidget fenster;
    fenster.setMinimumSize(200, 150);
    fenster.move(12, 34);
    FensterRoutinen::LadeFensterInfo(&fenster, QStringLiteral("ErstelltGraph"));
    EXPECT_EQ(fenster.pos(), QPoint(12, 34));
    EXPECT_EQ(fenster.size(), QSize(300, 150)) << "a malformed height reads 0 and gives the minimum";
    EXPECT_TRUE(VorEin().IstOffen(QStringLiteral("ErstelltGraph")));
}

TEST_P(FensterRoutinenTest, DialogRestoresItsPositionOnly)
{
    const QRect b = Bildschirm();
    // A dialog takes only the stored position; the stored 999 × 888 is ignored and the designed
    // 400 × 300 stays.
    Setze(QStringLiteral("WinVoreinMenue"), QStringLiteral("%1,%2,999,888").arg(b.left() + 7).arg(b.top() + 8));
    QWidget dialog;
    dialog.resize(400, 300);
    FensterRoutinen::LadeDialogInfo(&dialog, QStringLiteral("VoreinMenue"));
    EXPECT_EQ(dialog.pos(), QPoint(b.left() + 7, b.top() + 8));
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    EXPECT_TRUE(VorEin().IstOffen(QStringLiteral("VoreinMenue")));

    // Nothing stored: the dialog stays where it was designed, and is open.
    QWidget neu;
    neu.move(1, 2);
    FensterRoutinen::LadeDialogInfo(&neu, QStringLiteral("DateiImport"));
    EXPECT_EQ(neu.pos(), QPoint(1, 2));
    EXPECT_TRUE(VorEin().IstOffen(QStringLiteral("DateiImport")));
}

// A window on the base that keeps its place under the key "Gemerkt".
class Gemerkt : public fw::Window {
public:
    // Builds a document window whose place is kept under "Gemerkt". The keep state decides whether
    // the whole rectangle is restored or only the position.
    explicit Gemerkt(fw::KeepState keep)
    {
        Build(fw::WindowLayout<Ui>{.key = "Gemerkt",
                                   .frame = fw::Frame::Document,
                                   .size = {300, 200},
                                   .minimum = {100, 100},
                                   .keep = keep},
              ui_);
    }

private:
    struct Ui {};
    Ui ui_;
};

TEST_P(FensterRoutinenTest, WindowsOnTheBaseReopenWhereTheyWereLeft)
{
    const QRect b = Bildschirm();
    struct Case {
        const char* name;
        fw::KeepState keep;
        bool keepsSize;
    };
    // Rectangle restores the stored size; Position keeps the designed size and moves only. Either
    // way, closing stores the full rectangle.
    for (const Case& c :
         {Case{"rectangle", fw::KeepState::Rectangle, true}, Case{"position", fw::KeepState::Position, false}}) {
        SCOPED_TRACE(c.name);
        Setze(QStringLiteral("WinGemerkt") + Suffix(),
              QStringLiteral("%1,%2,400,260").arg(b.left() + 30).arg(b.top() + 40));
        VorEin().ResetPuffer();
        Gemerkt fenster(c.keep);
        // Taken before show(), because showing is what loads the stored place.
        const QSize entworfen = fenster.size();
        fenster.show();
        EXPECT_EQ(fenster.pos(), QPoint(b.left() + 30, b.top() + 40));
        EXPECT_EQ(fenster.size(), c.keepsSize ? QSize(400, 260) : entworfen);
        EXPECT_TRUE(VorEin().IstOffen(QStringLiteral("Gemerkt")));

        fenster.move(b.left() + 50, b.top() + 60);
        fenster.resize(420, 280);
        // Closing stores the moved and resized rectangle under the screen-size key and clears the
        // open flag.
        fenster.close();
        EXPECT_EQ(Gespeichert(QStringLiteral("WinGemerkt") + Suffix()),
                  QStringLiteral("%1,%2,420,280").arg(b.left() + 50).arg(b.top() + 60));
        EXPECT_FALSE(VorEin().IstOffen(QStringLiteral("Gemerkt")));
    }
}

TEST_P(FensterRoutinenTest, ScreenHoldsItsLeftAndTopEdgesButNotItsRightAndBottom)
{
    const QRect b = Bildschirm();
    const qint64 w = 10, h = 10;
    struct Case {
        const char* name;
        qint64 left, top;
        bool innen;
    };
    // Left and top edges count as inside, while the first column past the right edge and the first
    // row past the bottom do not. The 10 × 10 size does not pull a point back onto the screen.
    const Case cases[] = {
        {"top-left corner", b.left(), b.top(), true},         {"last column", b.left() + b.width() - 1, b.top(), true},
        {"right edge", b.left() + b.width(), b.top(), false}, {"bottom edge", b.left(), b.top() + b.height(), false},
        {"left of screen", b.left() - 1, b.top(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FensterRoutinen::IsInScreen(c.left, c.top, w, h), c.innen);
    }
}

// An unknown name is not open. SetOffen stores "1" under "Offen<name>", and ResetOffen clears it.
TEST_P(FensterRoutinenTest, OpenFlags)
{
    EXPECT_FALSE(VorEin().IstOffen(QStringLiteral("Nie")));
    VorEin().SetOffen(QStringLiteral("Nie"));
    EXPECT_TRUE(VorEin().IstOffen(QStringLiteral("Nie")));
    EXPECT_EQ(Gespeichert(QStringLiteral("OffenNie")), QStringLiteral("1"));
    VorEin().ResetOffen(QStringLiteral("Nie"));
    EXPECT_FALSE(VorEin().IstOffen(QStringLiteral("Nie")));
}

TEST(FensterRoutinenSpalten, WidthIsSpreadUnlessStoredWidthsFit)
{
    struct Case {
        const char* name;
        const char* gespeichert;
        int breite, spalten;
        const char* ergebnis;
    };
    // The width minus 15 is spread evenly, and the remainder goes to the last column. For 516 and
    // 4 columns that gives 501 / 4 = 125, rest 1, so 125,125,125,126. Stored widths are used as
    // long as their count matches and each is a plain number: "120,80,200" stays even at width
    // 400. A "*" or "%" entry, or the wrong count, falls back to spreading.
    const Case cases[] = {
        {"even", "", 515, 4, "125,125,125,125"},
        {"rest on last column", "", 516, 4, "125,125,125,126"},
        {"stored widths fit", "120,80,200", 400, 3, "120,80,200"},
        {"column count changed", "120,80", 400, 3, "128,128,129"},
        {"star", "120,*,200", 400, 3, "128,128,129"},
        {"percent", "20%,80,200", 400, 3, "128,128,129"},
        {"one column, nothing stored", "", 100, 1, "85"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FensterRoutinen::SpaltenBreiten(QString::fromLatin1(c.gespeichert), c.breite, c.spalten),
                  QString::fromLatin1(c.ergebnis));
    }
}

TEST_P(FensterRoutinenTest, ColumnWidthsAreStoredAndApplied)
{
    fw::ListBox liste;
    liste.SetColumnCount(3);
    liste.resize(420, 200);
    liste.SetColumnWidths(QStringLiteral("120,80,200"));
    // Stores the list's current widths under "Wert" plus the given name.
    FensterRoutinen::SetListenSpalten(QStringLiteral("DokuListe"), 1, &liste);
    EXPECT_EQ(Gespeichert(QStringLiteral("WertDokuListe")), QStringLiteral("120,80,200"));

    fw::ListBox andere;
    andere.SetColumnCount(3);
    andere.resize(515, 200);
    // The stored widths go to a wider list of the same column count unchanged.
    FensterRoutinen::SetzeSpaltenWerte(QStringLiteral("DokuListe"), 1, &andere);
    EXPECT_EQ(andere.ColumnWidths(), QStringLiteral("120,80,200"));

    // A fourth column: the stored widths no longer fit, the width is spread.
    andere.SetColumnCount(4);
    FensterRoutinen::SetzeSpaltenWerte(QStringLiteral("DokuListe"), 1, &andere);
    EXPECT_EQ(andere.ColumnWidths(), QStringLiteral("125,125,125,125"));
}

TEST_P(FensterRoutinenTest, PopupTakesTheStoredRowOrTheDefault)
{
    fw::PopupMenu popup;
    for (const char* zeile : {"a", "b", "c"})
        popup.AddRow(QString::fromLatin1(zeile));
    // Nothing is stored, so the default row 1 is selected. Once "2" is stored, it wins over the
    // default 0.
    FensterRoutinen::GetFensterWert(QStringLiteral("WertePDF"), 1, &popup, 1);
    EXPECT_EQ(popup.ListIndex(), 1);
    VorEin().SetFensterWert(QStringLiteral("WertePDF"), 1, QStringLiteral("2"));
    FensterRoutinen::GetFensterWert(QStringLiteral("WertePDF"), 1, &popup, 0);
    EXPECT_EQ(popup.ListIndex(), 2);

    QLineEdit feld(QStringLiteral("designed"));
    // A text field keeps its designed text until a value is stored for its number.
    FensterRoutinen::GetFensterWert(QStringLiteral("WertePDF"), 2, &feld);
    EXPECT_EQ(feld.text(), QStringLiteral("designed"));
    VorEin().SetFensterWert(QStringLiteral("WertePDF"), 2, QStringLiteral("stored"));
    FensterRoutinen::GetFensterWert(QStringLiteral("WertePDF"), 2, &feld);
    EXPECT_EQ(feld.text(), QStringLiteral("stored"));
}

TEST_P(FensterRoutinenTest, InvalidFieldTurnsRedAndValidWhiteWithReadableText)
{
    GlobaleDaten::Schwarz = QColor(0, 0, 0);
    QLineEdit feld;
    // A dark palette's light text, which white would swallow.
    QPalette dunkel = feld.palette();
    dunkel.setColor(QPalette::Base, QColor(30, 30, 30));
    dunkel.setColor(QPalette::Text, QColor(230, 230, 230));
    feld.setPalette(dunkel);
    auto farben = [&] { return std::pair{feld.palette().color(QPalette::Base), feld.palette().color(QPalette::Text)}; };
    // Expected pairs of base and text colour. Valid gives white with black text. Invalid gives
    // dark red with white text in dark mode and light red with black text in light mode.
    const std::pair weiss{GlobaleDaten::Weiss, GlobaleDaten::Schwarz};
    const std::pair hellRot{GlobaleDaten::HellRot, GlobaleDaten::Schwarz};
    const std::pair dunkelRot{GlobaleDaten::DunkelRot, GlobaleDaten::Weiss};
    fw::DesktopForTests::darkMode = 1;
    FensterRoutinen::SetzeTextFehler(&feld, true);
    EXPECT_EQ(farben(), weiss);
    // In dark mode an invalid field turns dark red with white text, and turning valid brings back
    // white with black, not the palette's light text.
    FensterRoutinen::SetzeTextFehler(&feld, false);
    EXPECT_EQ(farben(), dunkelRot);
    FensterRoutinen::SetzeTextFehler(&feld, true);
    EXPECT_EQ(farben(), weiss);
    fw::DesktopForTests::darkMode = 0;
    FensterRoutinen::SetzeTextFehler(&feld, false);
    EXPECT_EQ(farben(), hellRot);
    // Light red stays, also when dark mode comes on meanwhile.
    fw::DesktopForTests::darkMode = 1;
    FensterRoutinen::SetzeTextFehler(&feld, false);
    EXPECT_EQ(farben(), hellRot);
}

// Only SQLite is instantiated; EngineName gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Engines, FensterRoutinenTest, ::testing::Values(Engine::SQLite), testsupport::EngineName);

} // namespace
