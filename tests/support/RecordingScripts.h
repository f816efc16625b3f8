#pragma once

#include "platform/application/Scripts.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

// A script host for tests: records every call and answers the reading
// scripts from a function. Nothing outside the test runs.
class RecordingScripts : public fw::ScriptHost {
public:
    struct Call {
        QString script;
        fw::ScriptParameters parameters;
    };
    std::vector<Call> calls;
    bool canRun = true;
    // The result of a call; unset: the empty text.
    std::function<QString(const Call& call)> answer;
    // A call of this script throws fw::ScriptError with `failText` (after
    // `answer` has run, which may leave what a half-done script leaves).
    QString failOn;
    QString failText = QStringLiteral("Calc went away");
    int stops = 0;

    bool CanRun() override { return canRun; }
    QString Run(const QString& script, const fw::ScriptParameters& parameters) override;
    void Stop() override { ++stops; }

    // One text per call: the script's name, then its parameters separated
    // by blanks ("SetzeWertNumbers 2 A Title").
    QStringList Texts() const;
    // The texts of the calls of one script.
    QStringList Texts(const QString& script) const;
    // The scripts' names in call order.
    QStringList Names() const;
};

// Installs a fresh recording host for its lifetime (the one before comes
// back afterwards) and forgets the spreadsheet files of both sides.
class ScriptsScope {
public:
    ScriptsScope();
    ~ScriptsScope();
    ScriptsScope(const ScriptsScope&) = delete;
    ScriptsScope& operator=(const ScriptsScope&) = delete;
    RecordingScripts& operator*() { return *host_; }
    RecordingScripts* operator->() { return host_; }

private:
    RecordingScripts* host_;
    std::unique_ptr<fw::ScriptHost> previous_;
};

} // namespace testsupport
