#pragma once

#include <QString>

#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

namespace fw {

// A value handed to a script: a text or a 64-bit integer.
using ScriptValue = std::variant<QString, qint64>;
// A script's parameters in order; a script without any gets an empty list.
using ScriptParameters = std::vector<ScriptValue>;

// A script that could not run or failed while it ran. Its message says why
// in plain words (the script's own error text where there is one).
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const QString& message);
    QString Message() const { return message_; }

private:
    QString message_;
};

// Runs the program's scripts by name with a list of parameters and returns
// their text result. Each call returns when its script has finished; calls
// run strictly one after another on the event thread.
class ScriptHost {
public:
    virtual ~ScriptHost();
    // Whether scripts can run on this machine at all (asked before each
    // menu opens: the answer is worked out once).
    virtual bool CanRun() = 0;
    // Throws ScriptError.
    virtual QString Run(const QString& script, const ScriptParameters& parameters) = 0;
    // Ends whatever the host keeps running between calls.
    virtual void Stop() {}
};

// The host the program runs its scripts on: a CalcScriptHost on the
// resources folder unless a test has installed another.
ScriptHost& Scripts();
// Installs a host (null: the default again) and returns the one before.
std::unique_ptr<ScriptHost> SetScripts(std::unique_ptr<ScriptHost> host);
// Stops the current host's processes; main calls it once the event loop has
// ended, however the program ended it.
void StopScripts();

// Whether a live process (not one that only waits to be reaped) is left in
// the process group.
bool GroupAlive(qint64 group);

// Runs the spreadsheet scripts "<name>.py" of a folder on LibreOffice Calc.
// On the first call it starts Calc headless (its own profile in a private
// temporary folder, a pipe of a random name, no TCP port) and beside it one
// Python runner (Tabellenbruecke.py) that loads the scripts once and runs
// each call sent over its standard input. Both stay until Stop, which ends
// the runner and then Calc by its process ID (terminate, then kill after a
// time-out). When Calc or the runner goes away the next call starts them
// anew.
class CalcScriptHost : public ScriptHost {
public:
    // folder: where the scripts lie; empty: the resources folder.
    explicit CalcScriptHost(const QString& folder = QString());
    ~CalcScriptHost() override;

    bool CanRun() override;
    QString Run(const QString& script, const ScriptParameters& parameters) override;
    void Stop() override;

    // The process ID of the running Calc, 0 when none runs.
    qint64 OfficeProcessId() const;

    // Debian's own python3, which has python3-uno, before the one on PATH.
    static QString Python();
    // The soffice program, or empty.
    static QString Office();

    // How long the start (Calc and the runner's connection) and one call may take.
    int startTimeoutMs = 180000;
    int callTimeoutMs = 120000;

private:
    struct Running;
    QString Folder() const;
    QString Runner() const;
    void Start();
    QString Exchange(const QByteArray& request, int timeoutMs, const QString& what);
    [[noreturn]] void Fail(const QString& message);

    QString folder_;
    int canRun_ = -1;
    std::unique_ptr<Running> running_;
};

} // namespace fw
