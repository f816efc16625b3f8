// The database commands of the File menu: new and open, local file and
// server, and the export, import and reorganisation of the open database.
//
// A switch connects the new database first, on a connection of its own, and
// checks (and upgrades) it there; only once all of that has succeeded is the
// open database given up. So a cancel, a failure or a refusal leaves the open
// database open and untouched, and the program goes on with it: a refusal of
// the checks is reported, not answered with the end of the program as at
// start-up, where there is no database to go on with.

#include "app/App.h"

#include "db/DBAktualisieren.h"
#include "db/DBSchema.h"
#include "db/HilfsroutinenWartung.h"
#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "db_admin/ImportDB.h"
#include "db_admin/KopiereDBLokal.h"
#include "db_admin/KopiereDBServer.h"
#include "db_admin/ServerEingabe.h"
#include "db_admin/WaehleDB.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/Debug.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/files/FileIdentity.h"
#include "platform/text/Texts.h"
#include "ui_common/Aktualisierung.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

using DBAktualisieren::Pruefung;

// Gives up the open database for the new connection: the counter is stored
// in the old one, the old connection closed, and the old file's lock given up
// for the new file's (none for a server database). Type and path are the
// caller's.
void Uebergib(std::unique_ptr<fw::Connection> neu, std::shared_ptr<fw::InstanceLock> sperre = nullptr)
{
    Hilfsroutinen::SpeichereUniqueID();
    if (GlobaleDaten::Datenbank)
        GlobaleDaten::Datenbank->Close();
    GlobaleDaten::Datenbank = std::move(neu);
    GlobaleDaten::DateiSperre = std::move(sperre);
    // The buffer holds the old database's settings, the counter among them.
    if (GlobaleDaten::VorEin)
        GlobaleDaten::VorEin->ResetPuffer();
}

// The counter from the new database. It never goes down on a switch: an ID
// handed out in the database before stays handed out.
void LadeZaehler()
{
    const double bisher = GlobaleDaten::LastUniqueID;
    Hilfsroutinen::LadeUniqueID();
    GlobaleDaten::LastUniqueID = std::max(bisher, GlobaleDaten::LastUniqueID);
}

// Whether the path names the open database file, by any spelling or link.
bool IstOffeneDatei(const QString& pfad)
{
    if (!GlobaleDaten::Datenbank || GlobaleDaten::IstServerDB() || GlobaleDaten::DatenbankPfad.isEmpty())
        return false;
    return fw::SameFile(GlobaleDaten::DatenbankPfad, pfad);
}

// The new local database file the user names, made (with the server's data
// when the user takes the copy offered) and connected, with its path; none
// after a cancel or a failure. The open database and the connection globals
// stay as they are either way.
struct NeueDatei {
    std::unique_ptr<fw::SQLiteConnection> conn;
    QString pfad;
    std::shared_ptr<fw::InstanceLock> sperre;
};

NeueDatei LegeDateiAn()
{
    const QString datei = FileTypes::SichernDialog(QStringLiteral("Datenbank"), Resourcen::ResDBName());
    if (datei.isEmpty())
        return {};
    // Replacing the open file under its connection would leave that
    // connection on a deleted file, which then can store nothing.
    if (IstOffeneDatei(datei)) {
        fw::Seam().MessageBox(StringUtils::ErsetzeText(app::ResOffeneDatenbank()));
        return {};
    }
    const QString pfadVorher = GlobaleDaten::DatenbankPfad;
    // The server's data may come into the new file before it takes its place.
    NeueDatei neu;
    const bool angelegt = DBSchema::DBAnlegen(datei, DBSchema::TypLokal, KopiereDBLokal::Angebot(), &neu.sperre);
    neu.pfad = GlobaleDaten::DatenbankPfad;
    GlobaleDaten::DatenbankPfad = pfadVorher;
    if (!angelegt)
        return {};
    neu.conn = std::make_unique<fw::SQLiteConnection>(neu.pfad);
    if (!neu.conn->Connect())
        return {};
    return neu;
}

// The checks and the upgrade of the new connection before the switch; a
// database that is none of the program's is named, a refusal has shown its
// own message. The connection is closed when it will not be used.
bool Brauchbar(fw::Connection& conn, qint64 typ)
{
    const Pruefung pruefung = DBAktualisieren::PruefeUndAktualisiereOhneBeenden(conn, typ);
    if (pruefung == Pruefung::Brauchbar)
        return true;
    conn.Close();
    if (pruefung == Pruefung::KeineDatenbank)
        fw::Seam().MessageBox(WaehleDB::ResNoDB());
    return false;
}

} // namespace

QString app::ResOffeneDatenbank()
{
    return fw::Localized(
        "app.ResOffeneDatenbank",
        QStringLiteral("The selected file is the database ^P is using.\r\rPlease choose another name for the new "
                       "database."));
}

void app::_LokalNeu_Action()
{
    // The registry windows close first, whatever the user then does.
    FensterSchliessen();
    if (NeueDatei neu = LegeDateiAn(); neu.conn) {
        Uebergib(std::move(neu.conn), std::move(neu.sperre));
        GlobaleDaten::DatenbankPfad = neu.pfad;
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        LadeZaehler();
        ImportDB::Abschluss();
    } else {
        // The main window, closed above, comes back with the database that
        // stayed open.
        Aktualisierung::Melde(Aktualisierung::Anlass::Datenbank);
    }
}

void app::_LokalOeffnen_Action()
{
    const QString datei = FileTypes::OeffnenDialog(QStringLiteral("Datenbank"));
    if (datei.isEmpty())
        return;
    const QString pfad = QFileInfo(datei).absoluteFilePath();
    std::shared_ptr<fw::InstanceLock> sperre = DBAktualisieren::SperreDatei(pfad);
    if (!sperre)
        return;
    const Pruefung pruefung = DBAktualisieren::VersionspruefungOhneBeenden(pfad);
    if (pruefung == Pruefung::Abgelehnt)
        return;
    auto conn = std::make_unique<fw::SQLiteConnection>(pfad);
    if (pruefung != Pruefung::Brauchbar || !conn->Connect()) {
        fw::Seam().MessageBox(WaehleDB::ResNoDB());
        return;
    }
    if (!Brauchbar(*conn, DBSchema::TypLokal))
        return;
    FensterSchliessen();
    Uebergib(std::move(conn), std::move(sperre));
    GlobaleDaten::DatenbankPfad = QDir::toNativeSeparators(pfad);
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    LadeZaehler();
    ImportDB::Abschluss();
}

void app::_PostgreSQLOeffnen_Action()
{
    std::unique_ptr<fw::PostgreSQLConnection> conn = ServerEingabe::FrageUndVerbinde();
    if (!conn)
        return;
    if (!Brauchbar(*conn, DBSchema::TypServer))
        return;
    const fw::ServerParams server = conn->Server();
    FensterSchliessen();
    Uebergib(std::move(conn));
    GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
    ServerEingabe::Uebernehmen(server);
    LadeZaehler();
    ImportDB::Abschluss();
}

void app::_PostgreSQLNeu_Action()
{
    std::unique_ptr<fw::PostgreSQLConnection> conn = ServerEingabe::FrageUndVerbinde();
    if (!conn)
        return;
    // A schema that cannot be built has shown its own message; the server
    // was reached, so the connection message would mislead.
    if (!DBSchema::DBAnlegen(*conn, DBSchema::TypServer)) {
        conn->Close();
        return;
    }
    // The registry windows stay open; the main list is rebuilt in place.
    const fw::ServerParams server = conn->Server();
    // The file open before stays this instance's while the copy reads it.
    const std::shared_ptr<fw::InstanceLock> vorher = GlobaleDaten::DateiSperre;
    Uebergib(std::move(conn));
    ServerEingabe::Uebernehmen(server);
    // The copy window finds the local file through the type still local.
    KopiereDBServer::Zeige();
    GlobaleDaten::DatenbankTyp = DBSchema::TypServer;
    LadeZaehler();
    ImportDB::Abschluss(true, ImportDB::Nach::Gespeichertem);
}

void app::_ExportierenDB_Action()
{
    if (ExportiereDB)
        ExportiereDB();
}

void app::_ImportierenDB_Action()
{
    ImportDB::Importieren();
}

void app::_AblageReorg_Action()
{
    if (!GlobaleDaten::Datenbank || !GlobaleDaten::Datenbank->IsConnected())
        return;
    DatenbankBeschaeftigt beschaeftigt;
    try {
        Hilfsroutinen::Reorganisieren(*GlobaleDaten::Datenbank, true);
    } catch (const fw::DatabaseError& fehler) {
        // A full disk, say: the rebuild's transaction has rolled back and a
        // failed compaction leaves the file as it was, so the program goes
        // on with the database as it stands.
        Debug::MeldeAbgelehnt(ResReorgFehler(), fehler);
    }
}

QString app::ResReorgFehler()
{
    return fw::Localized("app.ResReorgFehler", QStringLiteral("The database could not be reorganized."));
}
