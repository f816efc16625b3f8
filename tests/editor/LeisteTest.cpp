// The entry editor's styling bar: the note editor's bar (tested with the note
// editor) with the entry editor's differences: a black swatch while the
// text is empty, the browsing keys and the edit menu of the text area.

#include "EditorFixture.h"

#include "platform/controls/Canvas.h"

#include <QImage>
#include <QTest>

namespace editortest {
namespace {

class Leiste : public EditorTest {};

TEST_P(Leiste, TheBarStylesTheTextAndItsSwatchIsBlackWhileTheTextIsEmpty)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P3")); // no text
    EXPECT_EQ(e.BoldButton()->Caption(), QStringLiteral("B"));
    EXPECT_EQ(e.SizeMenuPop()->MenuCount(), 12) << "filled when the window opened";
    EXPECT_GT(e.FontMenuPop()->MenuCount(), 0);

    const auto mitte = [&] { return QColor(e.ColorButton()->grab().toImage().pixel(10, 10)); };
    Seam().colorAnswers << QColor(0, 0, 255);
    QTest::mouseClick(e.ColorButton(), Qt::RightButton, {}, QPoint(5, 5)); // a contextual click too
    EXPECT_EQ(e.TextFarbe(), QColor(0, 0, 255));
    EXPECT_EQ(mitte(), QColor(0, 0, 0));
    QTest::keyClicks(e.TextFeld(), QStringLiteral("blau"));
    EXPECT_EQ(mitte(), QColor(0, 0, 255));

    e.TextFeld()->selectAll();
    e.BoldButton()->click();
    EXPECT_TRUE(e.TextFeld()->SelBold());
    e.SizeMenuPop()->ChooseMenuRow(8);
    EXPECT_EQ(e.TextFeld()->SelTextSize(), 24);
    EXPECT_TRUE(e.IsGeaendert()) << "styling is an edit";
}

TEST_P(Leiste, TheTextAreaBrowsesWithThePageKeysAndShowsTheEditMenu)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
    Seam().menuChoices.enqueue(QString());
    QTest::mouseClick(e.TextFeld()->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_EQ(Seam().popupMenus.size(), 1);
    EXPECT_EQ(Seam().popupMenus[0].at(0).text, QStringLiteral("Cut"));

    QTest::keyClick(e.TextFeld(), Qt::Key_PageDown);
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P2"));
    EXPECT_EQ(e.TextFeld()->Text(), QStringLiteral("Text zwei"));
    QTest::keyClicks(e.TextFeld(), QStringLiteral("x"));
    EXPECT_TRUE(e.TextFeld()->Text().contains(QLatin1Char('x'))) << "other keys are typed";
}

ZOLVO_BEIDE_DATENBANKEN(Leiste);

} // namespace
} // namespace editortest
