/*
 * Checks the rich-text area through its public face: stored RTF handed back unchanged, plain and
 * empty content, the attributes a selection reports, setters and toggles that touch only the
 * selection, the typing format, the selection and focus signals, and the character limit. Most
 * tests load kStyled, whose runs each differ in one attribute, and pick a run with Select before
 * reading or setting attributes. Results are often read back by converting StyledText into a fresh
 * QTextDocument, so the check covers what would be stored and not only the widget's own formats.
 */
#include "platform/controls/StyledTextArea.h"

#include "RtfTestHelpers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

using namespace rtftest;

namespace {

// Makes the protected insertFromMimeData public so a paste can be driven directly, without the
// clipboard.
class Area : public fw::StyledTextArea {
public:
    using fw::StyledTextArea::insertFromMimeData;
};

// Plain 12-point DejaVu Sans, then "bold" bold, "big" 20 points in DejaVu
// Serif, "red" in red, "under" underlined italic.
const QString kStyled =
    QStringLiteral(R"({\rtf1{\fonttbl{\f0 DejaVu Sans;}{\f1 DejaVu Serif;}}{\colortbl;\red200\green0\blue0;})"
                   R"(\f0\fs24 plain \b bold\b0  \f1\fs40 big\f0\fs24  \cf1 red\cf0  \ul\i under\ulnone\i0  end})");

void Select(fw::StyledTextArea& area, const QString& text)
{
    // find returns the first match only, so each selected string must occur once in kStyled before
    // any setter changes it.
    QTextCursor found = area.document()->find(text);
    // A failed ASSERT returns only from this helper; the message names the text that was not
    // found.
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    area.setTextCursor(found);
}

TEST(StyledTextArea, StoredRtfComesBackUnchanged)
{
    // An entry shown and left without an edit must compare equal.
    for (const char* name : {"cocoa-styles.rtf", "libreoffice-styles.rtf", "wordpad-1251.rtf"}) {
        // Each fixture goes through a document once, so the stored string is the converter's own
        // output, the form an entry has after it has been saved.
        SCOPED_TRACE(name);
        QTextDocument document;
        fw::RtfToDocument(Fixture(name), &document);
        const QString stored = fw::DocumentToRtf(&document);
        Area area;
        area.SetStyledText(stored);
        // Compared as strings: any change in the regenerated RTF would make an untouched entry
        // count as edited.
        EXPECT_EQ(area.StyledText(), stored);
        EXPECT_EQ(area.Text(), document.toPlainText());
    }
}

TEST(StyledTextArea, PlainAndEmptyContent)
{
    Area area;
    // Text that is not RTF is shown as it is, newline included.
    area.SetStyledText(QStringLiteral("not RTF\nsecond line"));
    EXPECT_EQ(area.Text(), QStringLiteral("not RTF\nsecond line"));
    area.SetStyledText(QString());
    EXPECT_EQ(area.Text(), QString());
    EXPECT_TRUE(fw::IsRtf(area.StyledText())); // an empty area still gives RTF
    // Braces and the backslash are RTF syntax, so StyledText must escape them for RtfToPlainText
    // to give back the same characters.
    area.SetText(QStringLiteral("a {b} \\c"));
    EXPECT_EQ(area.Text(), QStringLiteral("a {b} \\c"));
    EXPECT_EQ(fw::RtfToPlainText(area.StyledText()), QStringLiteral("a {b} \\c"));
}

TEST(StyledTextArea, SelectionReportsItsAttributes)
{
    Area area;
    area.SetStyledText(kStyled);
    const QString sans = QStringLiteral("DejaVu Sans");
    struct Case {
        const char* selection;
        QString font;
        // Points, not RTF half-points: \fs24 in kStyled is 12 points and \fs40 is 20.
        qreal size;
        bool bold, italic, underline;
        QColor color;
    };
    // Text with no colour of its own reports the palette's text colour, not an invalid QColor.
    const QColor text = area.palette().color(QPalette::Text);
    const Case cases[] = {
        {"plain", sans, 12, false, false, false, text},
        {"bold", sans, 12, true, false, false, text},
        {"big", QStringLiteral("DejaVu Serif"), 20, false, false, false, text},
        {"red", sans, 12, false, false, false, QColor(200, 0, 0)},
        {"under", sans, 12, false, true, true, text},
        {"plain bold", sans, 12, false, false, false, text},             // bold only in part
        {"bold big", QString(), 0, false, false, false, text},           // fonts and sizes differ
        {"red under", sans, 12, false, false, false, QColor(200, 0, 0)}, // the first character's colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        Select(area, QString::fromLatin1(c.selection));
        EXPECT_EQ(area.SelTextFont(), c.font);
        EXPECT_EQ(area.SelTextSize(), c.size);
        EXPECT_EQ(area.SelBold(), c.bold);
        EXPECT_EQ(area.SelItalic(), c.italic);
        EXPECT_EQ(area.SelUnderline(), c.underline);
        EXPECT_EQ(area.SelTextColor(), c.color);
    }

    // Without a selection: the character before the insertion point.
    QTextCursor cursor = area.document()->find(QStringLiteral("bold"));
    // clearSelection leaves the cursor at the end of "bold", so the character before it is the
    // bold "d".
    cursor.clearSelection();
    area.setTextCursor(cursor);
    EXPECT_TRUE(area.SelBold());
}

TEST(StyledTextArea, SettersChangeOnlyTheSelection)
{
    Area area;
    area.SetStyledText(kStyled);
    Select(area, QStringLiteral("plain"));
    area.SetSelTextFont(QStringLiteral("DejaVu Sans Mono"));
    // Setters run in sequence on the same selection, each adding its attribute without undoing the
    // others.
    area.SetSelTextSize(18);
    area.SetSelTextColor(QColor(0, 0, 255));
    area.SetSelItalic(true);
    area.SetSelUnderline(true);
    // A size of 0 is ignored, so the 18 set above is what gets stored.
    area.SetSelTextSize(0); // no size: ignored

    QTextDocument stored;
    // The neighbouring runs are checked too, so a setter that spilled past the selection would
    // show up in "bold" or "end".
    fw::RtfToDocument(area.StyledText(), &stored);
    EXPECT_EQ(LookAt(stored, QStringLiteral("plain")),
              (Look{QStringLiteral("DejaVu Sans Mono"), 18, false, true, true, QStringLiteral("#0000ff")}));
    EXPECT_EQ(LookAt(stored, QStringLiteral("bold")), (Look{QStringLiteral("DejaVu Sans"), 12, true}));
    EXPECT_EQ(LookAt(stored, QStringLiteral("end")), (Look{QStringLiteral("DejaVu Sans"), 12}));
}

TEST(StyledTextArea, ToggleTurnsOffOnlyWhatTheWholeSelectionHas)
{
    Area area;
    area.SetStyledText(kStyled);
    Select(area, QStringLiteral("plain"));
    // Fully plain, so the first toggle sets bold and the second clears it.
    area.ToggleSelectionBold();
    EXPECT_TRUE(area.SelBold());
    area.ToggleSelectionBold();
    EXPECT_FALSE(area.SelBold());

    Select(area, QStringLiteral("plain bold")); // partly bold: all becomes bold
    area.ToggleSelectionBold();
    EXPECT_TRUE(area.SelBold());

    // Italic and underline both cover all of "under", so each toggle turns its attribute off.
    Select(area, QStringLiteral("under"));
    area.ToggleSelectionItalic();
    area.ToggleSelectionUnderline();
    EXPECT_FALSE(area.SelItalic());
    EXPECT_FALSE(area.SelUnderline());
}

TEST(StyledTextArea, AttributesSetWithoutSelectionApplyToWhatIsTyped)
{
    Area area;
    // Shown so the key clicks reach an area that can take input.
    area.show();
    area.SetText(QString());
    // With no selection the setters change the insertion format, which both typed characters take.
    area.SetSelBold(true);
    area.SetSelTextSize(16);
    QTest::keyClicks(&area, QStringLiteral("ab"));
    QTextDocument stored;
    fw::RtfToDocument(area.StyledText(), &stored);
    EXPECT_EQ(stored.toPlainText(), QStringLiteral("ab"));
    EXPECT_TRUE(LookAt(stored, QStringLiteral("ab")).bold);
    EXPECT_EQ(LookAt(stored, QStringLiteral("ab")).points, 16);
}

TEST(StyledTextArea, SelectionChangeAndFocusSignals)
{
    Area area;
    // Set before the spies exist, so its signals are not counted.
    area.SetText(QStringLiteral("some text"));
    QSignalSpy moved(&area, &fw::StyledTextArea::SelChange);
    QSignalSpy focused(&area, &fw::StyledTextArea::GotFocus);

    area.moveCursor(QTextCursor::End);
    EXPECT_EQ(moved.count(), 1);
    // The cursor is already at the end, so nothing changes and no signal is emitted.
    area.moveCursor(QTextCursor::End); // no move, no signal
    EXPECT_EQ(moved.count(), 1);
    area.moveCursor(QTextCursor::Start, QTextCursor::KeepAnchor); // a selection: one signal
    EXPECT_EQ(moved.count(), 2);

    QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&area, &focusIn);
    EXPECT_EQ(focused.count(), 1);
}

TEST(StyledTextArea, MaximumCharactersStopsTypingAndPasting)
{
    Area area;
    area.show();
    // Five characters: "abc" leaves room for two typed ones, so "defg" ends as "abcde".
    area.SetMaximumCharacters(5);
    area.SetText(QStringLiteral("abc"));
    area.moveCursor(QTextCursor::End);
    QTest::keyClicks(&area, QStringLiteral("defg"));
    EXPECT_EQ(area.Text(), QStringLiteral("abcde"));
    // A typed line break would be a sixth character and is refused as well.
    QTest::keyClick(&area, Qt::Key_Return);
    EXPECT_EQ(area.Text(), QStringLiteral("abcde"));

    QTest::keyClick(&area, Qt::Key_Backspace);
    QTest::keyClick(&area, Qt::Key_Backspace);
    QMimeData pasted;
    pasted.setText(QStringLiteral("XYZW"));
    // Two Backspaces leave "abc", so the paste is cut to its first two characters.
    area.insertFromMimeData(&pasted);
    EXPECT_EQ(area.Text(), QStringLiteral("abcXY"));

    // Replacing a selection counts the selected characters as free.
    area.selectAll();
    // With everything selected, all five places count as free, so five typed characters replace
    // the five selected.
    QTest::keyClicks(&area, QStringLiteral("12345"));
    EXPECT_EQ(area.Text(), QStringLiteral("12345"));

    // Content set from code is kept whole.
    area.SetText(QStringLiteral("longer than five"));
    // SetText bypasses the limit, unlike typing and pasting.
    EXPECT_EQ(area.Text(), QStringLiteral("longer than five"));
}

TEST(StyledTextArea, TheLimitCountsAnEmojiOnceAndNeverSplitsIt)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    Area area;
    area.show();
    area.SetMaximumCharacters(5);
    area.SetText(QStringLiteral("abcd"));
    area.moveCursor(QTextCursor::End);
    QMimeData pasted;
    pasted.setText(emoji + emoji);
    // "abcd" leaves one place: the first emoji fits whole as one character, and the second is
    // dropped instead of half of it going in.
    area.insertFromMimeData(&pasted);
    EXPECT_EQ(area.Text(), QStringLiteral("abcd") + emoji);

    // Full: a typed emoji is refused like any other character.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, emoji);
    // The event carries the whole emoji as one text, so both UTF-16 units arrive together.
    QApplication::sendEvent(&area, &typed);
    EXPECT_EQ(area.Text(), QStringLiteral("abcd") + emoji);

    // One free place takes a whole emoji.
    QTest::keyClick(&area, Qt::Key_Backspace);
    // After the two Backspaces the text is "abc", so the typed emoji fits and counts once.
    QTest::keyClick(&area, Qt::Key_Backspace);
    QApplication::sendEvent(&area, &typed);
    EXPECT_EQ(area.Text(), QStringLiteral("abc") + emoji);
}

} // namespace
