// What the documents list reads from outside: the data of a drop as Linux
// file managers and browsers send it, the file references of stored shell
// paths, and the pattern that narrows the scan of a folder change.

#include "documents/DokuAblage.h"
#include "documents/DateiVerweis.h"
#include "documents/DokuPfade.h"
#include "foundation/StringUtils.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace {

using Art = DokuAblage::Art;

// One offered format of a drop: the MIME type and its raw bytes, set on a QMimeData in the order
// the case lists them.
struct Format {
    const char* mime;
    QByteArray data;
};

TEST(DokuAblage, ReadsWhatFileManagersAndBrowsersDrop)
{
    // Two file URLs with CRLF line ends, shared by the two cases that differ only in their
    // text/plain.
    const QByteArray zwei = "file:///home/me/Docs/a%20b.pdf\r\nfile:///home/me/x.txt\r\n";
    struct Case {
        const char* what;
        std::vector<Format> formats;
        Art art;
        QString text;
        QStringList dateien;
    };
    // File URLs win over a text that repeats them as URLs or as plain paths. Text wins when the
    // URL list also holds a web address, which gives Notiz "two things". Without text, the web
    // item is dropped and 1.txt and 3.txt stay. A capitalised WWW still reads as an address, an
    // ftp scheme reads as a note, and a lone web URL with no text gives Nichts.
    const Case cases[] = {
        {"file manager: a URL list alone",
         {{"text/uri-list", "file:///home/me/Docs/a%20b.pdf\r\n"}},
         Art::Dateien,
         {},
         {"/home/me/Docs/a b.pdf"}},
        {"file manager: the files as text too",
         {{"text/uri-list", zwei}, {"text/plain", "file:///home/me/Docs/a%20b.pdf\nfile:///home/me/x.txt"}},
         Art::Dateien,
         {},
         {"/home/me/Docs/a b.pdf", "/home/me/x.txt"}},
        {"file manager: plain paths as text",
         {{"text/uri-list", zwei}, {"text/plain", "/home/me/Docs/a b.pdf\n/home/me/x.txt"}},
         Art::Dateien,
         {},
         {"/home/me/Docs/a b.pdf", "/home/me/x.txt"}},
        {"browser: a link",
         {{"text/uri-list", "https://www.example.com/a\r\n"},
          {"text/plain", "https://www.example.com/a"},
          {"text/html", "<a href=\"https://www.example.com/a\">a</a>"}},
         Art::Adresse,
         "https://www.example.com/a",
         {}},
        {"selected text: an address in capitals",
         {{"text/plain", "WWW.example.com/a"}},
         Art::Adresse,
         "WWW.example.com/a",
         {}},
        {"selected text: another scheme",
         {{"text/plain", "ftp://example.org/file.txt"}},
         Art::Notiz,
         "ftp://example.org/file.txt",
         {}},
        {"text before files when not all URLs are files",
         {{"text/uri-list", "file:///home/me/x.txt\r\nhttps://example.com/\r\n"}, {"text/plain", "two things"}},
         Art::Notiz,
         "two things",
         {}},
        {"an item without a file is skipped",
         {{"text/uri-list", "file:///home/me/1.txt\r\nhttps://example.com/\r\nfile:///home/me/3.txt\r\n"}},
         Art::Dateien,
         {},
         {"/home/me/1.txt", "/home/me/3.txt"}},
        {"a picture alone", {{"image/png", QByteArray("\x89PNG\r\n", 6)}}, Art::Nichts, {}, {}},
        {"an empty text", {{"text/plain", ""}}, Art::Nichts, {}, {}},
        {"a web address without text", {{"text/uri-list", "https://example.com/\r\n"}}, Art::Nichts, {}, {}},
    };
    // SCOPED_TRACE names the failing case, since every case shares the same three expectations.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh QMimeData for each case, so that no format of the case before can leak into the
        // reading.
        QMimeData daten;
        for (const Format& f : c.formats)
            daten.setData(QString::fromLatin1(f.mime), f.data);
        const DokuAblage ablage = DokuAblage::Lies(daten);
        EXPECT_EQ(ablage.art, c.art);
        EXPECT_EQ(ablage.Text, c.text);
        EXPECT_EQ(ablage.Dateien, c.dateien);
    }
}

// ShellForm puts a backslash before blanks, parentheses, the characters & ; | $ ` ' " and the
// backslash itself, and leaves non-ASCII letters as they are. AusShellForm undoes this, so every
// pair must round-trip both ways: "/tmp/back\slash" becomes "/tmp/back\\slash" and back.
TEST(DateiVerweis, ShellFormEscapesBlanksAndShellCharacters)
{
    const std::pair<QString, QString> cases[] = {
        {"/home/me/plain.txt", "/home/me/plain.txt"},
        {"/home/me/My Notes (old).txt", "/home/me/My\\ Notes\\ \\(old\\).txt"},
        {"/tmp/a&b;c|d$e`f'g\"h", "/tmp/a\\&b\\;c\\|d\\$e\\`f\\'g\\\"h"},
        {"/tmp/back\\slash", "/tmp/back\\\\slash"},
        {"/tmp/Ä ö.pdf", "/tmp/Ä\\ ö.pdf"},
    };
    for (const auto& [nativ, shell] : cases) {
        SCOPED_TRACE(nativ.toStdString());
        EXPECT_EQ(ShellForm(nativ), shell);
        EXPECT_EQ(AusShellForm(shell), nativ);
    }
}

// AusShellPfad gives a reference only for an absolute path: an empty, relative or lone-backslash
// path gives none. A doubled backslash becomes one backslash in the name, and a single trailing
// backslash is dropped.
TEST(DateiVerweis, AStoredShellPathResolvesToItsFile)
{
    struct Case {
        QString shell;
        std::optional<QString> nativ; // none: no reference at all
    };
    const Case cases[] = {
        {"/home/me/My\\ Notes.txt", "/home/me/My Notes.txt"},
        // A name that holds a backslash: removing every backslash would lose it.
        {"/home/me/back\\\\slash.txt", "/home/me/back\\slash.txt"},
        {"/home/me/trailing\\", "/home/me/trailing"},
        {"relative/path.txt", std::nullopt},
        {"", std::nullopt},
        {"\\", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shell.toStdString());
        const std::optional<DateiVerweis> datei = DateiVerweis::AusShellPfad(c.shell);
        // ASSERT stops the case here, so *c.nativ is read only when a value is expected.
        ASSERT_EQ(datei.has_value(), c.nativ.has_value());
        if (datei) {
            EXPECT_EQ(datei->NativerPfad, *c.nativ);
        }
    }
    // The others that read stored shell paths keep their own rule.
    EXPECT_EQ(StringUtils::ShellPathKorrektur(QStringLiteral("/home/me/back\\\\slash.txt")),
              QStringLiteral("/home/me/backslash.txt"));
}

// AusPfad splits at the last slash. Both folder forms keep that slash. The shell folder escapes
// its blank, and ShellPfad also escapes the blank and parentheses of "x (1).pdf".
TEST(DateiVerweis, FolderPartsKeepTheirSeparator)
{
    const DateiVerweis datei = DateiVerweis::AusPfad(QStringLiteral("/e/new folder/x (1).pdf"));
    EXPECT_EQ(datei.Name, QStringLiteral("x (1).pdf"));
    EXPECT_EQ(datei.OrdnerNativ(), QStringLiteral("/e/new folder/"));
    EXPECT_EQ(datei.OrdnerShell(), QStringLiteral("/e/new\\ folder/"));
    EXPECT_EQ(datei.ShellPfad, QStringLiteral("/e/new\\ folder/x\\ \\(1\\).pdf"));
}

TEST(DokuPfade, ThePatternLetsThroughEverySpellingOfThePrefix)
{
    const std::pair<QString, QString> cases[] = {
        {"/d/old/", "/d/old/%"},
        {"/home/user/Projects/old/", "/home/u%er/Project%/old/%"},
        {"/100%_a\\/", "/100\\%\\_a\\\\/%"},
        {"/dätä/", "/d%t%/%"},
        {"/Kk/", "/%/%"},
        {"", "%"},
    };
    for (const auto& [praefix, muster] : cases) {
        SCOPED_TRACE(praefix.toStdString());
        EXPECT_EQ(DokuPfade::LikeMuster(praefix), muster);
    }
}

} // namespace
