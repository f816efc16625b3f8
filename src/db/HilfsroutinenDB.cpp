/*
 * Looks up a category's display value, a creator's name or ID, and copies one entry's documents to
 * another. Each lookup yields a value only when exactly one row matches. Category values are
 * cached in GlobaleDaten::KategorienPuffer.
 */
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
    // A cached number is answered without any query.
    if (it != puffer.constEnd())
        return *it;
    fw::RowSet rs = DBInterface::DBSelKategorienNummer(nummer);
    // A number with no row or several rows is not cached, so the next call queries again.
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
    // The IDs in one step: a server database would otherwise reload and store
    // its counter for every document.
    const QStringList ids = Hilfsroutinen::GetUniqueIDs(rs.RecordCount());
    // The IDs were drawn for RecordCount rows, and each loop pass takes the next one.
    qsizetype naechste = 0;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        DBInterface::NeuesDokument d;
        d.id = ids[naechste++];
        d.motherID = ziel;
        d.art = rs.Integer(QStringLiteral("Art"));
        d.titel = rs.Text(QStringLiteral("Titel"));
        d.url = rs.Text(QStringLiteral("URL"));
        d.dateiPfadAbs = rs.Text(QStringLiteral("DateiPfadAbs"));
        d.dateiPfadShell = rs.Text(QStringLiteral("DateiPfadShell"));
        d.textfeld = rs.Text(QStringLiteral("Textfeld"));
        d.textStyled = rs.Text(QStringLiteral("TextStyled"));
        DBInterface::DBInsDoku(d);
    }
}

} // namespace Hilfsroutinen
