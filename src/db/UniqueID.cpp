#include "db/UniqueID.h"

#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "foundation/WertText.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"

#include <cmath>
#include <functional>
#include <optional>

namespace Hilfsroutinen {
namespace {

// Seconds from 1904-01-01 to 1970-01-01, plus one hour: the counter has
// always been seeded on this scale.
constexpr double SeedVersatz = 2082848400.0;

double Seed()
{
    return std::round(double(GetDatumHeute().toMSecsSinceEpoch()) / 1000.0) + SeedVersatz;
}

// Raises maximum to the key when the key is a number.
void Hebe(const QString& text, double& maximum)
{
    // The database compares the text column: "99" is above "100".
    if (StringUtils::IstZahl(text)) {
        const double wert = WertText::Zahl(text);
        if (wert > maximum)
            maximum = wert;
    }
}

// Whether the counter lives on the server: a server database is open.
bool ServerVerbindung()
{
    return GlobaleDaten::IstServerDB() && GlobaleDaten::Datenbank &&
           GlobaleDaten::Datenbank->GetEngine() == fw::Connection::Engine::PostgreSQL;
}

// The innermost reserve of IDs taken ahead; none outside one.
IDVorrat* g_vorrat = nullptr;

// One step on the counter of a server database, under its lock: the stored
// counter is read with the largest keys of the six tables, neu says what to
// store (nothing: store nothing) from the stored value and from the counter
// reloaded as LadeUniqueID would, and the lock goes with the step's short
// transaction once the store is committed: three round trips, the lock and
// the read with the begin, the store, the commit. Inside a caller's
// transaction two, and the lock (with the stored counter) stays with that
// transaction to its end, or another installation could count on from a
// value it cannot see yet.
void UnterSperre(const std::function<std::optional<double>(double gespeichert, double geladen)>& neu)
{
    std::optional<fw::Transaction> kurz;
    const DBInterface::UniqueIDStand stand = DBInterface::DBSperreUniqueID(kurz);
    // A stored "_Leer_" is no number, and several rows count as none.
    const double gespeichert = WertText::Zahl(stand.wert);
    double geladen = GlobaleDaten::VorEin ? gespeichert : GlobaleDaten::LastUniqueID;
    geladen = std::max(geladen, Seed());
    for (const QString& maximum : stand.maxima)
        Hebe(maximum, geladen);
    if (const std::optional<double> wert = neu(gespeichert, geladen); wert && GlobaleDaten::VorEin)
        DBInterface::DBSpeichereUniqueID(WertText::AusZahl(*wert), stand.zeilen);
    if (!kurz)
        return;
    try {
        kurz->Commit();
    } catch (fw::DatabaseError& fehler) {
        // A commit of the step whose answer never came: stored or not, the
        // IDs are handed out to no one (at most a gap), so for the caller,
        // whose own work has not begun, the step failed on a lost
        // connection, not on a commit of its own.
        if (fehler.CommitOutcomeUnknown())
            fehler.MarkConnectionLost(false);
        throw;
    }
}

} // namespace

IDVorrat::IDVorrat(qsizetype anzahl) : ids_(GetUniqueIDs(anzahl)), vorher_(g_vorrat)
{
    g_vorrat = this;
}

IDVorrat::~IDVorrat()
{
    g_vorrat = vorher_;
}

void GetMaxID(const QString& tabelle, double& maximum)
{
    Hebe(DBInterface::DBMaxID(tabelle), maximum);
}

void LadeUniqueID()
{
    const double seed = Seed();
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

std::optional<fw::DatabaseError> SpeichereUniqueID()
{
    if (!GlobaleDaten::VorEin)
        return std::nullopt;
    if (!ServerVerbindung())
        return GlobaleDaten::VorEin->SetLastUniqueID(GlobaleDaten::LastUniqueID);
    // Other installations may have counted on since this one took its last
    // ID: the stored counter only ever rises, or they would be handed IDs
    // that are taken already.
    UnterSperre([](double gespeichert, double) -> std::optional<double> {
        if (gespeichert < GlobaleDaten::LastUniqueID)
            return GlobaleDaten::LastUniqueID;
        return std::nullopt;
    });
    return std::nullopt;
}

QString GetUniqueID()
{
    return GetUniqueIDs(1).constFirst();
}

QStringList GetUniqueIDs(qsizetype n)
{
    QStringList ids;
    if (n <= 0)
        return ids;
    ids.reserve(n);
    for (IDVorrat* vorrat = g_vorrat; vorrat && ids.size() < n; vorrat = vorrat->vorher_) {
        while (ids.size() < n && vorrat->naechste_ < vorrat->ids_.size())
            ids << vorrat->ids_[vorrat->naechste_++];
    }
    const qsizetype rest = n - ids.size();
    if (rest == 0)
        return ids;
    // Reload, raise and store as one step under the lock. Without an open
    // server connection (while the program starts, or while a new file is
    // made in place of a server database) it counts on in memory from what
    // it loads.
    if (ServerVerbindung()) {
        UnterSperre([rest](double, double geladen) -> std::optional<double> {
            GlobaleDaten::LastUniqueID = geladen + double(rest);
            return GlobaleDaten::LastUniqueID;
        });
        for (qsizetype i = rest - 1; i >= 0; --i)
            ids << WertText::AusZahl(GlobaleDaten::LastUniqueID - double(i));
        return ids;
    }
    if (GlobaleDaten::IstServerDB())
        LadeUniqueID();
    for (qsizetype i = 0; i < rest; ++i) {
        GlobaleDaten::LastUniqueID += 1;
        ids << WertText::AusZahl(GlobaleDaten::LastUniqueID);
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
