#pragma once

#include "platform/database/Database.h"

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

// ---- the server connection data

// The five connection globals (GlobaleDaten::DatenbankName, Host, Port,
// UserName, Password) as connection data.
fw::ServerParams ServerAusGlobalen();
// Puts connection data into the five globals. Callers do this only once a
// connection with the data has succeeded, so that no failed attempt leaves
// values that the preference file would save.
void ServerInGlobale(const fw::ServerParams& server);
// Shows Resourcen.ResFehlerDBServer for the data, the password masked.
void ZeigeServerFehler(const fw::ServerParams& server);

} // namespace DBWahl
