// Two instances of the program on one local database file, each a process of
// its own that opens the file as the program starts: the second one says so
// and quits before it writes anything, the first saves on, and a first
// instance that was killed leaves the file free.

#include "support/Installationen.h"
#include "support/OeffnenFixture.h"
#include "support/Systemaufrufe.h"

#include "db/DBAktualisieren.h"
#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/database/Transaction.h"
#include "platform/files/SystemCause.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>

using namespace oeffnentest;

namespace {

class ZweiteInstanz : public OeffnenTest {
protected:
    // The first instance: the program's start on the file of the preference
    // file, with its settings object and its counter.
    testsupport::Installation::Schritt Start()
    {
        return [this](std::string&) {
            if (Oeffne() || !GlobaleDaten::Datenbank)
                throw std::runtime_error("the first instance did not open the file");
            GlobaleDaten::VorEin = new Voreinstellungen(Voreinstellungen::OhnePrefDatei{});
            Hilfsroutinen::LadeUniqueID();
        };
    }

    static void Speichere(std::string& aus) { aus += testsupport::SpeichereEintrag().toStdString() + "\n"; }

    // The second instance starts on the same file.
    void ZweiteStartet(const QString& datei)
    {
        const QByteArray vorher = Bytes(datei);
        const QByteArray pref = Bytes(PrefPfad());
        EXPECT_TRUE(Oeffne()) << "the second instance did not quit";
        EXPECT_EQ(seam_.messages, QStringList{StringUtils::ErsetzeText(Debug::ResDBLocked())});
        EXPECT_TRUE(GlobaleDaten::ForceQuit) << "a quit with the close-down work of an open database";
        EXPECT_FALSE(GlobaleDaten::Datenbank) << "the file was connected";
        EXPECT_EQ(Bytes(datei), vorher) << "the second instance wrote to the file";
        EXPECT_EQ(Bytes(PrefPfad()), pref);
    }

    // Once the first instance is gone, a new start opens the file.
    void DieDateiIstFrei(const QString& datei)
    {
        GlobaleZuruecksetzen();
        seam_.messages.clear();
        SchreibePref(3, datei);
        EXPECT_FALSE(Oeffne());
        EXPECT_TRUE(seam_.messages.isEmpty());
        EXPECT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
    }
};

TEST_F(ZweiteInstanz, TheSecondSaysSoAndQuitsBeforeItWritesWhileTheFirstSavesOn)
{
    const QString datei = NeueDatenbank(Pfad(QStringLiteral("Projects.rsd")));
    SchreibePref(3, datei);
    constexpr int Je = 25;
    testsupport::Installation erste(Start(), [](std::string& aus) {
        for (int i = 0; i < Je; ++i)
            Speichere(aus);
        testsupport::Installation::Halt();
        for (int i = 0; i < Je; ++i)
            Speichere(aus);
        Hilfsroutinen::SpeichereUniqueID();
    });
    ASSERT_TRUE(erste.Bereit());
    erste.Los();
    ASSERT_TRUE(erste.Bereit()) << "the first instance stopped before its first saves were done";

    ZweiteStartet(datei);

    erste.Weiter();
    std::string zeilen;
    ASSERT_TRUE(erste.Ende(zeilen)) << zeilen;
    const QStringList ids = QString::fromStdString(zeilen).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(ids.size(), 2 * Je);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << "an ID handed out twice";
    fw::SQLiteConnection db(datei);
    ASSERT_TRUE(db.Connect());
    for (const QString& id : ids)
        EXPECT_EQ(db.SQLSelect(QStringLiteral("select ID from Projekte where ID = ?"), {id}).RecordCount(), 1)
            << id.toStdString() << " was lost";
    db.Close();

    DieDateiIstFrei(datei);
}

TEST_F(ZweiteInstanz, AFirstInstanceKilledInTheMiddleOfASaveLeavesTheFileFree)
{
    const QString datei = NeueDatenbank(Pfad(QStringLiteral("Projects.rsd")));
    SchreibePref(3, datei);
    testsupport::Installation erste(Start(), [](std::string&) {
        fw::Transaction transaktion(*GlobaleDaten::Datenbank);
        Hilfsroutinen::SetzeGeloescht(QStringLiteral("Projekte"), QStringLiteral("halb"));
        testsupport::Installation::Halt();
    });
    ASSERT_TRUE(erste.Bereit());
    ZweiteStartet(datei);

    erste.Los();
    ASSERT_TRUE(erste.Bereit());
    erste.Toete();

    DieDateiIstFrei(datei);
    ASSERT_TRUE(GlobaleDaten::Datenbank);
    EXPECT_EQ(Anzahl(*GlobaleDaten::Datenbank, QStringLiteral("Geloescht")), 0) << "the killed save was kept";
}

// A backup or sync tool that holds a POSIX lock over the whole file is no
// second instance: the start is refused all the same, untouched, but the
// words name another program and its process, not an instance to look for.
TEST_F(ZweiteInstanz, AnotherProgramsLockOnTheWholeFileIsNamedAsAnotherProgram)
{
    const QString datei = NeueDatenbank(Pfad(QStringLiteral("Projects.rsd")));
    SchreibePref(3, datei);
    const QByteArray vorher = Bytes(datei);
    testsupport::Installation werkzeug(
        [datei](std::string&) {
            const int fd = ::open(QFile::encodeName(datei).constData(), O_RDONLY | O_CLOEXEC);
            struct flock ganz {};
            ganz.l_type = F_RDLCK;
            ganz.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl(fd, F_SETLK, &ganz) != 0)
                throw std::runtime_error("the tool took no lock");
        },
        [](std::string&) { testsupport::Installation::Halt(); });
    ASSERT_TRUE(werkzeug.Bereit());
    werkzeug.Los();
    ASSERT_TRUE(werkzeug.Bereit());

    EXPECT_TRUE(Oeffne()) << "the start went on";
    EXPECT_EQ(seam_.messages,
              QStringList{StringUtils::ErsetzeText(DBAktualisieren::ResAnderesProgramm(),
                                                   QDir::toNativeSeparators(datei), QString::number(werkzeug.Pid()))});
    EXPECT_TRUE(seam_.messages.value(0).contains(
        QStringLiteral("another program (process %1) holds the file").arg(werkzeug.Pid())));
    EXPECT_TRUE(GlobaleDaten::ForceQuit);
    EXPECT_FALSE(GlobaleDaten::Datenbank) << "the file was connected";
    EXPECT_EQ(Bytes(datei), vorher);

    werkzeug.Weiter();
    std::string zeilen;
    EXPECT_TRUE(werkzeug.Ende(zeilen)) << zeilen;
    DieDateiIstFrei(datei);
}

// Where the lock cannot be asked (a file system without locks, as a network
// share mounted without them), no other instance can be kept away: the file
// is refused with its name and the system's cause, and left as it was.
TEST_F(ZweiteInstanz, AFileWhoseLockCannotBeAskedIsRefusedWithItsNameAndTheCause)
{
    const QString datei = NeueDatenbank(Pfad(QStringLiteral("Projects.rsd")));
    SchreibePref(3, datei);
    const QByteArray vorher = Bytes(datei);
    const std::string zeilen = OeffneAnderswo([] {
        if (!testsupport::Verweigere({{SYS_fcntl, F_OFD_SETLK}}, ENOLCK))
            throw std::runtime_error("no filter");
    });
    if (zeilen == "error: no filter\n")
        GTEST_SKIP() << "this system cannot refuse a system call";
    const QString meldung =
        fw::WithCause(StringUtils::ErsetzeText(DBAktualisieren::ResKeineSperre(), QDir::toNativeSeparators(datei)),
                      fw::SystemWords(ENOLCK));
    EXPECT_EQ(QString::fromStdString(zeilen), QStringLiteral("quit\n") + meldung + QStringLiteral("\n"));
    EXPECT_EQ(Bytes(datei), vorher);
}

} // namespace
