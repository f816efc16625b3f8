// The switch ZOLVO_QUIT_AFTER_START, with which the start-up is timed from
// outside: the program itself, started as a process on a database that its
// preference file names.

#include "db/DBSchema.h"
#include "db/PrefDatei.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/database/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(NachStartBeenden, TheProgramNamesTheEntriesOfItsListAndQuitsTheNormalWay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString datei = dir.filePath(QStringLiteral("Projects.rsd"));
    // Creates a local database file inside the temporary folder, which is removed along with the
    // folder.
    ASSERT_TRUE(DBSchema::DBAnlegen(datei, DBSchema::TypLokal));
    {
        // The connection lives only in this block, so it is gone before the program is started on
        // the same file.
        fw::SQLiteConnection db(datei);
        ASSERT_TRUE(db.Connect());
        // Writes three entries, e0 to e2. The program must later report exactly these three on its
        // output line.
        for (int i = 0; i < 3; ++i)
            db.SQLExecute(QStringLiteral("insert into Projekte (ID, Art, Erstellt, Titel) values (?, 1, ?, ?)"),
                          {QStringLiteral("e%1").arg(i), QStringLiteral("2024-05-0%1 10:00:00").arg(i + 1),
                           QStringLiteral("Entry %1").arg(i)});
    }
    // The child process gets this folder as its HOME. The preference file goes into its .config
    // folder.
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString prefOrdner = home + QStringLiteral("/.config");
    ASSERT_TRUE(QDir().mkpath(prefOrdner));
    PrefDatei::Inhalt pref;
    pref.typ = DBSchema::TypLokal;
    pref.pfad = datei;
    // The file name is the program's preference file name after StringUtils::ErsetzeText. Its
    // content is the encoded preference that points at the local database above.
    QFile prefDatei(QDir(prefOrdner).filePath(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName())));
    ASSERT_TRUE(prefDatei.open(QIODevice::WriteOnly));
    prefDatei.write(PrefDatei::Kodiere(pref));
    prefDatei.close();

    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // With XDG_CONFIG_HOME unset, the XDG default of $HOME/.config applies, which is the folder
    // written above.
    umgebung.remove(QStringLiteral("XDG_CONFIG_HOME"));
    umgebung.insert(QStringLiteral("HOME"), home);
    // The offscreen platform lets the windows open without a display.
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    umgebung.insert(QStringLiteral("ZOLVO_QUIT_AFTER_START"), QStringLiteral("1"));
    QProcess programm;
    programm.setProcessEnvironment(umgebung);
    // The program binary is expected next to the test executable.
    programm.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zolvo"), QStringList());
    // A program that is still running after 60 seconds fails the test here.
    ASSERT_TRUE(programm.waitForFinished(60000)) << "the program did not quit after its start";
    EXPECT_EQ(programm.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(programm.exitCode(), 0);
    EXPECT_EQ(programm.readAllStandardOutput(), QByteArray("shown: 3 entries\n"));

    // The normal quit closed the main window, which stored its place.
    fw::SQLiteConnection db(datei);
    // The count is read only after the process has ended, so the row comes from the quit itself.
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = 'WinProjekte'")).RecordCount(),
              1);
}

} // namespace
