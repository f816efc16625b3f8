/*
 * Tests fw::DocumentToRtf on several counts. Rewriting its own output must reproduce it, the
 * output must be single-line ASCII, and an edited document must read back with every attribute.
 * Control words must stay apart from the text after them, font names must survive any character,
 * content no reader can take must be left out, and an empty document must still make valid RTF.
 * Most tests write a document, read the RTF back with fw::RtfToDocument and compare text, Look
 * values or the RTF itself.
 */
#include "RtfTestHelpers.h"

using namespace rtftest;

namespace {

// The fixtures most writer tests loop over; plain.txt goes through the reader's plain-text path.
const char* const kFixtures[] = {
    "cocoa-styles.rtf",
    "cocoa-macroman.rtf",
    "libreoffice-styles.rtf",
    "libreoffice-paragraphs.rtf",
    "wordpad-1251.rtf",
    "shiftjis.rtf",
    "plain.txt",
};

// Reads RTF and writes it again; over the writer's own output this must give the same string.
QString Rewrite(const QString& rtf)
{
    QTextDocument document;
    fw::RtfToDocument(rtf, &document);
    return fw::DocumentToRtf(&document);
}

// Every character's look and text, paragraph by paragraph.
QString Describe(const QTextDocument& document)
{
    QString out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Each paragraph starts with its horizontal alignment as a number, then lists every
        // fragment as <family size flags colour> followed by its text.
        out += QStringLiteral("[%1]").arg(int(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask));
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const Look l = LookOf(it.fragment().charFormat());
            out += QStringLiteral("<%1 %2 %3%4%5 %6>%7")
                       .arg(l.family)
                       .arg(l.points)
                       .arg(l.bold ? u'b' : u'-')
                       .arg(l.italic ? u'i' : u'-')
                       .arg(l.underline ? u'u' : u'-')
                       .arg(l.color, it.fragment().text());
        }
        // A block of length 1 holds only its paragraph separator. For such an empty paragraph the
        // size from its block format is added, since no fragment shows it.
        if (block.length() == 1)
            out += QStringLiteral("<empty %1>").arg(LookOf(block.charFormat()).points);
        out += u'\n';
    }
    return out;
}

TEST(RtfWriter, RewritingOurOwnRtfGivesTheSameBytes)
{
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        QTextDocument document;
        fw::RtfToDocument(Fixture(name), &document);
        const QString ours = fw::DocumentToRtf(&document);
        // Writing our own output again must reproduce it exactly.
        EXPECT_EQ(Rewrite(ours), ours);

        if (fw::IsRtf(Fixture(name))) { // plain text leaves the fonts to the document's default
            QTextDocument again;
            fw::RtfToDocument(ours, &again);
            // For RTF fixtures, our output must also carry the same text and looks, paragraph by
            // paragraph, as the fixture read directly.
            EXPECT_EQ(Describe(again), Describe(document));
        }
    }
}

TEST(RtfWriter, NoLineEndsSoStrippingThemChangesNothing)
{
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        QTextDocument document;
        fw::RtfToDocument(Fixture(name), &document);
        const QString ours = fw::DocumentToRtf(&document);
        // With no CR or LF and only characters below 0x7F, the written RTF is one line of 7-bit
        // ASCII.
        EXPECT_FALSE(ours.contains(u'\r') || ours.contains(u'\n'));
        for (const QChar c : ours)
            ASSERT_LT(c.unicode(), 0x7F) << "not plain ASCII";
    }
}

TEST(RtfWriter, EditedDocumentReadsBackWithEveryAttribute)
{
    QTextDocument edited;
    BuildEdited(edited);
    const QString rtf = fw::DocumentToRtf(&edited);

    QTextDocument read;
    read.setDefaultFont(QFont(QStringLiteral("Nimbus Roman"), 20)); // the reader never falls back to it
    fw::RtfToDocument(rtf, &read);
    EXPECT_EQ(read.toPlainText(), edited.toPlainText());
    // Equal block counts mean the empty paragraphs, the last one included, survive the round trip.
    EXPECT_EQ(read.blockCount(), edited.blockCount());

    // The editor's document leaves the default font open; the RTF names it.
    EXPECT_EQ(LookAt(read, QStringLiteral("default font")), (Look{QStringLiteral("DejaVu Sans"), 10}));
    EXPECT_EQ(LookAt(read, QStringLiteral("0 digits")), (Look{QStringLiteral("DejaVu Sans"), 10, true}));
    EXPECT_EQ(LookAt(read, QStringLiteral("-5 after")), (Look{QStringLiteral("DejaVu Sans"), 10, false, true}));
    EXPECT_EQ(LookAt(read, QStringLiteral(" {braces}")), (Look{QStringLiteral("Café {x}"), 9, false, false, true}));
    EXPECT_EQ(LookAt(read, QStringLiteral("Grüße")),
              (Look{QStringLiteral("DejaVu Serif"), 18, true, true, true, QStringLiteral("#c80000")}));
    EXPECT_EQ(AlignmentAt(read, QStringLiteral("Grüße")), Qt::AlignHCenter);
    EXPECT_EQ(LookAt(read, QStringLiteral("after line")),
              (Look{QStringLiteral("DejaVu Serif"), 10.5, false, false, false, QStringLiteral("#000000")}));
    // Block 2 is the empty paragraph; its look lives only in the block character format.
    EXPECT_EQ(LookOf(read.findBlockByNumber(2).charFormat()),
              (Look{QStringLiteral("DejaVu Sans Mono"), 36, true, false, false, QStringLiteral("#0000ff")}));
    EXPECT_EQ(LookAt(read, QStringLiteral("right")),
              (Look{QStringLiteral("DejaVu Sans"), 72, false, false, false, QStringLiteral("#c80000")}));
    EXPECT_EQ(AlignmentAt(read, QStringLiteral("right")), Qt::AlignRight);
    EXPECT_EQ(AlignmentAt(read, QStringLiteral("justified")), Qt::AlignJustify);
    // The last, empty paragraph keeps its italic on the default font.
    EXPECT_EQ(LookOf(read.lastBlock().charFormat()), (Look{QStringLiteral("DejaVu Sans"), 10, false, true}));

    // Writing what was read gives the same RTF again.
    EXPECT_EQ(fw::DocumentToRtf(&read), rtf);
    EXPECT_FALSE(rtf.contains(u'\n') || rtf.contains(u'\r'));
}

TEST(RtfWriter, ControlWordsNeverRunIntoTheText)
{
    // Text that starts with a letter, digit, hyphen or space right after a
    // control word keeps it: the writer puts a space delimiter between them.
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"letter", QStringLiteral("abc")},
        {"digit", QStringLiteral("123")},
        {"hyphen and digit", QStringLiteral("-1")},
        {"space", QStringLiteral(" lead")},
        {"question mark after \\u", QStringLiteral("é?")},
        {"tab then letters", QStringLiteral("\tx")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // A plain x before the bold run puts a bold control word directly in front of the case's
        // text.
        cursor.insertText(QStringLiteral("x"));
        cursor.insertText(c.text, bold);
        const QString rtf = fw::DocumentToRtf(&document);
        QTextDocument read;
        fw::RtfToDocument(rtf, &read);
        // The RTF is printed on failure to show where a control word ran into the text.
        EXPECT_EQ(read.toPlainText(), QStringLiteral("x") + c.text) << rtf.toStdString();
    }
}

TEST(RtfWriter, FontNamesKeepEveryCharacter)
{
    // Each name holds characters RTF treats specially: the font table's semicolon, backslash and
    // braces, non-ASCII letters, or leading and trailing spaces, which come back trimmed.
    const QString names[] = {QStringLiteral("Semi;colon"), QStringLiteral("Back\\slash {braces}"),
                             QStringLiteral("Schrift für Ärzte"), QStringLiteral("  spaced  ")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QTextDocument document;
        QTextCharFormat f;
        f.setFontFamilies({name});
        QTextCursor(&document).insertText(QStringLiteral("x"), f);
        QTextDocument read;
        fw::RtfToDocument(fw::DocumentToRtf(&document), &read);
        EXPECT_EQ(LookAt(read, QStringLiteral("x")).family, name.trimmed());
    }
}

TEST(RtfWriter, LeavesOutWhatNoReaderTakes)
{
    QTextDocument document;
    QTextCursor c(&document);
    c.insertText(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    c.insertImage(QStringLiteral("nothing.png")); // an object: only the text is stored
    c.insertText(QStringLiteral("c"));
    QTextDocument read;
    fw::RtfToDocument(fw::DocumentToRtf(&document), &read);
    // The NUL and the image object are both absent from what reads back; only the text abc
    // remains.
    EXPECT_EQ(read.toPlainText(), QStringLiteral("abc"));
}

TEST(RtfWriter, EmptyDocumentIsValidRtf)
{
    QTextDocument empty;
    // An empty document still gets an RTF header that fw::IsRtf accepts. It reads back empty and
    // writes again to the same text.
    const QString rtf = fw::DocumentToRtf(&empty);
    EXPECT_TRUE(fw::IsRtf(rtf));
    QTextDocument read;
    fw::RtfToDocument(rtf, &read);
    EXPECT_TRUE(read.isEmpty());
    EXPECT_EQ(fw::DocumentToRtf(&read), rtf);
}

} // namespace
