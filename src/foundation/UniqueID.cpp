#include "foundation/UniqueID.h"

#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "db/WertText.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "platform/Database.h"

#include <cmath>

namespace Hilfsroutinen {
namespace {

// Seconds from 1904-01-01 to 1970-01-01, plus one hour: the counter has
// always been seeded on this scale.
constexpr double SeedVersatz = 2082848400.0;

// Any constant shared by all installations: the key of the lock that
// serialises taking IDs on a server.
constexpr qint64 IDSperre = 0x5A6F6C766F4944; // "ZolvoID"

fw::Connection& Datenbank()
{
    if (!GlobaleDaten::Datenbank)
        throw fw::DatabaseError(-1, QStringLiteral("No database is open"));
    return *GlobaleDaten::Datenbank;
}

bool Server()
{
    return GlobaleDaten::DatenbankTyp > 3;
}

// Begins the transaction in which the counter of a server database is read
// and stored, and takes the lock that keeps a second installation waiting
// until it (or the caller's transaction, which it joins) has committed.
// False without an open database.
bool BeginneZaehlerTransaktion()
{
    fw::Connection* db = GlobaleDaten::Datenbank.get();
    if (!db)
        return false;
    DBInterface::DBTransactionBegin();
    if (db->GetEngine() == fw::Connection::Engine::PostgreSQL)
        db->SQLSelect(QStringLiteral("select pg_advisory_xact_lock(?)"), {IDSperre});
    return true;
}

void Speichere()
{
    if (GlobaleDaten::VorEin)
        GlobaleDaten::VorEin->SetLastUniqueID(GlobaleDaten::LastUniqueID);
}

} // namespace

void GetMaxID(const QString& tabelle, double& maximum)
{
    fw::RowSet rs = Datenbank().SQLSelect(QStringLiteral("select Max( ID) from ") + tabelle);
    if (rs.RecordCount() > 0) {
        rs.MoveFirst();
        // The database compares the text column: "99" is above "100".
        const QString text = rs.Value(0).toString();
        if (StringUtils::IstZahl(text)) {
            const double wert = WertText::Zahl(text);
            if (wert > maximum)
                maximum = wert;
        }
    }
    rs.Close();
}

void LadeUniqueID(bool alle)
{
    const double seed = std::round(double(GetDatumHeute().toMSecsSinceEpoch()) / 1000.0) + SeedVersatz;
    if (GlobaleDaten::VorEin)
        GlobaleDaten::LastUniqueID = GlobaleDaten::VorEin->GetLastUniqueID();
    if (seed > GlobaleDaten::LastUniqueID)
        GlobaleDaten::LastUniqueID = seed;
    if (!GlobaleDaten::Datenbank)
        return;
    QStringList tabellen = {QStringLiteral("Eingearbeitet"), QStringLiteral("Geloescht"), QStringLiteral("Projekte")};
    if (alle)
        tabellen << QStringLiteral("Kategorien") << QStringLiteral("Dokumente") << QStringLiteral("Ersteller");
    for (const QString& tabelle : tabellen)
        GetMaxID(tabelle, GlobaleDaten::LastUniqueID);
}

void SpeichereUniqueID()
{
    if (!GlobaleDaten::VorEin)
        return;
    if (!Server()) {
        Speichere();
        return;
    }
    // Other installations may have counted on since this one took its last
    // ID: the stored counter only ever rises, or they would be handed IDs
    // that are taken already.
    const bool transaktion = BeginneZaehlerTransaktion();
    if (GlobaleDaten::VorEin->GetLastUniqueID() < GlobaleDaten::LastUniqueID)
        Speichere();
    if (transaktion)
        DBInterface::DBTransactionCommit();
}

QString GetUniqueID()
{
    if (!Server()) {
        GlobaleDaten::LastUniqueID += 1;
        return WertText::AusZahl(GlobaleDaten::LastUniqueID);
    }
    // Reload, raise and store as one step under the lock. Without an open
    // database (while the program starts) it counts on in memory.
    const bool transaktion = BeginneZaehlerTransaktion();
    LadeUniqueID(false);
    GlobaleDaten::LastUniqueID += 1;
    Speichere();
    if (transaktion)
        DBInterface::DBTransactionCommit();
    return WertText::AusZahl(GlobaleDaten::LastUniqueID);
}

void SetzeGeloescht(const QString& tabelle, const QString& id)
{
    SetzeGeloescht(tabelle, id, GetDatumHeute());
}

void SetzeGeloescht(const QString& tabelle, const QString& id, const QDateTime& zeit)
{
    fw::DatabaseRecord row;
    row.SetText(QStringLiteral("ID"), GetUniqueID());
    row.SetDateTime(QStringLiteral("LoeschDatum"), zeit);
    row.SetText(QStringLiteral("LoeschID"), id);
    row.SetText(QStringLiteral("LoeschTabelle"), tabelle);
    Datenbank().InsertRecord(QStringLiteral("Geloescht"), row);
    Debug::DBErrorDebug();
}

} // namespace Hilfsroutinen
