#pragma once

#include <QString>

#include <optional>

// An attached file as the documents list keeps it: its name, its native path
// and its shell path, the form written on a shell command line, with a
// backslash before blanks and the characters a shell would read as its own
// ("/home/me/My Notes (old).txt" becomes "/home/me/My\ Notes\ \(old\).txt").
struct DateiVerweis {
    QString Name;
    QString NativerPfad;
    QString ShellPfad;

    // The file of a native path (the open dialog's choice, a dropped file).
    static DateiVerweis AusPfad(const QString& nativerPfad);
    // The file a stored shell path names, every "\x" read as "x" (so that a
    // name holding a backslash is found too); none for an empty or relative
    // path. The file need not exist.
    static std::optional<DateiVerweis> AusShellPfad(const QString& shellPfad);

    bool Existiert() const;

    // The folder parts, each with its trailing separator: the native path
    // without the name, and the shell path without the name in the form it
    // has there.
    QString OrdnerNativ() const;
    QString OrdnerShell() const;
};

// The shell form of a native path.
QString ShellForm(const QString& nativerPfad);
// The native path of a shell form: "\x" becomes "x", a backslash at the end
// is dropped.
QString AusShellForm(const QString& shellPfad);
