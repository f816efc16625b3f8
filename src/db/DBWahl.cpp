#include "db/DBWahl.h"

#include "db/DBAktualisieren.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/Database.h"
#include "platform/Quit.h"
#include "platform/Texts.h"

namespace DBWahl {

std::function<bool()> WaehleDB;

bool ZeigeWaehleDB() {
    return WaehleDB ? WaehleDB() : false;
}

void WaehleDBOderBeende() {
    if (ZeigeWaehleDB()) {
        // The window's quit button has set the flag already.
        GlobaleDaten::ForceQuit = true;
        fw::Quit(true);
    }
    if (!GlobaleDaten::Datenbank || !GlobaleDaten::Datenbank->IsConnected())
        DBAktualisieren::Ablehnen(StringUtils::ErsetzeText(ResKeineDatenbank()));
}

ZOLVO_TEXT(DBWahl, ResKeineDatenbank, "No database could be opened.\r\r^P cannot work without a database and will be terminated now.")

} // namespace DBWahl
