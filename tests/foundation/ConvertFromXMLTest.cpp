#include "FoundationFixture.h"

#include "foundation/StringUtils.h"

namespace {

TEST(ConvertFromXML, UndoesTheReferencesOfTheTableInOrder)
{
    const std::pair<const char*, const char*> faelle[] = {
        {"", ""},
        {"plain text, unchanged", "plain text, unchanged"},
        {"Tom &#38; Jerry &#60;3&#62;", "Tom & Jerry <3>"},
        {"&#91;x&#93;", "[x]"},
        {"&#228;&#223;&#161;&#255;", "äß¡ÿ"},
        {"&#131;&#134;&#135;&#140;&#147;&#148;&#149;&#150;&#151;&#153;&#156;&#159;", "‡†‰Œ“”•–—™œŸ"},
        {"&#137;&#175;", "¯¯"},
        {"&#8730;2", "√2"},
        // The typographic single quotes come back as apostrophes.
        {"&#145;x&#146;", "'x'"},
        {"‘raw’", "'raw'"},
        {"a ≠ b…", "a <> b..."},
        {"ﬁne ﬂy", "fine fly"},
        // Replacements run one after the other: an escaped ampersand before
        // a reference's rest is decoded twice.
        {"&#38;#60;", "<"},
        {"&#38;#38;", "&#38;"},
        // Not in the table: left alone.
        {"&#x41;&amp;&#65;&#160;&#128;&#256;&#1310;", "&#x41;&amp;&#65;&#160;&#128;&#256;&#1310;"},
        {"line\r\nend\t<br>", "line\r\nend\t<br>"},
        {"&#60", "&#60"},
    };
    for (const auto& [text, erwartet] : faelle) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StringUtils::ConvertFromXML(QString::fromUtf8(text)), QString::fromUtf8(erwartet));
        // The same on the UTF-8 bytes, which the sync server reads.
        EXPECT_EQ(StringUtils::ConvertFromXMLUtf8(QByteArray(text)), QByteArray(erwartet));
    }
}

// A text begins with a reference exactly when the reader turns its first
// "&#...;" into something else: every number written as the reader's table
// writes it, and the same numbers with a leading zero, which it leaves.
TEST(ConvertFromXML, BeginsWithAReferenceWhereTheReaderDecodesOne)
{
    int gefunden = 0;
    for (int zahl = 0; zahl < 10000; ++zahl) {
        for (const QString& referenz : {QStringLiteral("&#%1;").arg(zahl), QStringLiteral("&#0%1;").arg(zahl)}) {
            const bool liest = StringUtils::ConvertFromXML(referenz) != referenz;
            EXPECT_EQ(StringUtils::BeginntMitReferenz(referenz + QStringLiteral("x")), liest) << referenz.toStdString();
            gefunden += liest ? 1 : 0;
        }
    }
    EXPECT_EQ(gefunden, 5 + 15 + 95 + 1);
    for (const char* text : {"", "&", "&#", "&#60", "&#x3C;", "&#;", "&60;", "x&#60;"})
        EXPECT_FALSE(StringUtils::BeginntMitReferenz(QString::fromUtf8(text))) << text;
}

// A text with nothing to undo is given back as it is: a long text of a
// request, held in place, is not copied.
TEST(ConvertFromXML, Utf8WithNothingToUndoIsNotCopied)
{
    const QByteArray request = QByteArray("<Spalte>") + QByteArray(100000, 'x') + "&amp; ü<Spalte>";
    const QByteArray text = QByteArray::fromRawData(request.constData() + 8, request.size() - 16);
    EXPECT_EQ(StringUtils::ConvertFromXMLUtf8(text).constData(), text.constData());
}

} // namespace
