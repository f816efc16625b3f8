/*
 * Stands in for the script host in tests. Run appends each call, asks the answer function, and
 * throws only after that when the script is failOn, so a failing call is still recorded.
 * ScriptsScope installs a fresh recorder, restores the previous host when it ends, and clears both
 * spreadsheet file settings each time.
 */
#include "support/RecordingScripts.h"

#include "exchange/Skripte.h"

namespace testsupport {

namespace {

QString Text(const RecordingScripts::Call& call)
{
    QStringList teile{call.script};
    for (const fw::ScriptValue& wert : call.parameters) {
        // A parameter is either text or a 64-bit integer written in decimal; for example
        // "SetzeWertNumbers" with 2 and "A" gives "SetzeWertNumbers 2 A".
        if (const QString* text = std::get_if<QString>(&wert))
            teile << *text;
        else
            teile << QString::number(std::get<qint64>(wert));
    }
    return teile.join(u' ');
}

void Vergiss()
{
    Skripte::SetzeDatei(Skripte::Seite::Excel, QString());
    Skripte::SetzeDatei(Skripte::Seite::Numbers, QString());
}

} // namespace

QString RecordingScripts::Run(const QString& script, const fw::ScriptParameters& parameters)
{
    calls.push_back({script, parameters});
    const QString result = answer ? answer(calls.back()) : QString();
    if (script == failOn)
        throw fw::ScriptError(failText);
    return result;
}

QStringList RecordingScripts::Texts() const
{
    QStringList texte;
    for (const Call& call : calls)
        texte << Text(call);
    return texte;
}

QStringList RecordingScripts::Texts(const QString& script) const
{
    QStringList texte;
    for (const Call& call : calls)
        if (call.script == script)
            texte << Text(call);
    return texte;
}

QStringList RecordingScripts::Names() const
{
    QStringList namen;
    for (const Call& call : calls)
        namen << call.script;
    return namen;
}

ScriptsScope::ScriptsScope()
{
    auto host = std::make_unique<RecordingScripts>();
    // The raw pointer is taken before the move, so the scope can still reach the recorder once
    // fw::SetScripts owns it.
    host_ = host.get();
    previous_ = fw::SetScripts(std::move(host));
    Vergiss();
}

ScriptsScope::~ScriptsScope()
{
    fw::SetScripts(std::move(previous_));
    Vergiss();
}

} // namespace testsupport
