// The text field's limit holds for the user's typing and pasting, never for
// text the program sets, and counts characters as the user sees them.

#include "platform/controls/TextField.h"
#include "platform/text/Characters.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one character, two UTF-16 units

// Sends the whole string in one key press with no key code, so a character made of two UTF-16
// units reaches the field as typed input in one piece.
void Type(QWidget& field, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&field, &press);
}

void Paste(fw::TextField& field, const QString& text)
{
    // Goes through the system clipboard and Ctrl+V so the field's own paste handling runs; the
    // clipboard's previous content is replaced.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
}

TEST(Characters, CountAndCutWithoutSplittingAPair)
{
    const QString text = QStringLiteral("a") + kEmoji + QStringLiteral("b");
    // Four UTF-16 units but three characters, so the count is 3.
    EXPECT_EQ(fw::CharacterCount(text), 3);
    EXPECT_EQ(fw::LeftCharacters(text, 1), QStringLiteral("a"));
    // Two characters take three units here: "a" and the whole emoji, never half of it.
    EXPECT_EQ(fw::LeftCharacters(text, 2), QStringLiteral("a") + kEmoji);
    // A count past the end gives the whole text; 0 gives an empty string.
    EXPECT_EQ(fw::LeftCharacters(text, 9), text);
    EXPECT_EQ(fw::LeftCharacters(text, 0), QString());
}

// Mended UTF-8 is what decoding the bytes gives, also where a broken
// sequence straddles the end of a megabyte piece; valid bytes are not copied.
TEST(Characters, ValidUtf8MendsAsDecodingDoes)
{
    // One megabyte of "a"; taking one byte fewer before a multibyte sequence makes that sequence
    // start on the last byte of the first megabyte and run on into the next.
    const QByteArray meg(1 << 20, 'a');
    const QByteArray faelle[] = {
        "a\xFF"
        "b",
        "\xE2\x84",
        "\xE2\x84<\xC0\xAF\xED\xA0\x80\xF0\x9F\x98<",
        meg.left(meg.size() - 1) + "\xE2\x84\xAA\xE2\x84" + meg,
        meg.left(meg.size() - 1) + "\xF0\x9F\x98\x80\xFF" + meg + "\xC3",
    };
    for (const QByteArray& bytes : faelle) {
        // Only the first 40 bytes in hex, so a failure message stays short even for the megabyte
        // cases.
        SCOPED_TRACE(bytes.left(40).toHex().toStdString());
        const QByteArray mended = fw::ValidUtf8(bytes);
        // The expected result is decoding with QString and encoding again, so a mended sequence
        // matches Qt's own replacement for every broken byte.
        EXPECT_EQ(mended, QString::fromUtf8(bytes).toUtf8());
        EXPECT_TRUE(mended.isValidUtf8());
    }
    const QByteArray gueltig = QStringLiteral("Grüße 𝄞").toUtf8();
    // Equal data pointers show that valid input comes back as the same shared buffer.
    EXPECT_EQ(fw::ValidUtf8(gueltig).constData(), gueltig.constData());
}

TEST(TextField, TypingStopsAtTheLimitAndCodeSetsAnyLength)
{
    fw::TextField field;
    field.show();
    field.SetMaximumCharacters(5);
    field.setText(QStringLiteral("abc"));
    QTest::keyClicks(&field, QStringLiteral("defg"));
    // "abc" leaves two places, so only "de" of "defg" goes in.
    EXPECT_EQ(field.text(), QStringLiteral("abcde"));

    // Replacing a selection frees the selected characters.
    field.selectAll();
    // With all five characters selected, "12" replaces them and fits.
    QTest::keyClicks(&field, QStringLiteral("12"));
    EXPECT_EQ(field.text(), QStringLiteral("12"));

    // A longer text from the program is kept whole; typing more is refused,
    // deleting works.
    field.setText(QStringLiteral("longer than five"));
    EXPECT_EQ(field.text(), QStringLiteral("longer than five"));
    // Over the limit, a typed character is refused even though deleting is still allowed.
    QTest::keyClicks(&field, QStringLiteral("x"));
    EXPECT_EQ(field.text(), QStringLiteral("longer than five"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    // Backspace removes the final "e" although the text stays over the limit.
    EXPECT_EQ(field.text(), QStringLiteral("longer than fiv"));
}

TEST(TextField, APasteIsCutToWhatFitsWithoutSplittingACharacter)
{
    struct Case {
        const char* what;
        QString start;
        QString pasted;
        QString expected;
    };
    // The limit is 5 in each case: "abc" plus two emoji is five characters although seven UTF-16
    // units, while "abcd" leaves room for only one whole emoji.
    const Case cases[] = {
        {"fits", QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("abcd")},
        {"cut", QStringLiteral("abc"), QStringLiteral("XYZW"), QStringLiteral("abcXY")},
        {"full", QStringLiteral("abcde"), QStringLiteral("X"), QStringLiteral("abcde")},
        {"emoji counts once", QStringLiteral("abc"), kEmoji + kEmoji, QStringLiteral("abc") + kEmoji + kEmoji},
        {"emoji not split", QStringLiteral("abcd"), kEmoji + kEmoji, QStringLiteral("abcd") + kEmoji},
        {"emoji after the cut", QStringLiteral("abc"), QStringLiteral("xy") + kEmoji, QStringLiteral("abcxy")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fw::TextField field;
        field.show();
        field.SetMaximumCharacters(5);
        field.setText(c.start);
        Paste(field, c.pasted);
        EXPECT_EQ(field.text(), c.expected);
        // The cursor ends after the inserted text, counted in UTF-16 units, which is why the
        // expected string's size is used.
        EXPECT_EQ(field.cursorPosition(), c.expected.size());
    }

    // Pasted in the middle: the characters around it stay.
    fw::TextField field;
    field.show();
    field.SetMaximumCharacters(5);
    // "ab" plus the emoji is three characters, leaving two places.
    field.setText(QStringLiteral("ab") + kEmoji);
    field.setCursorPosition(1);
    // The cursor sits after "a", so "XYZ" is cut to "XY" and "b" and the emoji stay after it.
    Paste(field, QStringLiteral("XYZ"));
    EXPECT_EQ(field.text(), QStringLiteral("aXYb") + kEmoji);
}

TEST(TextField, ATypedEmojiCountsAsOneCharacter)
{
    fw::TextField field;
    field.show();
    // With a limit of 3, "ab" leaves one place, which the first emoji takes whole; the second is
    // refused.
    field.SetMaximumCharacters(3);
    field.setText(QStringLiteral("ab"));
    Type(field, kEmoji);
    EXPECT_EQ(field.text(), QStringLiteral("ab") + kEmoji);
    Type(field, kEmoji);
    EXPECT_EQ(field.text(), QStringLiteral("ab") + kEmoji);
}

TEST(TextField, WithoutALimitEverythingGoesIn)
{
    fw::TextField field;
    field.show();
    // No SetMaximumCharacters call, so all 500 pasted characters go in.
    Paste(field, QString(500, QLatin1Char('x')));
    EXPECT_EQ(field.text().size(), 500);
}

} // namespace
