/*
 * Runs named spreadsheet scripts through a Python runner connected to a headless LibreOffice Calc,
 * behind a process-wide ScriptHost that tests can replace. Run starts both processes on demand:
 * Calc leads a process group of its own, with a private profile and temporary folder, and listens
 * on a randomly named pipe that the runner is given. Each call is one compact JSON line on the
 * runner's standard input, answered by one JSON line on its output. Fail and Stop tear both
 * processes down so that the next Run starts them again, and Stop waits until Calc's whole group
 * is gone.
 */
#include "platform/application/Scripts.h"

#include "platform/windows/Pictures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace fw {

namespace {

// A function-local static, so the holder exists on first use; Scripts fills it lazily and
// SetScripts swaps it.
std::unique_ptr<ScriptHost>& Host()
{
    static std::unique_ptr<ScriptHost> host;
    return host;
}

const char RunnerName[] = "Tabellenbruecke.py";
// The part of the runner's error output kept for a message.
constexpr qsizetype ErrorTail = 4000;

// The child leads a process group of its own, so that Stop reaches what it
// starts in turn (soffice starts soffice.bin), and is told to end when the
// program goes away without a Stop.
void OwnGroup()
{
    ::setsid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Four system-random 32-bit values in hex, each padded to 8 digits (0x1a2b gives "00001a2b"), so
// the name always has 32 hex digits after the prefix.
QString RandomName()
{
    QString name = QStringLiteral("zolvo-");
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < 4; ++i)
        name += QString::number(random->generate(), 16).rightJustified(8, u'0');
    return name;
}

} // namespace

// kill with signal 0 only tests that the group exists, and it also succeeds for zombies; the /proc
// scan then looks for a member that is not in state Z. A group of 0 or less is never reported
// alive, so a host whose Calc never started does not wait here.
bool GroupAlive(qint64 group)
{
    if (group <= 0 || ::kill(-pid_t(group), 0) != 0)
        return false;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold anything.
        const QByteArray line = stat.readAll();
        // Cutting after the last ')' and its blank leaves the state as field 0, the parent as
        // field 1 and the process group as field 2, even when the name itself holds ')' or blanks.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group && fields.at(0) != "Z")
            return true;
    }
    return false;
}

// The QString is kept apart from what(), so Message returns the text without a round trip through
// std::string.
ScriptError::ScriptError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

ScriptHost::~ScriptHost() = default;

// Creates the default host only when none is installed, so after SetScripts(nullptr) the next call
// builds a fresh CalcScriptHost on the resources folder.
ScriptHost& Scripts()
{
    std::unique_ptr<ScriptHost>& host = Host();
    if (!host)
        host = std::make_unique<CalcScriptHost>();
    return *host;
}

// The host handed back keeps its processes until the caller destroys it; a CalcScriptHost then
// stops them in its destructor.
std::unique_ptr<ScriptHost> SetScripts(std::unique_ptr<ScriptHost> host)
{
    std::unique_ptr<ScriptHost> before = std::move(Host());
    Host() = std::move(host);
    return before;
}

// Never creates a host, so stopping at the end of the program never starts anything.
void StopScripts()
{
    if (Host())
        Host()->Stop();
}

// ---------------------------------------------------------------- Calc

struct CalcScriptHost::Running {
    // Declared first, so it is destroyed after both processes: the folder is removed only once
    // Calc and the runner have been torn down.
    QTemporaryDir folder; // private (0700): Calc's profile and temporary files
    QProcess office;
    QProcess runner;
    // Because OwnGroup makes Calc a group leader, this ID is also its process group ID, which Stop
    // signals and GroupAlive checks after the QProcess has ended.
    qint64 officePid = 0;
    QByteArray errors; // the latest part of the runner's error output

    // Drains the runner's error output on each call and keeps only the newest part: 3900 kept
    // bytes plus 300 new ones are cut to the last 4000.
    void KeepErrors()
    {
        errors += runner.readAllStandardError();
        if (errors.size() > ErrorTail)
            errors = errors.right(ErrorTail);
    }
};

CalcScriptHost::CalcScriptHost(const QString& folder) : folder_(folder) {}

CalcScriptHost::~CalcScriptHost()
{
    Stop();
}

// Empty when neither the fixed path nor PATH has python3, which makes CanRun answer no.
QString CalcScriptHost::Python()
{
    const QString debian = QStringLiteral("/usr/bin/python3");
    if (QFileInfo(debian).isExecutable())
        return debian;
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Here the order is reversed: PATH first, the fixed Debian path only as a fallback.
QString CalcScriptHost::Office()
{
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) {
        const QString debian = QStringLiteral("/usr/lib/libreoffice/program/soffice");
        if (QFileInfo(debian).isExecutable())
            office = debian;
    }
    return office;
}

QString CalcScriptHost::Folder() const
{
    return folder_.isEmpty() ? ResourcesFolder() : folder_;
}

QString CalcScriptHost::Runner() const
{
    return QDir(Folder()).filePath(QLatin1String(RunnerName));
}

// canRun_ is -1 before the first check, then 0 or 1 for the rest of the run. It is set to 0 before
// anything else, so a missing program or a failed or timed-out check stays a no and is never
// retried. The check runs the runner with its check argument and needs a normal exit with code 0
// within 30 seconds.
bool CalcScriptHost::CanRun()
{
    if (canRun_ < 0) {
        canRun_ = 0;
        if (Office().isEmpty() || Python().isEmpty() || !QFileInfo(Runner()).isFile())
            return false;
        QProcess check;
        check.setStandardOutputFile(QProcess::nullDevice());
        check.setStandardErrorFile(QProcess::nullDevice());
        check.start(Python(), {QStringLiteral("-I"), QStringLiteral("-B"), Runner(), QStringLiteral("--pruefe")});
        if (check.waitForFinished(30000) && check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0)
            canRun_ = 1;
        else
            check.kill();
    }
    return canRun_ == 1;
}

qint64 CalcScriptHost::OfficeProcessId() const
{
    return running_ ? running_->officePid : 0;
}

// The error output is read before Stop, because Stop destroys the Running that holds it; only its
// last 1000 characters are appended. After Fail running_ is null, so the next Run starts both
// processes anew.
void CalcScriptHost::Fail(const QString& message)
{
    QString text = message;
    if (running_) {
        running_->KeepErrors();
        const QString errors = QString::fromUtf8(running_->errors).trimmed();
        if (!errors.isEmpty())
            text += QStringLiteral("\n\n") + errors.right(1000);
    }
    Stop();
    throw ScriptError(text);
}

// The two checks before running_ exists throw directly; from then on every failure goes through
// Fail, so a half-started Calc or runner is stopped before the error leaves.
void CalcScriptHost::Start()
{
    const QString office = Office();
    if (office.isEmpty())
        throw ScriptError(QStringLiteral("LibreOffice Calc (soffice) is not installed."));
    if (!QFileInfo(Runner()).isFile())
        throw ScriptError(QStringLiteral("The spreadsheet scripts are missing: %1").arg(Runner()));
    running_ = std::make_unique<Running>();
    Running& r = *running_;
    if (!r.folder.isValid())
        Fail(QStringLiteral("No temporary folder for LibreOffice Calc."));
    const QString pipe = RandomName();
    // The profile is handed to soffice as a file URL, inside the private temporary folder, so no
    // user profile is read or changed.
    const QString profile = QUrl::fromLocalFile(r.folder.filePath(QStringLiteral("profile"))).toString();
    r.office.setProgram(office);
    r.office.setArguments({QStringLiteral("--headless"), QStringLiteral("--invisible"), QStringLiteral("--norestore"),
                           QStringLiteral("--nologo"), QStringLiteral("--nodefault"), QStringLiteral("--nolockcheck"),
                           QStringLiteral("-env:UserInstallation=") + profile,
                           QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe)});
    r.office.setStandardOutputFile(QProcess::nullDevice());
    r.office.setStandardErrorFile(QProcess::nullDevice());
    r.office.setChildProcessModifier(OwnGroup);
    // Calc's temporary folders go into the private folder, which goes with
    // the host, not into /tmp.
    QProcessEnvironment officeEnvironment = QProcessEnvironment::systemEnvironment();
    officeEnvironment.insert(QStringLiteral("TMPDIR"), r.folder.path());
    r.office.setProcessEnvironment(officeEnvironment);
    r.office.start();
    if (!r.office.waitForStarted(30000))
        Fail(QStringLiteral("LibreOffice Calc could not be started: %1").arg(r.office.errorString()));
    // Recorded at once, because Stop and Fail need the group ID even after the QProcess has ended.
    r.officePid = r.office.processId();

    // Together with Python's -I (isolated mode) and -B (no bytecode files), this keeps a user's
    // own Python settings out of the runner.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("PYTHONHOME"));
    environment.remove(QStringLiteral("PYTHONPATH"));
    r.runner.setProcessEnvironment(environment);
    r.runner.setProgram(Python());
    r.runner.setArguments(
        {QStringLiteral("-I"), QStringLiteral("-B"), Runner(), pipe, QString::number(startTimeoutMs / 1000)});
    // Only the death signal here: unlike Calc, the runner stays in the program's process group.
    r.runner.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    r.runner.start();
    if (!r.runner.waitForStarted(30000))
        Fail(QStringLiteral("The spreadsheet scripts could not be started (python3): %1").arg(r.runner.errorString()));
    // The runner's first line: connected to Calc, or why not.
    Exchange(QByteArray(), startTimeoutMs, QStringLiteral("LibreOffice Calc could not be reached."));
}

// The protocol is one JSON object per line. An answer with "ok" true returns its "ergebnis" text,
// which is empty when that value is not a string. Otherwise the "fehler" text is thrown with what
// in front of it.
QString CalcScriptHost::Exchange(const QByteArray& request, int timeoutMs, const QString& what)
{
    Running& r = *running_;
    if (!request.isEmpty()) {
        r.runner.write(request);
        r.runner.waitForBytesWritten(timeoutMs);
    }
    QDeadlineTimer deadline(timeoutMs);
    // Waits at most one second at a time, so that an ended runner or the deadline is noticed
    // between waits, and collects error output on each pass. A 120000 ms timeout is reported as
    // 120 seconds.
    while (!r.runner.canReadLine()) {
        r.KeepErrors();
        if (r.runner.state() != QProcess::Running)
            Fail(what + QStringLiteral(" The spreadsheet scripts ended."));
        if (deadline.hasExpired())
            Fail(what + QStringLiteral(" No answer within %1 seconds.").arg(timeoutMs / 1000));
        r.runner.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
    }
    const QByteArray line = r.runner.readLine();
    r.KeepErrors();
    const QJsonObject answer = QJsonDocument::fromJson(line).object();
    // Both unparsable JSON and an empty object "{}" count as no readable answer.
    if (answer.isEmpty())
        Fail(what + QStringLiteral(" The spreadsheet scripts gave no readable answer."));
    if (!answer.value(QLatin1String("ok")).toBool()) {
        const QString error = answer.value(QLatin1String("fehler")).toString();
        // Calc gone: the next call starts it anew.
        if (r.office.state() != QProcess::Running)
            Fail(what + QLatin1Char(' ') + error);
        throw ScriptError(what + QLatin1Char(' ') + error);
    }
    return answer.value(QLatin1String("ergebnis")).toString();
}

// Either process having ended triggers a full restart; Stop clears whatever is left of the other
// before Start.
QString CalcScriptHost::Run(const QString& script, const ScriptParameters& parameters)
{
    if (!running_ || running_->runner.state() != QProcess::Running || running_->office.state() != QProcess::Running) {
        Stop();
        Start();
    }
    QJsonArray values;
    for (const ScriptValue& value : parameters) {
        if (const QString* text = std::get_if<QString>(&value))
            values.append(*text);
        else
            values.append(std::get<qint64>(value));
    }
    // With the newline added, a request is a single line such as
    // {"skript":"X","parameter":["a",5]}.
    const QJsonObject request{{QStringLiteral("skript"), script}, {QStringLiteral("parameter"), values}};
    QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact);
    line += '\n';
    return Exchange(line, callTimeoutMs, QStringLiteral("The script %1 failed.").arg(script));
}

// running_ is moved out first, so the host counts as stopped from here on and a Fail during Start
// finds nothing left to stop twice.
void CalcScriptHost::Stop()
{
    if (!running_)
        return;
    const std::unique_ptr<Running> r = std::move(running_);
    bool runnerEnded = false;
    // Closing the runner's input is its signal to end; only a normal exit with code 0 within 5
    // seconds counts as an ordinary end.
    if (r->runner.state() != QProcess::NotRunning) {
        r->runner.closeWriteChannel();
        if (r->runner.waitForFinished(5000)) {
            runnerEnded = r->runner.exitStatus() == QProcess::NormalExit && r->runner.exitCode() == 0;
        } else {
            r->runner.kill();
            r->runner.waitForFinished(2000);
        }
    }
    // A runner whose input ended has asked Calc to end: an ordinary end
    // removes Calc's pipes in /tmp, which a terminated Calc leaves there.
    if (r->office.state() != QProcess::NotRunning && !(runnerEnded && r->office.waitForFinished(10000))) {
        r->office.terminate();
        if (!r->office.waitForFinished(10000)) {
            ::kill(-pid_t(r->officePid), SIGKILL);
            r->office.waitForFinished(2000);
        }
    }
    // What Calc started in its group ends with it; whatever is left after
    // a grace time is killed.
    QDeadlineTimer grace(5000);
    // Polls every 20 ms. When the group is still alive after the grace time, the remaining members
    // are killed and polled once more for up to 5 seconds.
    while (GroupAlive(r->officePid) && !grace.hasExpired())
        QThread::msleep(20);
    if (GroupAlive(r->officePid)) {
        ::kill(-pid_t(r->officePid), SIGKILL);
        // A killed process is gone only once the kernel has ended it; on a
        // busy machine that is not at once.
        QDeadlineTimer ende(5000);
        while (GroupAlive(r->officePid) && !ende.hasExpired())
            QThread::msleep(20);
    }
}

} // namespace fw
