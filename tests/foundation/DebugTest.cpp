/*
 * Tests Debug's logging and its reporting of database errors. The DebugLog fixture points the
 * preference folder at a temporary directory, turns debug output on, fixes the clock and collects
 * system-log lines through a sink. ErstelleDebug starts or continues the log file with a header
 * line, and SchreibeDebug then sends each message to the system log and to that file. The
 * DBErrorCheck tests drive DBErrorDebug, MeldeAbgelehnt and Ursache with real SQLite errors and
 * with built DatabaseError values. A SeamScope records the messages the code would show, and
 * fw::QuitRequested shows whether it asked the program to end.
 */
#include "FoundationFixture.h"

#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "support/Databases.h"
#include "support/ScriptedSeam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

class DebugLog : public FoundationTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The log file is written inside the temporary directory.
        GlobaleDaten::PrefOrdner = dir_.path();
        GlobaleDaten::DebugAusgeben = true;
        // A fixed clock, so that the age of a file is measured against start_.
        fw::SetFixedNow(start_);
        // Lines that would go to the system log are collected here; TearDown removes the sink.
        Debug::SetSystemLogSink([this](const QString& line) { systemLog_ << line; });
    }
    void TearDown() override
    {
        Debug::SetSystemLogSink({});
        FoundationTest::TearDown();
    }
    QString LogPath() const { return QDir(dir_.path()).filePath(QStringLiteral("MacZolvoLog.txt")); }
    QByteArray LogBytes() const
    {
        QFile f(LogPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file is closed after writing and reopened only to set its time, so the write cannot
    // overwrite the time just set. The result is a file that is secondsBeforeStart older than
    // start_.
    void WriteOldLog(qint64 secondsBeforeStart)
    {
        QFile f(LogPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old line\n");
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(start_.addSecs(-secondsBeforeStart), QFileDevice::FileModificationTime));
        f.close();
    }

    QTemporaryDir dir_;
    const QDateTime start_{QDate(2025, 12, 24), QTime(10, 0, 0)};
    QStringList systemLog_;
};

TEST_F(DebugLog, FileWithinTheHourIsContinuedLaterOneIsReplaced)
{
    struct Case {
        const char* rule;
        qint64 age;
        bool continued;
    };
    // The limit: a file 3599 seconds old is continued, and one 3600 seconds old is replaced.
    const Case cases[] = {{"3599 seconds old: continued", 3599, true}, {"3600 seconds old: new file", 3600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        WriteOldLog(c.age);
        Debug::ErstelleDebug();
        const QByteArray log = LogBytes();
        const QByteArray header = "Debugausgaben f\x9f"
                                  "r Mac-Zolvo ";
        if (c.continued) {
            // A continued file keeps its old lines, then two empty lines, then the new header.
            EXPECT_TRUE(log.startsWith("old line\n\n\n" + header)) << log.constData();
        } else {
            EXPECT_TRUE(log.startsWith(header)) << log.constData();
            EXPECT_FALSE(log.contains("old line"));
        }
        // The file's header closes with ")" and a newline.
        EXPECT_TRUE(log.endsWith(")\n"));
    }
}

TEST_F(DebugLog, MessagesGoToBothOutletsFileInMacRoman)
{
    Debug::ErstelleDebug();
    Debug::SchreibeDebug(QStringLiteral("Grüße Ж"));
    // Two lines: the header, then the message.
    ASSERT_EQ(systemLog_.size(), 2);
    EXPECT_TRUE(systemLog_[0].startsWith(QStringLiteral("Debugausgaben für Mac-Zolvo ")));
    EXPECT_FALSE(systemLog_[0].contains(QLatin1Char('('))); // no date in the system log
    EXPECT_EQ(systemLog_[1], QStringLiteral("Grüße Ж"));
    const QList<QByteArray> lines = LogBytes().split('\n');
    // Header, message and the empty piece after the final newline.
    ASSERT_EQ(lines.size(), 3);
    // In the file, the message follows " - ", and a character the file's encoding lacks becomes
    // "?".
    EXPECT_TRUE(lines[1].endsWith(" - Gr\x9f\xa7"
                                  "e ?"))
        << lines[1].constData();
    EXPECT_TRUE(lines[2].isEmpty());
}

TEST_F(DebugLog, PortableModeWritesNothingStoreEditionNoFile)
{
    // With output off, neither outlet gets anything and no file is made.
    GlobaleDaten::DebugAusgeben = false;
    Debug::ErstelleDebug();
    Debug::SchreibeDebug(QStringLiteral("x"));
    EXPECT_TRUE(systemLog_.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(LogPath()));

    GlobaleDaten::DebugAusgeben = true;
    // StoreVersion keeps the system-log lines, with a different name in the header, but writes no
    // file.
    GlobaleDaten::StoreVersion = true;
    Debug::ErstelleDebug();
    Debug::SchreibeDebug(QStringLiteral("y"));
    EXPECT_EQ(systemLog_.size(), 2);
    EXPECT_TRUE(systemLog_[0].startsWith(QStringLiteral("Debugausgaben für xZolvo ")));
    EXPECT_FALSE(QFileInfo::exists(LogPath()));
}

TEST_F(DebugLog, UnwritableLogOrMissingFolderIsSilentlySkipped)
{
    // A folder in the log file's place cannot be written by anyone, not even
    // by a test running with every permission.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("MacZolvoLog.txt")));
    testsupport::SeamScope seam;
    Debug::ErstelleDebug();
    Debug::SchreibeDebug(QStringLiteral("x"));
    EXPECT_TRUE(QFileInfo(LogPath()).isDir());
    // A write that fails shows no message.
    EXPECT_TRUE(seam->shown.isEmpty());
    EXPECT_EQ(systemLog_.size(), 2); // the system log still gets its lines

    // A folder that does not exist is not created.
    GlobaleDaten::PrefOrdner = QDir(dir_.path()).filePath(QStringLiteral("missing"));
    Debug::ErstelleDebug();
    Debug::SchreibeDebug(QStringLiteral("x"));
    EXPECT_FALSE(QFileInfo::exists(GlobaleDaten::PrefOrdner));
}

class DBErrorCheck : public FoundationTest {
protected:
    // The error the program's database throws for the statement, as a caller
    // catches it; none when the statement succeeds.
    static std::optional<fw::DatabaseError> Fehler(const QString& sql)
    {
        try {
            // The statement runs on GlobaleDaten::Datenbank, so each test sets that first.
            GlobaleDaten::Datenbank->SQLExecute(sql);
        } catch (const fw::DatabaseError& e) {
            return e;
        }
        return std::nullopt;
    }
};

TEST_F(DBErrorCheck, BusyFileShowsTheMessageAndRequestsTheQuit)
{
    testsupport::SQLiteTestDatabase db;
    auto first = db.Connect();
    // Two connections share one file. The first holds an open write transaction, so the insert on
    // the second fails as busy.
    GlobaleDaten::Datenbank = db.Connect();
    first->SQLExecute(QStringLiteral("create table t (a integer)"));
    first->Begin();
    first->SQLExecute(QStringLiteral("insert into t values (1)"));
    const std::optional<fw::DatabaseError> fehler = Fehler(QStringLiteral("insert into t values (2)"));
    ASSERT_TRUE(fehler);

    testsupport::SeamScope seam;
    // The log is off (portable mode); the busy message still shows.
    EXPECT_TRUE(Debug::DBErrorDebug(*fehler));
    ASSERT_EQ(seam->messages.size(), 1);
    // The instance lock keeps a second instance away: the words name the
    // file and both that may hold it, never a second instance.
    EXPECT_EQ(seam->messages[0], StringUtils::ErsetzeText(Debug::ResDBBelegt(), QDir::toNativeSeparators(db.Path())));
    EXPECT_TRUE(seam->messages[0].contains(QStringLiteral("Another program, or Mac-Zolvo open on that file in another "
                                                          "window")));
    EXPECT_NE(seam->messages[0], StringUtils::ErsetzeText(Debug::ResDBLocked()));
    // A quit is requested, but ForceQuit stays false.
    EXPECT_TRUE(fw::QuitRequested());
    EXPECT_FALSE(GlobaleDaten::ForceQuit);
    // The rollback releases the lock before the database leaves scope.
    first->Rollback();
}

// An error the caller has caught is reported from the error itself, also
// when the connection is closed by now: only a file's busy code tells of a
// second copy.
TEST_F(DBErrorCheck, ACaughtErrorIsReportedFromItself)
{
    using fw::Engine;
    struct Fall {
        const char* name;
        int code;
        std::optional<Engine> engine;
        bool zweiteKopie;
    };
    const Fall faelle[] = {
        {"the busy code of a file", fw::SQLiteBusyCode, Engine::SQLite, true},
        {"the same code from a server", fw::SQLiteBusyCode, Engine::PostgreSQL, false},
        {"the same code from no engine", fw::SQLiteBusyCode, std::nullopt, false},
        {"another error of a file", 1, Engine::SQLite, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Each case starts with no quit request, so a request left from an earlier case cannot
        // count.
        fw::ResetQuitState();
        // Only the log lines added by this case are compared.
        const qsizetype zeilen = programm_.LogLines().size();
        testsupport::SeamScope seam;
        const QString worte = QStringLiteral("the engine's words");
        // One constructor takes the engine, code, words and a statement; the other takes only a
        // code and words and names no engine.
        const fw::DatabaseError fehler = fall.engine ? fw::DatabaseError(*fall.engine, fall.code, worte, QString())
                                                     : fw::DatabaseError(fall.code, worte);
        EXPECT_TRUE(Debug::DBErrorDebug(fehler));
        EXPECT_EQ(programm_.LogLines().mid(zeilen), QStringList{QStringLiteral("the engine's words")});
        // Only the busy code from SQLite shows a message and requests a quit; every case logs the
        // engine's words.
        EXPECT_EQ(seam->messages.size(), fall.zweiteKopie ? 1 : 0);
        EXPECT_EQ(fw::QuitRequested(), fall.zweiteKopie);
        EXPECT_FALSE(GlobaleDaten::ForceQuit);
    }
}

// An operation that goes on after a refusal tells of it, but a file another
// copy of the program holds and a damaged file go on to the program's own
// handling, which ends the program or asks for the file.
TEST_F(DBErrorCheck, ARefusalIsToldUnlessTheFileIsHeldOrDamaged)
{
    using fw::Engine;
    const QString worte = QStringLiteral("the engine's words");
    struct Fall {
        const char* name;
        fw::DatabaseError fehler;
        bool weitergegeben;
    };
    const Fall faelle[] = {
        {"a file another copy holds", fw::DatabaseError(Engine::SQLite, fw::SQLiteBusyCode, worte, QString()), true},
        {"a damaged file", fw::DatabaseError(Engine::SQLite, fw::SQLiteCorruptCode, worte, QString()), true},
        {"a file without room", fw::DatabaseError(Engine::SQLite, fw::SQLiteFullCode, worte, QString()), false},
        {"the busy code from a server", fw::DatabaseError(Engine::PostgreSQL, fw::SQLiteBusyCode, worte, QString()),
         false},
        {"the busy code from the program", fw::DatabaseError(fw::SQLiteBusyCode, worte), false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        testsupport::SeamScope seam;
        bool weitergegeben = false;
        // The inner catch hands the error to MeldeAbgelehnt. If the error is thrown on, the outer
        // catch records that with the same code.
        try {
            try {
                throw fall.fehler;
            } catch (const fw::DatabaseError& e) {
                Debug::MeldeAbgelehnt(QStringLiteral("Not saved."), e);
            }
        } catch (const fw::DatabaseError& e) {
            weitergegeben = true;
            EXPECT_EQ(e.Code(), fall.fehler.Code());
        }
        EXPECT_EQ(weitergegeben, fall.weitergegeben);
        // An error not thrown on is shown as the given text, two newlines and the engine's words.
        EXPECT_EQ(seam->messages,
                  fall.weitergegeben ? QStringList() : QStringList{QStringLiteral("Not saved.\n\n") + worte});
    }
}

// A connection to the server that broke is named as a failed connect only
// where making it anew failed; a server that answered and then went away, or
// fell silent, broke the connection. The server's data name it, the password
// never, and the engine's words follow.
TEST_F(DBErrorCheck, ALostConnectionIsCalledAFailedConnectOnlyWhereConnectingFailed)
{
    const fw::ServerParams server{.host = QStringLiteral("db.local"),
                                  .port = 5433,
                                  .database = QStringLiteral("projekte"),
                                  .user = QStringLiteral("anna"),
                                  .password = QStringLiteral("geheim-123")};
    // The expected texts name this connection's database, host, port and user.
    GlobaleDaten::Datenbank = std::make_unique<fw::PostgreSQLConnection>(server);
    const QString worte = QStringLiteral("server closed the connection unexpectedly");
    // The lost-connection text leaves the password out, while the failed-connect text shows it as
    // asterisks. Parts are joined by "\r", and "\n\n" precedes the engine's words.
    const QString verloren = QStringLiteral(
        "Connection to the server lost\r\rThe connection to the server broke off while Mac-Zolvo was working with "
        "it:\r\r    DatabaseName: projekte\r    Host: db.local\r    Port: 5433\r    UserName: anna\n\n");
    const QString verbinden =
        QStringLiteral("Error connecting Server\r\rIt is not possible to connect to the server:\r\r    DatabaseName: "
                       "projekte\r    Host: db.local\r    Port: 5433\r    UserName: anna\r    Password: "
                       "********\n\n");
    struct Fall {
        const char* name;
        std::function<void(fw::DatabaseError&)> markiere;
        QString anfang;
    };
    const Fall faelle[] = {
        {"broke", [](fw::DatabaseError& e) { e.MarkConnectionLost(false); }, verloren},
        {"broke with its commit", [](fw::DatabaseError& e) { e.MarkConnectionLost(true); }, verloren},
        {"could not be made anew", [](fw::DatabaseError& e) { e.MarkConnectFailed(); }, verbinden},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        fw::DatabaseError fehler(fw::Engine::PostgreSQL, fw::PostgreSQLErrorCode, worte, QStringLiteral("COMMIT"));
        fall.markiere(fehler);
        EXPECT_EQ(Debug::Ursache(fehler).toStdString(), (fall.anfang + worte).toStdString());
    }
}

TEST_F(DBErrorCheck, OtherErrorsAreOnlyLogged)
{
    testsupport::SQLiteTestDatabase db;
    GlobaleDaten::Datenbank = db.Connect();
    QTemporaryDir dir;
    GlobaleDaten::PrefOrdner = dir.path();
    GlobaleDaten::DebugAusgeben = true;
    QStringList systemLog;
    // The sink captures a local list by reference, so it is removed before the list goes out of
    // scope.
    Debug::SetSystemLogSink([&](const QString& line) { systemLog << line; });
    testsupport::SeamScope seam;

    GlobaleDaten::Datenbank->SQLExecute(QStringLiteral("create table t (a integer)"));
    // An insert into a table that does not exist fails with an ordinary error.
    const std::optional<fw::DatabaseError> fehler = Fehler(QStringLiteral("insert into nowhere values (1)"));
    ASSERT_TRUE(fehler);
    EXPECT_TRUE(Debug::DBErrorDebug(*fehler));
    // One line, naming the table, goes to the system log; nothing is shown and no quit is
    // requested.
    ASSERT_EQ(systemLog.size(), 1);
    EXPECT_TRUE(systemLog[0].contains(QStringLiteral("nowhere")));
    EXPECT_TRUE(seam->shown.isEmpty());
    EXPECT_FALSE(fw::QuitRequested());
    Debug::SetSystemLogSink({});
}

} // namespace
