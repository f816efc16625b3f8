#include "db/HilfsroutinenDB.h"

#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"

namespace Hilfsroutinen {

namespace {

QString EinzigerWert(fw::RowSet rs, const char* spalte)
{
    if (rs.RecordCount() != 1)
        return QString();
    rs.MoveFirst();
    return rs.Text(QLatin1String(spalte));
}

} // namespace

QString Nummer2Kategorie(const QString& nummer)
{
    auto& puffer = GlobaleDaten::KategorienPuffer;
    auto it = puffer.constFind(nummer);
    if (it != puffer.constEnd())
        return *it;
    fw::RowSet rs = DBInterface::DBSelKategorienNummer(nummer);
    if (rs.RecordCount() != 1)
        return QString();
    rs.MoveFirst();
    const QString wert = rs.Text(QStringLiteral("Wert"));
    puffer.insert(nummer, wert);
    return wert;
}

QString GetErstellerText(const QString& id)
{
    return EinzigerWert(DBInterface::DBSelErstellerID(id), "Name");
}

QString GetErstellerID(const QString& name)
{
    return EinzigerWert(DBInterface::DBSelErstellerName(name), "ID");
}

void KopiereDokumente(const QString& quelle, const QString& ziel)
{
    fw::RowSet rs = DBInterface::DBSelDokuMotherID(quelle);
    fw::Connection& db = DBInterface::Datenbank();
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        fw::DatabaseRecord row;
        row.SetText(QStringLiteral("ID"), Hilfsroutinen::GetUniqueID());
        row.SetText(QStringLiteral("MotherID"), ziel);
        row.SetInteger(QStringLiteral("Art"), rs.Integer(QStringLiteral("Art")));
        for (const char* spalte : {"Titel", "URL", "DateiPfadAbs", "DateiPfadShell", "Textfeld", "TextStyled"})
            row.SetText(QLatin1String(spalte), rs.Text(QLatin1String(spalte)));
        db.InsertRecord(QStringLiteral("Dokumente"), row);
    }
}

} // namespace Hilfsroutinen
