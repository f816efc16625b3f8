// The one writer of whole files: a write that fails at any point (a block,
// the flush of the last one) leaves the old file byte for byte and nothing
// beside it; a complete one takes the old file's place with its rights.
//
// The writer also syncs the file before the rename and the folder after it.
// No test here sees those syncs: what they guard against is the machine
// losing its power or crashing right after the write, when without them the
// disk could hold the new name with a file not yet written, or the old file
// back again. A test's files live in the page cache throughout; only a
// crash of the whole machine would tell.
#include "platform/files/WholeFile.h"

#include "platform/database/Database.h"
#include "platform/files/InstanceLock.h"
#include "platform/files/SystemCause.h"
#include "support/DateiGrenze.h"
#include "support/Installationen.h"
#include "support/Systemaufrufe.h"
#include "support/Werkzeuge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::Modus;

const QByteArray Alt = "old content\n";

QByteArray Inhalt(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

void Lege(const QString& pfad, const QByteArray& bytes, mode_t rechte = 0644)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(pfad).constData(), rechte), 0);
}

QStringList Dateien(const QTemporaryDir& ordner)
{
    return QDir(ordner.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The ways a writer of the program puts its content on the device.
using Schreiben = std::function<bool(QIODevice&)>;

Schreiben InStuecken(qsizetype groesse, qsizetype stueck)
{
    return [=](QIODevice& d) {
        const QByteArray teil(stueck, 'x');
        for (qsizetype n = 0; n < groesse; n += stueck)
            d.write(teil);
        return true;
    };
}

TEST(WholeFile, AWriteThatFailsMidwayLeavesTheOldFileAndNothingBeside)
{
    struct Fall {
        const char* was;
        rlim_t grenze;
        Schreiben schreiben;
    };
    const Fall faelle[] = {
        {"one large block", 100000, [](QIODevice& d) { return d.write(QByteArray(1 << 20, 'x')) == 1 << 20; }},
        {"many small writes, a block fails", 100000, InStuecken(1 << 20, 100)},
        {"the last block fails when it is flushed", 70000, InStuecken(80000, 100)},
        {"all of it still in the buffer at the flush", 1000, InStuecken(5000, 10)},
        {"a text stream", 100000,
         [](QIODevice& d) {
             QTextStream s(&d);
             for (int i = 0; i < 100000; ++i)
                 s << "line " << i << '\n';
             return true;
         }},
    };
    for (const Fall& f : faelle) {
        for (const bool altDa : {true, false}) {
            SCOPED_TRACE(std::string(f.was) + (altDa ? ", over an old file" : ", a new file"));
            QTemporaryDir ordner;
            const QString ziel = ordner.filePath(QStringLiteral("ziel.txt"));
            if (altDa)
                Lege(ziel, Alt);
            fw::FileWritten ergebnis;
            {
                testsupport::DateiGrenze grenze(f.grenze);
                ergebnis = fw::WriteFileWhole(ziel, f.schreiben);
            }
            EXPECT_FALSE(ergebnis);
            EXPECT_EQ(ergebnis.error, EFBIG);
            EXPECT_EQ(Inhalt(ziel), altDa ? Alt : QByteArray("(none)"));
            EXPECT_EQ(Dateien(ordner), altDa ? QStringList{QStringLiteral("ziel.txt")} : QStringList());
        }
    }
}

TEST(WholeFile, AWholeFileTakesTheOldOnesPlaceWithItsRights)
{
    const mode_t maske = ::umask(022);
    ::umask(maske);
    struct Fall {
        const char* was;
        std::optional<mode_t> alt; // the old file's rights; none: no old file
        fw::FileAccess zugriff;
        std::optional<mode_t> muster; // the rights of a model for a new file
        mode_t erwartet;
    };
    const Fall faelle[] = {
        {"an old file keeps its rights", 0640, fw::FileAccess::Usual, {}, 0640},
        {"a new file gets the usual rights", {}, fw::FileAccess::Usual, {}, mode_t(0666 & ~maske)},
        {"a new file takes the model's rights", {}, fw::FileAccess::Usual, 0604, 0604},
        {"an old file keeps its own, not the model's", 0660, fw::FileAccess::Usual, 0604, 0660},
        {"a secret's file is its owner's alone", 0644, fw::FileAccess::OwnerOnly, {}, 0600},
        {"a new secret's file too", {}, fw::FileAccess::OwnerOnly, 0644, 0600},
    };
    const QDateTime zeit = QDateTime::fromSecsSinceEpoch(1700000000);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        QTemporaryDir ordner;
        const QString ziel = ordner.filePath(QStringLiteral("ziel.txt"));
        if (f.alt)
            Lege(ziel, Alt, *f.alt);
        fw::WholeFileWriter datei(ziel, f.zugriff);
        if (f.muster) {
            const QString muster = ordner.filePath(QStringLiteral("muster"));
            Lege(muster, "m", *f.muster);
            datei.SetRightsOf(muster);
        }
        datei.SetModificationTime(zeit);
        ASSERT_TRUE(datei.Open());
        datei.write("new ");
        datei.write(QByteArray(200000, 'n'));
        EXPECT_EQ(Inhalt(ziel), f.alt ? Alt : QByteArray("(none)")) << "untouched until the commit";
        EXPECT_TRUE(datei.Commit());
        EXPECT_EQ(Inhalt(ziel), "new " + QByteArray(200000, 'n'));
        EXPECT_EQ(Modus(ziel), f.erwartet);
        EXPECT_EQ(QFileInfo(ziel).lastModified(), zeit);
        EXPECT_EQ(Dateien(ordner).filter(QStringLiteral("ziel")), QStringList{QStringLiteral("ziel.txt")});
    }
}

// Closing the device, as a stream or an image writer may do, ends no write:
// what was written still takes the old file's place on Commit.
TEST(WholeFile, ClosingTheDeviceKeepsWhatWasWrittenForCommit)
{
    QTemporaryDir ordner;
    const QString ziel = ordner.filePath(QStringLiteral("ziel.txt"));
    Lege(ziel, Alt);
    fw::WholeFileWriter datei(ziel);
    ASSERT_TRUE(datei.Open());
    datei.write("neu");
    datei.close();
    EXPECT_TRUE(datei.Commit());
    EXPECT_EQ(Inhalt(ziel), "neu");
    EXPECT_EQ(Dateien(ordner), QStringList{QStringLiteral("ziel.txt")});
}

// A program started while a file is being written (a print command, the
// spreadsheet bridge) gets none of the descriptors the process keeps open:
// not the file being written, not its lock, not the lock of the database.
TEST(WholeFile, AProgramStartedMeanwhileHoldsNoneOfItsDescriptors)
{
    QTemporaryDir ordner;
    const QString ziel = ordner.filePath(QStringLiteral("Projects.rsd"));
    Lege(ziel, Alt);
    const std::shared_ptr<fw::InstanceLock> sperre = fw::InstanceLock::Take(ziel).lock;
    ASSERT_NE(sperre, nullptr);
    fw::WholeFileWriter datei(ziel);
    ASSERT_TRUE(datei.Open());
    datei.write("neu");
    ASSERT_TRUE(datei.Complete());
    const testsupport::ToolResult kind =
        testsupport::RunTool(QStringLiteral("ls"), {QStringLiteral("-l"), QStringLiteral("/proc/self/fd/")});
    ASSERT_EQ(kind.exitCode, 0) << kind.output.toStdString();
    EXPECT_FALSE(kind.output.contains(ordner.path())) << kind.output.toStdString();
}

TEST(WholeFile, ALinkStaysAndTheFileItLeadsToIsReplaced)
{
    QTemporaryDir ordner;
    const QString echt = ordner.filePath(QStringLiteral("echt.txt"));
    const QString link = ordner.filePath(QStringLiteral("link.txt"));
    Lege(echt, Alt);
    ASSERT_TRUE(QFile::link(echt, link));
    EXPECT_TRUE(fw::WriteFileWhole(link, QByteArrayView("neu")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Inhalt(echt), "neu");
    EXPECT_EQ(Dateien(ordner), (QStringList{QStringLiteral("echt.txt"), QStringLiteral("link.txt")}));
}

// A new file only: a file at the target, there before or put there by
// another program while the new one was written, stays as it is, and the
// writer says EEXIST and leaves nothing beside it.
TEST(WholeFile, ANewFileOnlyNeverTakesTheNameOfAnother)
{
    QTemporaryDir ordner;
    const QString ziel = ordner.filePath(QStringLiteral("neu.txt"));
    {
        fw::WholeFileWriter datei(ziel);
        datei.SetNewOnly();
        ASSERT_TRUE(datei.Open());
        datei.write("mein Text");
        Lege(ziel, Alt); // another program, meanwhile
        const fw::FileWritten ergebnis = datei.Commit();
        EXPECT_FALSE(ergebnis);
        EXPECT_EQ(ergebnis.error, EEXIST);
    }
    EXPECT_EQ(Inhalt(ziel), Alt);
    {
        fw::WholeFileWriter datei(ziel);
        datei.SetNewOnly();
        EXPECT_EQ(datei.Open().error, EEXIST);
    }
    EXPECT_EQ(Inhalt(ziel), Alt);
    EXPECT_EQ(Dateien(ordner), QStringList{QStringLiteral("neu.txt")});
    const QString frei = ordner.filePath(QStringLiteral("frei.txt"));
    fw::WholeFileWriter datei(frei);
    datei.SetNewOnly();
    ASSERT_TRUE(datei.Open());
    datei.write("mein Text");
    EXPECT_TRUE(datei.Commit());
    EXPECT_EQ(Inhalt(frei), "mein Text");
}

TEST(WholeFile, NothingIsReplacedWhenTheFileCannotBeMadeOrItsWriterGivesUp)
{
    struct Fall {
        const char* was;
        const char* ziel;
        std::function<fw::FileWritten(const QString&)> schreibe;
        int fehler;
    };
    const auto bytes = [](const QString& ziel) { return fw::WriteFileWhole(ziel, QByteArrayView("neu")); };
    const Fall faelle[] = {
        {"a folder that is not there", "fehlt/ziel.txt", bytes, ENOENT},
        {"a folder in the file's place", "ordner", bytes, EISDIR},
        {"the content cannot be made", "ziel.txt",
         [](const QString& ziel) {
             return fw::WriteFileWhole(ziel, [](QIODevice& d) {
                 d.write("neu");
                 return false;
             });
         },
         0},
        {"cancelled", "ziel.txt",
         [](const QString& ziel) {
             fw::WholeFileWriter datei(ziel);
             datei.Open();
             datei.write("neu");
             datei.Cancel();
             return datei.Commit();
         },
         ECANCELED},
        {"complete, but left before it is put in place", "ziel.txt",
         [](const QString& ziel) {
             fw::WholeFileWriter datei(ziel);
             datei.Open();
             datei.write("neu");
             return datei.Complete() ? fw::FileWritten{} : fw::FileWritten{false, -1};
         },
         0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        QTemporaryDir ordner;
        ASSERT_TRUE(QDir(ordner.path()).mkdir(QStringLiteral("ordner")));
        const QString ziel = ordner.filePath(QStringLiteral("ziel.txt"));
        Lege(ziel, Alt);
        const fw::FileWritten ergebnis = f.schreibe(ordner.filePath(QString::fromLatin1(f.ziel)));
        EXPECT_FALSE(ergebnis);
        EXPECT_EQ(ergebnis.error, f.fehler) << fw::SystemWords(ergebnis.error).toStdString();
        EXPECT_EQ(Inhalt(ziel), Alt);
        EXPECT_EQ(Dateien(ordner), (QStringList{QStringLiteral("ordner"), QStringLiteral("ziel.txt")}));
        EXPECT_TRUE(QDir(ordner.filePath(QStringLiteral("ordner"))).isEmpty());
    }
}

// ---------------------------------------------------------------- no rights

// From here on every change of a file's rights fails, as on a file system
// that keeps none (a FAT stick): chmod and its kin answer EPERM.
bool OhneRechte()
{
    return testsupport::Verweigere(
        {
#ifdef __NR_chmod
            {__NR_chmod, {}},
#endif
#ifdef __NR_fchmodat2
            {__NR_fchmodat2, {}},
#endif
            {__NR_fchmod, {}},
            {__NR_fchmodat, {}},
        },
        EPERM);
}

// What killed writes of a target left beside it goes when the next write of
// that target starts: their marked temporary files, and the journal files of
// a database built in one. A file a living writer holds, its journal, a link
// and every file without the mark stay. The file being written is its
// owner's alone until it is complete.
TEST(WholeFile, TheNextWriteRemovesWhatKilledWritesLeftAndNothingElse)
{
    QTemporaryDir ordner;
    const QString ziel = ordner.filePath(QStringLiteral("Projects.rsd"));
    Lege(ziel, Alt, 0644);
    fw::WholeFileWriter lebend(ziel);
    ASSERT_TRUE(lebend.Open());
    const QString lebendName = QFileInfo(lebend.TempPath()).fileName();
    EXPECT_EQ(Modus(lebend.TempPath()), 0600u) << "readable by others before it is complete";

    const QStringList reste = {
        QStringLiteral(".Projects.rsd.zolvo-k1LLd9"),
        QStringLiteral(".Projects.rsd.zolvo-k1LLd9-journal"),
        QStringLiteral(".Projects.rsd.zolvo-Ab3dE5-wal"), // its database went, its journal stayed
        QStringLiteral(".Projects.rsd.zolvo-Ab3dE5-shm"),
    };
    const QString fremd = ordner.filePath(QStringLiteral("fremd"));
    Lege(fremd, "someone else's", 0600);
    const QString link = ordner.filePath(QStringLiteral(".Projects.rsd.zolvo-Lnk123"));
    ASSERT_EQ(::symlink(QFile::encodeName(fremd).constData(), QFile::encodeName(link).constData()), 0);
    QStringList bleiben = {
        QStringLiteral(".Projects.rsd.lock"),
        QStringLiteral(".Projects.rsd.zolvo-abc"),
        QStringLiteral(".Projects.rsd.zolvo-abcdefg"),
        QStringLiteral(".Projects.rsd.zolvo-abcdef-backup"),
        QStringLiteral(".Projects.rsd.zolvo-abc\u00e9ef"),
        QStringLiteral(".Other.rsd.zolvo-abcdef"),
        QStringLiteral("Projects.rsd.zolvo-abcdef"),
        lebendName + QStringLiteral("-journal"),
    };
    for (const QString& name : reste + bleiben)
        Lege(ordner.filePath(name), "left", 0600);
    bleiben << lebendName << QStringLiteral(".Projects.rsd.zolvo-Lnk123") << QStringLiteral("fremd");

    fw::WholeFileWriter naechster(ziel);
    ASSERT_TRUE(naechster.Open());
    for (const QString& name : reste)
        EXPECT_FALSE(QFileInfo::exists(ordner.filePath(name))) << name.toStdString();
    for (const QString& name : bleiben)
        EXPECT_TRUE(QFileInfo(ordner.filePath(name)).exists() || QFileInfo(ordner.filePath(name)).isSymLink())
            << name.toStdString();
    EXPECT_EQ(Inhalt(fremd), "someone else's");

    naechster.write("new");
    ASSERT_TRUE(naechster.Commit());
    EXPECT_EQ(Inhalt(ziel), "new");
    EXPECT_EQ(Modus(ziel), 0644u);
    lebend.Cancel();
    EXPECT_FALSE(QFileInfo::exists(ordner.filePath(lebendName)));
}

// A database replaced with what SQLite keeps beside it (SetDatabase): a
// log that a program still uses, its database open in write-ahead-log mode,
// is that program's own; the new file does not take the place, and all
// stays as it was. Once the program is gone (killed), what it left goes
// aside with the file, and the new file stands alone.
TEST(WholeFile, ADatabaseAProgramHasOpenKeepsItsPlaceAndItsLog)
{
    QTemporaryDir ordner;
    const QString ziel = ordner.filePath(QStringLiteral("Projects.rsd"));
    ASSERT_TRUE(fw::SQLiteConnection::CreateDatabaseFile(ziel));
    testsupport::Installation andere(
        [](std::string&) {},
        [ziel](std::string&) {
            fw::SQLiteConnection c(ziel);
            if (!c.Connect() ||
                c.SQLSelect(QStringLiteral("PRAGMA journal_mode = WAL")).Value(0).toString() != QLatin1String("wal"))
                throw std::runtime_error("the program has no log");
            c.SQLExecute(QStringLiteral("create table t (x)"));
            testsupport::Installation::Halt();
        });
    ASSERT_TRUE(andere.Bereit());
    andere.Los();
    ASSERT_TRUE(andere.Bereit());
    const QStringList daneben = {QStringLiteral("Projects.rsd"), QStringLiteral("Projects.rsd-shm"),
                                 QStringLiteral("Projects.rsd-wal")};
    ASSERT_EQ(Dateien(ordner), daneben);
    QList<QByteArray> vorher;
    for (const QString& name : daneben)
        vorher << Inhalt(ordner.filePath(name));

    const auto ersetze = [&] {
        fw::WholeFileWriter datei(ziel);
        datei.SetDatabase();
        if (!datei.Open())
            return datei.Result();
        datei.write("new");
        return datei.Commit();
    };
    const fw::FileWritten besetzt = ersetze();
    EXPECT_FALSE(besetzt.ok);
    EXPECT_EQ(besetzt.error, EBUSY);
    EXPECT_EQ(Dateien(ordner), daneben);
    for (int i = 0; i < daneben.size(); ++i)
        EXPECT_EQ(Inhalt(ordner.filePath(daneben[i])), vorher[i]) << daneben[i].toStdString();

    andere.Toete();
    EXPECT_TRUE(ersetze());
    EXPECT_EQ(Dateien(ordner), QStringList{QStringLiteral("Projects.rsd")});
    EXPECT_EQ(Inhalt(ziel), "new");
}

TEST(WholeFile, WhereRightsCannotBeSetASecretsFileIsWrittenAllTheSame)
{
    QTemporaryDir ordner;
    const QString ziel = ordner.filePath(QStringLiteral("geheim"));
    Lege(ziel, Alt, 0600);
    // In a child of its own: the filter cannot be taken back.
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        if (!OhneRechte() || ::chmod(QFile::encodeName(ziel).constData(), 0600) == 0)
            ::_exit(2);
        ::_exit(fw::WriteFileWhole(ziel, QByteArrayView("neu"), fw::FileAccess::OwnerOnly) ? 0 : 1);
    }
    int status = 0;
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::waitpid(kind, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > ende) {
            ::kill(kind, SIGKILL);
            ::waitpid(kind, &status, 0);
            FAIL() << "the child did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "this system cannot refuse the change of rights";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Inhalt(ziel), "neu");
    EXPECT_EQ(Dateien(ordner), QStringList{QStringLiteral("geheim")});
}

} // namespace
