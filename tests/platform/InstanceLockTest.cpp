// The mark that a process has a local database file open, between real
// processes: another process finds it, a killed process leaves none behind,
// and it goes with the file when its holder puts a new file in its place.
// (Every name of a held file meeting the lock: tests/app, AppDatenbankTest.)

#include "platform/files/InstanceLock.h"
#include "platform/files/WholeFile.h"
#include "support/Installationen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Lege(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
}

// Another process that takes the lock of the file and holds it until it is
// told to go on or is killed.
struct AndererProzess {
    explicit AndererProzess(const QString& datei) : prozess(testsupport::HaeltDatei(datei), [](std::string&) {}) {}
    testsupport::Installation prozess;
};

bool AndersGehalten(const QString& datei)
{
    const fw::InstanceLock::Attempt versuch = fw::InstanceLock::Take(datei);
    EXPECT_EQ(versuch.error, 0) << "the lock could not be asked";
    return !versuch.lock && versuch.heldElsewhere;
}

TEST(InstanceLock, AnotherProcessFindsTheFileTakenUntilItIsKilled)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("Projects.rsd"));
    Lege(datei, "database");
    AndererProzess anderer(datei);
    ASSERT_TRUE(anderer.prozess.Bereit());
    EXPECT_TRUE(AndersGehalten(datei));

    // A crash gives the lock up.
    anderer.prozess.Toete();
    std::shared_ptr<fw::InstanceLock> sperre = fw::InstanceLock::Take(datei).lock;
    ASSERT_NE(sperre, nullptr);
    ASSERT_TRUE(QFile::link(datei, dir.filePath(QStringLiteral("Link.rsd"))));
    EXPECT_EQ(fw::InstanceLock::Take(dir.filePath(QStringLiteral("Link.rsd"))).lock, sperre)
        << "one lock for the whole process, by any name";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{QStringLiteral("Link.rsd"), QStringLiteral("Projects.rsd")}))
        << "nothing is made beside the file";
}

TEST(InstanceLock, GivingItUpFreesTheFileForOthers)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("Projects.rsd"));
    Lege(datei, "database");
    {
        std::shared_ptr<fw::InstanceLock> sperre = fw::InstanceLock::Take(datei).lock;
        ASSERT_NE(sperre, nullptr);
        std::shared_ptr<fw::InstanceLock> zweite = fw::InstanceLock::Take(datei).lock;
        EXPECT_EQ(zweite, sperre);
        zweite.reset();
        EXPECT_EQ(fw::InstanceLock::Take(datei).lock, sperre) << "given up while the first still held it";
    }
    AndererProzess anderer(datei);
    EXPECT_TRUE(anderer.prozess.Bereit()) << "the other process could not take the lock";
}

// A lock that cannot be asked is no lock: a name whose file cannot be opened
// for writing gives none, and says why. Another user who may only read the
// file thus takes no lock that would keep its owner out.
TEST(InstanceLock, ANameWhoseFileCannotBeOpenedForWritingGivesNoLockAndSaysWhy)
{
    QTemporaryDir dir;
    const fw::InstanceLock::Attempt ordner = fw::InstanceLock::Take(dir.path());
    EXPECT_EQ(ordner.lock, nullptr) << "a folder";
    EXPECT_FALSE(ordner.heldElsewhere);
    EXPECT_EQ(ordner.error, EISDIR);

    if (::geteuid() != 0)
        GTEST_SKIP() << "another user takes the superuser to be";
    const QString datei = dir.filePath(QStringLiteral("Projects.rsd"));
    Lege(datei, "database");
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(datei).constData(), 0644), 0);
    constexpr uid_t Niemand = 65534;
    testsupport::Installation leser(
        [](std::string&) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(Niemand) != 0 || ::setuid(Niemand) != 0)
                throw std::runtime_error("another user");
        },
        [datei](std::string& aus) {
            // Whatever it got, it keeps while the owner asks.
            static fw::InstanceLock::Attempt versuch;
            versuch = fw::InstanceLock::Take(datei);
            aus += versuch.lock ? "taken\n" : "error " + std::to_string(versuch.error) + "\n";
            testsupport::Installation::Halt();
        });
    ASSERT_TRUE(leser.Bereit());
    leser.Los();
    ASSERT_TRUE(leser.Bereit());
    EXPECT_NE(fw::InstanceLock::Take(datei).lock, nullptr) << "the owner was kept out";
    leser.Weiter();
    std::string zeilen;
    EXPECT_TRUE(leser.Ende(zeilen)) << zeilen;
    EXPECT_EQ(zeilen, "error " + std::to_string(EACCES) + "\n");
}

// The holder builds a new file in the place of the one it holds (File > New,
// an import, the shared file fetched at start), or makes the file it took
// the lock for while there was none: the new file is held from the moment it
// stands at the name.
TEST(InstanceLock, ANewFileItsHolderPutsInPlaceIsHeldFromTheStart)
{
    for (const bool vorhanden : {true, false}) {
        SCOPED_TRACE(vorhanden ? "in the place of the file held" : "where there was none");
        QTemporaryDir dir;
        const QString datei = dir.filePath(QStringLiteral("Projects.rsd"));
        if (vorhanden)
            Lege(datei, "old database");
        testsupport::Installation halter(testsupport::HaeltDatei(datei), [datei](std::string& aus) {
            if (!fw::WriteFileWhole(datei, QByteArrayView("new database")))
                aus += "not written\n";
            testsupport::Installation::Halt();
        });
        ASSERT_TRUE(halter.Bereit());
        const auto alt = fw::IdOf(datei);
        halter.Los();
        ASSERT_TRUE(halter.Bereit());
        ASSERT_NE(fw::IdOf(datei), alt) << "no new file";
        EXPECT_TRUE(AndersGehalten(datei));
        halter.Weiter();
        std::string zeilen;
        EXPECT_TRUE(halter.Ende(zeilen)) << zeilen;
        EXPECT_EQ(zeilen, "");
    }
}

// A file made where there was none takes no place another has taken
// meanwhile: the other's file stays as it is.
TEST(InstanceLock, AFileMadeWhereThereWasNoneReplacesNoFileThatAppearedMeanwhile)
{
    QTemporaryDir dir;
    const QString datei = dir.filePath(QStringLiteral("Projects.rsd"));
    std::shared_ptr<fw::InstanceLock> sperre = fw::InstanceLock::Take(datei).lock;
    ASSERT_NE(sperre, nullptr);
    ASSERT_FALSE(sperre->HasFile());
    fw::WholeFileWriter neu(datei);
    ASSERT_TRUE(neu.Open());
    neu.write("mine");
    Lege(datei, "another's");
    const fw::FileWritten ergebnis = neu.Commit();
    EXPECT_FALSE(ergebnis);
    EXPECT_EQ(ergebnis.error, EEXIST);
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "another's");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("Projects.rsd")});
}

} // namespace
