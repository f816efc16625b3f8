#pragma once

#include <QList>
#include <QString>

// Which print and delete commands of the CUPS route may run.
//
// The two command templates are settings of the database ("CUPSDrucken",
// "CUPSLoeschen"), and /bin/sh runs them: whoever can write the database (any
// user of a server database, whoever hands over a database file) would choose
// the command that every colleague's printing runs. So a template runs only
// when this user has confirmed exactly its text on this computer:
//   - the program's own standard commands and an empty template need nothing;
//   - a command the user types into the Print dialog is confirmed by its OK;
//   - any other is shown whole before the first page, its control and format
//     characters as visible marks between guillemets ("«\n»", "«U+202E»"),
//     which typed text cannot look like, and runs only when the user
//     confirms it there (Cancel prints nothing).
// The confirmations are kept in the user's preferences folder, in the file
// "^P (CUPS)", one SHA-256 hash of setting name and template per line, which
// only its owner may read and write. A template changed by one character is
// a template not confirmed.
namespace CUPSBefehle {

// A template and the setting it comes from ("CUPSDrucken", "CUPSLoeschen").
struct Befehl {
    QString feld;
    QString vorlage;
    bool operator==(const Befehl&) const = default;
};

// Notes the template as confirmed by this user. False when the note could not
// be kept (no preferences folder, a write that failed): it then holds for the
// running print job only.
bool Bestaetige(const Befehl& befehl);
// Asks about the templates not confirmed among these in one question that
// shows each whole, and notes them when the user confirms. True when all may
// run; false after Cancel, with nothing noted.
bool Frage(const QList<Befehl>& befehle);

// The file of the confirmations; empty without a preferences folder.
QString DateiPfad();

QString ResBestaetigen();
QString ResBestaetigenErklaerung();
QString ResAusfuehren();

} // namespace CUPSBefehle
