/*
 * Implements the window that copies the server's data into a new local file. Angebot offers it
 * only while the open database is a named server. Zeige points the shared window at the new file's
 * connection and runs it modally. OeffneQuelle connects to the server named by the connection
 * globals.
 */
#include "db_admin/KopiereDBLokal.h"

#include "db/DBWahl.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/text/Texts.h"

const fw::WindowLayout<KopiereDBFenster::Ui> KopiereDBLokal::Layout =
    KopiereDBFenster::LayoutMitBreite("KopiereDBLokal", 523);

KopiereDBLokal::KopiereDBLokal() : KopiereDBFenster(Layout, ResFensterTitel(), ResMeldung()) {}

DBSchema::Fuellergebnis KopiereDBLokal::Zeige(fw::Connection& ziel)
{
    KopiereDBLokal& fenster = Instance();
    fenster.SetzeZiel(ziel);
    return Ergebnis(fenster);
}

DBSchema::Fuellung KopiereDBLokal::Angebot()
{
    // If any of the three checks fails, the result is an empty Fuellung, so the new file is built
    // without the offer.
    if (GlobaleDaten::DatenbankTyp != DBSchema::TypServer || GlobaleDaten::DatenbankHost.isEmpty() ||
        GlobaleDaten::DatenbankName.isEmpty())
        return {};
    // The lambda holds the window back until the builder has the new connection, which then
    // becomes the copy's target.
    return [](fw::Connection& neu) { return Zeige(neu); };
}

std::unique_ptr<fw::Connection> KopiereDBLokal::OeffneQuelle()
{
    auto conn = std::make_unique<fw::PostgreSQLConnection>(DBWahl::ServerAusGlobalen());
    // If the connect fails, ResKeinServer is shown and no connection is returned, so KopiereDB
    // returns false without a further message.
    if (!conn->Connect()) {
        fw::Seam().MessageBox(ResKeinServer());
        return nullptr;
    }
    return conn;
}

QString KopiereDBLokal::ResFensterTitel()
{
    return fw::Localized("KopiereDBLokal.ResFensterTitel", QStringLiteral("Copy database"));
}

QString KopiereDBLokal::ResMeldung()
{
    return fw::Localized("KopiereDBLokal.ResMeldung",
                         QStringLiteral("Do you want copy the data from the server to the local database?"));
}

QString KopiereDBLokal::ResKopiere()
{
    return fw::Localized("KopiereDBLokal.ResKopiere", QStringLiteral("Copy data..."));
}

QString KopiereDBLokal::ResKeinServer()
{
    return fw::Localized(
        "KopiereDBLokal.ResKeinServer",
        QStringLiteral("No conection to the server\r\rPlease connect again to the server and try to download the "
                       "data again."));
}
