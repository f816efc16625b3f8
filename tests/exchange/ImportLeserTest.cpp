// The readers of the text-file and XML imports, from bytes to preview rows.

#include "exchange/ImportLeser.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

using ImportLeser::Zeile;

// The rows of the text preview, collected.
std::vector<Zeile> TextVorschau(QStringView text, const ImportLeser::Textform& form, const QList<int>& zuordnung)
{
    std::vector<Zeile> zeilen;
    // The reader hands each row over as a non-const reference, so the helper moves it into the
    // vector. The tests see the rows only through what this returns.
    ImportLeser::TextVorschau(text, form, zuordnung, [&zeilen](Zeile& zeile) { zeilen.push_back(std::move(zeile)); });
    return zeilen;
}

// Builds the file form of Textform around a separator given as Latin-1 bytes. The clipboard form,
// Textform::Zwischenablage, is tested further down.
ImportLeser::Textform Datei(const char* trenn)
{
    return ImportLeser::Textform::Datei(QString::fromLatin1(trenn));
}

// ---------------------------------------------------------------- text file

struct ZeilenFall {
    const char* name;
    QString text;
    // The expected lines of the split. In the clipboard test, each entry is instead one row's
    // cells joined with '|'.
    QStringList zeilen;
};

// TeileZeilen and ZaehleZeilen must agree in every case. "a\r\nb" has one line end and gives two
// lines, while "a\n\rb" has LF then CR, two ends, and so three lines. A final end adds no empty
// line, yet the empty text still counts as one line.
TEST(ImportLeserText, LinesEndAtCrLfAndCrLf)
{
    const std::vector<ZeilenFall> faelle = {
        {"empty text is one empty line", "", {""}},
        {"final LF adds no line", "a;b\n", {"a;b"}},
        {"final CR LF adds no line", "a\r\n", {"a"}},
        {"lone CR ends a line", "a;b\rc;d", {"a;b", "c;d"}},
        {"CR LF is one line end", "a\r\nb", {"a", "b"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"empty line in the middle", "a\n\nb", {"a", "", "b"}},
        {"only a line end", "\n", {""}},
        {"two CRs", "\r\r", {"", ""}},
        {"last line without end", "a\nb", {"a", "b"}},
        {"CR lines before a later LF", "a\rb\rc\nd\r\ne\rf", {"a", "b", "c", "d", "e", "f"}},
    };
    for (const ZeilenFall& f : faelle) {
        EXPECT_EQ(ImportLeser::TeileZeilen(f.text), f.zeilen) << f.name;
        EXPECT_EQ(ImportLeser::ZaehleZeilen(f.text), f.zeilen.size()) << f.name;
    }
}

TEST(ImportLeserText, FieldsSplitAtEverySeparatorWithoutQuoting)
{
    struct Fall {
        const char* name;
        QString zeile;
        QString trenn;
        QStringList felder;
    };
    const std::vector<Fall> faelle = {
        {"plain", "a;b;c", ";", {"a", "b", "c"}},
        {"trailing separator gives an empty last field", "a;b;", ";", {"a", "b", ""}},
        {"leading separator gives an empty first field", ";a", ";", {"", "a"}},
        {"quotation marks are ordinary characters", "\"x,y\",z", ",", {"\"x", "y\"", "z"}},
        {"no trimming", " a ; b ", ";", {" a ", " b "}},
        {"tab", "a\tb", "\t", {"a", "b"}},
        {"blank", "a b", " ", {"a", "b"}},
        {"empty line is one field", "", ";", {""}},
        {"empty separator leaves the line whole", "a;b", "", {"a;b"}},
    };
    // Splitting is plain text search. Quotes protect nothing, blanks are kept, and an empty
    // separator returns the whole line as one field rather than cutting at each character.
    for (const Fall& f : faelle) {
        EXPECT_EQ(ImportLeser::TeileFelder(f.zeile, f.trenn), f.felder) << f.name;
        // The preview splits the same way as the field count.
        EXPECT_EQ(ImportLeser::ZaehleFelder(f.zeile, f.trenn), f.felder.size()) << f.name;
    }
}

// Only the first line's fields count. "x\np;q;r" gives 1 although its second line has 3 fields, a
// lone CR also ends the first line, so "a;b;c\rd" gives 3, and an empty first line is one field.
TEST(ImportLeserText, FieldCountComesFromTheFirstLineAlone)
{
    EXPECT_EQ(ImportLeser::ZaehleFelder(u"x\np;q;r", QStringLiteral(";")), 1);
    EXPECT_EQ(ImportLeser::ZaehleFelder(u"a;b;c\rd", QStringLiteral(";")), 3);
    EXPECT_EQ(ImportLeser::ZaehleFelder(u"\na;b", QStringLiteral(";")), 1);
}

// Three leading bytes of a UTF-8 byte order mark are removed once, so a second mark stays as
// U+FEFF in the text. Without a mark the bytes are read as UTF-8, as the third check shows.
TEST(ImportLeserText, ByteOrderMarkIsDroppedOnce)
{
    EXPECT_EQ(ImportLeser::Dekodiere("\xEF\xBB\xBF"
                                     "a;b"),
              QStringLiteral("a;b"));
    EXPECT_EQ(ImportLeser::Dekodiere("\xEF\xBB\xBF\xEF\xBB\xBF"
                                     "a"),
              QStringLiteral("\uFEFFa"));
    EXPECT_EQ(ImportLeser::Dekodiere("\xC3\xA4"), QStringLiteral("\u00E4"));
}

TEST(ImportLeserText, PreviewTakesTheAllocatedFields)
{
    // Columns 1 to 3 take fields 1 to 3, column 4 nothing, column 5 a field
    // beyond every line.
    const QList<int> zuordnung = {1, 2, 3, 0, 7};
    // zuordnung gives a one-based field number for each column and 0 for an unassigned one. Field
    // 7 lies past every line, so column 5 is empty but still belegt, and only the 0 column has
    // belegt false. The short line "g" fills only its first cell.
    const std::vector<Zeile> zeilen = TextVorschau(u"a;b;c\nd;;f\ng", Datei(";"), zuordnung);
    ASSERT_EQ(zeilen.size(), 3u);
    EXPECT_EQ(zeilen[0].zellen, (QStringList{"a", "b", "c", "", ""}));
    EXPECT_EQ(zeilen[1].zellen, (QStringList{"d", "", "f", "", ""}));
    EXPECT_EQ(zeilen[2].zellen, (QStringList{"g", "", "", "", ""}));
    for (const Zeile& z : zeilen)
        EXPECT_EQ(z.belegt, (QList<bool>{true, true, true, false, true}));
    // nummer counts lines from 1, so the third line has 3.
    EXPECT_EQ(zeilen[2].nummer, 3);
}

TEST(ImportLeserText, PreviewOfAnEmptyFileIsOneEmptyRow)
{
    // The empty text is one empty line, as TeileZeilen gives, so the preview still has one row.
    // Both columns are belegt because both have a field number.
    const std::vector<Zeile> zeilen = TextVorschau(u"", Datei(";"), {1, 2});
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_EQ(zeilen[0].zellen, (QStringList{"", ""}));
    EXPECT_EQ(zeilen[0].belegt, (QList<bool>{true, true}));
}

TEST(ImportLeserText, SwappedAllocationAndEmptySeparator)
{
    // {2, 1} puts field 2 into column 1, so the second line "c;d" becomes {"d", "c"}. The final CR
    // LF adds no third row.
    std::vector<Zeile> zeilen = TextVorschau(u"a;b\r\nc;d\r\n", Datei(";"), {2, 1});
    ASSERT_EQ(zeilen.size(), 2u);
    EXPECT_EQ(zeilen[1].zellen, (QStringList{"d", "c"}));
    // With an empty separator the whole line is field 1, so column 2 asks for a missing field 2
    // and gets an empty cell.
    zeilen = TextVorschau(u"a;b", Datei(""), {1, 2});
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_EQ(zeilen[0].zellen, (QStringList{"a;b", ""}));
}

// The preview cuts as TeileFelder does, also at a separator of more than one
// character.
TEST(ImportLeserText, PreviewCutsAtASeparatorOfSeveralCharacters)
{
    // In "a::b:c::" a single colon is no separator, so "b:c" stays one field and the trailing "::"
    // makes an empty third field. The line "::" gives two empty fields, and column 3 is empty as
    // well.
    const std::vector<Zeile> zeilen = TextVorschau(u"a::b:c::\n::", Datei("::"), {1, 2, 3});
    ASSERT_EQ(zeilen.size(), 2u);
    EXPECT_EQ(zeilen[0].zellen, (QStringList{"a", "b:c", ""}));
    EXPECT_EQ(zeilen[0].zellen, ImportLeser::TeileFelder(QStringLiteral("a::b:c::"), QStringLiteral("::")));
    EXPECT_EQ(zeilen[1].zellen, (QStringList{"", "", ""}));
}

// Recurring values are shared between rows; each cell must still be its own
// line's field, also in a column with more different values than are shared,
// in two columns that take the same field, and after a cell is changed.
TEST(ImportLeserText, EveryCellIsItsOwnLinesFieldWhereValuesRecur)
{
    QString text;
    // This builds 200 lines. Field 1 is always "same", field 2 cycles through 40 values, field 3
    // differs on every line, and field 4 is "x" except where i % 3 == 0, where it is empty.
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("same;v%1;w%2;%3\n").arg(i % 40).arg(i).arg(i % 3 ? QStringLiteral("x") : QString());
    // Column 5 reads field 2 again, so two columns take the same field.
    std::vector<Zeile> zeilen = TextVorschau(text, Datei(";"), {1, 2, 3, 4, 2});
    ASSERT_EQ(zeilen.size(), 200u);
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const QString v = QStringLiteral("v%1").arg(i % 40);
        EXPECT_EQ(zeilen[size_t(i)].zellen, (QStringList{QStringLiteral("same"), v, QStringLiteral("w%1").arg(i),
                                                         i % 3 ? QStringLiteral("x") : QString(), v}));
    }
    // If rows shared one stored value, changing row 0's cell would show in row 1 too.
    zeilen[0].zellen[0] = QStringLiteral("changed");
    EXPECT_EQ(zeilen[1].zellen[0], QStringLiteral("same"));
}

// The clipboard's form: lines end at LF alone, fields at tabs, and the
// first empty line ends the data; the count agrees with the rows.
TEST(ImportLeserText, TheClipboardsFormEndsAtTheFirstEmptyLine)
{
    const std::vector<ZeilenFall> faelle = {
        {"empty text", "", {}},
        {"a leading line end", "\nA", {}},
        {"final LF adds no row", "A\tB\nC\n", {"A|B", "C|"}},
        {"an empty line ends the data", "A\n\nB", {"A|"}},
        {"CR stays in its line", "A\tB\r\nC\rD", {"A|B\r", "C\rD|"}},
        {"blanks and tabs are a line", "  \n\t\t", {"  |", "|"}},
    };
    for (const ZeilenFall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The columns are {1, 2}, so "A\tB\nC\n" gives "A|B" and "C|". A leading LF is an empty
        // first line and ends the data before any row, so "\nA" gives nothing. CR is an ordinary
        // character in this form.
        const std::vector<Zeile> zeilen = TextVorschau(f.text, ImportLeser::Textform::Zwischenablage(), {1, 2});
        QStringList gelesen;
        for (const Zeile& z : zeilen) {
            gelesen << z.zellen.join(QLatin1Char('|'));
            // Each row's number equals its position from 1, since no line before the end is
            // skipped.
            EXPECT_EQ(z.nummer, gelesen.size());
        }
        EXPECT_EQ(gelesen, f.zeilen);
        // In this form ZaehleZeilen counts only the lines before the first empty one, so it
        // matches the rows of the preview.
        EXPECT_EQ(ImportLeser::ZaehleZeilen(f.text, ImportLeser::Textform::Zwischenablage()), f.zeilen.size());
    }
}

// ---------------------------------------------------------------- XML

const QStringList Spalten = {"Categorie1", "Categorie2", "Type", "Title", "Text"};

int Spalte(const QString& name)
{
    // This is the column matcher handed to LeseXML. It gives the index of a field name in Spalten
    // regardless of case, or -1 for an unknown name, whose field the reader then drops.
    for (qsizetype k = 0; k < Spalten.size(); ++k)
        if (Spalten.at(k).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(k);
    return -1;
}

struct XMLErgebnis {
    bool gelesen = false;
    std::vector<Zeile> zeilen;
};

XMLErgebnis Lies(const QByteArray& xml)
{
    XMLErgebnis e;
    // Reads with "Liste" as the name of the list element and five columns, and puts the rows into
    // e.zeilen.
    e.gelesen = ImportLeser::LeseXML(xml, QStringLiteral("Liste"), static_cast<int>(Spalten.size()), Spalte, e.zeilen);
    return e;
}

// The cells of a row as "Title=x" for each filled cell, so a table states
// what a row holds in one line.
QStringList Belegt(const Zeile& z)
{
    QStringList aus;
    // Unfilled cells are left out, so {} stands for a record without a filled cell. A filled cell
    // with empty text shows as "Title=".
    for (qsizetype k = 0; k < z.zellen.size(); ++k)
        if (z.belegt.at(k))
            aus << Spalten.at(k) + u'=' + z.zellen.at(k);
    return aus;
}

struct XMLFall {
    const char* name;
    QByteArray xml;
    std::vector<QStringList> zeilen; // the filled cells of each row
};

TEST(ImportLeserXML, TreeRules)
{
    // Only a list element that is a direct child of the root is read. Each child node of it is one
    // record, comments and text included, except whitespace-only text. A record's fields are its
    // child elements, matched through Spalte.
    const std::vector<XMLFall> faelle = {
        {"the export's form",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Mac-Zolvo><Liste><Zeile><Type>Error</Type><Title>a &#38; "
         "b</Title></Zeile><Zeile></Zeile></Liste></Mac-Zolvo>",
         {{"Type=Error", "Title=a & b"}, {}}},
        {"a root that is the list itself gives nothing", "<Liste><Zeile><Title>x</Title></Zeile></Liste>", {}},
        {"a list deeper than below the root is not found",
         "<r><a><Liste><Zeile><Title>x</Title></Zeile></Liste></a></r>",
         {}},
        {"the list's name ignores case", "<r><LISTE><z><Title>x</Title></z></LISTE></r>", {{"Title=x"}}},
        {"field names ignore case through the column matcher",
         "<r><Liste><z><title>x</title></z></Liste></r>",
         {{"Title=x"}}},
        {"a comment is an empty record", "<r><Liste><!-- c --><z><Title>x</Title></z></Liste></r>", {{}, {"Title=x"}}},
        {"a text node is an empty record", "<r><Liste>text<z><Title>x</Title></z></Liste></r>", {{}, {"Title=x"}}},
        {"whitespace between elements is no record",
         "<r>\n <Liste>\n  <z>\n   <Title>x</Title>\n  </z>\n </Liste>\n</r>",
         {{"Title=x"}}},
        {"an empty field element leaves its cell empty", "<r><Liste><z><Title/><Type></Type></z></Liste></r>", {{}}},
        {"a field of text and an element is skipped", "<r><Liste><z><Title>a<b>c</b></Title></z></Liste></r>", {{}}},
        {"a field whose one child is an element is empty but filled",
         "<r><Liste><z><Title><b>c</b></Title></z></Liste></r>",
         {{"Title="}}},
        {"the later of two equal fields wins",
         "<r><Liste><z><Title>1</Title><title>2</title></z></Liste></r>",
         {{"Title=2"}}},
        {"unknown fields and attributes are dropped",
         "<r a=\"1\"><Liste b=\"2\"><z c=\"3\"><Foo>x</Foo><Title d=\"4\">y</Title></z></Liste></r>",
         {{"Title=y"}}},
        {"references resolve, nothing else is decoded",
         "<r><Liste><z><Title>&#150;&#228;&lt;&amp;#60;</Title></z></Liste></r>",
         {{QStringLiteral("Title=\u0096\u00E4<&#60;")}}},
        {"text is neither trimmed nor split at CDATA",
         "<r><Liste><z><Title> a <![CDATA[<b>]]></Title><Text>&#160;</Text></z></Liste></r>",
         {{QStringLiteral("Title= a <b>"), QStringLiteral("Text=\u00A0")}}},
        {"whitespace-only values are no value", "<r><Liste><z><Title>  </Title></z></Liste></r>", {{}}},
        {"two lists in document order",
         "<r><Liste><z><Title>1</Title></z></Liste><x/><Liste><z><Title>2</Title></z></Liste></r>",
         {{"Title=1"}, {"Title=2"}}},
        {"records of other names and kinds count", "<r><Liste><a><Type>t</Type></a><b/></Liste></r>", {{"Type=t"}, {}}},
    };
    // Every case here is well-formed, so reading succeeds even where no row comes out.
    for (const XMLFall& f : faelle) {
        const XMLErgebnis e = Lies(f.xml);
        EXPECT_TRUE(e.gelesen) << f.name;
        ASSERT_EQ(e.zeilen.size(), f.zeilen.size()) << f.name;
        for (size_t i = 0; i < e.zeilen.size(); ++i)
            EXPECT_EQ(Belegt(e.zeilen[i]), f.zeilen[i]) << f.name << ", row " << i;
    }
}

TEST(ImportLeserXML, RecordNumbersCountAcrossLists)
{
    // The comment is the second record of the first list, so the lone record of the second list is
    // number 3: numbers run on across lists.
    const XMLErgebnis e = Lies("<r><Liste><z/><!--c--></Liste><Liste><z/></Liste></r>");
    ASSERT_EQ(e.zeilen.size(), 3u);
    EXPECT_EQ(e.zeilen[0].nummer, 1);
    EXPECT_EQ(e.zeilen[1].nummer, 2);
    EXPECT_EQ(e.zeilen[2].nummer, 3);
}

TEST(ImportLeserXML, RefusedDocumentsGiveNoRowsAtAll)
{
    const std::vector<std::pair<const char*, QByteArray>> faelle = {
        {"malformed after good records", "<r><Liste><z><Title>x</Title></z><z><Title>y</Title></Liste></r>"},
        {"not closed", "<r><Liste><z><Title>x</Title></z>"},
        {"empty file", ""},
        {"not XML", "a;b;c\n"},
        {"undeclared entity", "<r><Liste><z><Title>&foo;</Title></z></Liste></r>"},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<r><Liste><z><Title>&b;</Title></z></Liste></r>"},
        {"external entity",
         "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r><Liste><z><Title>&x;</Title></z></Liste></r>"},
        {"document type without entities", "<!DOCTYPE r><r><Liste><z><Title>x</Title></z></Liste></r>"},
    };
    for (const auto& [name, xml] : faelle) {
        // zeilen starts with one row, so the check below shows that a refused read empties it
        // instead of leaving old rows.
        std::vector<Zeile> zeilen(1);
        // A document is refused as a whole. A malformed tail drops the good records before it, and
        // a document type declaration is refused even without entities.
        EXPECT_FALSE(ImportLeser::LeseXML(xml, QStringLiteral("Liste"), 5, Spalte, zeilen)) << name;
        EXPECT_TRUE(zeilen.empty()) << name;
    }
}

TEST(ImportLeserXML, ReadingStopsAtTheRecordPastTheMost)
{
    // Every child of a list counts, across the lists; past the most the
    // document gives no rows, and that is told apart from a broken one.
    const QByteArray xml = "<r><Liste><z><Title>a</Title></z><!-- b --></Liste><x/><Liste><z/></Liste></r>";
    struct Fall {
        qint64 hoechstens;
        bool gelesen;
        size_t zeilen;
        bool zuViele;
    };
    // With a most of 3, all three records fit: the element, the comment, and the second list's
    // element. With 2, the third record is past the most, so the read returns false with zuViele
    // set and no rows. With 0, it stops at the first record.
    for (const Fall& f : {Fall{3, true, 3, false}, Fall{2, false, 0, true}, Fall{0, false, 0, true}}) {
        std::vector<Zeile> zeilen;
        // zuViele starts opposite to the expected value, so the check proves that LeseXML writes
        // it.
        bool zuViele = !f.zuViele;
        EXPECT_EQ(ImportLeser::LeseXML(xml, QStringLiteral("Liste"), 5, Spalte, zeilen, f.hoechstens, &zuViele),
                  f.gelesen)
            << f.hoechstens;
        EXPECT_EQ(zeilen.size(), f.zeilen) << f.hoechstens;
        EXPECT_EQ(zuViele, f.zuViele) << f.hoechstens;
    }
    bool zuViele = true;
    std::vector<Zeile> zeilen;
    // A broken document below the most returns false with zuViele cleared, which is how the caller
    // tells it apart from too many records.
    EXPECT_FALSE(ImportLeser::LeseXML("<r><Liste><z>", QStringLiteral("Liste"), 5, Spalte, zeilen, 3, &zuViele));
    EXPECT_FALSE(zuViele);
}

} // namespace
