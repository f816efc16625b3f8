/*
 * Tests fw::RtfToDocument on real fixtures from several writers and code pages, on the same
 * fixtures handed over as a QString, and on plain text that is not RTF. Table-driven cases cover
 * the rules for text, for character attributes and for paragraph alignment. Documents are checked
 * through their plain text and through LookAt and AlignmentAt from the shared helpers. The
 * hostile-input tests time reading and writing on generated inputs at two sizes, using thread CPU
 * time, and expect the work to grow about linearly. They also check that extreme nesting and
 * fallback counts still give the right text.
 */
#include "RtfTestHelpers.h"

#include <time.h>

using namespace rtftest;

namespace {

// Reads the RTF into a fresh document and returns only its text; the reader's return value is
// ignored.
QString PlainOf(const QString& rtf)
{
    QTextDocument document;
    fw::RtfToDocument(rtf, &document);
    return document.toPlainText();
}

// ---------------------------------------------------------------------------
// Fixtures written by LibreOffice, by the macOS text system (its dialect
// written by hand), by WordPad and in other code pages.

struct Probe {
    const char* text; // the first character of its first occurrence is looked at
    Look look;
    // Left is what a probe expects when it names no alignment.
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct FixtureCase {
    const char* file;
    const char* text; // the document's plain text, UTF-8
    std::vector<Probe> probes;
};

// The fixtures' plain Helvetica 12 pt runs: regular, no underline, automatic colour.
const Look Helvetica12{QStringLiteral("Helvetica"), 12};

// Expected text and probes for each fixture. FixturesReadToTheirTextAndAttributes checks both, and
// StoredTextReadsLikeTheFile reads each file once as bytes and once as a string.
std::vector<FixtureCase> FixtureCases()
{
    const QString serif = QStringLiteral("DejaVu Serif");
    return {
        {"cocoa-styles.rtf",
         "Plain Helvetica with äöü and € euro\nBold red centred\nitalic underlined back\n\n"
         "Menlo:\tafter tab {x} \\ smile 😀\nlink",
         {
             {"Plain", Helvetica12},
             {"Bold red",
              {QStringLiteral("Helvetica-Bold"), 18, true, false, false, QStringLiteral("#dc143c")},
              Qt::AlignHCenter},
             {"italic", {QStringLiteral("Helvetica"), 12, false, true}},
             {"underlined", {QStringLiteral("Helvetica"), 12, false, true, true}},
             {"back", Helvetica12},
             {"Menlo", {QStringLiteral("Menlo-Regular"), 11}},
             {"link", {QStringLiteral("Menlo-Regular"), 11, false, false, true, QStringLiteral("#000000")}},
         }},
        {"cocoa-macroman.rtf",
         "Grüße aus Köln – Mädchen\nMonaco blue • bullet",
         {
             {"Grüße", Helvetica12},
             {"Monaco", {QStringLiteral("Monaco"), 10, false, false, false, QStringLiteral("#0000ff")}},
         }},
        {"libreoffice-styles.rtf",
         "Serif fourteen bold italic underline red text\nUmlauts: Grüße aus Köln, € 5, naïve café\n"
         "Centred 中文 and emoji 😀\nTab\tafter tab\nline two after break\nmono nine {braces} back\\slash",
         {
             {"Serif", {serif, 14}},
             {"bold", {serif, 12, true}},
             {"italic", {serif, 12, false, true}},
             {"underline", {serif, 12, false, false, true}},
             {"red text", {serif, 12, false, false, false, QStringLiteral("#c80000")}},
             {"Centred", {serif, 12}, Qt::AlignHCenter},
             {"mono", {QStringLiteral("DejaVu Sans Mono"), 9}},
         }},
        {"libreoffice-paragraphs.rtf",
         "First line\n\nThird after an empty one",
         {{"Third", {QStringLiteral("DejaVu Sans Mono"), 10}}}},
        {"wordpad-1251.rtf",
         "Straße fett kursiv\nПривет мир",
         {
             {"Straße", {QStringLiteral("Calibri"), 11}},
             {"fett", {QStringLiteral("Calibri"), 11, true}},
             {"kursiv", {QStringLiteral("Calibri"), 11, false, true}},
             {"Привет", {QStringLiteral("Times New Roman"), 11}},
         }},
        {"shiftjis.rtf", "日本語 and ascii", {{"日本語", {QStringLiteral("MS Gothic"), 10}}}},
    };
}

// Each fixture must be recognised as RTF (true) and give exactly its text. Each probe's first
// character must have its look, and its paragraph must have its alignment.
TEST(RtfReader, FixturesReadToTheirTextAndAttributes)
{
    for (const FixtureCase& c : FixtureCases()) {
        SCOPED_TRACE(c.file);
        QTextDocument document;
        EXPECT_TRUE(fw::RtfToDocument(Fixture(c.file), &document));
        EXPECT_EQ(document.toPlainText(), QString::fromUtf8(c.text));
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(p.text);
            EXPECT_EQ(LookAt(document, QString::fromUtf8(p.text)), p.look);
            EXPECT_EQ(AlignmentAt(document, QString::fromUtf8(p.text)), p.alignment);
        }
    }
}

TEST(RtfReader, StoredTextReadsLikeTheFile)
{
    // The database hands the RTF over as text: the same fixture read from a
    // QString (ASCII) gives the same document as from the file's bytes.
    for (const FixtureCase& c : FixtureCases()) {
        SCOPED_TRACE(c.file);
        QTextDocument fromBytes, fromText;
        fw::RtfToDocument(Fixture(c.file), &fromBytes);
        fw::RtfToDocument(QString::fromLatin1(Fixture(c.file)), &fromText);
        // Comparing the two documents by their written RTF catches any difference in text or
        // attributes at once. QString::fromLatin1 maps each byte to one character, which matches
        // the bytes when the fixture is ASCII.
        EXPECT_EQ(fw::DocumentToRtf(&fromText), fw::DocumentToRtf(&fromBytes));
    }
}

// For input that is not RTF the reader returns false but still fills the document with the input
// as literal text: braces, backslashes and \par stay as typed. An empty QString gives false and an
// empty document.
TEST(RtfReader, PlainTextIsReadAsPlainText)
{
    QTextDocument document;
    EXPECT_FALSE(fw::RtfToDocument(Fixture("plain.txt"), &document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Just plain text,\nnot RTF {at all} \\par\n"));
    EXPECT_FALSE(fw::RtfToDocument(QStringLiteral("Grüße {\\b x}"), &document));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("Grüße {\\b x}"));
    EXPECT_FALSE(fw::RtfToDocument(QString(), &document));
    EXPECT_TRUE(document.isEmpty());
}

// ---------------------------------------------------------------------------

TEST(RtfReader, TextRules)
{
    // One row: a label for the failure trace, the RTF input and the expected plain text, both as
    // UTF-8 literals.
    struct Case {
        const char* name;
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {"escaped braces and backslash", R"({\rtf1 a\{b\}c\\d})", "a{b}c\\d"},
        {"\\u with one fallback by default", R"({\rtf1 caf\u233e!})", "café!"},
        {"\\uc2 drops two \\'hh fallbacks", R"({\rtf1\uc2 x\u8364\'80\'80y})", "x€y"},
        {"\\uc0 has no fallback", R"({\rtf1\uc0 \u8364 y})", "€y"},
        {"\\uc is scoped by its group", R"({\rtf1{\uc0 \u8364}\u233?})", "€é"},
        {"negative \\u are UTF-16 units", R"({\rtf1\u-10179?\u-8704?})", "😀"},
        {"a group ends the fallback", R"({\rtf1\uc3 {\u233}xyz})", "éxyz"},
        {"\\'hh in ANSI 1252", R"({\rtf1\ansi\ansicpg1252 \'80\'e4\'9f})", "€äŸ"},
        {"\\'hh in Mac Roman", R"({\rtf1\mac \'8a\'a7})", "äß"},
        {"\\'hh in another ANSI code page", R"({\rtf1\ansi\ansicpg1251 \'c0\'e1})", "Аб"},
        {"\\'hh without a code page is ANSI", R"({\rtf1 \'e9})", "é"},
        {"broken \\'h is dropped", R"({\rtf1 a\'zb\'4})", "azb"},
        {"unknown control words are ignored", R"({\rtf1\foo123\barbaz x\qux-5 y\zz})", "xy"},
        {"ignorable destinations are skipped", R"({\rtf1 a{\*\foo hidden {nested \} } more}b})", "ab"},
        {"known destinations are skipped",
         R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T}}a{\pict\pngblip 89504e47}b{\header H}c{\footnote F}})",
         "abc"},
        {"\\bin data is skipped whole", R"({\rtf1 a{\pict\bin4 }}{{}b})", "ab"},
        {"a field shows its result",
         R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt shown}}{\field{\fldinst PAGE}{\fldrslt 1}}})", "shown1"},
        {"special characters", R"({\rtf1 a\tab b\line c\~d\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\_})",
         "a\tb\nc d—–•‘’“”‑"},
        {"\\par separates paragraphs", R"({\rtf1 a\par b})", "a\nb"},
        {"a closing \\par opens no paragraph", R"({\rtf1 a\par})", "a"},
        {"an empty paragraph before the closing \\par", R"({\rtf1 a\par\par})", "a\n"},
        {"backslash and line end is a paragraph", "{\\rtf1 a\\\nb\\\r\nc}", "a\nb\nc"},
        {"line ends in the text are ignored", "{\\rtf1 a\r\nb\nc}", "abc"},
        {"the space after a control word is its delimiter", R"({\rtf1\b bold\b0  x})", "bold x"},
        {"optional hyphen is dropped", R"({\rtf1 hy\-phen})", "hyphen"},
        {"tables become tabs and lines", R"({\rtf1 a\cell b\cell\row c})", "a\tb\t\nc"},
        {"truncated in the text", R"({\rtf1 abc\b de)", "abcde"},
        {"truncated in \\'hh", R"({\rtf1 ab\'e)", "ab"},
        {"truncated in \\u", R"({\rtf1 ab\u)", "ab"},
        {"truncated in a skipped group", R"({\rtf1 ab{\*\x cd)", "ab"},
        {"text after the document is ignored", R"({\rtf1 a}b{\rtf1 c})", "a"},
        {"white space before the header", "\n  {\\rtf1 a}", "a"},
        {"\\u out of range", R"({\rtf1 a\u99999999999?b\u-99999?c})", "a\uFFFDb\uFFFDc"},
        {"NUL is dropped", R"({\rtf1 a\u0?b\'00c})", "abc"},
        {"code points of the document's own markers", R"({\rtf1 a\u65532?\u64976?b})", "a\uFFFD\uFFFDb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // PlainOf reads into a new document each time, so no state carries from one case to the
        // next.
        EXPECT_EQ(PlainOf(QString::fromUtf8(c.rtf)), QString::fromUtf8(c.text));
    }
}

TEST(RtfReader, AttributeRules)
{
    // \deff1 makes font B the default. f1's name skips the nested \*\panose and \*\falt groups,
    // and f2's name holds an escaped byte and escaped braces. In the colour table entries 0 and 3
    // are empty, entry 1 is (1,2,3) and entry 2 gives only red 255. The outer group stays open and
    // is closed after each body.
    const QString header = QStringLiteral(
        R"({\rtf1\deff1{\fonttbl{\f0\froman A;}{\f1\fswiss{\*\panose 00}B{\*\falt Z};}{\f2 Caf\'e9 \{x\};}})"
        R"({\colortbl;\red1\green2\blue3;\red255;;})");
    struct Case {
        const char* name;
        const char* body;
        const char* probe;
        Look look;
    };
    // Sizes come in half points: \fs30 gives 15 pt, \fs21 gives 10.5, \fs0 falls back to the 12 pt
    // default, and an overflowing number ends at 1000 pt. \cf2 gives #ff0000 because its missing
    // green and blue count as 0.
    const Case cases[] = {
        {"defaults: \\deff and 12 points", R"(x)", "x", {QStringLiteral("B"), 12}},
        {"every attribute",
         R"(\f0\fs30\b\i\ul\cf1 x)",
         "x",
         {QStringLiteral("A"), 15, true, true, true, QStringLiteral("#010203")}},
        {"groups restore", R"({\b\f0 x}y)", "y", {QStringLiteral("B"), 12}},
        {"\\plain resets", R"(\f0\b\i\ul\cf1 {\plain x})", "x", {QStringLiteral("B"), 12}},
        {"off switches", R"(\b\i\ul\cf1 a\b0\i0\ul0\cf0 x)", "x", {QStringLiteral("B"), 12}},
        {"\\ulnone", R"(\ul a\ulnone x)", "x", {QStringLiteral("B"), 12}},
        {"kinds of underline", R"(\uldb x)", "x", {QStringLiteral("B"), 12, false, false, true}},
        {"font name with escapes", R"(\f2 x)", "x", {QStringLiteral("Café {x}"), 12}},
        {"font not in the table", R"(\f9 x)", "x", {QStringLiteral("B"), 12}},
        {"colour with missing parts",
         R"(\cf2 x)",
         "x",
         {QStringLiteral("B"), 12, false, false, false, QStringLiteral("#ff0000")}},
        {"empty colour entry is automatic", R"(\cf3 x)", "x", {QStringLiteral("B"), 12}},
        {"colour beyond the table", R"(\cf99 x)", "x", {QStringLiteral("B"), 12}},
        {"size too large", R"(\fs99999999999999999999 x)", "x", {QStringLiteral("B"), 1000}},
        {"size 0 is the default", R"(\fs0 x)", "x", {QStringLiteral("B"), 12}},
        {"half points", R"(\fs21 x)", "x", {QStringLiteral("B"), 10.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        // The trailing brace closes the group the header opened.
        fw::RtfToDocument(header + QString::fromUtf8(c.body) + u'}', &document);
        EXPECT_EQ(LookAt(document, QString::fromUtf8(c.probe)), c.look);
    }
}

TEST(RtfReader, AlignmentBelongsToTheParagraphMark)
{
    QTextDocument document;
    // \qc centres a. \pard resets paragraph properties, so b is left. \qr and \qj then give right
    // for c and justify for d, which ends without a \par.
    fw::RtfToDocument(QStringLiteral(R"({\rtf1\qc a\par\pard b\par\qr c\par\qj d})"), &document);
    EXPECT_EQ(AlignmentAt(document, QStringLiteral("a")), Qt::AlignHCenter);
    EXPECT_EQ(AlignmentAt(document, QStringLiteral("b")), Qt::AlignLeft);
    EXPECT_EQ(AlignmentAt(document, QStringLiteral("c")), Qt::AlignRight);
    EXPECT_EQ(AlignmentAt(document, QStringLiteral("d")), Qt::AlignJustify);
}

TEST(RtfReader, EmptyParagraphKeepsTheAttributesOfItsMark)
{
    QTextDocument document;
    // Reading gives paragraph a, an empty paragraph and c. The empty one ends after \fs40 \b, so
    // its block character format is font A at 20 pt, bold, though it holds no character.
    fw::RtfToDocument(QStringLiteral(R"({\rtf1{\fonttbl{\f0 A;}}\f0 a\par\fs40\b\par c})"), &document);
    ASSERT_EQ(document.blockCount(), 3);
    EXPECT_EQ(LookOf(document.findBlockByNumber(1).charFormat()), (Look{QStringLiteral("A"), 20, true}));
}

// ---------------------------------------------------------------------------
// Hostile input: it never crashes, and time grows with the input's length
// only. Each pattern is read at two sizes, the larger sixteen times the
// smaller: linear work takes about 16 times as long (the slowest pattern,
// many paragraphs, 24 times on an idle machine), quadratic work 256 times.
// The bound of 64 times lies a factor of four from each.

struct Hostile {
    const char* name;
    std::function<QString(int)> make; // input of about n units
};

std::vector<Hostile> HostileInputs()
{
    // Puts an RTF header without a closing brace in front and repeats the pattern until the string
    // is at least n characters long, so the input ends inside the document group.
    auto repeat = [](const char* muster, int n) {
        const QString p = QString::fromLatin1(muster);
        QString s = QStringLiteral("{\\rtf1 ");
        s.reserve(n + 16);
        while (s.size() < n)
            s += p;
        return s;
    };
    // Each generator returns about n characters: n itself, or n plus a short header and tail.
    // Together they cover group depth, long numbers and words, many paragraphs, attribute
    // switches, table entries, escapes, skipped groups, a \bin count past the end and input with
    // no RTF header.
    return {
        {"deep nesting", [](int n) { return QStringLiteral("{\\rtf1 ") + QString(n, u'{') + QStringLiteral("x"); }},
        {"deep nesting closed",
         [](int n) { return QStringLiteral("{\\rtf1 ") + QString(n / 2, u'{') + QString(n / 2, u'}'); }},
        {"unbalanced closing", [](int n) { return QStringLiteral("{\\rtf1 a") + QString(n, u'}'); }},
        {"huge number", [](int n) { return QStringLiteral("{\\rtf1\\fs") + QString(n, u'9') + QStringLiteral(" x}"); }},
        {"endless control word",
         [](int n) { return QStringLiteral("{\\rtf1\\") + QString(n, u'a') + QStringLiteral(" x}"); }},
        {"many paragraphs", [=](int n) { return repeat("\\par ", n); }},
        {"many attribute changes", [=](int n) { return repeat("\\b a\\b0 b\\fs30 c\\fs24 ", n); }},
        {"many fonts", [=](int n) { return QStringLiteral("{\\rtf1{\\fonttbl") + repeat("{\\f1 A;}", n) + u'}'; }},
        {"many colours", [=](int n) { return QStringLiteral("{\\rtf1{\\colortbl") + repeat("\\red1;", n) + u'}'; }},
        {"many \\'hh", [=](int n) { return repeat("\\'e4", n); }},
        {"many \\u", [=](int n) { return repeat("\\u8364?", n); }},
        {"long skipped group", [=](int n) { return repeat("{\\*\\x a}{\\*\\y {b}}", n); }},
        {"unterminated skipped group", [=](int n) { return QStringLiteral("{\\rtf1{\\*\\x ") + repeat("{a}\\b ", n); }},
        {"\\bin beyond the end", [](int n) { return QStringLiteral("{\\rtf1\\bin999999999999 ") + QString(n, u'x'); }},
        {"plain text", [](int n) { return QString(n, u'x'); }},
    };
}

// CPU time of this thread: on a loaded machine (a CI runner, parallel test
// programs) the wall clock also counts the time the thread waited for a core.
qint64 ThreadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds are combined into one count of nanoseconds.
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Times reading followed by writing back, so both directions must stay linear. Keeping the smaller
// of two runs stops one disturbed run from counting; the written RTF is discarded.
qint64 ReadTime(const QString& input)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int i = 0; i < 2; ++i) {
        const qint64 start = ThreadCpuNanoseconds();
        QTextDocument document;
        fw::RtfToDocument(input, &document);
        fw::DocumentToRtf(&document);
        best = std::min(best, ThreadCpuNanoseconds() - start);
    }
    return best;
}

TEST(RtfReader, HostileInputStaysLinear)
{
    // The small input has 100,000 characters and the large one 1,600,000.
    const int small = 100'000;
    for (const Hostile& h : HostileInputs()) {
        SCOPED_TRACE(h.name);
        // The times are the thread's own CPU time, which waiting for a core
        // does not stretch; a busy machine can still stretch one reading
        // (caches, a shared core), and quadratic work misses the bound on
        // every try.
        const QString smallInput = h.make(small), largeInput = h.make(16 * small);
        qint64 t1 = 0, t16 = 0;
        bool linear = false;
        for (int attempt = 0; attempt < 5 && !linear; ++attempt) {
            t1 = ReadTime(smallInput);
            t16 = ReadTime(largeInput);
            // The bound is 64 times the small time plus 20 ms (20,000,000 ns) for timer noise on
            // fast reads. With t1 = 5 ms the bound is 340 ms: linear work near 80 ms passes, and
            // quadratic work near 1,280 ms fails. Up to five attempts run, stopping at the first
            // one that passes.
            linear = t16 < 64 * t1 + 20'000'000;
        }
        // Both times are printed in microseconds.
        EXPECT_TRUE(linear) << "small " << t1 / 1000 << " us, large " << t16 / 1000 << " us";
    }
}

TEST(RtfReader, HostileInputKeepsItsText)
{
    QTextDocument document;
    // HostileInputs()[0] is deep nesting: a million unclosed groups around one x must still read
    // to x.
    fw::RtfToDocument(HostileInputs()[0].make(1'000'000), &document); // a million open groups
    EXPECT_EQ(document.toPlainText(), QStringLiteral("x"));
    fw::RtfToDocument(QStringLiteral(R"({\rtf1\uc99999999 \u233 abc})"), &document);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("é")); // the fallback count is capped, not the text
}

} // namespace
