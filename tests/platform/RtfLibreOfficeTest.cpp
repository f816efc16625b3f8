/*
 * Checks that LibreOffice, run headless from the PATH, reads the RTF that fw::DocumentToRtf
 * writes. An edited document and each fixture are written to a temporary directory. One
 * LibreOffice call converts them all to UTF-8 text, and each result is compared with its
 * document's plain text. The edited document's RTF is then converted by LibreOffice into its own
 * RTF, read back with fw::RtfToDocument, and probed for look and alignment against a round trip
 * through our own writer and reader. Both conversions share one profile directory, and the test is
 * skipped when soffice is not found.
 */
#include "RtfTestHelpers.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace rtftest;

namespace {

// Converts every file to the format with LibreOffice headless in one call,
// with a profile of its own so that parallel runs do not meet.
bool Convert(const QString& soffice, const QString& profile, const QString& format, const QStringList& files,
             const QString& outDir)
{
    QProcess process;
    // The -env:UserInstallation argument takes a file URL, so the profile path goes through
    // QUrl::fromLocalFile. All files follow the options, so a single process converts the whole
    // list.
    QStringList arguments{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                          QStringLiteral("--headless"),
                          QStringLiteral("--norestore"),
                          QStringLiteral("--convert-to"),
                          format,
                          QStringLiteral("--outdir"),
                          outDir};
    arguments += files;
    // Merged channels put LibreOffice's error output into the same buffer that is printed when the
    // exit code is not zero.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, arguments);
    // The wait is 240,000 ms, four minutes. On timeout the process is killed and waited for again
    // so it does not outlive the QProcess, and a failure is recorded.
    if (!process.waitForFinished(240'000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "LibreOffice did not finish";
        return false;
    }
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    // Only a zero exit code counts as success; callers wrap this in ASSERT_TRUE and stop on
    // failure.
    return process.exitCode() == 0;
}

// Returns the whole file as UTF-8 text; a failed open is recorded as a failure and gives an empty
// string.
QString ReadUtf8(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QString text = QString::fromUtf8(file.readAll());
    // A leading U+FEFF byte order mark, if present, is dropped so it is not counted as text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

TEST(RtfLibreOffice, ReadsOurRtfWithTheSameTextAndAttributes)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";

    // Everything lands under the temporary directory, which is removed when the test ends: the RTF
    // inputs at its top, the text and RTF outputs in the two subdirectories, and the profile.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("text"));
    QDir(dir.path()).mkpath(QStringLiteral("rtf"));

    // Our RTF of an edited document and of every fixture.
    std::map<QString, QString> expectedText; // file base name -> document text
    QStringList files;
    // Writes a document's RTF as <base>.rtf and records its plain text under the same base name,
    // which LibreOffice keeps for its output file. Latin-1 is enough because the writer emits only
    // ASCII.
    auto add = [&](const QString& base, const QTextDocument& document) {
        const QString path = dir.filePath(base + QStringLiteral(".rtf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fw::DocumentToRtf(&document).toLatin1());
        files << path;
        expectedText[base] = document.toPlainText();
    };
    QTextDocument edited;
    BuildEdited(edited);
    // The edited document is added first, so files.first() below is its RTF.
    add(QStringLiteral("edited"), edited);
    for (const char* name :
         {"cocoa-styles.rtf", "cocoa-macroman.rtf", "libreoffice-styles.rtf", "wordpad-1251.rtf", "shiftjis.rtf"}) {
        QTextDocument document;
        fw::RtfToDocument(Fixture(name), &document);
        // completeBaseName strips the extension: cocoa-styles.rtf gives cocoa-styles, so its text
        // output is text/cocoa-styles.txt.
        add(QFileInfo(QString::fromLatin1(name)).completeBaseName(), document);
    }

    const QString profile = dir.filePath(QStringLiteral("profile"));
    ASSERT_TRUE(Convert(soffice, profile, QStringLiteral("txt:Text (encoded):UTF8"), files,
                        dir.filePath(QStringLiteral("text"))));
    for (const auto& [base, text] : expectedText) {
        SCOPED_TRACE(base.toStdString());
        QString converted = ReadUtf8(dir.filePath(QStringLiteral("text/") + base + QStringLiteral(".txt")));
        // Line ends are made LF and trailing line ends are trimmed on both sides, so only the text
        // itself is compared.
        converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        while (converted.endsWith(u'\n'))
            converted.chop(1);
        QString expected = text;
        while (expected.endsWith(u'\n'))
            expected.chop(1);
        EXPECT_EQ(converted, expected);
    }

    // LibreOffice's own RTF of our edited document keeps the attributes.
    ASSERT_TRUE(Convert(soffice, profile, QStringLiteral("rtf:Rich Text Format"), {files.first()},
                        dir.filePath(QStringLiteral("rtf"))));
    QFile written(dir.filePath(QStringLiteral("rtf/edited.rtf")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QTextDocument back;
    fw::RtfToDocument(written.readAll(), &back);
    EXPECT_EQ(back.toPlainText(), edited.toPlainText());
    QTextDocument ours; // the edited document as our reader sees it, every attribute named
    // Both sides pass through our reader, so how the reader names an attribute cancels out and
    // only what LibreOffice kept or lost shows.
    fw::RtfToDocument(fw::DocumentToRtf(&edited), &ours);
    // Each probe starts a run or paragraph of BuildEdited with its own set of attributes or
    // alignment.
    for (const char* probe :
         {"default font", "0 digits", "-5 after", " {braces}", "Grüße", "after line", "right", "justified"}) {
        SCOPED_TRACE(probe);
        const QString text = QString::fromUtf8(probe);
        EXPECT_EQ(LookAt(back, text), LookAt(ours, text));
        EXPECT_EQ(AlignmentAt(back, text), AlignmentAt(ours, text));
    }
}

} // namespace
