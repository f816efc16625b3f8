// The program's temporary folder where TMPDIR names none and no folder
// SQLite would take instead may be written: there is none, and a message
// names what TMPDIR says. (Where one may be written, and the folders of a
// kind that killed processes left: tests/db_admin, KopiereDBTest.)

#include "platform/files/TempFolder.h"
#include "support/Systemaufrufe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// SQLite's last resort, the working folder, is none of the program's: a
// folder would land in the file system's root where a program started from
// there may write.
TEST(TempFolder, WithoutAFolderToWriteInThereIsNoneAndTheMessageNamesTMPDIR)
{
    QTemporaryDir arbeit;
    const QByteArray nirgends = QFile::encodeName(arbeit.filePath(QStringLiteral("nirgends")));
    std::vector<const char*> ordner;
    for (const char* o : {"/var/tmp", "/usr/tmp", "/tmp"}) {
        if (QFileInfo(QString::fromLatin1(o)).isDir())
            ordner.push_back(o);
    }
    std::string aus;
    ASSERT_TRUE(testsupport::ImNurLesbaren(
        ordner,
        [&](std::string& zeilen) {
            ::setenv("TMPDIR", nirgends.constData(), 1);
            ::unsetenv("SQLITE_TMPDIR");
            if (!QDir::setCurrent(arbeit.path()))
                throw std::runtime_error("no working folder");
            const fw::WorkFolder probe(QStringLiteral("Probe"));
            zeilen = (probe.IsValid() ? "made " : "none ") + std::to_string(probe.Error()) + " " +
                     fw::TempFolderName().toStdString();
        },
        aus))
        << aus;
    if (aus == "-")
        GTEST_SKIP() << "this system makes no read-only folder for a process";
    EXPECT_EQ(aus, "none " + std::to_string(ENOENT) + " " + nirgends.toStdString());
    EXPECT_TRUE(QDir(arbeit.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << QDir(arbeit.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ').toStdString();
}

} // namespace
