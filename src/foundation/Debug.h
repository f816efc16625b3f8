#pragma once

#include "platform/database/Database.h"

#include <QString>

#include <functional>

// The diagnostic log (system log and the text file in the preferences folder)
// and the report of a database error caught by its caller.
namespace Debug {

// Starts the log for this run: header to the system log and, outside the
// store edition, to the log file (continued when it changed within the last
// hour, else started anew). Never fails the caller.
void ErstelleDebug();
// One line to the log; nothing when the log is off. Never fails the caller.
void SchreibeDebug(const QString& message);

// Reports an error thrown by a connection (the connection may be closed by
// now): the message goes to the log; SQLite's busy code tells the user that
// another program, or the program open on that file in another window,
// holds the file, naming it (ResDBBelegt), and requests the quit (without
// the force-quit flag), then returns normally. Always true.
bool DBErrorDebug(const fw::DatabaseError& error);

// The cause of a database error as the user is told it: for a connection to
// the server that broke, the connection named with the system's words below
// it (Resourcen.ResFehlerDBServer, the password masked, when making it anew
// failed; else Resourcen.ResVerbindungVerloren); for a wait for a lock that
// ran out and for a deadlock that running again did not end, in words what
// another installation did (Resourcen.ResAndereInstallationHaelt,
// ResZugleichGeaendert); for every other error fw::Cause.
QString Ursache(const fw::DatabaseError& error);
// Resourcen.ResFehlerDBServer filled with the connection's data, the
// password masked.
QString ServerFehler(const fw::ServerParams& server);

// For an operation that goes on after the database refused it (a full disk,
// a lost connection): tells the user, the text with the error's cause below
// it (Ursache), and logs the error. Called in the handler that caught the error. A
// damaged file and a file another program holds (busy) are not told here:
// their error is thrown on to the program's own handling.
void MeldeAbgelehnt(const QString& text, const fw::DatabaseError& error);

QString LogDateiName();
QString TitelZeile();
// The instance lock's refusal: another instance has the file open.
QString ResDBLocked();
// The open file (^1) is busy: another program, or the program open on that
// file in another window, held it beyond the busy time-out.
QString ResDBBelegt();

// Where system-log lines go; tests install their own sink. An empty function
// returns to syslog.
using SystemLogSink = std::function<void(const QString& line)>;
void SetSystemLogSink(SystemLogSink sink);

} // namespace Debug
