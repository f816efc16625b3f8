// A chart's bars come from one grouped count over all its periods; each bar
// must hold exactly what the count of its period alone gives.

#include "ChartFixture.h"

#include "charts/StatusGraph.h"
#include "db/DBInterface.h"
#include "platform/controls/PopupMenu.h"
#include "support/Zaehlung.h"

#include <gtest/gtest.h>

namespace {

using namespace DBInterface;
using charttest::ChartTest;
using Zeitraum = Graphiken::Zeitraum;

// The filter values with one setter per popup, so that a case reads as the
// choices a user made.
struct Filter : ProjektFilter {
    // Each setter writes one field of the inherited ProjektFilter and returns *this, so a case
    // chains its choices, as in Filter().Art(1).Von("c2").
    Filter& Art(qint64 a)
    {
        art = a;
        return *this;
    }
    // The creator is decoded as UTF-8 and kept as given, so "c'1" reaches the filter with its
    // quote.
    Filter& Von(const char* e)
    {
        ersteller = QString::fromUtf8(e);
        return *this;
    }
    // Erstellt has no status field, so a status choice on that column leaves the filter unchanged.
    // The cases call code 1 "open" and code 2 "done".
    Filter& Status(DatumSpalte s, qint64 code)
    {
        switch (s) {
        case DatumSpalte::Erstellt:
            break;
        case DatumSpalte::Implementiert:
            implementiert = code;
            break;
        case DatumSpalte::Dokumentiert:
            dokumentiert = code;
            break;
        case DatumSpalte::Getestet:
            getestet = code;
            break;
        case DatumSpalte::Freigegeben:
            freigegeben = code;
            break;
        }
        return *this;
    }
    // Levels are 1-based and kategorien is 0-based: level 1 writes kategorien[0] and level 5
    // writes kategorien[4].
    Filter& Kat(int ebene, const char* nummer)
    {
        kategorien[size_t(ebene - 1)] = QString::fromUtf8(nummer);
        return *this;
    }
};

// All five date columns. Each test that loops over them counts bars of every column.
constexpr DatumSpalte Spalten[] = {DatumSpalte::Erstellt, DatumSpalte::Implementiert, DatumSpalte::Dokumentiert,
                                   DatumSpalte::Getestet, DatumSpalte::Freigegeben};

class GroupedCount : public ChartTest {
protected:
    // The base SetUp runs first, before any Eintrag call. The entries sit on the edges of periods:
    // month ends and starts, the leap day, one second before the first monthly bar, and the
    // current month and the one after it.
    void SetUp() override
    {
        ChartTest::SetUp();
        // kein is the fixture's no-date value. null is an invalid QVariant, which leaves the
        // column NULL instead.
        const QVariant kein = KeinDatum(), null;
        // Every date of an entry on one moment, unless it says otherwise.
        auto alle = [&](const char* id, int art, const char* von, const QVariant& t, QStringList kat = {}) {
            Eintrag(QLatin1String(id), art, QString::fromUtf8(von), t, {t, t, t, t}, kat);
        };
        alle("evening of a month's last day", 2, "c2", Um(2024, 5, 31, 18),
             {"10000", "11000", "11100", "11110", "11111"});
        // Only its implemented date is set. Its category list has only level 1, so the deeper
        // category cases skip it.
        Eintrag("first moment of a month", 1, "c1", Um(2024, 6, 1, 0), {Um(2024, 6, 1, 0), kein, kein, kein},
                {"10000"});
        // Its tested date is NULL, and it is the only entry created in February 2024. That makes
        // its bar the test of "NULL is not done".
        Eintrag("leap day", 1, "c'1", Um(2024, 2, 29), {kein, Um(2024, 2, 29), null, kein}, {"1'0"});
        alle("last day of February 2023", 2, "c1", Um(2023, 2, 28));
        alle("first moment of the monthly chart", 1, "c2", Um(2023, 3, 1, 0), {"10000", "12000"});
        // This moment lies before the first monthly bar, March 2023, but inside the 2023 yearly
        // bar.
        alle("last second before it", 1, "c2", Um(2023, 2, 28, 23, 59, 59));
        alle("first moment of the yearly chart", 2, "c1", Um(2007, 1, 1, 0));
        // The created date is the no-date value, so the entry falls in no bar of any column.
        alle("no dates", 1, "c1", kein);
        Eintrag("NULL status dates", 2, "c1", Um(2024, 9, 10), {null, null, null, null}, {"10000"});
        // With NULL created it is in no Erstellt bar. Its implemented date still puts it in the
        // October 2024 bar of Implementiert.
        Eintrag("NULL created", 1, "c1", null, {Um(2024, 10, 10), kein, Um(2024, 10, 11), null});
        // Its implemented and released dates fall in 1715. The open-status check below expects
        // such a released date to count as open.
        Eintrag("set in the no-date year", 2, "c2", Um(2024, 11, 5), {Um(1715, 6, 1), kein, kein, Um(1715, 12, 31)});
        // The current month is March 2025, so this entry is in the last monthly bar.
        alle("later in the current month", 1, "c1", Um(2025, 3, 28, 9));
        // April 2025 lies after the monthly chart but inside the 2025 yearly bar.
        alle("after the current month", 2, "c1", Um(2025, 4, 1, 0));
        // Dates as other programs wrote them: the day alone and the T form.
        alle("day only", 1, "c2", QStringLiteral("2024-07-01"));
        alle("T form", 2, "c'1", QStringLiteral("2024-08-01T00:00:00"));
        alle("a year with one entry", 1, "c1", Um(2012, 7, 7));
    }

    // The chart's bars of the column, view and filter, each compared with
    // the count of its period alone.
    std::vector<Graphiken::GraphikWert> Bars(DatumSpalte spalte, int ansicht, const ProjektFilter& filter)
    {
        // Row 0 is the monthly view and row 1 the yearly one. Zeitraeume builds its periods from
        // the row chosen with SetListIndex.
        fw::PopupMenu popup;
        popup.AddRow(QStringLiteral("Monthly"));
        popup.AddRow(QStringLiteral("Yearly"));
        popup.SetListIndex(ansicht);
        const std::vector<Zeitraum> zeitraeume = Graphiken::Zeitraeume(&popup);
        // One grouped count yields every bar at once. The loop then recounts each period on its
        // own.
        const std::vector<Graphiken::GraphikWert> werte = StatusGraph::Zaehle(spalte, filter, zeitraeume);
        EXPECT_EQ(werte.size(), zeitraeume.size());
        // The bound uses the smaller size because the EXPECT_EQ on the sizes does not stop the
        // test, and indexing must stay in range anyway.
        for (size_t i = 0; i < std::min(werte.size(), zeitraeume.size()); ++i) {
            ProjektFilter einer = filter;
            // Both bounds are midnight. bis is the last day at 00:00, so the single count must
            // take that whole day, as the hand-written query below does with Erstellt <
            // bis.addDays(1).
            einer.von = QDateTime(zeitraeume[i].ErsterTag(), QTime(0, 0));
            einer.bis = QDateTime(zeitraeume[i].LetzterTag(), QTime(0, 0));
            EXPECT_EQ(werte[i].Anzahl, double(testsupport::Anzahl(spalte, einer)))
                << "period " << zeitraeume[i].jahr << "-" << zeitraeume[i].monat;
            EXPECT_EQ(werte[i].Label(), zeitraeume[i].Label());
        }
        return werte;
    }

    // The total over all bars shows how many entries landed in any bar. Entries outside every
    // period add nothing to it.
    static double Summe(const std::vector<Graphiken::GraphikWert>& werte)
    {
        double summe = 0;
        for (const auto& w : werte)
            summe += w.Anzahl;
        return summe;
    }
};

// The cases are 12 fixed filters plus open and done for each of the 4 status columns, 20 in all.
// Each runs for 5 columns and 2 views, which makes 200 bar sets compared period by period.
TEST_P(GroupedCount, EveryBarEqualsTheCountOfItsPeriodAlone)
{
    struct Case {
        const char* name;
        Filter filter;
    };
    std::vector<Case> cases{
        {"no filter", Filter()},
        {"type error", Filter().Art(1)},
        {"type function", Filter().Art(2)},
        {"creator", Filter().Von("c1")},
        {"creator ID with a quote", Filter().Von("c'1")},
        {"category level 1", Filter().Kat(1, "10000")},
        {"category level 2", Filter().Kat(2, "11000")},
        {"category level 3", Filter().Kat(3, "11100")},
        {"category level 4", Filter().Kat(4, "11110")},
        {"category level 5", Filter().Kat(5, "11111")},
        {"category number with a quote", Filter().Kat(1, "1'0")},
        {"several at once", Filter().Art(1).Von("c2").Kat(1, "10000").Status(DatumSpalte::Getestet, 2)},
    };
    for (DatumSpalte status : Spalten) {
        // Status ignores Erstellt, so a case for it would only repeat "no filter".
        if (status == DatumSpalte::Erstellt)
            continue;
        cases.push_back({"status open", Filter().Status(status, 1)});
        cases.push_back({"status done", Filter().Status(status, 2)});
    }
    for (DatumSpalte spalte : Spalten) {
        for (int ansicht : {0, 1}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << c.name << ", column " << int(spalte) << ", view " << ansicht);
                Bars(spalte, ansicht, c.filter);
            }
        }
    }
}

// What the bars must show, beside being equal to the single counts.
TEST_P(GroupedCount, EachEntryLandsInTheBarOfItsDate)
{
    // The monthly view has 25 bars, March 2023 through March 2025.
    const auto monate = Bars(DatumSpalte::Erstellt, 0, Filter());
    ASSERT_EQ(monate.size(), 25u);
    // The index counts months from March 2023. For example, May 2024 gives (2024-2023)*12+5-3 =
    // 14.
    auto monat = [&](int jahr, int m) { return monate[size_t((jahr - 2023) * 12 + m - 3)].Anzahl; };
    EXPECT_EQ(monat(2023, 3), 1) << "from the first moment of the first period";
    EXPECT_EQ(monat(2024, 5), 1) << "the evening of the last day";
    EXPECT_EQ(monat(2024, 6), 1) << "the first moment of the month";
    EXPECT_EQ(monat(2024, 2), 1) << "the leap day";
    EXPECT_EQ(monat(2024, 7), 1) << "a date stored as the day alone";
    EXPECT_EQ(monat(2024, 8), 1) << "a date in the T form";
    EXPECT_EQ(monat(2025, 3), 1) << "later in the current month counts in the last bar";
    EXPECT_EQ(monat(2023, 4), 0) << "a month without entries";
    // Before the first period, after the current one, no date and NULL: in
    // no bar.
    EXPECT_EQ(Summe(monate), 9);

    const auto jahre = Bars(DatumSpalte::Erstellt, 1, Filter());
    // There are 19 yearly bars, 2007 through 2025: index 0 is 2007, 5 is 2012, 16 is 2023 and 18
    // is 2025.
    ASSERT_EQ(jahre.size(), 19u);
    EXPECT_EQ(jahre[0].Anzahl, 1) << "2007";
    EXPECT_EQ(jahre[5].Anzahl, 1) << "2012";
    EXPECT_EQ(jahre[16].Anzahl, 3) << "2023: both ends of February 2023 and March";
    EXPECT_EQ(jahre[18].Anzahl, 2) << "2025: the year runs to its end, April included";
    // 14 is the 9 monthly entries plus 2007, 2012, the two February 2023 entries and April 2025.
    EXPECT_EQ(Summe(jahre), 14);

    // A NULL status date is no date: "Open" finds it.
    const auto offen = Bars(DatumSpalte::Erstellt, 0, Filter().Status(DatumSpalte::Freigegeben, 1));
    // Index 18 is September 2024, whose only entry has a NULL released date. Index 20 is November
    // 2024, released in 1715.
    EXPECT_EQ(offen[size_t((2024 - 2023) * 12 + 9 - 3)].Anzahl, 1) << "NULL released date is open";
    EXPECT_EQ(offen[size_t((2024 - 2023) * 12 + 11 - 3)].Anzahl, 1) << "released in 1715 is open";
    const auto fertig = Bars(DatumSpalte::Erstellt, 0, Filter().Status(DatumSpalte::Getestet, 2));
    // Index 11 is February 2024, which holds only the leap-day entry, whose tested date is NULL.
    EXPECT_EQ(fertig[size_t((2024 - 2023) * 12 + 2 - 3)].Anzahl, 0) << "NULL tested date is not done";

    // A NULL date of the counted column is in no bar.
    const auto implementiert = Bars(DatumSpalte::Implementiert, 0, Filter());
    // Index 19 is October 2024. Only "NULL created" has an implemented date there.
    EXPECT_EQ(implementiert[size_t((2024 - 2023) * 12 + 10 - 3)].Anzahl, 1);
    const auto freigegeben = Bars(DatumSpalte::Freigegeben, 0, Filter());
    // September 2024 holds only "NULL status dates", whose released date is NULL.
    EXPECT_EQ(freigegeben[size_t((2024 - 2023) * 12 + 9 - 3)].Anzahl, 0);
}

// The single count the bars are compared with shares its filter clause with
// the charts: here it is held against a count written out in the test.
TEST_P(GroupedCount, TheSingleCountAgreesWithACountWrittenHere)
{
    // Each case pairs a filter with the same condition written as SQL and the value bound to it.
    struct Case {
        const char* name;
        Filter filter;
        const char* bedingung;
        QVariant wert;
    };
    const Case cases[] = {
        {"type", Filter().Art(1), "Art = ?", qint64(1)},
        {"creator", Filter().Von("c'1"), "Ersteller = ?", QStringLiteral("c'1")},
        {"category level 2", Filter().Kat(2, "11000"), "Kategorie2 = ?", QStringLiteral("11000")},
    };
    const QDateTime von(QDate(2023, 1, 1), QTime(0, 0));
    // bis is midnight of the last day. The written query uses < bis.addDays(1), so all of 31 March
    // 2025 counts.
    const QDateTime bis(QDate(2025, 3, 31), QTime(0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjektFilter f = c.filter;
        f.von = von;
        f.bis = bis;
        // The parameters bind in order: the case's value, then von, then the day after bis.
        const qint64 geschrieben =
            Db().SQLSelect(QStringLiteral("select count(*) as n from Projekte where ") + QLatin1String(c.bedingung) +
                               QStringLiteral(" and Erstellt >= ? and Erstellt < ?"),
                           {c.wert, von, bis.addDays(1)})
                .Integer(QStringLiteral("n"));
        // A count above zero keeps the equality from passing just because both sides are empty.
        EXPECT_GT(geschrieben, 0);
        EXPECT_EQ(testsupport::Anzahl(DatumSpalte::Erstellt, f), geschrieben);
    }
}

// An empty list of periods must give an empty list of bars, not a failure.
TEST_P(GroupedCount, NoPeriodsCountNothing)
{
    const std::vector<Zeitraum> keine;
    EXPECT_TRUE(StatusGraph::Zaehle(DatumSpalte::Erstellt, Filter(), keine).empty());
}

ZOLVO_BEIDE_DATENBANKEN(GroupedCount);

} // namespace
