/*
 * Checks three lookups of the helper routines: a category number to its value, kept in
 * KategorienPuffer only when one row alone holds the number; a creator's ID to its name and a name
 * back to its ID; and the copy of one entry's documents under another entry. The copies take
 * consecutive new IDs in the order of the source's Art values.
 */
#include "DBFixture.h"

#include "db/HilfsroutinenDB.h"
#include "foundation/GlobaleDaten.h"

using namespace testsupport;

namespace {

class Lookups : public dbtest::CreatedDatabase {};

TEST_P(Lookups, CategoryValueIsCachedOnlyWhenUnique)
{
    // The new database holds "Program 1" under 10000; add a shared number.
    Category(QStringLiteral("a"), QStringLiteral("77777"), QStringLiteral("Top"), 1, QStringLiteral("one"));
    // Two rows now share 77777, which makes that number ambiguous for the lookups below.
    Category(QStringLiteral("b"), QStringLiteral("77777"), QStringLiteral("Top"), 1, QStringLiteral("two"));

    EXPECT_EQ(Hilfsroutinen::Nummer2Kategorie(QStringLiteral("10000")), QStringLiteral("Program 1"));
    // The row is renamed behind the cache: the next lookup still gives the old value, which shows
    // it came from KategorienPuffer, and only clearing the cache brings the new one.
    Db().SQLExecute(QStringLiteral("update Kategorien set Wert = ? where Nummer = ?"),
                    {QStringLiteral("Renamed"), QStringLiteral("10000")});
    EXPECT_EQ(Hilfsroutinen::Nummer2Kategorie(QStringLiteral("10000")), QStringLiteral("Program 1")) << "cached";
    GlobaleDaten::KategorienPuffer.clear();
    EXPECT_EQ(Hilfsroutinen::Nummer2Kategorie(QStringLiteral("10000")), QStringLiteral("Renamed"));

    EXPECT_EQ(Hilfsroutinen::Nummer2Kategorie(QStringLiteral("77777")), QString()) << "ambiguous";
    EXPECT_EQ(Hilfsroutinen::Nummer2Kategorie(QStringLiteral("99999")), QString()) << "unknown";
    EXPECT_EQ(Hilfsroutinen::Nummer2Kategorie(QString()), QString()) << "no category";
    // The one entry is 10000, filled again after the clear; the shared number, the unknown one and
    // the empty one gave an empty value and left no entry.
    EXPECT_EQ(GlobaleDaten::KategorienPuffer.size(), 1);
}

TEST_P(Lookups, CreatorNameAndIdBothWays)
{
    Creator(QStringLiteral("c1"), QStringLiteral("O'Neil"));
    Creator(QStringLiteral("c2"), QStringLiteral("Twin"));
    Creator(QStringLiteral("c3"), QStringLiteral("Twin"));
    struct Case {
        const char *id, *name;
    };
    // An unknown ID and an empty ID both give an empty name.
    for (const Case& c : {Case{"c1", "O'Neil"}, Case{"none", ""}, Case{"", ""}})
        EXPECT_EQ(Hilfsroutinen::GetErstellerText(QLatin1String(c.id)), QLatin1String(c.name)) << c.id;
    // A name two creators share gives no ID, and the spelling with the quote already doubled
    // matches no creator, so the name is compared as given.
    for (const Case& c : {Case{"c1", "O'Neil"}, Case{"", "Twin"}, Case{"", "O''Neil"}})
        EXPECT_EQ(Hilfsroutinen::GetErstellerID(QLatin1String(c.name)), QLatin1String(c.id)) << c.name;
}

TEST_P(Lookups, DocumentsAreCopiedWithNewIdsInSourceOrder)
{
    Document(QStringLiteral("d2"), QStringLiteral("src"), 2, QStringLiteral("file"));
    Document(QStringLiteral("d1"), QStringLiteral("src"), 1, QStringLiteral("web"));
    Document(QStringLiteral("d3"), QStringLiteral("src"), 3, QStringLiteral("note"));
    Document(QStringLiteral("d4"), QStringLiteral("other"), 1, QStringLiteral("not mine"));

    // A mother with no documents copies nothing: the four rows stay four.
    Hilfsroutinen::KopiereDokumente(QStringLiteral("empty"), QStringLiteral("dst"));
    EXPECT_EQ(Count(QStringLiteral("Dokumente")), 4);

    Hilfsroutinen::KopiereDokumente(QStringLiteral("src"), QStringLiteral("dst"));
    // Ordered by ID, the copies run d1, d2, d3 by their Art, not in the order they were created
    // (d2 first), and their IDs follow one another without a gap.
    fw::RowSet copies = Db().SQLSelect(QStringLiteral("select * from Dokumente where MotherID = ? order by ID"),
                                       {QStringLiteral("dst")});
    const QStringList ids = Ids(copies);
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(ids[1].toLongLong(), ids[0].toLongLong() + 1);
    EXPECT_EQ(ids[2].toLongLong(), ids[0].toLongLong() + 2);
    EXPECT_EQ(Ids(copies, "Titel"), (QStringList{"web", "file", "note"}));
    EXPECT_EQ(Ids(copies, "Art"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Ids(copies, "URL"),
              (QStringList{"https://example.org/d1", "https://example.org/d2", "https://example.org/d3"}));
    EXPECT_EQ(Ids(copies, "TextStyled"), (QStringList{"{\\rtf1 web}", "{\\rtf1 file}", "{\\rtf1 note}"}));
    // Four originals plus three copies: the source rows stay where they were.
    EXPECT_EQ(Count(QStringLiteral("Dokumente")), 7);
}

ZOLVO_BEIDE_DATENBANKEN(Lookups);

} // namespace
