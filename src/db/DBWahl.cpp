/*
 * Connects the database layer to the chooser window installed above it, and moves server
 * connection data between the five connection globals and fw::ServerParams. WaehleDBOderBeende
 * runs the window through the WaehleDB hook, quits when the user asked to, and then checks that a
 * connected database exists. The window sets GlobaleDaten::Datenbank itself, so this code reads it
 * only afterwards.
 */
#include "db/DBWahl.h"

#include "db/DBAktualisieren.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/text/Texts.h"

#include <algorithm>
#include <limits>

namespace DBWahl {

std::function<bool()> WaehleDB;

bool ZeigeWaehleDB()
{
    // Without an installed hook nothing is shown and nothing is set, so the check in
    // WaehleDBOderBeende finds no database.
    return WaehleDB ? WaehleDB() : false;
}

void WaehleDBOderBeende()
{
    if (ZeigeWaehleDB()) {
        // The window's quit button has set the flag already.
        GlobaleDaten::ForceQuit = true;
        fw::Quit(true);
    }
    // This is also reached when the window closed without a choice. A missing or unconnected
    // database goes to Ablehnen with ResKeineDatenbank passed through ErsetzeText.
    if (!GlobaleDaten::Datenbank || !GlobaleDaten::Datenbank->IsConnected())
        DBAktualisieren::Ablehnen(StringUtils::ErsetzeText(ResKeineDatenbank()));
}

ZOLVO_TEXT(DBWahl, ResKeineDatenbank,
           "No database could be opened.\r\r^P cannot work without a database and will be terminated now.")

fw::ServerParams ServerAusGlobalen()
{
    fw::ServerParams server;
    server.database = GlobaleDaten::DatenbankName;
    server.host = GlobaleDaten::DatenbankHost;
    // A stored port beyond the range of int is no port either way.
    server.port = int(std::clamp<qint64>(GlobaleDaten::DatenbankPort, std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max()));
    server.user = GlobaleDaten::DatenbankUserName;
    server.password = GlobaleDaten::DatenbankPassword;
    return server;
}

void ServerInGlobale(const fw::ServerParams& server)
{
    GlobaleDaten::DatenbankName = server.database;
    GlobaleDaten::DatenbankHost = server.host;
    GlobaleDaten::DatenbankPort = server.port;
    GlobaleDaten::DatenbankUserName = server.user;
    GlobaleDaten::DatenbankPassword = server.password;
}

void ZeigeServerFehler(const fw::ServerParams& server)
{
    fw::Seam().MessageBox(Debug::ServerFehler(server));
}

} // namespace DBWahl
