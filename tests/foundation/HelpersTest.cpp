/*
 * Tests the foundation's small helpers, each in a fresh program from FoundationTest. The
 * StringUtils text conversions are checked, as are the FileTypes registry and the Hilfsroutinen
 * browser and user-guide helpers, and how a database row is loaded into a text document. Several
 * tests walk a table of input and expected result, with SCOPED_TRACE naming the failing case. The
 * browser test reads what reached the opener from a scripted seam opened anew for each address.
 * The guide and styled-text tests set up their own file beside the executable or their own table
 * in a throwaway SQLite database.
 */
#include "FoundationFixture.h"

#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "platform/controls/StyledTextArea.h"
#include "support/Databases.h"
#include "support/ScriptedSeam.h"
#include "support/Werkzeuge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextEdit>

namespace {

class TextHelpers : public FoundationTest {};

TEST_F(TextHelpers, ColumnLetters)
{
    // Column numbers start at 1 and have no zero digit. 26 is Z, so 27 rolls over to AA and 53 =
    // 2*26+1 gives BA. 702 = 26*26+26 is ZZ, the last two-letter name.
    const std::pair<int, const char*> cases[] = {{1, "A"},   {2, "B"},   {26, "Z"},  {27, "AA"},
                                                 {52, "AZ"}, {53, "BA"}, {702, "ZZ"}};
    for (const auto& [n, letters] : cases) {
        SCOPED_TRACE(n);
        EXPECT_EQ(StringUtils::GetSpaltenName(n), QString::fromLatin1(letters));
    }
}

TEST_F(TextHelpers, NumberTest)
{
    // As these cases pin it, IstZahl accepts ASCII digits with minus signs anywhere, so the empty
    // text and a lone minus count as numbers. A decimal point, a blank, a letter or digits of
    // another script make it false.
    const std::pair<const char*, bool> cases[] = {{"", true},     {"-", true},    {"12-34", true}, {"0123", true},
                                                  {"1.5", false}, {"1 2", false}, {"12a", false},  {"١٢", false}};
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(StringUtils::IstZahl(QString::fromUtf8(text)), want);
    }
}

TEST_F(TextHelpers, TitleOfAWebAddress)
{
    struct Case {
        const char* rule;
        const char* address;
        const char* title; // the title after the call, starting from "old"
    };
    // URL2Titel drops an http or https scheme in any case and looks at the rest. It writes the
    // title only when that rest is longer than seven characters: "abcd.de" (7) leaves "old", while
    // "abcde.de" (8) becomes the title. The rest is then cut at its first slash, so a rest that
    // starts with a slash passes the length check and overwrites the title with nothing.
    const Case cases[] = {
        {"host of 12 characters and a path", "http://www.abcd.com/x/y.html", "www.abcd.com"},
        {"short host leaves the title", "http://abc.de", "old"},
        {"rest of exactly 7 characters leaves it", "http://abcd.de", "old"},
        {"rest of 8 characters is taken", "http://abcde.de", "abcde.de"},
        {"no scheme, cut at the first slash", "example.org/page", "example.org"},
        {"capital scheme", "HTTP://www.abcd.com/x", "www.abcd.com"},
        {"https", "https://www.abcd.com/x", "www.abcd.com"},
        {"rest beginning with a slash gives empty", "http:///www.abcd.com", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Starting from a known value lets a case that leaves the title untouched show as "old"
        // rather than as an empty text.
        QString title = QStringLiteral("old");
        StringUtils::URL2Titel(QString::fromUtf8(c.address), title);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
    }
}

TEST_F(TextHelpers, RemovalAndPaths)
{
    using namespace StringUtils;
    // Both \n and \r are removed, so a CRLF pair vanishes entirely.
    EXPECT_EQ(EntferneZeilenumbruch(QStringLiteral("a\nb\r\nc")), QStringLiteral("abc"));
    // EntferneZeichen removes every occurrence of the character in both cases, as "Aha" losing its
    // A and its a shows. An empty set of characters leaves the text as it was.
    EXPECT_EQ(EntferneZeichen(QStringLiteral("Banana Split"), QStringLiteral("a")), QStringLiteral("Bnn Split"));
    EXPECT_EQ(EntferneZeichen(QStringLiteral("Aha"), QStringLiteral("a")), QStringLiteral("h"));
    EXPECT_EQ(EntferneZeichen(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
    // The backslash that shell-escapes a blank or a parenthesis is stripped; the path is otherwise
    // kept.
    EXPECT_EQ(ShellPathKorrektur(QStringLiteral("/a\\ b/c\\(1\\)")), QStringLiteral("/a b/c(1)"));
    // The escaped byte sequences turn into the letters of the expected path, and a path without
    // escapes passes through unchanged.
    EXPECT_EQ(ShellPathDecode(QStringLiteral("/Users/Ma\\314\\210rz/Gru\\314\\210\\303\\237e/O\\314\\210l")),
              QStringLiteral("/Users/März/Grüße/Öl"));
    EXPECT_EQ(ShellPathDecode(QStringLiteral("/plain/path")), QStringLiteral("/plain/path"));
    // An accented e is not one of the decoded letters; lower/upper case counts.
    EXPECT_EQ(ShellPathDecode(QStringLiteral("e\\314\\201 A\\314\\210")), QStringLiteral("e\\314\\201 Ä"));
    EXPECT_EQ(GetResourceOrdner(), QStringLiteral("Resources"));
    // For the empty text and a small RTF text alike, both Linux RTF corrections and
    // BereinigeDateiname return their input unchanged.
    for (const QString& s : {QString(), QStringLiteral("{\\rtf1 x}")}) {
        EXPECT_EQ(KorrLinuxFromRTF(s), s);
        EXPECT_EQ(KorrLinuxToRTF(s), s);
        EXPECT_EQ(BereinigeDateiname(s), s);
    }
}

class FileTypeRegistry : public FoundationTest {};

TEST_F(FileTypeRegistry, EightTypesInOrderWithTheirCodesAndFilters)
{
    FileTypes::_Initialize();
    FileTypes::_Initialize(); // start-up calls it once; a second call must not double the list
    struct Want {
        const FileTypes::FileType* type;
        const char *name, *extension, *macType, *creator, *uti;
    };
    // Table order is the registration order that AllFileTypes must return. An empty string means a
    // blank field, as for the Preferences extension and every UTI but the image's.
    const Want want[] = {
        {FileTypes::TextDatei(), "TextDatei", ".txt", "TEXT", "ttxt", ""},
        {FileTypes::XMLDatei(), "XML-Datei", ".xml", "TEXT", "????", ""},
        {FileTypes::Datenbank(), "Datenbank", ".rsd", "RSdb", "ZoVo", ""},
        {FileTypes::HTMLDatei(), "HTML-Datei", ".html", "HTML", "????", ""},
        {FileTypes::PDFDatei(), "PDF-Datei", ".pdf", "PDF ", "????", ""},
        {FileTypes::Preference(), "Preferences", "", "Pref", "ZoVo", ""},
        {FileTypes::Bilddatei(), "Bild", ".png", "PNGf", "ogle", "public.png"},
        {FileTypes::SyncDatei(), "Synchronize", ".zvx", "ZVX", "", ""},
    };
    // ASSERT rather than EXPECT, so the indexed loop below never reads past a shorter list.
    ASSERT_EQ(FileTypes::AllFileTypes().size(), 8);
    for (int i = 0; i < 8; ++i) {
        const Want& w = want[i];
        SCOPED_TRACE(w.name);
        ASSERT_NE(w.type, nullptr);
        EXPECT_EQ(FileTypes::AllFileTypes()[i], w.type);
        EXPECT_EQ(w.type->Name, QString::fromLatin1(w.name));
        EXPECT_EQ(w.type->Extension, QString::fromLatin1(w.extension));
        EXPECT_EQ(w.type->MacType, QString::fromLatin1(w.macType));
        EXPECT_EQ(w.type->MacCreator, QString::fromLatin1(w.creator));
        EXPECT_EQ(w.type->UniformTypeIdentifier, QString::fromLatin1(w.uti));
        EXPECT_TRUE(w.type->MimeType.isEmpty());
        EXPECT_TRUE(w.type->ConformsTo.isEmpty());
        EXPECT_TRUE(w.type->Imported);
        // Registered looks a type up by its Name and must return the very object the accessor
        // gives, compared by pointer.
        EXPECT_EQ(FileTypes::Registered(w.type->Name), w.type);
    }
    // Converting to text again registers nothing new.
    EXPECT_EQ(FileTypes::ToText(*FileTypes::Bilddatei()), QStringLiteral("Bild"));
    EXPECT_EQ(FileTypes::ToText(*FileTypes::Bilddatei()), QStringLiteral("Bild"));
    EXPECT_EQ(FileTypes::RegisteredNames().size(), 8);

    // Filters keeps the order asked for, and FilterText renders each as "Name (*ext)" joined by
    // ";;". A type without an extension and a name never registered both yield a filter with no
    // extensions.
    EXPECT_EQ(fw::FilterText(FileTypes::Filters({QStringLiteral("Datenbank"), QStringLiteral("Bild")})),
              QStringLiteral("Datenbank (*.rsd);;Bild (*.png)"));
    EXPECT_TRUE(FileTypes::Filter(QStringLiteral("Preferences")).extensions.isEmpty());
    EXPECT_TRUE(FileTypes::Filter(QStringLiteral("Nobody")).extensions.isEmpty());
}

class PlatformHelpers : public FoundationTest {};

// The address reaches the opener as the user wrote it, "http://" put in
// front unless it starts with a web or mail scheme; nothing else of it
// changes. A stored address can never hand the opener another scheme.
TEST_F(PlatformHelpers, BrowserGetsTheAddressAsWrittenWithASchemeWhenItHasNone)
{
    const std::pair<const char*, const char*> cases[] = {
        {"www.example.org/page", "http://www.example.org/page"},
        {"HTTPS://www.example.org", "HTTPS://www.example.org"},
        {"HTTPS://x.org/a", "HTTPS://x.org/a"},
        {"http://example.org", "http://example.org"},
        {"ftp://example.org", "http://ftp://example.org"},
        {"see https://example.org", "http://see https://example.org"},
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"javascript:alert(1)//http://x", "http://javascript:alert(1)//http://x"},
        {"file:///usr/share/applications/x.desktop?http://", "http://file:///usr/share/applications/x.desktop?http://"},
        {"", "http://"},
        {"x.org/a b", "http://x.org/a b"},
        {"http://my host/Ä?q=1 2", "http://my host/Ä?q=1 2"},
    };
    for (const auto& [address, opened] : cases) {
        SCOPED_TRACE(address);
        // A fresh SeamScope per case keeps shown down to this case's single call. The seam records
        // an opened address with the "url: " prefix.
        testsupport::SeamScope seam;
        Hilfsroutinen::StarteBrowser(QString::fromUtf8(address));
        ASSERT_EQ(seam->shown.size(), 1);
        EXPECT_EQ(seam->shown[0], QStringLiteral("url: ") + QString::fromUtf8(opened));
    }
    EXPECT_EQ(Hilfsroutinen::GetTargetOS(), 2);
}

TEST_F(PlatformHelpers, UserGuideIsLookedForUnderItsLocalisedName)
{
    // The guide is looked for in a Resources folder beside the executable; mkpath creates it when
    // the build tree has none.
    const QDir resources(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Resources")));
    ASSERT_TRUE(QDir().mkpath(resources.path()));
    const QString name = QStringLiteral("Benutzerhandbuch-test.pdf");
    // Removing the file first keeps the negative check below independent of anything an earlier
    // run left there.
    QFile::remove(resources.filePath(name));
    // The loaded translation points GlobaleDaten.DokuDatei at a test-only name, so only the file
    // this test creates can satisfy the lookup.
    ASSERT_TRUE(testsupport::LadeUebersetzung("GlobaleDaten.DokuDatei\t" + name.toUtf8() + "\n"));

    EXPECT_FALSE(Hilfsroutinen::GetDokuAvailable());
    QFile guide(resources.filePath(name));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();
    // GetDokuAvailable looks at the disk on each call, so the same call turns true once an empty
    // file of that name exists.
    EXPECT_TRUE(Hilfsroutinen::GetDokuAvailable());
    QFile::remove(resources.filePath(name));
}

} // namespace

namespace {

class StyledText : public FoundationTest {};

TEST_F(StyledText, StyledColumnWinsPlainOtherwiseEmptyWithoutRowSet)
{
    // The table has only the id and the two text columns that SetzeStyledText is told to read.
    testsupport::SQLiteTestDatabase db;
    auto conn = db.Connect();
    conn->SQLExecute(QStringLiteral("create table Projekte (ID varchar, Textfeld varchar, TextStyled varchar)"));
    const QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 styled \\b bold\\b0}");
    // Row 1 has an empty styled column and row 2 carries RTF, so one row set exercises both the
    // plain and the styled branch.
    conn->SQLExecute(QStringLiteral("insert into Projekte values (?, ?, ?)"),
                     {QStringLiteral("1"), QStringLiteral("plain text"), QString()});
    conn->SQLExecute(QStringLiteral("insert into Projekte values (?, ?, ?)"),
                     {QStringLiteral("2"), QStringLiteral("plain text"), rtf});
    fw::RowSet rs = conn->SQLSelect(QStringLiteral("select * from Projekte order by ID"));
    QTextEdit plainArea;
    fw::StyledTextArea styledArea;
    // The same checks run on a plain QTextEdit and on StyledTextArea reached through its QTextEdit
    // base.
    for (QTextEdit* area : {&plainArea, static_cast<QTextEdit*>(&styledArea)}) {
        const auto setze = [&](const fw::RowSet* zeile) {
            // Text typed beforehand must be replaced rather than appended to.
            area->insertPlainText(QStringLiteral("typed before"));
            StringUtils::SetzeStyledText(zeile, QStringLiteral("Textfeld"), QStringLiteral("TextStyled"),
                                         area->document());
            // Loading an entry is no edit the user could undo.
            EXPECT_FALSE(area->document()->isUndoAvailable());
        };
        rs.MoveFirst();
        setze(&rs);
        EXPECT_EQ(area->toPlainText(), QStringLiteral("plain text"));
        rs.MoveNext();
        setze(&rs);
        EXPECT_EQ(area->toPlainText(), QStringLiteral("styled bold"));
        QTextCursor c(area->document());
        // The position is one past the start of "bold" because a cursor's charFormat is that of
        // the character before it.
        c.setPosition(area->toPlainText().indexOf(QStringLiteral("bold")) + 1);
        EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
        // A null row set empties the document, even after styled content.
        setze(nullptr);
        EXPECT_EQ(area->toPlainText(), QString());
    }
}

} // namespace
