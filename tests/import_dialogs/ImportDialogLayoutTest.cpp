// The import dialog's window: the places of its controls at the design
// size, at the minimum size and widened, and its keyboard order.

#include "import_dialogs/ImportDialogClipboard.h"

#include "platform/controls/ListBox.h"
#include "support/ProgramScope.h"
#include "support/WindowShots.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Maps the widget's origin into its window's coordinates, so controls inside the group box and
// outside it compare in one space.
QRect Im(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

TEST(ImportDialogLayout, ControlsLieWhereTheLayoutPutsThemAtEverySize)
{
    testsupport::ProgramScope programm;
    ImportDialogClipboard d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // LayoutDifferences must report nothing; the joined text is compared with "" so any difference
    // shows in the failure.
    EXPECT_EQ(testsupport::LayoutDifferences(d).join("; ").toStdString(), "");
    EXPECT_EQ(d.minimumSize(), QSize(818, 320));

    // The grid: three columns of five rows, rows 30 apart from 47.
    EXPECT_EQ(Im(d.SpaltenBox()), QRect(20, 20, 778, 175));
    // Popup n sits in row (n-1)%5 and column (n-1)/5. Popup 7 is row 1 (y 77) of column 1 (x 417);
    // popup 15 is row 4 (y 167) of column 2 (x 674).
    EXPECT_EQ(Im(d.SpalteText(1)), QRect(35, 47, 120, 16));
    EXPECT_EQ(Im(d.SpaltePop(1)), QRect(162, 47, 110, 20));
    EXPECT_EQ(Im(d.SpalteText(7)), QRect(290, 77, 120, 16));
    EXPECT_EQ(Im(d.SpaltePop(7)), QRect(417, 77, 110, 20));
    EXPECT_EQ(Im(d.SpaltePop(15)), QRect(674, 167, 110, 20));

    struct Case {
        const char* name;
        QSize size;
        QRect liste, hinweis, quelle, loeschen, abbrechen, ok;
    };
    // From the design size the minimum is 110 pixels lower: the list loses those 110 in height and
    // the buttons move up by them. Widening by 100 widens the list and shifts Cancel and OK right
    // by 100.
    const Case cases[] = {
        {"design size",
         {818, 430},
         {20, 215, 778, 155},
         {19, 235, 780, 135},
         {20, 390, 105, 20},
         {145, 390, 80, 20},
         {628, 390, 90, 20},
         {738, 390, 60, 20}},
        {"minimum size",
         {818, 320},
         {20, 215, 778, 45},
         {19, 235, 780, 25},
         {20, 280, 105, 20},
         {145, 280, 80, 20},
         {628, 280, 90, 20},
         {738, 280, 60, 20}},
        {"widened by 100",
         {918, 430},
         {20, 215, 878, 155},
         {19, 235, 880, 135},
         {20, 390, 105, 20},
         {145, 390, 80, 20},
         {728, 390, 90, 20},
         {838, 390, 60, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.resize(c.size);
        // Pending events are processed so the layout has applied the new size before positions are
        // read.
        QCoreApplication::processEvents();
        EXPECT_EQ(Im(d.Hauptliste()), c.liste);
        EXPECT_EQ(Im(d.Hinweis()), c.hinweis);
        EXPECT_EQ(Im(d.GetClipboard()), c.quelle);
        EXPECT_EQ(Im(d.Loeschen()), c.loeschen);
        EXPECT_EQ(Im(d.Abbrechen()), c.abbrechen);
        EXPECT_EQ(Im(d.OK()), c.ok);
        // The allocation area never grows.
        EXPECT_EQ(Im(d.SpaltenBox()), QRect(20, 20, 778, 175));
        EXPECT_EQ(Im(d.SpaltePop(15)), QRect(674, 167, 110, 20));
    }
    d.Schliesse();
}

TEST(ImportDialogLayout, TheKeyboardVisitsThePopupsRowByRowThenTheButtons)
{
    testsupport::ProgramScope programm;
    ImportDialogClipboard d;
    // The filter below skips disabled widgets, so these buttons are enabled first to appear in the
    // order.
    d.Loeschen()->setEnabled(true);
    d.OK()->setEnabled(true);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QStringList folge;
    QWidget* w = d.SpaltePop(1);
    do {
        // Only widgets of this window that take Tab focus and are visible and enabled count. The
        // loop ends when the chain returns to popup 1.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && w->window() == &d)
            folge << w->objectName();
        w = w->nextInFocusChain();
    } while (w != d.SpaltePop(1));
    QStringList erwartet;
    // Expected order within row r: popups r, r+5 and r+10, then the next row.
    for (int r = 1; r <= 5; ++r) {
        for (int c = 0; c < 3; ++c)
            erwartet << QStringLiteral("SpaltePop(%1)").arg(r + 5 * c);
    }
    erwartet << "GetClipboard"
             << "Loeschen"
             << "Abbrechen"
             << "OK";
    EXPECT_EQ(folge, erwartet);
    EXPECT_FALSE(d.Hauptliste()->focusPolicy() & Qt::TabFocus);
    d.Schliesse();
}

TEST(ImportDialogLayout, TheHintLiesInFrontOfTheListAndLetsTheMouseThrough)
{
    testsupport::ProgramScope programm;
    ImportDialogClipboard d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_TRUE(d.Hinweis()->isVisible());
    EXPECT_EQ(d.Hinweis()->text(), QStringLiteral("Please update"));
    EXPECT_EQ(d.Hinweis()->font().pointSize(), 30);
    EXPECT_EQ(d.Hinweis()->palette().color(QPalette::WindowText), QColor(175, 0, 49));
    EXPECT_FALSE(d.Hinweis()->autoFillBackground());
    // The point (400,300) lies inside both the hint and the list. childAt must find the list, so
    // the hint does not take the mouse.
    const QPoint mitte(400, 300);
    QWidget* getroffen = d.childAt(mitte);
    ASSERT_NE(getroffen, nullptr);
    EXPECT_TRUE(getroffen == d.Hauptliste() || d.Hauptliste()->isAncestorOf(getroffen));
    d.Schliesse();
}

} // namespace
