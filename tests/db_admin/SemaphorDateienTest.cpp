// The two text files of the shared database file, the machine's
// identification and the local database file as the preference file names it.

#include "SemaphorFixture.h"

#include "db/PrefDatei.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sys/stat.h>
#include <unistd.h>

using ServerSemaphore::Einstellungen;
using namespace semaphortest;

namespace {

QString EinstellungsPfad()
{
    return ServerSemaphore::SemaDateiPfad();
}

struct LeseFall {
    const char* name;
    QByteArray bytes;
    bool an;             // LeseSemaPref's result
    Einstellungen werte; // what the reader gives
};

Einstellungen Werte(bool an, const QString& sema, const QString& server, const QString& mount, const QString& eject,
                    bool letzten, const QString& user)
{
    return Einstellungen{an, sema, server, mount, eject, letzten, user};
}

} // namespace

TEST_F(SemaphorTest, SettingsFileLinesAndFlags)
{
    const QString s = QStringLiteral("/s"), d = QStringLiteral("/d"), m = QStringLiteral("m"), e = QStringLiteral("e"),
                  u = QStringLiteral("u");
    const std::vector<LeseFall> faelle = {
        {"exact one", "1\n/s\n/d\nm\ne\n1\nu\n", true, Werte(true, s, d, m, e, true, u)},
        {"one and a blank", "1 \n/s\n/d\nm\ne\n1 \nu\n", false, Werte(false, s, d, m, e, false, u)},
        {"blank and one", " 1\n/s\n/d\nm\ne\n 1\nu\n", false, Werte(false, s, d, m, e, false, u)},
        {"zero", "0\n/s\n/d\nm\ne\n0\nu\n", false, Werte(false, s, d, m, e, false, u)},
        {"empty first line", "\n/s\n/d\nm\ne\n\nu\n", false, Werte(false, s, d, m, e, false, u)},
        {"a word", "on\n/s\n/d\nm\ne\nyes\nu\n", false, Werte(false, s, d, m, e, false, u)},
        {"carriage returns", "1\r/s\r/d\rm\re\r1\ru\r", true, Werte(true, s, d, m, e, true, u)},
        {"CRLF", "1\r\n/s\r\n/d\r\nm\r\ne\r\n1\r\nu\r\n", true, Werte(true, s, d, m, e, true, u)},
        {"no last line end", "1\n/s\n/d\nm\ne\n1\nu", true, Werte(true, s, d, m, e, true, u)},
        {"three lines", "1\n/s\n/d\n", true, Werte(true, s, d, {}, {}, false, {})},
        {"one line without end", "1", true, Werte(true, {}, {}, {}, {}, false, {})},
        {"empty lines kept in place", "1\n\n\nm\n\n1\n", true, Werte(true, {}, {}, m, {}, true, {})},
        {"lines after the seventh ignored", "1\n/s\n/d\nm\ne\n1\nu\nx\ny\n", true, Werte(true, s, d, m, e, true, u)},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "1\n/s\n/d\nm\ne\n1\nu\n",
         true, Werte(true, s, d, m, e, true, u)},
        {"UTF-8 name", "1\n/s\n/d\nm\ne\n1\nJos\xC3\xA9\n", true,
         Werte(true, s, d, m, e, true, QString::fromUtf8("Jos\xC3\xA9"))},
        {"empty file", "", false, Werte(false, {}, {}, {}, {}, false, {})},
    };
    for (const LeseFall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        SchreibeBytes(EinstellungsPfad(), fall.bytes);
        ASSERT_EQ(ServerSemaphore::LeseSemaDatei(), fall.werte);

        QString sema, server, mount, eject, user;
        bool letzten = false;
        EXPECT_EQ(ServerSemaphore::LeseSemaPref(sema, server, mount, eject, letzten, user), fall.an);
        EXPECT_EQ(Werte(fall.an, sema, server, mount, eject, letzten, user), fall.werte);
    }
}

TEST_F(SemaphorTest, SettingsFileThatCannotBeReadLeavesTheCallersValues)
{
    const auto pruefe = [](const char* name) {
        SCOPED_TRACE(name);
        QString sema = QStringLiteral("v1"), server = QStringLiteral("v2"), mount = QStringLiteral("v3"),
                eject = QStringLiteral("v4"), user = QStringLiteral("v6");
        bool letzten = true;
        EXPECT_FALSE(ServerSemaphore::LeseSemaPref(sema, server, mount, eject, letzten, user));
        EXPECT_EQ(QStringList({sema, server, mount, eject, user}), QStringList({"v1", "v2", "v3", "v4", "v6"}));
        EXPECT_TRUE(letzten);
        EXPECT_FALSE(ServerSemaphore::LeseSemaDatei());
    };
    QFile::remove(EinstellungsPfad());
    pruefe("missing");
    ASSERT_TRUE(QDir().mkdir(EinstellungsPfad()));
    pruefe("a folder in its place");
    GlobaleDaten::PrefOrdner.clear();
    pruefe("no preferences folder");
}

TEST_F(SemaphorTest, SettingsFileIsWrittenWholeWithOwnerOnlyMode)
{
    // An older file that others could read is replaced by one they cannot.
    SchreibeBytes(EinstellungsPfad(), "0\n");
    ASSERT_TRUE(QFile::setPermissions(EinstellungsPfad(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const Einstellungen w =
        Werte(true, QStringLiteral("/mnt/a b"), QStringLiteral("/mnt/db"), QStringLiteral("mount -o pass=x /mnt"),
              QString(), false, QString::fromUtf8("J\xC3\xB6rg"));
    ASSERT_TRUE(ServerSemaphore::SchreibeSemaDatei(w));

    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(EinstellungsPfad()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Bytes(EinstellungsPfad()), QByteArray("1\n/mnt/a b\n/mnt/db\nmount -o pass=x /mnt\n\n0\nJ\xC3\xB6rg\n"));
    EXPECT_EQ(ServerSemaphore::LeseSemaDatei(), w);
    const QStringList sema =
        QDir(GlobaleDaten::PrefOrdner).entryList({QStringLiteral("*Sema*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(sema.size(), 1) << "a temporary file left: " << sema.join(' ').toStdString();
}

TEST_F(SemaphorTest, SettingsWithALineEndInAValueAreNotWritten)
{
    const QByteArray vorher = Bytes(EinstellungsPfad());
    for (const QString& ordner : {QStringLiteral("/mnt/a\nrm -rf ~"), QStringLiteral("/mnt/a\r")}) {
        Einstellungen w = Standard(a_);
        w.semaOrdner = ordner;
        EXPECT_FALSE(ServerSemaphore::SchreibeSemaDatei(w));
        EXPECT_EQ(Bytes(EinstellungsPfad()), vorher);
    }
}

// Commands from a settings file that someone else can change would run with
// this user's rights: such a file counts as sharing off.
TEST_F(SemaphorTest, SettingsFileOthersCanChangeRunsNoCommand)
{
    struct Fall {
        const char* name;
        mode_t mode;
        bool fremd; // owned by another user (needs root to set up)
        const char* grund;
    };
    const std::vector<Fall> faelle = {
        {"group-writable", 0620, false, "auch für andere beschreibbar"},
        {"writable by all", 0602, false, "auch für andere beschreibbar"},
        {"another user's", 0600, true, "gehört einem anderen Benutzer"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        if (fall.fremd && geteuid() != 0)
            continue;
        SchreibeEinstellungen(Standard(a_));
        const QByteArray pfad = QFile::encodeName(EinstellungsPfad());
        ASSERT_EQ(chmod(pfad.constData(), fall.mode), 0);
        if (fall.fremd) {
            ASSERT_EQ(chown(pfad.constData(), 65534, 65534), 0);
        }
        SchreibeSemaphor(Sekunden(start_), b_.maschine, QStringLiteral("0"));
        const QByteArray semaVorher = Bytes(SemaDatei());
        programm_.LeereLog();

        QString bedenken;
        ASSERT_TRUE(ServerSemaphore::LeseSemaDatei(&bedenken));
        EXPECT_EQ(bedenken, QString::fromUtf8(fall.grund));
        EXPECT_FALSE(Starte());
        Beende();
        EXPECT_TRUE(Seam().shown.isEmpty()) << Seam().shown.join(" | ").toStdString();
        EXPECT_EQ(Bytes(SemaDatei()), semaVorher);
        EXPECT_FALSE(QFile::exists(Kopie()));
        EXPECT_EQ(
            Log(),
            QStringList({QStringLiteral("Semaphoren-Preference nicht verwendet: ") + QString::fromUtf8(fall.grund),
                         QStringLiteral("Semaphoren-Preference nicht verwendet: ") + QString::fromUtf8(fall.grund)}));
        QFile::remove(EinstellungsPfad());
    }
}

TEST_F(SemaphorTest, SemaphoreFileHasSixLinesStampedNow)
{
    struct Fall {
        const char* name;
        QTime uhrzeit;
        bool inBenutzung;
        QString user;
        const char* zeile1Plus; // seconds after 10:00:00
        const char* zeile3;
    };
    const std::vector<Fall> faelle = {
        {"in use", QTime(10, 0, 0, 0), true, QStringLiteral("Anna"), "0", "1"},
        {"free", QTime(10, 0, 0, 0), false, QStringLiteral("Anna"), "0", "0"},
        {"fraction rounds down", QTime(10, 0, 7, 400), true, QStringLiteral("Anna"), "7", "1"},
        {"fraction rounds up", QTime(10, 0, 7, 600), true, QStringLiteral("Anna"), "8", "1"},
        {"empty user name", QTime(10, 0, 0, 0), false, QString(), "0", "0"},
    };
    const QLocale locale;
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const QDateTime moment(start_.date(), fall.uhrzeit);
        fw::SetFixedNow(moment);
        ASSERT_TRUE(ServerSemaphore::SchreibeDaten(SemaDatei(), fall.inBenutzung, fall.user));

        const QString text = QString::fromUtf8(Bytes(SemaDatei()));
        ASSERT_TRUE(text.endsWith(QLatin1Char('\n')));
        const QStringList zeilen = text.chopped(1).split(QLatin1Char('\n'));
        ASSERT_EQ(zeilen.size(), 6);
        EXPECT_EQ(zeilen[0], QString::number(Sekunden(start_) + QByteArray(fall.zeile1Plus).toInt()));
        EXPECT_EQ(zeilen[1], a_.maschine);
        EXPECT_EQ(zeilen[2], QString::fromLatin1(fall.zeile3));
        EXPECT_EQ(zeilen[3], fall.user);
        EXPECT_EQ(zeilen[4], locale.toString(moment.time(), QLocale::ShortFormat));
        EXPECT_EQ(zeilen[5], locale.toString(moment.date(), QLocale::ShortFormat));
        // and it reads back as written
        const ServerSemaphore::Semaphor s = ServerSemaphore::DekodiereSemaphor(Bytes(SemaDatei()));
        EXPECT_EQ(s.zeit, zeilen[0].toDouble());
        EXPECT_EQ(s.userName, fall.user);
    }
}

TEST_F(SemaphorTest, SemaphoreFileLineOneIsReadLeniently)
{
    const std::vector<std::pair<QByteArray, double>> faelle = {
        {"1714982400\nm\n", 1714982400},
        {"  1714982400x\n", 1714982400},
        {"17.5e2\n", 1750},
        {"-12\n", -12},
        {"abc\n", 0},
        {"\n", 0},
        {"", 0},
        {"1e999\n", 0},
        {"+.5\n", 0.5},
        {"1e\n", 1},
        {"9\r\n", 9},
        {".\n", 0},
    };
    for (const auto& [bytes, zeit] : faelle) {
        SCOPED_TRACE(bytes.toStdString());
        EXPECT_EQ(ServerSemaphore::DekodiereSemaphor(bytes).zeit, zeit);
    }
    const ServerSemaphore::Semaphor kurz = ServerSemaphore::DekodiereSemaphor("5\r\nAA:BB\r\n1");
    EXPECT_EQ(kurz.maschine, QStringLiteral("AA:BB"));
    EXPECT_EQ(kurz.inBenutzung, QStringLiteral("1"));
    EXPECT_TRUE(kurz.userName.isEmpty() && kurz.uhrzeitText.isEmpty() && kurz.datumText.isEmpty());
}

TEST_F(SemaphorTest, OldNamedSemaphoreFileIsRenamedOrRemoved)
{
    const QString alt = QDir(SemaOrdner()).filePath(StringUtils::ErsetzeText(GlobaleDaten::SemaDateiName()));
    struct Fall {
        const char* name;
        const char* altInhalt; // nullptr: no such file
        const char* neuInhalt;
        const char* danach; // "Zolvo.sem" afterwards, nullptr: none
    };
    const std::vector<Fall> faelle = {
        {"only the old name", "alt\n", nullptr, "alt\n"},
        {"both names", "alt\n", "neu\n", "neu\n"},
        {"only the new name", nullptr, "neu\n", "neu\n"},
        {"neither", nullptr, nullptr, nullptr},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        QFile::remove(alt);
        QFile::remove(SemaDatei());
        if (fall.altInhalt)
            SchreibeBytes(alt, fall.altInhalt);
        if (fall.neuInhalt)
            SchreibeBytes(SemaDatei(), fall.neuInhalt);
        ServerSemaphore::KorrigiereSemaDatei(SemaOrdner());
        EXPECT_FALSE(QFile::exists(alt));
        EXPECT_EQ(QFile::exists(SemaDatei()), fall.danach != nullptr);
        if (fall.danach) {
            EXPECT_EQ(Bytes(SemaDatei()), QByteArray(fall.danach));
        }
    }
}

TEST_F(SemaphorTest, LocalDatabaseFileComesFromThePreferenceFile)
{
    const QString prefPfad = QDir(a_.prefOrdner).filePath(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName()));
    const auto schreibePref = [&](qint64 typ, const QString& pfad) {
        PrefDatei::Inhalt pref;
        pref.typ = typ;
        pref.pfad = pfad;
        pref.name = QStringLiteral("server");
        SchreibeBytes(prefPfad, PrefDatei::Kodiere(pref));
    };
    const double jetzt = double(Sekunden(start_));

    EXPECT_EQ(ServerSemaphore::GetDBItem(), a_.datenbank);
    EXPECT_EQ(ServerSemaphore::GetDBZeit(), jetzt - 3600);

    // The type is not consulted: a server database still names the file.
    schreibePref(5, a_.datenbank);
    EXPECT_EQ(ServerSemaphore::GetDBItem(), a_.datenbank);

    // A file that no longer exists is still named; its time is now.
    const QString weg = Pfad(QStringLiteral("a/Weg.rsd"));
    schreibePref(3, weg);
    EXPECT_EQ(ServerSemaphore::GetDBItem(), weg);
    EXPECT_EQ(ServerSemaphore::GetDBZeit(), jetzt);

    for (const QString& pfad : {QString(), QStringLiteral("Projects.rsd")}) {
        schreibePref(3, pfad);
        EXPECT_TRUE(ServerSemaphore::GetDBItem().isEmpty()) << pfad.toStdString();
    }
    SchreibeBytes(prefPfad, QByteArray("\x40\x40", 2)); // cut off inside the type
    EXPECT_TRUE(ServerSemaphore::GetDBItem().isEmpty());
    QFile::remove(prefPfad);
    EXPECT_TRUE(ServerSemaphore::GetDBItem().isEmpty());
    EXPECT_EQ(ServerSemaphore::GetDBZeit(), jetzt);
}

TEST_F(SemaphorTest, MachineIdentificationOfThisMachine)
{
    ServerSemaphore::SetMaschinenIDQuelle({});
    const QString id = ServerSemaphore::GetMacAdress();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_NE(id, QStringLiteral("00:00:00:00:00:00"));
    EXPECT_EQ(ServerSemaphore::GetMacAdress(), id); // the same on every call
}

TEST(ServerSemaphoreTexte, CredentialsAreMaskedInTheLog)
{
    const std::vector<std::pair<QString, QString>> faelle = {
        {"mount_smbfs //bob:s3cr%40t@server/share /mnt", "mount_smbfs //bob:****@server/share /mnt"},
        {"gio mount smb://bob:pw@server/share", "gio mount smb://bob:****@server/share"},
        {"mount -t cifs //srv/x /mnt -o user=bob,password=geheim,uid=1000",
         "mount -t cifs //srv/x /mnt -o user=bob,password=****,uid=1000"},
        {"mount -o username=bob,pass=geheim /mnt", "mount -o username=bob,pass=**** /mnt"},
        {"mount -o PASSWD='a b c' /mnt", "mount -o PASSWD=**** /mnt"},
        {"curlftpfs ftp://u:p:q@host/ /mnt", "curlftpfs ftp://u:****@host/ /mnt"},
        {"umount /mnt", "umount /mnt"},
        {"mount -o bypass=1 /mnt", "mount -o bypass=1 /mnt"},
    };
    for (const auto& [befehl, log] : faelle)
        EXPECT_EQ(ServerSemaphore::OhneZugangsdaten(befehl), log);
}

TEST(ServerSemaphoreTexte, PathsAreAbsolute)
{
    EXPECT_EQ(ServerSemaphore::Aufloesen(QStringLiteral("/mnt/share/../sema/")), QStringLiteral("/mnt/sema"));
    for (const QString& pfad : {QString(), QStringLiteral("share/sema"), QStringLiteral("~/sema"),
                                QStringLiteral("/mnt/a") + QChar(0) + QStringLiteral("b")})
        EXPECT_TRUE(ServerSemaphore::Aufloesen(pfad).isEmpty()) << pfad.toStdString();
}
