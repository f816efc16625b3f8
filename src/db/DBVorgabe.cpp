#include "db/DBVorgabe.h"

#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/WertText.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "platform/text/Texts.h"

namespace DBVorgabe {

ZOLVO_TEXT(app, KategorieLevel1, "Program 1;Program 2")

ZOLVO_TEXT(app, KategorieLevel2, "1;2;3;4")

ZOLVO_TEXT(app, KategorieLevel3, "0;1;2;3")

ZOLVO_TEXT(app, KategorieLevel4, "0;1;2;3")

ZOLVO_TEXT(app, KategorieLevel5, "German;English")

std::vector<DBInterface::NeueKategorie> KategorienVorgabe()
{
    // Entries stand between the separators as they are; nothing is trimmed.
    const QStringList listen[5] = {
        KategorieLevel1().split(QLatin1Char(';')), KategorieLevel2().split(QLatin1Char(';')),
        KategorieLevel3().split(QLatin1Char(';')), KategorieLevel4().split(QLatin1Char(';')),
        KategorieLevel5().split(QLatin1Char(';')),
    };

    // Nummer: one position per level from the top, filled up with "0" to five
    // characters; the parent's Nummer is the prefix with its own zeros. The
    // initial rows have never had a synchronisation date.
    std::vector<DBInterface::NeueKategorie> zeilen;
    auto schreibe = [&](auto&& self, int ebene, const QString& stellen, const QString& mutter) -> void {
        const QStringList& liste = listen[ebene - 1];
        for (int pos = 1; pos <= liste.size(); ++pos) {
            const QString eigene = stellen + QString::number(pos);
            const QString nummer = eigene + QString(qMax(0, 5 - int(eigene.size())), QLatin1Char('0'));
            zeilen.push_back({{}, nummer, mutter, ebene, liste[pos - 1], Hilfsroutinen::GetDatumHeute(), {}});
            if (ebene < 5)
                self(self, ebene + 1, eigene, nummer);
        }
    };
    schreibe(schreibe, 1, QString(), QStringLiteral("Top"));
    return zeilen;
}

void VorgabeInit(fw::Connection& conn)
{
    Debug::SchreibeDebug(QStringLiteral("Schreibe DBAnlegen"));
    fw::Transaction transaktion(conn);
    std::vector<DBInterface::NeueKategorie> kategorien = KategorienVorgabe();
    const char* const ersteller[] = {" 1", " 2"};
    // The IDs in one step, in writing order: the categories, then the
    // creators. A server database would otherwise reload and store its
    // counter for every row.
    const QStringList ids = Hilfsroutinen::GetUniqueIDs(qsizetype(kategorien.size() + std::size(ersteller)));
    qsizetype naechste = 0;
    for (DBInterface::NeueKategorie& k : kategorien) {
        k.id = ids[naechste++];
        DBInterface::DBInsKategorie(conn, k);
    }
    for (const char* nr : ersteller) {
        DBInterface::DBInsErsteller(
            conn,
            {ids[naechste++], Resourcen::ResNeuEintrag() + QLatin1String(nr), Hilfsroutinen::GetDatumHeute(), {}});
    }
    // The counter goes into the new database with the rows that used it. A
    // server database reloads it before it hands out an ID and would
    // otherwise count on from the clock, into the IDs just given to these
    // rows.
    DBInterface::DBSetzeVoreinstellung(conn, QStringLiteral("LastUniqueID"),
                                       WertText::AusZahl(GlobaleDaten::LastUniqueID));
    transaktion.Commit();
}

} // namespace DBVorgabe
