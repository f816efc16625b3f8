/*
 * Fills the chart test fixture. SetUp fixes the program's clock. The other helpers write entries,
 * creators and categories as rows through testzeilen::Schreibe on the test's connection, so each
 * test builds only the rows its chart counts. OhneKategorien empties the categories through the
 * program's own database call, before a test adds its own tree.
 */
#include "ChartFixture.h"

#include "db/DBInterface.h"

namespace charttest {

void ChartTest::SetUp()
{
    ProgrammTest::SetUp();
    // The base SetUp runs first, so the clock is set on the program it prepares; now is 15 March
    // 2025 at 10:00.
    Programm().SetzeJetzt(Um(2025, 3, 15, 10));
}

void ChartTest::Eintrag(const QString& id, int art, const QString& ersteller, const QVariant& erstellt,
                        const std::array<QVariant, 4>& status, const QStringList& kategorien)
{
    // The four status values go in order to implemented, documented, tested and released. The
    // category names become a path through testzeilen::Pfad. The title is "Entry " plus the ID,
    // e.g. "Entry P1".
    testzeilen::Schreibe(Db(), testzeilen::Eintrag{.id = id,
                                                   .art = art,
                                                   .ersteller = ersteller,
                                                   .erstellt = erstellt,
                                                   .implementiert = status[0],
                                                   .dokumentiert = status[1],
                                                   .getestet = status[2],
                                                   .freigegeben = status[3],
                                                   .kategorie = testzeilen::Pfad(kategorien),
                                                   .titel = QStringLiteral("Entry ") + id});
}

void ChartTest::Ersteller(const QString& id, const QString& name)
{
    testzeilen::Schreibe(Db(), testzeilen::Ersteller{.id = id, .name = name});
}

void ChartTest::Kategorie(const QString& nummer, const QString& mutter, int ebene, const QString& wert)
{
    // The row's ID is "K" plus its number, e.g. number 121 gives ID K121.
    testzeilen::Schreibe(Db(), testzeilen::Kategorie{.id = QStringLiteral("K") + nummer,
                                                     .nummer = nummer,
                                                     .motherNummer = mutter,
                                                     .ebene = ebene,
                                                     .wert = wert});
}

void ChartTest::OhneKategorien()
{
    // The rows are deleted through the program's DBInterface, not through the fixture's
    // connection.
    DBInterface::DBDelKategorienAll();
}

} // namespace charttest
