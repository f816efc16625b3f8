// The semaphore group of the preferences window and the semaphore settings
// file it reads when it opens and writes on OK, on both engines (a server
// database shares no file).

#include "VoreinMenueFixture.h"

#include "db_admin/ServerSemaphore.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace voreinmenuetest {
namespace {

class Semaphor : public VoreinMenueTest {
protected:
    void SetUp() override
    {
        VoreinMenueTest::SetUp();
        // Two existing folders under the test's own folder, one with a non-ASCII name, for the
        // file's folder paths to point to.
        QDir(U().Ordner()).mkpath(QStringLiteral("Sema"));
        QDir(U().Ordner()).mkpath(QString::fromUtf8("DB K\xC3\xB6pie"));
    }
    void TearDown() override
    {
        // The write interruption is cleared so a failing write set by one test does not reach the
        // next.
        ServerSemaphore::SetSchreibUnterbrechung({});
        VoreinMenueTest::TearDown();
    }

    QString Datei() const { return ServerSemaphore::SemaDateiPfad(); }
    QString Unter(const char* name) { return QDir(U().Ordner()).filePath(QString::fromUtf8(name)); }
    void Schreibe(const QByteArray& bytes)
    {
        QFile f(Datei());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Bytes() const
    {
        QFile f(Datei());
        // A file that cannot be opened reads as "(none)", so a missing file differs from an empty
        // one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    }
    // The six controls that follow "sharing on", as enabled or not.
    static QString Freigaben(VoreinMenue& f)
    {
        // One character per control, '+' enabled and '.' disabled, in a fixed order: "+....."
        // would mean only SemaDatei is enabled.
        QString s;
        for (QWidget* w : std::initializer_list<QWidget*>{f.SemaDatei(), f.SemaDatenbank(), f.SemaMount(),
                                                          f.SemaEject(), f.SemaLetztAktiv(), f.SemaLetztName()})
            s += w->isEnabled() ? QLatin1Char('+') : QLatin1Char('.');
        return s;
    }
    // What the group shows.
    static QStringList Gruppe(VoreinMenue& f)
    {
        // Seven values in the order of the file's seven lines: the sharing flag, two folders, the
        // mount and eject commands, the last-user flag and the user name.
        return {f.SemaAktivBox()->isChecked() ? QStringLiteral("on") : QStringLiteral("off"),
                f.SemaDatei()->text(),
                f.SemaDatenbank()->text(),
                f.SemaMount()->text(),
                f.SemaEject()->text(),
                f.SemaLetztAktiv()->isChecked() ? QStringLiteral("show") : QStringLiteral("hide"),
                f.SemaLetztName()->text()};
    }
};

TEST_P(Semaphor, WithoutAFileTheGroupIsEmptyAndTheFirstOKWritesIt)
{
    VoreinMenue& f = U().Oeffne();
    // Without a file both folder buttons show "..." and the six dependent controls are disabled.
    EXPECT_EQ(Gruppe(f), (QStringList{"off", "...", "...", "", "", "hide", ""}));
    EXPECT_EQ(Freigaben(f), QStringLiteral("......"));
    f.OK()->click();
    // The first OK writes seven lines, each ending in "\n", with both flags written as 0.
    EXPECT_EQ(Bytes(), QByteArray("0\n\n\n\n\n0\n\n"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(Datei()).constData(), &st), 0);
    // The written file may be read and written by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Any line end reads alike; lines missing at the end read empty, lines after
// the seventh are not read. A server database shares no file: the group is
// off whatever the file says, and OK writes back what it read.
TEST_P(Semaphor, TheFileIsReadWithAnyLineEndAndWrittenBackAsRead)
{
    const QByteArray sema = QFile::encodeName(Unter("Sema"));
    const QByteArray db = Unter("DB K\xC3\xB6pie").toUtf8();
    struct Fall {
        const char* name;
        QByteArray bytes;
        QStringList gruppe;
    };
    const QString koepie = QString::fromUtf8("DB K\xC3\xB6pie");
    const Fall faelle[] = {
        {"LF",
         "1\n" + sema + "\n" + db + "\nmount a\neject b\n1\nJ\xC3\xB6rg\n",
         {"on", "Sema", koepie, "mount a", "eject b", "show", QString::fromUtf8("J\xC3\xB6rg")}},
        {"CR",
         "1\r" + sema + "\r" + db + "\rmount a\reject b\r1\rJ\xC3\xB6rg",
         {"on", "Sema", koepie, "mount a", "eject b", "show", QString::fromUtf8("J\xC3\xB6rg")}},
        {"CRLF and an eighth line",
         "1\r\n" + sema + "\r\n" + db + "\r\nmount a\r\neject b\r\n1\r\nJ\xC3\xB6rg\r\nx\r\n",
         {"on", "Sema", koepie, "mount a", "eject b", "show", QString::fromUtf8("J\xC3\xB6rg")}},
        {"three lines", "1\n" + sema + "\n" + db, {"on", "Sema", koepie, "", "", "hide", ""}},
        {"not exactly 1", "yes\n\n\n\n\n1 \n", {"off", "...", "...", "", "", "hide", ""}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Schreibe(fall.bytes);
        // Read before the window opens, so the round trip through the window can be compared with
        // it after OK.
        const std::optional<ServerSemaphore::Einstellungen> gelesen = ServerSemaphore::LeseSemaDatei();
        ASSERT_TRUE(gelesen);
        VoreinMenue& f = U().Oeffne();
        EXPECT_EQ(Gruppe(f), fall.gruppe);
        // On a server database the whole group and its box are disabled, whatever the file says.
        EXPECT_EQ(f.SemaphorenBox()->isEnabled(), !IstServer());
        EXPECT_EQ(f.SemaAktivBox()->isEnabled(), !IstServer());
        // The six controls are enabled only when sharing is on and the database is not a server.
        const bool an = !IstServer() && f.SemaAktivBox()->isChecked();
        EXPECT_EQ(Freigaben(f), an ? QStringLiteral("++++++") : QStringLiteral("......"));
        f.OK()->click();
        EXPECT_EQ(ServerSemaphore::LeseSemaDatei(), gelesen);
        // The file is rewritten from the values read, so CR and CRLF input comes back in the
        // encoder's form and an eighth line is dropped.
        EXPECT_EQ(Bytes(), ServerSemaphore::KodiereEinstellungen(*gelesen));
        // The window is closed before the next case writes a new file and opens a fresh one.
        U().Aufraeumen();
    }
}

TEST_P(Semaphor, TheBoxEnablesTheSixAndTheLastUserBoxNothing)
{
    if (IstServer())
        GTEST_SKIP() << "a server database shares no file";
    VoreinMenue& f = U().Oeffne();
    f.SemaAktivBox()->click();
    EXPECT_EQ(Freigaben(f), QStringLiteral("++++++"));
    // The last-user box changes no control's enabled state.
    f.SemaLetztAktiv()->click();
    EXPECT_EQ(Freigaben(f), QStringLiteral("++++++"));
    f.SemaAktivBox()->click();
    EXPECT_EQ(Freigaben(f), QStringLiteral("......"));
}

// A folder that is gone shows "..." and keeps its path; a chosen folder
// shows its name; a cancelled chooser drops the choice; a folder whose name
// holds a line end is refused.
TEST_P(Semaphor, TheFolderButtonsNameTheirFolders)
{
    if (IstServer())
        GTEST_SKIP() << "a server database shares no file";
    const QByteArray vorher = "1\n/no/such/folder\n" + QFile::encodeName(Unter("Sema")) + "\n\n\n0\n\n";
    Schreibe(vorher);
    // Opening and pressing OK with a folder that does not exist writes the file back unchanged.
    U().Oeffne().OK()->click();
    EXPECT_EQ(Bytes(), vorher) << "the path of a folder that is gone is kept";
    // A folder whose name holds a line end, to be chosen below.
    QDir(U().Ordner()).mkpath(QStringLiteral("a\nb"));
    VoreinMenue& f = U().Oeffne();
    EXPECT_EQ(f.SemaDatei()->text(), QStringLiteral("..."));
    EXPECT_EQ(f.SemaDatenbank()->text(), QStringLiteral("Sema"));

    // Three chooser answers, taken in order: a folder with a trailing separator, a cancel, and the
    // folder with a line end in its name.
    Programm().Seam().fileAnswers << Unter("DB K\xC3\xB6pie") + QStringLiteral("/") << QString() << Unter("a\nb");
    f.SemaDatei()->click();
    // The trailing separator does not stop the button from showing the folder's name.
    EXPECT_EQ(f.SemaDatei()->text(), QString::fromUtf8("DB K\xC3\xB6pie"));
    f.SemaDatenbank()->click();
    // A cancelled chooser turns the button back to "..." and drops the folder it showed.
    EXPECT_EQ(f.SemaDatenbank()->text(), QStringLiteral("..."));
    f.SemaDatei()->click();
    // The refused folder brings exactly one message, and the button keeps the folder chosen
    // before.
    EXPECT_EQ(Programm().Seam().messages, QStringList{VoreinMenue::ResOrdnerMitZeilenende()});
    EXPECT_EQ(f.SemaDatei()->text(), QString::fromUtf8("DB K\xC3\xB6pie"));
    // The database folder was dropped by the cancel, so the third line is written empty.
    f.OK()->click();
    // The umlaut is written as itself, in UTF-8.
    EXPECT_EQ(Bytes(), "1\n" + Unter("DB K\xC3\xB6pie").toUtf8() + "\n\n\n\n0\n\n");
}

TEST_P(Semaphor, AFileThatCannotBeWrittenStaysAsItWasAndTheUserHearsOfIt)
{
    Schreibe("1\n\n\n\n\n0\nalt\n");
    VoreinMenue& f = U().Oeffne();
    f.SemaLetztName()->setText(QStringLiteral("neu"));
    // The interruption answers true for any path and size, so every write of the file fails.
    ServerSemaphore::SetSchreibUnterbrechung([](const QString&, qint64) { return true; });
    f.OK()->click();
    // The failed write leaves the old bytes, user name "alt" included, in place.
    EXPECT_EQ(Bytes(), QByteArray("1\n\n\n\n\n0\nalt\n"));
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    // The message names the file with the platform's native separators.
    EXPECT_TRUE(Programm().Seam().messages[0].contains(QDir::toNativeSeparators(Datei())));
    EXPECT_EQ(VoreinMenue::IfOpen(), nullptr) << "the settings are stored, the window closes";
}

// A line end typed or pasted into a field becomes a blank: the file keeps
// one value per line.
TEST_P(Semaphor, TheTextFieldsStayOnOneLine)
{
    if (IstServer())
        GTEST_SKIP() << "a server database shares no file";
    VoreinMenue& f = U().Oeffne();
    f.SemaAktivBox()->click();
    // The clipboard holds both a bare line feed and a CR LF pair.
    QGuiApplication::clipboard()->setText(QStringLiteral("mount /a\nrm -rf ~\r\n"));
    QTest::keyClicks(f.SemaMount(), QStringLiteral("sudo "));
    QTest::keyClick(f.SemaMount(), Qt::Key_V, Qt::ControlModifier);
    // Traced: "sudo " is typed, the paste adds "mount /a", one blank for "\n", "rm -rf ~" and one
    // blank for "\r\n", so a CR LF pair becomes a single blank.
    EXPECT_EQ(f.SemaMount()->text(), QStringLiteral("sudo mount /a rm -rf ~ "));
    f.OK()->click();
    const std::optional<ServerSemaphore::Einstellungen> werte = ServerSemaphore::LeseSemaDatei();
    ASSERT_TRUE(werte);
    // The value read back from the file equals what the field shows.
    EXPECT_EQ(werte->mountBefehl, QStringLiteral("sudo mount /a rm -rf ~ "));
}

// Runs every test of this fixture once per database engine; IstServer() tells which engine a run
// uses.
ZOLVO_BEIDE_DATENBANKEN(Semaphor);

} // namespace
} // namespace voreinmenuetest
