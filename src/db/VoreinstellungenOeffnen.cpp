// Opening the database at start: the private steps of the settings object's
// constructor.

#include "db/DBAktualisieren.h"
#include "db/DBSchema.h"
#include "db/DBWahl.h"
#include "db/HilfsroutinenWartung.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/database/Database.h"
#include "platform/text/Texts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The store edition has nothing to choose from: without its own file the
// program cannot work and ends, saying so unless it has told why already.
[[noreturn]] void OhneDatenbankBeenden(bool gesagt = false)
{
    if (!gesagt)
        DBAktualisieren::Ablehnen(StringUtils::ErsetzeText(DBWahl::ResKeineDatenbank()));
    GlobaleDaten::ForceQuit = true;
    fw::Quit(true);
    throw fw::QuitUnwind{};
}

} // namespace

void Voreinstellungen::OeffneDB()
{
    if (GlobaleDaten::IstServerDB())
        OeffneDBPostgres();
    else
        OeffneDBLokal();
}

void Voreinstellungen::OeffneDBLokal()
{
    std::unique_ptr<fw::SQLiteConnection> conn;
    bool geoeffnet = false;
    if (!GlobaleDaten::DatenbankPfad.isEmpty()) {
        const QFileInfo datei(GlobaleDaten::DatenbankPfad);
        // A file that another instance has open is not touched, its
        // journal not even looked at: this instance ends here.
        if (datei.isFile())
            GlobaleDaten::DateiSperre = DBAktualisieren::SperreDatei(datei.absoluteFilePath());
        Hilfsroutinen::LoescheJournalDatei();
        if (datei.isFile()) {
            // A file that is no database of the program, or a damaged one,
            // is not connected: it goes the way of a file that does not
            // connect, and stays as it is. A damaged one is named first: the
            // choose-database window says only that none was found.
            const bool brauchbar =
                DBAktualisieren::Versionspruefung(datei.absoluteFilePath(), DBAktualisieren::Schaden::Melden);
            conn = std::make_unique<fw::SQLiteConnection>(datei.absoluteFilePath());
            geoeffnet = brauchbar && conn->Connect();
            if (geoeffnet)
                GlobaleDaten::DatenbankPfad = QDir::toNativeSeparators(datei.absoluteFilePath());
        }
    }
    GlobaleDaten::Datenbank = std::move(conn);
    if (geoeffnet) {
        Speichern();
    } else {
        GlobaleDaten::DateiSperre.reset();
        DBWahl::WaehleDBOderBeende();
    }
}

void Voreinstellungen::OeffneDBPostgres()
{
    const fw::ServerParams server = DBWahl::ServerAusGlobalen();
    auto conn = std::make_unique<fw::PostgreSQLConnection>(server);
    if (conn->Connect()) {
        GlobaleDaten::Datenbank = std::move(conn);
        if (DBAktualisieren::Versionspruefung(*GlobaleDaten::Datenbank)) {
            DBAktualisieren::AktualisiereDB(*GlobaleDaten::Datenbank, DBSchema::TypServer);
            return;
        }
        // A server database without the program's tables: nothing is
        // written into it; the user chooses another.
        GlobaleDaten::Datenbank->Close();
        DBWahl::WaehleDBOderBeende();
        return;
    }
    DBWahl::ZeigeServerFehler(server);
    DBWahl::WaehleDBOderBeende();
}

QString Voreinstellungen::StoreDatei()
{
    const QString ordner = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return ordner.isEmpty() ? QString() : QDir(ordner).absoluteFilePath(Resourcen::ResDBName());
}

void Voreinstellungen::OeffneDBStore()
{
    const QString pfad = StoreDatei();
    if (pfad.isEmpty())
        OhneDatenbankBeenden();
    QDir().mkpath(QFileInfo(pfad).absolutePath());

    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    GlobaleDaten::DatenbankPfad = QDir::toNativeSeparators(pfad);
    GlobaleDaten::DatenbankName.clear();
    GlobaleDaten::DatenbankHost.clear();
    GlobaleDaten::DatenbankPort = 0;
    GlobaleDaten::DatenbankUserName.clear();
    GlobaleDaten::DatenbankPassword.clear();

    // The lock decides what is opened, not the folder: a lock asked while
    // there was no file lies on none, and a file that another start has made
    // since is locked by that start. The lock is asked anew for such a file,
    // which refuses it while that start holds it, so no file is opened that
    // this start has not locked; one that appears later still meets the
    // lock that the creation asks again.
    GlobaleDaten::DateiSperre = DBAktualisieren::SperreDatei(pfad);
    if (GlobaleDaten::DateiSperre && !GlobaleDaten::DateiSperre->HasFile() && QFileInfo::exists(pfad))
        GlobaleDaten::DateiSperre = DBAktualisieren::SperreDatei(pfad);
    if (!GlobaleDaten::DateiSperre)
        OhneDatenbankBeenden(true);
    Hilfsroutinen::LoescheJournalDatei();
    bool brauchbar = true;
    if (GlobaleDaten::DateiSperre->HasFile())
        brauchbar = DBAktualisieren::Versionspruefung(pfad, DBAktualisieren::Schaden::Melden);
    else if (!DBSchema::DBAnlegen(pfad, DBSchema::TypLokal))
        OhneDatenbankBeenden(true); // the one message has said why

    // A file of that name that is no database of the program is the user's
    // and is neither opened nor replaced.
    auto conn = std::make_unique<fw::SQLiteConnection>(pfad);
    if (!brauchbar || !conn->Connect())
        OhneDatenbankBeenden();
    GlobaleDaten::DatenbankPfad = QDir::toNativeSeparators(pfad);
    GlobaleDaten::Datenbank = std::move(conn);
    Speichern();
}
