#include "platform/application/Application.h"
#include "platform/application/Clock.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/text/Texts.h"
#include "support/ScriptedSeam.h"

#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

struct HandlerScope {
    QStringList errors;
    QList<int> databaseCodes; // code of each error that was a database error, else -1
    int quits = 0;
    HandlerScope()
    {
        fw::ResetQuitState();
        fw::Application::SetUnhandledErrorHandler([this](const std::exception* error, const QString& m) {
            errors << m;
            const auto* db = dynamic_cast<const fw::DatabaseError*>(error);
            databaseCodes << (db ? db->Code() : -1);
        });
        fw::Application::SetQuitHandler([this] { ++quits; });
    }
    ~HandlerScope()
    {
        fw::Application::SetUnhandledErrorHandler(nullptr);
        fw::Application::SetQuitHandler(nullptr);
        fw::ResetQuitState();
    }
};

TEST(Application, ErrorsThrownFromEventsReachTheHandler)
{
    HandlerScope h;
    QObject target;
    QTimer::singleShot(0, &target, [] { throw fw::DatabaseError(5, QStringLiteral("database is locked")); });
    QTimer::singleShot(0, &target, [] { throw std::runtime_error("plain"); });
    QTimer::singleShot(0, &target, [] { throw 42; });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.errors, (QStringList{QStringLiteral("database is locked"), QStringLiteral("plain"), QString()}));
    // The handler gets the error object itself: a busy database is told
    // apart by its code, not by its text.
    EXPECT_EQ(h.databaseCodes, (QList<int>{5, -1, -1}));
}

// A damaged file is no program error: such a database error goes to the
// damage handler (the program goes on), every other one to the
// unhandled-error handler as before, also without a damage handler.
TEST(Application, ADamagedFileReachesTheDamageHandlerInsteadOfTheUnhandledError)
{
    HandlerScope h;
    QStringList damaged;
    fw::Application::SetDatabaseDamageHandler([&](const fw::DatabaseError& e) { damaged << e.File(); });
    QObject target;
    const auto raise = [&](int code, const QString& file) {
        QTimer::singleShot(0, &target, [code, file] {
            throw fw::DatabaseError(fw::Engine::SQLite, code, QStringLiteral("engine text %1").arg(code),
                                    QStringLiteral("select"), QString(), file);
        });
        QCoreApplication::processEvents();
    };
    raise(fw::SQLiteCorruptCode, QStringLiteral("/data/Projects.rsd"));
    raise(fw::SQLiteNotADatabaseCode, QStringLiteral("/data/Note.rsd"));
    raise(1, QStringLiteral("/data/Projects.rsd"));
    EXPECT_EQ(damaged, (QStringList{QStringLiteral("/data/Projects.rsd"), QStringLiteral("/data/Note.rsd")}));
    EXPECT_EQ(h.errors, QStringList{QStringLiteral("engine text 1")});
    EXPECT_FALSE(fw::QuitRequested());

    fw::Application::SetDatabaseDamageHandler(nullptr);
    raise(fw::SQLiteCorruptCode, QStringLiteral("/data/Projects.rsd"));
    EXPECT_EQ(h.errors.size(), 2);
}

TEST(Application, HandlerDoesNotRunTwiceAtOnce)
{
    HandlerScope h;
    int depth = 0, calls = 0;
    fw::Application::SetUnhandledErrorHandler([&](const std::exception*, const QString&) {
        ++calls;
        ++depth;
        fw::Application::HandleUnhandledError(QStringLiteral("nested"));
        --depth;
    });
    fw::Application::HandleUnhandledError(QStringLiteral("first"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(depth, 0);
}

TEST(Application, WithoutAnInstalledHandlerAnUnhandledErrorQuits)
{
    HandlerScope h;
    fw::Application::SetUnhandledErrorHandler(nullptr);
    fw::Application::HandleUnhandledError(QStringLiteral("lost"));
    EXPECT_TRUE(fw::QuitRequested());
    EXPECT_EQ(h.quits, 1);
}

TEST(Application, QuitEndsAModalLoopAndRunsTheHandlerOnce)
{
    HandlerScope h;
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [] { fw::Quit(); });
    dialog.exec(); // returns because the quit ends every loop
    fw::Quit();
    EXPECT_EQ(h.quits, 1);
    EXPECT_TRUE(fw::QuitRequested());
}

TEST(Application, AfterTheQuitStateIsResetEventLoopsRunAgain)
{
    {
        HandlerScope h;
        fw::Quit();
    }
    // A later case that waits in a loop of its own must not see the quit.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7);
}

TEST(Application, ForcedQuitUnwindsTheRunningOperation)
{
    HandlerScope h;
    bool after = false;
    QObject target;
    QTimer::singleShot(0, &target, [&] {
        fw::Quit(true);
        after = true; // must never run
    });
    QCoreApplication::processEvents();
    EXPECT_FALSE(after);
    EXPECT_TRUE(h.errors.isEmpty());
    EXPECT_TRUE(fw::QuitRequested());
}

TEST(Texts, DefaultUnlessATranslationExists)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("de.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# comment\nResourcen.ResOK\tJa\nResourcen.ResZwei\tZeile\\rzwei \n");
    f.close();
    EXPECT_EQ(fw::Localized("Resourcen.ResOK", QStringLiteral("OK")), QStringLiteral("OK"));
    fw::LoadTranslations(dir.path(), QStringLiteral("de"));
    EXPECT_EQ(fw::Localized("Resourcen.ResOK", QStringLiteral("OK")), QStringLiteral("Ja"));
    EXPECT_EQ(fw::Localized("Resourcen.ResZwei", QString()), QStringLiteral("Zeile\rzwei "));
    EXPECT_EQ(fw::Localized("Resourcen.Missing", QStringLiteral("x")), QStringLiteral("x"));
    fw::ClearTranslations();
    EXPECT_EQ(fw::Localized("Resourcen.ResOK", QStringLiteral("OK")), QStringLiteral("OK"));
}

TEST(Clock, FixedForTests)
{
    const QDateTime fixed(QDate(2023, 3, 26), QTime(1, 59, 0));
    fw::SetFixedNow(fixed);
    EXPECT_EQ(fw::Now(), fixed);
    EXPECT_EQ(fw::Today(), QDate(2023, 3, 26));
    fw::SetFixedNow(QDateTime());
    // The system's clock again: read between two readings of it.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = fw::Now();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(UserSeam, ScriptedSeamRecordsAndAnswers)
{
    testsupport::SeamScope seam;
    seam->cautionAnswers.enqueue(fw::CautionAnswer::Alternate);
    seam->fileAnswers.enqueue(QStringLiteral("/tmp/x.txt"));
    fw::Seam().MessageBox(QStringLiteral("Hello"));
    EXPECT_EQ(fw::Seam().Caution({QStringLiteral("Delete?"), {}, QStringLiteral("Delete"), {}, QStringLiteral("Keep")}),
              fw::CautionAnswer::Alternate);
    EXPECT_EQ(fw::Seam().SaveFileDialog(QStringLiteral("Save"), {}, {{QStringLiteral("Text"), {"txt"}}}),
              QStringLiteral("/tmp/x.txt"));
    fw::Seam().SetClipboardText(QStringLiteral("clip"));
    EXPECT_EQ(fw::Seam().ClipboardText(), QStringLiteral("clip"));
    EXPECT_EQ(seam->shown, (QStringList{"message: Hello", "caution: Delete?", "save: Save"}));
}

TEST(UserSeam, WithoutAScriptADialogFailsTheTestInsteadOfWaiting)
{
    // A case that forgot its scripted seam would otherwise hang on a real,
    // offscreen modal dialog until the test run's time-out.
    EXPECT_NONFATAL_FAILURE(fw::Seam().MessageBox(QStringLiteral("unscripted")), "unscripted");
    EXPECT_NONFATAL_FAILURE(
        EXPECT_EQ(fw::Seam().Caution({QStringLiteral("Delete?"), {}, QStringLiteral("Delete"), {}, {}}),
                  fw::CautionAnswer::Cancel),
        "Delete?");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(fw::Seam().OpenFileDialog(QStringLiteral("Open"), {}, {}).isEmpty()), "Open");
    {
        testsupport::SeamScope seam;
    }
    // Also after a scripted seam's scope has ended.
    EXPECT_NONFATAL_FAILURE(fw::Seam().MessageBox(QStringLiteral("after")), "after");
}

TEST(UserSeam, RealShellRunsQuotedValuesLiterally)
{
    fw::QtUserSeam real;
    const QString hostile = QStringLiteral("a'b; echo injected $(id) `x`");
    // A limit that only a shell that never ends reaches, however busy the
    // machine is.
    const fw::ShellResult r = real.RunShell(QStringLiteral("printf %s ") + fw::ShellQuote(hostile), 60000);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, hostile);
    const fw::ShellResult slow = real.RunShell(QStringLiteral("sleep 5"), 200);
    EXPECT_TRUE(slow.timedOut);
    EXPECT_EQ(fw::FilterText({{QStringLiteral("Text"), {"txt", "csv"}}, {QStringLiteral("All"), {}}}),
              QStringLiteral("Text (*.txt *.csv);;All (*)"));
}

TEST(UserSeam, ATimedOutShellCommandLeavesNothingRunning)
{
    // A print or mount command that hangs is given up after its time; what it
    // started must not run on behind the program's back. The command's
    // child is what is looked at: a shell that did not get as far as
    // starting it (and writing its number) within the time, on a busy
    // machine, is given a longer one.
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    fw::QtUserSeam real;
    QByteArray pid;
    for (const int timeoutMs : {3000, 30000}) {
        QFile::remove(pidFile);
        const fw::ShellResult r = real.RunShell(
            QStringLiteral("sleep 600 & echo $! > ") + fw::ShellQuote(pidFile) + QStringLiteral("; wait"), timeoutMs);
        EXPECT_TRUE(r.timedOut);
        QFile f(pidFile);
        if (f.open(QIODevice::ReadOnly))
            pid = f.readAll().trimmed();
        if (!pid.isEmpty())
            break;
    }
    if (pid.isEmpty())
        GTEST_SKIP() << "the shell did not start its child within 30 s";
    // Gone, or a zombie that nobody reaps in a container: no longer running.
    auto running = [&] {
        QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close >= 0 && line.size() > close + 2 && line[close + 2] != 'Z';
    };
    // The kill is the system's to carry out: a moment on an idle machine,
    // looked for here for half a minute.
    for (int i = 0; i < 600 && running(); ++i)
        QThread::msleep(50);
    EXPECT_FALSE(running()) << "process " << pid.constData() << " still runs";
}

} // namespace

namespace {

TEST(Application, ForcedQuitInsideAModalLoopUnwindsItsCallerToo)
{
    HandlerScope h;
    bool after = false;
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [] { fw::Quit(true); });
    EXPECT_THROW(
        {
            fw::ExecModal(dialog);
            after = true; // the caller's next database step: must never run
        },
        fw::QuitUnwind);
    EXPECT_FALSE(after);
    EXPECT_TRUE(h.errors.isEmpty());
}

TEST(Application, ForcedQuitInsideOneRunOfTheLoopUnwindsItsCaller)
{
    HandlerScope h;
    QObject target;
    QTimer::singleShot(0, &target, [] { fw::Quit(true); });
    EXPECT_THROW(fw::RunEventLoopOnce(), fw::QuitUnwind);
    fw::ResetQuitState();
    EXPECT_NO_THROW(fw::RunEventLoopOnce());
}

} // namespace
