#include "db_admin/KopiereDBServer.h"

#include "db/DBAktualisieren.h"
#include "db/DBSchema.h"
#include "db/HilfsroutinenWartung.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/files/InstanceLock.h"
#include "platform/text/Texts.h"

#include <QFileInfo>

namespace {

// The file's lock, its version check, then a connection to it; none when
// another instance has the file open (the user has been told), or it is no
// database of the program, is damaged or does not connect. The lock is kept
// in sperre while the copy reads the file.
std::unique_ptr<fw::Connection> Verbinde(const QString& datei, std::shared_ptr<fw::InstanceLock>& sperre)
{
    sperre = DBAktualisieren::SperreDatei(datei);
    if (!sperre || !DBAktualisieren::Versionspruefung(datei))
        return nullptr;
    auto conn = std::make_unique<fw::SQLiteConnection>(datei);
    if (!conn->Connect())
        return nullptr;
    return conn;
}

} // namespace

const fw::WindowLayout<KopiereDBFenster::Ui> KopiereDBServer::Layout =
    KopiereDBFenster::LayoutMitBreite("KopiereDBServer", 461);

KopiereDBServer::KopiereDBServer() : KopiereDBFenster(Layout, ResFensterTitel(), ResMeldung()) {}

DBSchema::Fuellergebnis KopiereDBServer::Zeige()
{
    return Ergebnis(Instance());
}

std::unique_ptr<fw::Connection> KopiereDBServer::OeffneQuelle()
{
    // The file of the database open before, when that was a local file.
    if (!GlobaleDaten::DatenbankPfad.isEmpty() && GlobaleDaten::DatenbankTyp == DBSchema::TypLokal) {
        const QFileInfo datei(GlobaleDaten::DatenbankPfad);
        // The file is this instance's before its stale journal goes: the
        // journal of a file another instance has open is no stale one.
        if (datei.isFile())
            quellSperre_ = DBAktualisieren::SperreDatei(datei.absoluteFilePath());
        if (!datei.isFile() || quellSperre_)
            Hilfsroutinen::LoescheJournalDatei();
        if (quellSperre_) {
            if (auto conn = Verbinde(datei.absoluteFilePath(), quellSperre_))
                return conn;
        }
    }
    // Refused and quitting: nothing more to ask.
    if (fw::QuitRequested())
        return nullptr;
    // Otherwise the user names one, once.
    fw::Seam().MessageBox(ResLokaleDBWaehlen());
    const QString gewaehlt = FileTypes::OeffnenDialog(QStringLiteral("Datenbank"));
    std::unique_ptr<fw::Connection> conn;
    if (!gewaehlt.isEmpty())
        conn = Verbinde(gewaehlt, quellSperre_);
    if (!conn && !fw::QuitRequested())
        fw::Seam().MessageBox(ResKeineLokaleDB());
    return conn;
}

bool KopiereDBServer::RecordEinfuegen(const QString& tabelle, const fw::RowSet& zeile)
{
    if (tabelle.compare(QLatin1String("Voreinstellung"), Qt::CaseInsensitive) != 0)
        return true;
    if (zeile.Text(QStringLiteral("Wert")).isEmpty())
        return false;
    return zeile.Text(QStringLiteral("Feld")).compare(QLatin1String("Papierformat"), Qt::CaseInsensitive) != 0;
}

QString KopiereDBServer::ResFensterTitel()
{
    return fw::Localized("KopiereDBServer.ResFensterTitel", QStringLiteral("Copy database"));
}

QString KopiereDBServer::ResMeldung()
{
    return fw::Localized("KopiereDBServer.ResMeldung",
                         QStringLiteral("Do you want to copy the local database to the server?"));
}

QString KopiereDBServer::ResLokaleDBWaehlen()
{
    return fw::Localized("KopiereDBServer.ResLokaleDBWaehlen",
                         QStringLiteral("Please select the local database file in the following dialog."));
}

QString KopiereDBServer::ResKeineLokaleDB()
{
    return fw::Localized("KopiereDBServer.ResKeineLokaleDB", QStringLiteral("You selected no local database."));
}

QString KopiereDBServer::ResKopiere()
{
    return fw::Localized("KopiereDBServer.ResKopiere", QStringLiteral("Copy data..."));
}
