/*
 * Tests the project list's filter and the chart counts against a seeded database, with each
 * fixture run through ZOLVO_BEIDE_DATENBANKEN. Filter wraps ProjektFilter in chaining setters, so
 * each case builds its filter in one expression. FilteredList seeds five entries and reads every
 * filter both as a whole select and through the row-by-row callback, and the two must agree.
 * ChartCounts seeds entries whose dates fall on single moments around May 2024. It counts them per
 * date column by putting the period into a copy of the filter before calling testsupport::Anzahl.
 */
#include "DBFixture.h"

#include "db/DBInterface.h"
#include "support/TimeZoneScope.h"
#include "support/Zaehlung.h"

using namespace testsupport;
using namespace DBInterface;

namespace {

// The filter values with one setter per popup, so that a case reads as the
// choices a user made.
struct Filter : ProjektFilter {
    Filter& Art(qint64 a)
    {
        art = a;
        return *this;
    }
    Filter& Von(const char* e)
    {
        ersteller = QLatin1String(e);
        return *this;
    }
    Filter& Impl(qint64 c)
    {
        implementiert = c;
        return *this;
    }
    Filter& Doku(qint64 c)
    {
        dokumentiert = c;
        return *this;
    }
    Filter& Test(qint64 c)
    {
        getestet = c;
        return *this;
    }
    Filter& Frei(qint64 c)
    {
        freigegeben = c;
        return *this;
    }
    Filter& Kat(int level, const char* nummer)
    {
        // Levels start at 1, so Kat(1, ...) writes index 0. Nothing here checks the level, so the
        // caller must keep it within the array.
        kategorien[level - 1] = QLatin1String(nummer);
        return *this;
    }
};

// -------------------------------------------------------------- the main list

class FilteredList : public dbtest::CreatedDatabase {
protected:
    void SetUp() override
    {
        CreatedDatabase::SetUp();
        // This date marks a status as done. Entry takes the creation date and categories, then the
        // implemented, documented, tested and released dates in that order.
        const QDateTime set = At(2024, 2, 1);
        // L1 is type 1 by c1, implemented only, with a number on all five category levels.
        Entry(QStringLiteral("L1"), 1, QStringLiteral("c1"), At(2024, 1, 1),
              {"10000", "11000", "11100", "11110", "11111"}, set);
        // L2 is documented only, and its categories lie under 20000, so level-1 filters on 10000
        // never match it.
        Entry(QStringLiteral("L2"), 2, QStringLiteral("c2"), At(2024, 1, 2),
              {"20000", "21000", "21100", "21110", "21111"}, NoDate(), set);
        // L3 is tested only, with numbers on two levels.
        Entry(QStringLiteral("L3"), 1, QStringLiteral("c2"), At(2024, 1, 3), {"10000", "12000"}, NoDate(), NoDate(),
              set);
        // L4 is implemented and released, which makes it the only entry that is type 2, by c1,
        // implemented and under 10000 at once.
        Entry(QStringLiteral("L4"), 2, QStringLiteral("c1"), At(2024, 1, 4), {"10000", "11000", "11200"}, set, NoDate(),
              NoDate(), set);
        // Later in the no-date year: the list counts it as set.
        Entry(QStringLiteral("L5"), 1, QStringLiteral("c1"), At(2024, 1, 5), {}, At(1715, 6, 1));
    }

    // The entries of the filter; the list's own select, whole and row by
    // row, must give the same.
    QStringList List(const Filter& f)
    {
        // The whole select fixes the expected order, and the callback must deliver the same IDs in
        // the same order. A mismatch fails here, inside every case that calls List.
        const QStringList ids = Ids(DBSelProjekteListe(f));
        QStringList einzeln;
        DBSelProjekteListe(f, [&einzeln](const fw::RowSet& rs) { einzeln << rs.Text(QStringLiteral("ID")); });
        EXPECT_EQ(einzeln, ids);
        return ids;
    }
};

TEST_P(FilteredList, EachFilterSelectsItsEntries)
{
    struct Case {
        const char* name;
        Filter filter;
        QStringList ids; // ordered by Erstellt
    };
    const QStringList all{"L1", "L2", "L3", "L4", "L5"};
    // Code 1 selects an open status and 2 a done one. Other codes add no condition, and a type of
    // 0 or less adds none either. Example for the last case: Art 2 leaves L2 and L4, c1 leaves L4,
    // and L4 is implemented, not documented and under 10000, so only L4 remains.
    const Case cases[] = {
        {"no filter", Filter(), all},
        {"type error", Filter().Art(1), {"L1", "L3", "L5"}},
        {"type function", Filter().Art(2), {"L2", "L4"}},
        {"type 0 is all", Filter().Art(0), all},
        {"negative type is all", Filter().Art(-1), all},
        {"creator", Filter().Von("c1"), {"L1", "L4", "L5"}},
        {"unknown creator", Filter().Von("c'9"), {}},
        {"implemented open", Filter().Impl(1), {"L2", "L3"}},
        {"implemented done, 1715 after New Year counts as set", Filter().Impl(2), {"L1", "L4", "L5"}},
        {"documented open", Filter().Doku(1), {"L1", "L3", "L4", "L5"}},
        {"documented done", Filter().Doku(2), {"L2"}},
        {"tested open", Filter().Test(1), {"L1", "L2", "L4", "L5"}},
        {"tested done", Filter().Test(2), {"L3"}},
        {"released open", Filter().Frei(1), {"L1", "L2", "L3", "L5"}},
        {"released done", Filter().Frei(2), {"L4"}},
        {"status code 3 adds nothing", Filter().Impl(3).Doku(3).Test(3).Frei(3), all},
        {"status code -1 adds nothing", Filter().Impl(-1), all},
        {"category level 1", Filter().Kat(1, "10000"), {"L1", "L3", "L4"}},
        {"category level 2", Filter().Kat(2, "11000"), {"L1", "L4"}},
        {"category level 3", Filter().Kat(3, "11100"), {"L1"}},
        {"category level 4", Filter().Kat(4, "21110"), {"L2"}},
        {"category level 5", Filter().Kat(5, "11111"), {"L1"}},
        {"a number on the wrong level", Filter().Kat(2, "10000"), {}},
        {"all kinds together", Filter().Art(2).Von("c1").Impl(2).Doku(1).Kat(1, "10000"), {"L4"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(List(c.filter), c.ids) << c.name;
}

// A status date that another program left NULL is not set, like the
// no-date value.
TEST_P(FilteredList, ANullStatusDateCountsAsNotSet)
{
    // L2 was already not implemented, so its implemented results must not change; its release
    // status now rests on NULL alone.
    Db().SQLExecute(QStringLiteral("update Projekte set Implementiert = NULL, Freigegeben = NULL where ID = ?"),
                    {QStringLiteral("L2")});
    EXPECT_EQ(List(Filter().Impl(1)), (QStringList{"L2", "L3"}));
    EXPECT_EQ(List(Filter().Impl(2)), (QStringList{"L1", "L4", "L5"}));
    // With L2's release date NULL it counts as not released, so L2 and L3 pass both open filters.
    EXPECT_EQ(List(Filter().Frei(1).Impl(1)), (QStringList{"L2", "L3"}));
}

// The list's select holds what the list shows, as the full select has it,
// and leaves the styled text in the database.
TEST_P(FilteredList, TheListSelectCarriesTheShownColumnsOnly)
{
    // Names and their order must match exactly. The comparison is lower-cased, so only case may
    // differ.
    const QStringList shown{"ID",           "Art",        "Ersteller",   "Erstellt",   "Implementiert",
                            "Dokumentiert", "Getestet",   "Freigegeben", "Kategorie1", "Kategorie2",
                            "Kategorie3",   "Kategorie4", "Kategorie5",  "Titel",      "Textfeld"};
    // L2 is the only type-2 row given styled text, so it shows whether that column is left out
    // while Textfeld still matches.
    Db().SQLExecute(QStringLiteral("update Projekte set TextStyled = ?, Textfeld = ? where ID = ?"),
                    {QStringLiteral("{\\rtf1 styled}"), QStringLiteral("plain"), QStringLiteral("L2")});
    fw::RowSet liste = DBSelProjekteListe(Filter().Art(2));
    // The reference has the list's order by Erstellt, because the rows are compared pair by pair
    // below.
    fw::RowSet alle = Db().SQLSelect(QStringLiteral("select * from Projekte where Art = ? order by Erstellt"), {2});
    ASSERT_EQ(liste.FieldCount(), shown.size());
    for (int i = 0; i < liste.FieldCount(); ++i)
        EXPECT_EQ(liste.ColumnName(i).toLower(), shown[i].toLower());
    EXPECT_FALSE(liste.HasColumn(QStringLiteral("TextStyled")));
    ASSERT_EQ(liste.RecordCount(), alle.RecordCount());
    for (liste.MoveFirst(), alle.MoveFirst(); !liste.IsEOF(); liste.MoveNext(), alle.MoveNext()) {
        for (const QString& spalte : shown)
            EXPECT_EQ(liste.Value(spalte), alle.Value(spalte)) << spalte.toStdString();
    }
}

ZOLVO_BEIDE_DATENBANKEN(FilteredList);

// -------------------------------------------------------------- the chart counts

using Spalte = DatumSpalte;

class ChartCounts : public dbtest::CreatedDatabase {
protected:
    void SetUp() override
    {
        CreatedDatabase::SetUp();
        // All five dates of an entry on one moment, around May 2024.
        auto alle = [&](const char* id, int art, const char* von, const QDateTime& t, QStringList kat) {
            // Every status date equals the creation date, so one entry falls into the same period
            // for each column.
            Entry(QLatin1String(id), art, QLatin1String(von), t, kat, t, t, t, t);
        };
        alle("first moment", 1, "c1", At(2024, 5, 1, 0), {"10000"});
        // Level 1 is empty and level 2 is 11000, so this entry matches the level-2 filter but not
        // the level-1 one.
        alle("last day evening", 2, "c2", QDateTime(QDate(2024, 5, 31), QTime(18, 0)), {"", "11000"});
        alle("next month", 1, "c1", At(2024, 6, 1, 0), {});
        // This is one second before the period, so it must stay out of every May count.
        alle("previous month", 1, "c1", QDateTime(QDate(2024, 4, 30), QTime(23, 59, 59)), {});
        Entry(QStringLiteral("created only"), 1, QStringLiteral("c1"), At(2024, 5, 15));
        Entry(QStringLiteral("implemented in 1715"), 2, QStringLiteral("c2"), At(2024, 5, 20), {}, At(1715, 6, 1));
    }

    // The count of the filter.
    qint64 Count(Spalte spalte, const QDateTime& von, const QDateTime& bis, Filter f)
    {
        // The filter is taken by value, so setting the period leaves the case table's filter
        // untouched.
        f.von = von;
        f.bis = bis;
        return testsupport::Anzahl(spalte, f);
    }
};

TEST_P(ChartCounts, APeriodCountsEveryDayOfItIncludingTheLast)
{
    // Charts pass the first and last day; a time of day on them plays no part.
    const QDateTime mayFrom(QDate(2024, 5, 1), QTime(9, 30)), mayTo(QDate(2024, 5, 31), QTime(0, 0));
    struct Case {
        const char* name;
        Spalte spalte;
        Filter filter;
        qint64 anzahl;
    };
    // In May, four entries are created: first moment, last day evening, created only, and
    // implemented in 1715. The counts take the 1715 date as not set, so "created, implemented
    // open" gives created only plus implemented in 1715, which is 2. A filter on the counted
    // column's own status is ignored, as the last four cases show.
    const Case cases[] = {
        {"created", Spalte::Erstellt, Filter(), 4},
        {"implemented, 1715 counts as not set", Spalte::Implementiert, Filter(), 2},
        {"tested", Spalte::Getestet, Filter(), 2},
        {"documented", Spalte::Dokumentiert, Filter(), 2},
        {"released", Spalte::Freigegeben, Filter(), 2},
        {"created, type", Spalte::Erstellt, Filter().Art(1), 2},
        {"created, creator", Spalte::Erstellt, Filter().Von("c2"), 2},
        {"created, implemented open", Spalte::Erstellt, Filter().Impl(1), 2},
        {"created, implemented done", Spalte::Erstellt, Filter().Impl(2), 2},
        {"created, documented done", Spalte::Erstellt, Filter().Doku(2), 2},
        {"created, tested open", Spalte::Erstellt, Filter().Test(1), 2},
        {"created, released open", Spalte::Erstellt, Filter().Frei(1), 2},
        {"created, code 3 adds nothing", Spalte::Erstellt, Filter().Impl(3).Frei(-1), 4},
        {"created, category 1", Spalte::Erstellt, Filter().Kat(1, "10000"), 1},
        {"created, category 2", Spalte::Erstellt, Filter().Kat(2, "11000"), 1},
        {"implemented, documented open", Spalte::Implementiert, Filter().Doku(1), 0},
        {"implemented, released done", Spalte::Implementiert, Filter().Frei(2), 2},
        {"tested, implemented open", Spalte::Getestet, Filter().Impl(1), 0},
        {"documented, tested done, type 2", Spalte::Dokumentiert, Filter().Test(2).Art(2), 1},
        {"released, implemented done, creator c1", Spalte::Freigegeben, Filter().Impl(2).Von("c1"), 1},
        {"implemented leaves out its own status", Spalte::Implementiert, Filter().Impl(1), 2},
        {"tested leaves out its own status", Spalte::Getestet, Filter().Test(1), 2},
        {"documented leaves out its own status", Spalte::Dokumentiert, Filter().Doku(1), 2},
        {"released leaves out its own status", Spalte::Freigegeben, Filter().Frei(1), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Count(c.spalte, mayFrom, mayTo, c.filter), c.anzahl) << c.name;

    // All six entries are created in 2024.
    EXPECT_EQ(Count(Spalte::Erstellt, At(2024, 1, 1), At(2024, 12, 31), Filter()), 6) << "a year";
    // Created only had no implemented date before, so the open count must stay at 2 with NULL
    // instead.
    Db().SQLExecute(QStringLiteral("update Projekte set Implementiert = NULL where ID = ?"),
                    {QStringLiteral("created only")});
    EXPECT_EQ(Count(Spalte::Erstellt, mayFrom, mayTo, Filter().Impl(1)), 2) << "a NULL date is not set";
    // Only the entry at 18:00 on 31 May is created that day, so this count is 1.
    EXPECT_EQ(Count(Spalte::Erstellt, At(2024, 5, 31), At(2024, 5, 31), Filter()), 1) << "the last day alone";
    // A period whose start lies after its end counts nothing and does not fail.
    EXPECT_EQ(Count(Spalte::Erstellt, mayTo, mayFrom, Filter()), 0) << "from after to";
    // An invalid start is refused with fw::DatabaseError rather than counted.
    EXPECT_THROW(Count(Spalte::Erstellt, QDateTime(), mayTo, Filter()), fw::DatabaseError);
}

// Where the clocks skip a midnight, the period that ends the day before and
// the one that begins that day still count their own entries.
TEST_P(ChartCounts, APeriodBoundedByASkippedMidnightCountsItsEntries)
{
    TimeZoneScope asuncion("America/Asuncion"); // 1 October 2023 began at 01:00
    // This checks that the zone really lacks that midnight, since otherwise the two periods below
    // would prove nothing.
    ASSERT_FALSE(QDateTime(QDate(2023, 10, 1), QTime(0, 0)).isValid());
    Entry(QStringLiteral("september"), 1, QStringLiteral("c1"), QDateTime(QDate(2023, 9, 30), QTime(18, 0)));
    Entry(QStringLiteral("october"), 1, QStringLiteral("c1"), QDateTime(QDate(2023, 10, 1), QTime(12, 0)));
    const QDateTime september(QDate(2023, 9, 1), QTime(12, 0)), october(QDate(2023, 10, 1), QTime(12, 0));
    // The period ends on 30 September at noon, yet the entry at 18:00 counts, because only the day
    // is used.
    EXPECT_EQ(Count(Spalte::Erstellt, september, QDateTime(QDate(2023, 9, 30), QTime(12, 0)), Filter()), 1);
    // The period begins on the day without a midnight, and its noon entry must still be found.
    EXPECT_EQ(Count(Spalte::Erstellt, october, QDateTime(QDate(2023, 10, 31), QTime(12, 0)), Filter()), 1);
}

ZOLVO_BEIDE_DATENBANKEN(ChartCounts);

} // namespace
