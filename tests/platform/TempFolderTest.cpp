// The program's temporary folder where TMPDIR names none and no folder
// SQLite would take instead may be written, and the work folders in it
// between processes that start programs or fork. (Where TMPDIR names none
// and another folder may be written, and the folders killed copies left
// beside others: tests/db_admin, KopiereDBTest.)

#include "platform/files/TempFolder.h"
#include "support/FalscheDruckBefehle.h"
#include "support/Installationen.h"
#include "support/Systemaufrufe.h"
#include "support/Werkzeuge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
            // One that may be written, outside those folders.
            if (!QDir::setCurrent(QCoreApplication::applicationDirPath()))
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
}

// The folders of a kind in the folder.
QStringList Ordner(const QString& temp)
{
    return QDir(temp).entryList({fw::WorkFolder::Prefix(QStringLiteral("Probe")) + QLatin1Char('*')},
                                QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A program that the process holding a folder started (a print command, the
// spreadsheet's script) holds nothing of it: once that process is killed,
// the next folder of the kind removes its folder while the program runs on.
TEST(TempFolder, AKilledProcesssFolderGoesWhileAProgramItStartedRunsOn)
{
    QTemporaryDir temp;
    const testsupport::Umgebung tmp("TMPDIR", QFile::encodeName(temp.path()));
    const QByteArray pidDatei = QFile::encodeName(temp.filePath(QStringLiteral("pid")));
    static std::optional<fw::WorkFolder> gehalten; // in the killed process
    testsupport::Installation haelt(
        [&](std::string&) {
            gehalten.emplace(QStringLiteral("Probe"));
            pid_t pid = 0;
            char sleep[] = "sleep", dauer[] = "60";
            char* argumente[] = {sleep, dauer, nullptr};
            if (::posix_spawnp(&pid, "sleep", nullptr, nullptr, argumente, environ) != 0)
                throw std::runtime_error("sleep did not start");
            QFile datei(QFile::decodeName(pidDatei));
            if (!datei.open(QIODevice::WriteOnly) || datei.write(QByteArray::number(pid)) <= 0)
                throw std::runtime_error("the pid was not written");
        },
        [](std::string&) {});
    ASSERT_TRUE(haelt.Bereit());
    const QStringList vorher = Ordner(temp.path());
    ASSERT_EQ(vorher.size(), 1);
    haelt.Toete();
    QFile datei(QFile::decodeName(pidDatei));
    ASSERT_TRUE(datei.open(QIODevice::ReadOnly));
    const pid_t programm = pid_t(datei.readAll().toLongLong());
    ASSERT_GT(programm, 0);
    EXPECT_EQ(::kill(programm, 0), 0) << "the program runs on";

    {
        const fw::WorkFolder neu(QStringLiteral("Probe"));
        ASSERT_TRUE(neu.IsValid());
        EXPECT_EQ(Ordner(temp.path()), QStringList{QFileInfo(neu.Path()).fileName()});
    }
    EXPECT_TRUE(Ordner(temp.path()).isEmpty());
    ::kill(programm, SIGKILL);
    ::waitpid(programm, nullptr, 0);
}

// A forked child that leaves through the destructors (the folder's among
// them) removes nothing of its parent's.
TEST(TempFolder, AForkedChildLeavesItsParentsFolderAlone)
{
    QTemporaryDir temp;
    const testsupport::Umgebung tmp("TMPDIR", QFile::encodeName(temp.path()));
    std::optional<fw::WorkFolder> ordner;
    ordner.emplace(QStringLiteral("Probe"));
    ASSERT_TRUE(ordner->IsValid());
    EXPECT_TRUE(testsupport::EndetNormal([&] {
        ordner.reset();
        return true;
    }));
    EXPECT_TRUE(QFileInfo(ordner->Path()).isDir());
    const QString pfad = ordner->Path();
    ordner.reset();
    EXPECT_FALSE(QFileInfo::exists(pfad));
}

} // namespace
