#pragma once

#include <QString>

#include <functional>

// The way from the opening of the database to the "Choose database" window
// of the database selection (WaehleDB), which lives above this layer.
namespace DBWahl {

// Shows the window modally and returns its ProgBeenden: true when the user
// left it with its quit button. When the user opened or created a database
// in it, the window has set GlobaleDaten::Datenbank and the connection
// globals before returning. The database selection installs it at start-up.
extern std::function<bool()> WaehleDB;

// The window through the hook. Without one no database can be chosen: false,
// and nothing is set.
bool ZeigeWaehleDB();

// After the window: quits (forced) when the user chose to, and ends the
// program with ResKeineDatenbank when still no database is connected, so
// that the program never runs without one.
void WaehleDBOderBeende();

QString ResKeineDatenbank();

} // namespace DBWahl
