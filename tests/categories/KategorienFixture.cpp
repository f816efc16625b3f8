/*
 * Test fixture for the category tables. SetUp fixes the program clock, rebuilds a five-level
 * category tree in the database, and adds two entries that point at level-3 categories. Helpers
 * write category and entry rows through testzeilen and read back the Kategorien table keyed by ID.
 * Others list the Geloescht table as "table:id" strings and count rows. Zustand renders a
 * KategorienContainer's five lists and buttons as one string that tests can compare.
 */
#include "KategorienFixture.h"

#include "db/DBInterface.h"
#include "support/TestZeilen.h"

namespace kategorientest {

// Every seeded category gets Alt as its Geaendert value, which is earlier than Jetzt, the current
// time that SetUp gives the program.
const QDateTime KategorienTest::Alt(QDate(2020, 1, 1), QTime(12, 0));
const QDateTime KategorienTest::Jetzt(QDate(2024, 6, 15), QTime(10, 30));
const QDateTime KategorienTest::KeinDatum = testzeilen::KeinDatum();

void KategorienTest::SetUp()
{
    ProgrammTest::SetUp();
    Programm().SetzeJetzt(Jetzt);
    Neu();
    // Both entries point at level-3 categories, one in the N1 branch and one in the N2 branch.
    Eintrag(QStringLiteral("E1"), QStringLiteral("N112"));
    Eintrag(QStringLiteral("E2"), QStringLiteral("N221"));
}

void KategorienTest::Neu()
{
    // Clearing the categories and the Geloescht table leaves only the tree below and no deletions.
    DBInterface::DBDelKategorienAll();
    Db().SQLExecute(QStringLiteral("delete from Geloescht"));
    const struct {
        const char *nummer, *mutter;
        int ebene;
        const char* wert;
    } baum[] = {
        {"N1", "Top", 1, "Alpha"},   {"N11", "N1", 2, "Eins"}, {"N111", "N11", 3, "x"},  {"N1111", "N111", 4, "w"},
        {"N11111", "N1111", 5, "v"}, {"N112", "N11", 3, "x"},  {"N113", "N11", 3, "y"},  {"N12", "N1", 2, "Zwei"},
        {"N121", "N12", 3, "z"},     {"N2", "Top", 1, "Beta"}, {"N21", "N2", 2, "Drei"}, {"N211", "N21", 3, "a"},
        {"N212", "N21", 3, "b"},     {"N22", "N2", 2, "Vier"}, {"N221", "N22", 3, "c"},  {"N222", "N22", 3, "d"},
    };
    // Each row gives the number, the parent number, the level and the value; level-1 parents are
    // "Top". N111 and N112 both hold the value "x" under N11.
    for (const auto& k : baum)
        Kategorie(QString::fromLatin1(k.nummer), QString::fromLatin1(k.mutter), k.ebene, QString::fromLatin1(k.wert));
}

void KategorienTest::Kategorie(const QString& nummer, const QString& mutter, int ebene, const QString& wert,
                               const QString& id)
{
    // An empty id becomes "k-" plus the number, so N11 gets "k-N11". Eingearbeitet is left as
    // KeinDatum.
    testzeilen::Schreibe(Db(), testzeilen::Kategorie{.id = id.isEmpty() ? QStringLiteral("k-") + nummer : id,
                                                     .nummer = nummer,
                                                     .motherNummer = mutter,
                                                     .ebene = ebene,
                                                     .wert = wert,
                                                     .geaendert = Alt,
                                                     .eingearbeitet = KeinDatum});
}

void KategorienTest::Eintrag(const QString& id, const QString& kategorie3)
{
    testzeilen::Schreibe(
        Db(),
        testzeilen::Eintrag{.id = id, .art = 1, .kategorie = {{QVariant(), QVariant(), kategorie3}}, .titel = id});
}

std::map<QString, Zeile> KategorienTest::Kategorien()
{
    std::map<QString, Zeile> zeilen;
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Kategorien"));
    for (; !rs.IsEOF(); rs.MoveNext()) {
        Zeile z{rs.Text("ID"),   rs.Text("Nummer"),        rs.Text("MotherNummer"),     rs.Integer("Ebene"),
                rs.Text("Wert"), rs.DateTime("Geaendert"), rs.DateTime("Eingearbeitet")};
        // The std::map keeps rows ordered by ID, and a repeated ID overwrites the earlier row.
        zeilen[z.id] = z;
    }
    return zeilen;
}

QStringList KategorienTest::Geloescht()
{
    QStringList zeilen;
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Geloescht order by LoeschID"));
    for (; !rs.IsEOF(); rs.MoveNext())
        zeilen << rs.Text("LoeschTabelle") + QLatin1Char(':') + rs.Text("LoeschID");
    return zeilen;
}

int KategorienTest::Anzahl(const QString& tabelle)
{
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select count(*) as Anzahl from ") + tabelle);
    // count(*) returns a single row, so no cursor loop is needed.
    return int(rs.Integer("Anzahl"));
}

QString KategorienTest::Zustand(const KategorienContainer& c)
{
    QStringList ebenen;
    for (int e = 1; e <= 5; ++e) {
        const fw::ListBox* liste = c.Liste(e);
        QStringList namen;
        for (int z = 0; z < liste->ListCount(); ++z)
            namen << liste->Cell(z, 0) + (liste->Selected(z) ? QStringLiteral("*") : QString());
        // A level listing Alpha (selected) and Beta, with insert enabled and delete disabled,
        // gives "Alpha*,Beta +." and an empty list gives "[]".
        ebenen << (namen.isEmpty() ? QStringLiteral("[]") : namen.join(QLatin1Char(','))) + QLatin1Char(' ') +
                      (c.EinfuegenKnopf(e)->isEnabled() ? QLatin1Char('+') : QLatin1Char('.')) +
                      (c.LoeschenKnopf(e)->isEnabled() ? QLatin1Char('-') : QLatin1Char('.'));
    }
    return ebenen.join(QStringLiteral(" | "));
}

} // namespace kategorientest
