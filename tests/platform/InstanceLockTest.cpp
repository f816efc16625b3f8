// The mark that a process has a local database file open, between real
// processes: another process finds it, a killed process leaves none behind,
// and it holds for the path when the database file is replaced by a rename.

#include "platform/InstanceLock.h"
#include "support/Installationen.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Another process that takes the lock of the file and holds it until it is
// told to go on or is killed.
struct AndererProzess {
    explicit AndererProzess(const QString& datei)
        : prozess(
              [datei](std::string&) {
                  // Held until the process ends.
                  static std::shared_ptr<fw::InstanceLock> gehalten;
                  gehalten = fw::InstanceLock::Take(datei);
                  if (!gehalten)
                      throw std::runtime_error("the lock was not free");
              },
              [](std::string&) {})
    {
    }
    testsupport::Installation prozess;
};

TEST(InstanceLock, AnotherProcessFindsTheFileTakenUntilItIsKilled)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("Projects.rsd"));
    AndererProzess anderer(datei);
    ASSERT_TRUE(anderer.prozess.Bereit());

    EXPECT_TRUE(fw::InstanceLock::HeldElsewhere(datei));
    EXPECT_EQ(fw::InstanceLock::Take(datei), nullptr);
    EXPECT_EQ(fw::InstanceLock::Take(dir.path() + QStringLiteral("/./Projects.rsd")), nullptr)
        << "another spelling of the same file";
    EXPECT_TRUE(QFileInfo::exists(fw::InstanceLock::LockPath(datei)));

    // A crash gives the lock up; its file, left behind, is taken over.
    anderer.prozess.Toete();
    EXPECT_FALSE(fw::InstanceLock::HeldElsewhere(datei));
    std::shared_ptr<fw::InstanceLock> sperre = fw::InstanceLock::Take(datei);
    ASSERT_NE(sperre, nullptr);
    EXPECT_EQ(fw::InstanceLock::Take(datei), sperre) << "one lock for the whole process";
}

TEST(InstanceLock, GivingItUpRemovesTheLockFileAndFreesTheFileForOthers)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("Projects.rsd"));
    {
        std::shared_ptr<fw::InstanceLock> sperre = fw::InstanceLock::Take(datei);
        ASSERT_NE(sperre, nullptr);
        std::shared_ptr<fw::InstanceLock> zweite = fw::InstanceLock::Take(datei);
        zweite.reset();
        EXPECT_TRUE(QFileInfo::exists(fw::InstanceLock::LockPath(datei))) << "still held by the first";
    }
    EXPECT_FALSE(QFileInfo::exists(fw::InstanceLock::LockPath(datei)));
    AndererProzess anderer(datei);
    EXPECT_TRUE(anderer.prozess.Bereit()) << "the other process could not take the lock";
}

TEST(InstanceLock, ADatabaseFileReplacedByARenameStaysTaken)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("Projects.rsd"));
    const QString neu = dir.filePath(QStringLiteral(".Projects.rsd.neu"));
    for (const QString& pfad : {datei, neu}) {
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pfad.toUtf8());
    }
    AndererProzess anderer(datei);
    ASSERT_TRUE(anderer.prozess.Bereit());
    ASSERT_EQ(std::rename(QFile::encodeName(neu).constData(), QFile::encodeName(datei).constData()), 0);
    EXPECT_EQ(fw::InstanceLock::Take(datei), nullptr);
}

TEST(InstanceLock, ALinkPutInThePlaceOfTheLockFileIsNotFollowed)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("Projects.rsd"));
    const QString ziel = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(ziel, fw::InstanceLock::LockPath(datei)));
    EXPECT_NE(fw::InstanceLock::Take(datei), nullptr) << "the file is opened as it always was";
    EXPECT_FALSE(QFileInfo::exists(ziel));
}

} // namespace
