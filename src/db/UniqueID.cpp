#include "db/UniqueID.h"

#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "foundation/WertText.h"
#include "platform/Database.h"
#include "platform/Transaction.h"

#include <cmath>
#include <optional>

namespace Hilfsroutinen {
namespace {

// Seconds from 1904-01-01 to 1970-01-01, plus one hour: the counter has
// always been seeded on this scale.
constexpr double SeedVersatz = 2082848400.0;

// Opens the transaction in which the counter of a server database is read
// and stored, holding the lock that keeps a second installation waiting until
// it (or the caller's transaction, which it joins) has committed. None
// without an open database.
void BeginneZaehlerTransaktion(std::optional<fw::Transaction>& transaktion)
{
    if (!GlobaleDaten::Datenbank)
        return;
    transaktion.emplace(*GlobaleDaten::Datenbank);
    DBInterface::DBSperreUniqueID();
}

void Speichere()
{
    if (GlobaleDaten::VorEin)
        GlobaleDaten::VorEin->SetLastUniqueID(GlobaleDaten::LastUniqueID);
}

} // namespace

void GetMaxID(const QString& tabelle, double& maximum)
{
    // The database compares the text column: "99" is above "100".
    const QString text = DBInterface::DBMaxID(tabelle);
    if (StringUtils::IstZahl(text)) {
        const double wert = WertText::Zahl(text);
        if (wert > maximum)
            maximum = wert;
    }
}

void LadeUniqueID()
{
    const double seed = std::round(double(GetDatumHeute().toMSecsSinceEpoch()) / 1000.0) + SeedVersatz;
    if (GlobaleDaten::VorEin)
        GlobaleDaten::LastUniqueID = GlobaleDaten::VorEin->GetLastUniqueID();
    if (seed > GlobaleDaten::LastUniqueID)
        GlobaleDaten::LastUniqueID = seed;
    if (!GlobaleDaten::Datenbank)
        return;
    static const QStringList tabellen = {QStringLiteral("Eingearbeitet"), QStringLiteral("Geloescht"),
                                         QStringLiteral("Projekte"),      QStringLiteral("Kategorien"),
                                         QStringLiteral("Dokumente"),     QStringLiteral("Ersteller")};
    for (const QString& tabelle : tabellen)
        GetMaxID(tabelle, GlobaleDaten::LastUniqueID);
}

void SpeichereUniqueID()
{
    if (!GlobaleDaten::VorEin)
        return;
    if (!GlobaleDaten::IstServerDB()) {
        Speichere();
        return;
    }
    // Other installations may have counted on since this one took its last
    // ID: the stored counter only ever rises, or they would be handed IDs
    // that are taken already.
    std::optional<fw::Transaction> transaktion;
    BeginneZaehlerTransaktion(transaktion);
    if (GlobaleDaten::VorEin->GetLastUniqueID() < GlobaleDaten::LastUniqueID)
        Speichere();
    if (transaktion)
        transaktion->Commit();
}

QString GetUniqueID()
{
    if (!GlobaleDaten::IstServerDB()) {
        GlobaleDaten::LastUniqueID += 1;
        return WertText::AusZahl(GlobaleDaten::LastUniqueID);
    }
    // Reload, raise and store as one step under the lock. Without an open
    // database (while the program starts) it counts on in memory.
    std::optional<fw::Transaction> transaktion;
    BeginneZaehlerTransaktion(transaktion);
    LadeUniqueID();
    GlobaleDaten::LastUniqueID += 1;
    Speichere();
    if (transaktion)
        transaktion->Commit();
    return WertText::AusZahl(GlobaleDaten::LastUniqueID);
}

QStringList GetUniqueIDs(qsizetype n)
{
    QStringList ids;
    if (n <= 0)
        return ids;
    ids.reserve(n);
    const bool server = GlobaleDaten::IstServerDB();
    std::optional<fw::Transaction> transaktion;
    if (server) {
        BeginneZaehlerTransaktion(transaktion);
        LadeUniqueID();
    }
    for (qsizetype i = 0; i < n; ++i) {
        GlobaleDaten::LastUniqueID += 1;
        ids << WertText::AusZahl(GlobaleDaten::LastUniqueID);
    }
    if (server) {
        Speichere();
        if (transaktion)
            transaktion->Commit();
    }
    return ids;
}

void SetzeGeloescht(const QString& tabelle, const QString& id)
{
    SetzeGeloescht(tabelle, id, GetDatumHeute());
}

void SetzeGeloescht(const QString& tabelle, const QString& id, const QDateTime& zeit)
{
    DBInterface::DBInsGeloescht(GetUniqueID(), zeit, id, tabelle);
}

} // namespace Hilfsroutinen
