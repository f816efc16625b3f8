/*
 * Converts between native paths and their backslash-escaped shell form, and builds DateiVerweis
 * values from either form. ShellForm puts a backslash before each character that ShellZeichen
 * lists. AusShellForm reverses this by dropping each backslash and keeping the character after it.
 * AusPfad derives all three fields from a native path; AusShellPfad unescapes first and then uses
 * AusPfad.
 */
#include "documents/DateiVerweis.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool ShellZeichen(QChar c)
{
    // The backslash itself is in the set, so a backslash in a name is doubled and AusShellForm
    // gives it back as one.
    static const QString zeichen = QStringLiteral(" \t\n\\'\"`$&*()[]{};<>?|~!#");
    return zeichen.contains(c);
}

} // namespace

QString ShellForm(const QString& nativerPfad)
{
    QString shell;
    // This reserves room for eight escapes in advance; a path that needs more escapes still works,
    // and the string simply grows.
    shell.reserve(nativerPfad.size() + 8);
    for (const QChar c : nativerPfad) {
        if (ShellZeichen(c))
            shell += QLatin1Char('\\');
        shell += c;
    }
    return shell;
}

QString AusShellForm(const QString& shellPfad)
{
    QString nativ;
    nativ.reserve(shellPfad.size());
    for (qsizetype i = 0; i < shellPfad.size(); ++i) {
        if (shellPfad.at(i) == QLatin1Char('\\')) {
            // For a trailing backslash the index reaches the end, and the loop stops without
            // adding anything.
            if (++i == shellPfad.size())
                break;
        }
        nativ += shellPfad.at(i);
    }
    return nativ;
}

DateiVerweis DateiVerweis::AusPfad(const QString& nativerPfad)
{
    DateiVerweis datei;
    datei.NativerPfad = nativerPfad;
    datei.Name = QFileInfo(nativerPfad).fileName();
    datei.ShellPfad = ShellForm(nativerPfad);
    return datei;
}

std::optional<DateiVerweis> DateiVerweis::AusShellPfad(const QString& shellPfad)
{
    const QString nativ = AusShellForm(shellPfad);
    // An empty or relative result names no file, so no DateiVerweis is made from it.
    if (nativ.isEmpty() || !QDir::isAbsolutePath(nativ))
        return std::nullopt;
    return AusPfad(nativ);
}

bool DateiVerweis::Existiert() const
{
    return !NativerPfad.isEmpty() && QFileInfo::exists(NativerPfad);
}

QString DateiVerweis::OrdnerNativ() const
{
    // The name's length is cut off the end: for "/a/b.txt" with the name "b.txt", the result is
    // "/a/".
    return NativerPfad.left(NativerPfad.size() - Name.size());
}

QString DateiVerweis::OrdnerShell() const
{
    // The name is escaped before it is measured, because in the shell path it carries its
    // backslashes: the name "my file" has 7 characters, but it takes 8 at the end of the shell
    // path.
    return ShellPfad.left(ShellPfad.size() - ShellForm(Name).size());
}
