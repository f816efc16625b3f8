/*
 * Tests date parsing and date text in ZeitUtils, StringUtils and Hilfsroutinen against a fixed
 * present. The fixture freezes "now" on the test program and hands ZeitUtils::SetDatumFormatQuelle
 * a callback that returns the format code. Format(code) swaps that code per case, and TearDown
 * empties the callback so that a later test reads the format from the settings object. Date2Text
 * gives dots for code 0; codes 1 to 3 use "/" with day/month/year, month/day/year and
 * year/month/day; code 4 gives no text. A failed parse leaves the output alone, sets it to now, or
 * yields an invalid value, depending on why it failed.
 */
#include "FoundationFixture.h"

#include "db/Voreinstellungen.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "support/TimeZoneScope.h"

namespace {

// Today is 10 December 2025, 15:30 for every case.
class Dates : public FoundationTest {
protected:
    void SetUp() override
    {
        // A parse of a day that cannot exist sets the result to this now, so now_ can be compared
        // with it.
        programm_.SetzeJetzt(now_);
        Format(0);
    }
    // An empty callback sends the format back to the settings object; without this, the next test
    // would keep this test's code.
    void TearDown() override { ZeitUtils::SetDatumFormatQuelle({}); }
    static void Format(std::optional<int> code)
    {
        // The code is captured by value, and the callback returns it at each call.
        ZeitUtils::SetDatumFormatQuelle([code] { return code; });
    }
    const QDateTime now_{QDate(2025, 12, 10), QTime(15, 30, 0)};
};

QDateTime Day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// A value that no case expects, so Result::Untouched shows that ParseDatum did not write its
// output.
const QDateTime Untouched(QDate(1999, 9, 9), QTime(9, 9, 9));
// Wrong characters or empty input leave the output untouched. The right characters with no such
// day set it to now. Anything else yields the parsed date.
enum class Result { Untouched, Now, Date };

struct ParseCase {
    const char* input;
    bool ok;
    Result result;
    QDateTime date; // when result is Date
    // The expected DatumTrennKorrekt text for the same input; rejected input comes back unchanged.
    const char* reformatted;
};

TEST_F(Dates, ParseDatumWithDayMonthYearAndDots)
{
    // Two-digit years pivot: 0 to 50 go to the 2000s and 51 to 99 to the 1900s, as "1.2.50" gives
    // 2050 and "1.2.51" gives 1951. Three digits stay as they are. A missing month or year is
    // taken from today, so "5" is the 5th of this month. Eight bare digits split 2-2-4, while
    // seven give now. Commas count as dots, an empty field takes today's value, and fields after
    // the third are ignored.
    const ParseCase cases[] = {
        {"", false, Result::Untouched, {}, ""},
        {"24122025", true, Result::Date, Day(2025, 12, 24), "24.12.2025"},
        {"24,12,25", true, Result::Date, Day(2025, 12, 24), "24.12.2025"},
        {"1.2.50", true, Result::Date, Day(2050, 2, 1), "01.02.2050"},
        {"1.2.51", true, Result::Date, Day(1951, 2, 1), "01.02.1951"},
        {"1.2.0", true, Result::Date, Day(2000, 2, 1), "01.02.2000"},
        {"1.2.99", true, Result::Date, Day(1999, 2, 1), "01.02.1999"},
        {"1.2.100", true, Result::Date, Day(100, 2, 1), ""}, // set dates begin after 1715
        {"24.12", true, Result::Date, Day(2025, 12, 24), "24.12.2025"},
        {"5", true, Result::Date, Day(2025, 12, 5), "05.12.2025"},
        {"24..2025", true, Result::Date, Day(2025, 12, 24), "24.12.2025"},
        {"24.12.2025.9", true, Result::Date, Day(2025, 12, 24), "24.12.2025"},
        {"29.02.2024", true, Result::Date, Day(2024, 2, 29), "29.02.2024"},
        {"28.02.2023", true, Result::Date, Day(2023, 2, 28), "28.02.2023"},
        {"29.02.2023", false, Result::Now, {}, "29.02.2023"},
        {"29.02.2100", false, Result::Now, {}, "29.02.2100"},
        {"29.02.2000", true, Result::Date, Day(2000, 2, 29), "29.02.2000"},
        {"31.04.2025", false, Result::Now, {}, "31.04.2025"},
        {"30.04.2025", true, Result::Date, Day(2025, 4, 30), "30.04.2025"},
        {"0.5.2025", false, Result::Now, {}, "0.5.2025"},
        {"1.13.2025", false, Result::Now, {}, "1.13.2025"},
        {"1.0.2025", false, Result::Now, {}, "1.0.2025"},
        {"1.1.1700", true, Result::Date, Day(1700, 1, 1), ""},
        {"24/12/2025", false, Result::Untouched, {}, "24/12/2025"},
        {" 24.12.2025", false, Result::Untouched, {}, " 24.12.2025"},
        {"24.12.2025x", false, Result::Untouched, {}, "24.12.2025x"},
        {"-1.12.2025", false, Result::Untouched, {}, "-1.12.2025"},
        {"2412202", false, Result::Now, {}, "2412202"},
        {"99999999999.1.2025", false, Result::Now, {}, "99999999999.1.2025"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.input);
        // Reset for each case, so a value left by an earlier case cannot make this one pass.
        QDateTime d = Untouched;
        EXPECT_EQ(ZeitUtils::ParseDatum(QString::fromUtf8(c.input), d), c.ok);
        switch (c.result) {
        case Result::Untouched:
            EXPECT_EQ(d, Untouched);
            break;
        case Result::Now:
            EXPECT_EQ(d, now_);
            break;
        case Result::Date:
            EXPECT_EQ(d, c.date);
            break;
        }
        EXPECT_EQ(StringUtils::DatumTrennKorrekt(QString::fromUtf8(c.input)), QString::fromUtf8(c.reformatted));
    }
}

TEST_F(Dates, OtherFormatsOrderFieldsAndTakeTheSlash)
{
    struct Case {
        int code;
        const char* input;
        bool ok;
        QDateTime date;
    };
    // With code 1, only "/" is the separator and a dotted date fails. Bare digits split in the
    // code's field order, so with code 3 "25/2/1" is year 25, read as 2025.
    const Case cases[] = {
        {1, "24/12/2025", true, Day(2025, 12, 24)},
        {1, "24122025", true, Day(2025, 12, 24)},
        {1, "24,12,2025", false, {}}, // the commas become "." which is not the separator
        {1, "24.12.2025", false, {}},
        {2, "12/24/2025", true, Day(2025, 12, 24)},
        {2, "12242025", true, Day(2025, 12, 24)},
        {2, "2/29", false, {}}, // 2025 has no 29 February
        {3, "2025/12/24", true, Day(2025, 12, 24)},
        {3, "20251224", true, Day(2025, 12, 24)},
        {3, "25/2/1", true, Day(2025, 2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.input);
        Format(c.code);
        QDateTime d;
        EXPECT_EQ(ZeitUtils::ParseDatum(QString::fromUtf8(c.input), d), c.ok);
        // A failed case is not checked for its output, since the output was not preset.
        if (c.ok) {
            EXPECT_EQ(d, c.date);
        }
    }
}

TEST_F(Dates, WithoutSettingsNothingParsesAndTextsUseDots)
{
    // No code at all: nothing parses and the output is left alone, while Date2Text falls back to
    // dots.
    Format(std::nullopt);
    QDateTime d = Untouched;
    EXPECT_FALSE(ZeitUtils::ParseDatum(QStringLiteral("24.12.2025"), d));
    EXPECT_EQ(d, Untouched);
    EXPECT_EQ(StringUtils::Date2Text(Day(2025, 12, 24)), QStringLiteral("24.12.2025"));
}

// The format comes from the settings object, as the program has it once it
// runs: the stored setting "DatumFormat".
TEST_F(Dates, FormatComesFromTheSettingsObject)
{
    // The callback is emptied so that the code is read from the stored setting.
    ZeitUtils::SetDatumFormatQuelle({});
    programm_.Oeffne(testsupport::Datenbank::Einstellungen);
    struct Case {
        qint64 code;
        const char* text;
        const char* typed;
    };
    // 1 << 32 lies beyond the int range and gives no text; for that row the parse is skipped
    // because its text is empty.
    const Case cases[] = {{2, "12/24/2025", "12242025"}, {3, "2025/12/24", "20251224"}, {1LL << 32, "", "24.12.2025"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case leaves exactly one DatumFormat row. ResetPuffer follows so that the next read
        // sees the new row and not the one read before.
        programm_.Db().SQLExecute(QStringLiteral("delete from Voreinstellung"));
        programm_.Db().SQLExecute(QStringLiteral("insert into Voreinstellung (Feld, Nummer, Wert) values (?, 1, ?)"),
                                  {QStringLiteral("DatumFormat"), QString::number(c.code)});
        programm_.VorEin().ResetPuffer();
        EXPECT_EQ(StringUtils::Date2Text(Day(2025, 12, 24)), QString::fromLatin1(c.text));
        if (*c.text) {
            QDateTime d;
            EXPECT_TRUE(ZeitUtils::ParseDatum(QString::fromLatin1(c.typed), d));
            EXPECT_EQ(d, Day(2025, 12, 24));
        }
    }
}

// A stand-in wins over the settings object, also over one that starts after
// it, and emptying it gives the settings object's format back.
TEST_F(Dates, AStandInWinsOverTheSettingsObjectUntilItIsEmptied)
{
    Format(3);
    programm_.Oeffne(testsupport::Datenbank::Einstellungen);
    // The callback set by Format(3) was installed first and still decides; clearing it exposes the
    // stored 2.
    programm_.VorEin().SetDatumFormat(2);
    EXPECT_EQ(StringUtils::Date2Text(Day(2025, 12, 24)), QStringLiteral("2025/12/24"));
    ZeitUtils::SetDatumFormatQuelle({});
    EXPECT_EQ(StringUtils::Date2Text(Day(2025, 12, 24)), QStringLiteral("12/24/2025"));
}

TEST_F(Dates, Date2TextInEveryFormat)
{
    const QDateTime christmas(QDate(2025, 12, 24), QTime(18, 45, 0));
    const char* expected[] = {"24.12.2025", "24/12/2025", "12/24/2025", "2025/12/24", ""};
    // In each format, the invalid-date marker and a null QDateTime give an empty string.
    for (int code = 0; code <= 4; ++code) {
        SCOPED_TRACE(code);
        Format(code);
        EXPECT_EQ(StringUtils::Date2Text(christmas), QString::fromLatin1(expected[code]));
        EXPECT_EQ(StringUtils::Date2Text(Hilfsroutinen::GetDatumUngueltig()), QString());
        EXPECT_EQ(StringUtils::Date2Text(QDateTime()), QString());
    }
    Format(0);
    // The last day of 1715 gives no text; the first day of 1716 is the first one shown.
    EXPECT_EQ(StringUtils::Date2Text(Day(1715, 12, 31)), QString());
    EXPECT_EQ(StringUtils::Date2Text(Day(1716, 1, 1)), QStringLiteral("01.01.1716"));
    EXPECT_EQ(StringUtils::Date2Text(Day(999, 3, 4)), QString());
}

TEST_F(Dates, Text2DateFallsBackAsDocumented)
{
    // Empty text gives the 1715 marker, a wrong character gives an invalid value, an impossible
    // day gives now, and a two-digit year is expanded.
    EXPECT_EQ(StringUtils::Text2Date(QString()), Hilfsroutinen::GetDatumUngueltig());
    EXPECT_FALSE(StringUtils::Text2Date(QStringLiteral("24/12/2025")).isValid()); // wrong character: none
    EXPECT_EQ(StringUtils::Text2Date(QStringLiteral("31.04.2025")), now_);        // impossible: now
    EXPECT_EQ(StringUtils::Text2Date(QStringLiteral("24.12.25")), Day(2025, 12, 24));
}

TEST_F(Dates, MonthLengths)
{
    struct Case {
        int month, year, days;
    };
    // A month outside 1 to 12 gives 0 days.
    const Case cases[] = {{1, 2025, 31},  {2, 2024, 29}, {2, 2023, 28}, {2, 2100, 29}, {4, 2025, 30},
                          {6, 2025, 30},  {7, 2025, 31}, {8, 2025, 31}, {9, 2025, 30}, {11, 2025, 30},
                          {12, 2025, 31}, {13, 2025, 0}, {0, 2025, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
        EXPECT_EQ(ZeitUtils::LetztTagVonMonat(c.month, c.year), c.days);
    }
}

TEST_F(Dates, SplittingAndCharacterCheck)
{
    int a = 7, b = 8, c = 9;
    // The empty second field leaves b at its old 8, the third field gives 2025, and the fourth
    // field is ignored.
    ZeitUtils::ZerlegeDatum(QStringLiteral("01..2025.4"), QStringLiteral("."), a, b, c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(c, 2025);
    // True when the text holds anything other than digits and the separator. Empty text passes,
    // and with no separator any letter fails.
    EXPECT_FALSE(ZeitUtils::FalschDatumZeichen(QString(), QStringLiteral(".")));
    EXPECT_FALSE(ZeitUtils::FalschDatumZeichen(QStringLiteral("1/2/3"), QStringLiteral("/")));
    EXPECT_TRUE(ZeitUtils::FalschDatumZeichen(QStringLiteral("1.2"), QStringLiteral("/")));
    EXPECT_TRUE(ZeitUtils::FalschDatumZeichen(QStringLiteral("1a"), QString()));
}

TEST_F(Dates, SecondsRoundTrip)
{
    // The local midnight of the day, in seconds since the epoch; an impossible day gives 0.0.
    const double s = ZeitUtils::Date2Seconds(QStringLiteral("24.12.2025"));
    EXPECT_EQ(s, double(Day(2025, 12, 24).toSecsSinceEpoch()));
    EXPECT_EQ(ZeitUtils::Seconds2Date(s), QStringLiteral("24.12.2025"));
    EXPECT_EQ(ZeitUtils::Seconds2Date(s + 86400), QStringLiteral("25.12.2025"));
    EXPECT_EQ(ZeitUtils::Date2Seconds(QStringLiteral("31.04.2025")), 0.0);
    // The tests run in Berlin, east of UTC.
    EXPECT_EQ(ZeitUtils::Seconds2Date(0), QStringLiteral("01.01.1970"));
}

// Where the clocks go forward at midnight, that day has no 00:00; a date
// typed for it is still that day (from its first moment on).
TEST_F(Dates, ADayWhoseMidnightIsSkippedStillParses)
{
    testsupport::TimeZoneScope santiago("America/Santiago"); // 8 September 2024 began at 01:00
    // This precondition ensures that the zone data really lacks that midnight; otherwise the test
    // would prove nothing.
    ASSERT_FALSE(QDateTime(QDate(2024, 9, 8), QTime(0, 0)).isValid());

    QDateTime d;
    EXPECT_TRUE(ZeitUtils::ParseDatum(QStringLiteral("8.9.2024"), d));
    ASSERT_TRUE(d.isValid());
    EXPECT_EQ(d.date(), QDate(2024, 9, 8));
    EXPECT_EQ(StringUtils::DatumTrennKorrekt(QStringLiteral("8.9.24")), QStringLiteral("08.09.2024"));
    EXPECT_EQ(StringUtils::Text2Date(QStringLiteral("08092024")).date(), QDate(2024, 9, 8));
    EXPECT_EQ(ZeitUtils::Seconds2Date(ZeitUtils::Date2Seconds(QStringLiteral("8.9.2024"))),
              QStringLiteral("08.09.2024"));
}

TEST_F(Dates, DateValues)
{
    QDateTime a = Hilfsroutinen::GetDatumUngueltig();
    // Each call returns its own value, so moving a by three years leaves b in 1715.
    const QDateTime b = Hilfsroutinen::GetDatumUngueltig();
    EXPECT_EQ(a, QDateTime(QDate(1715, 1, 1), QTime(0, 0, 0)));
    a = a.addYears(3);
    EXPECT_EQ(b.date().year(), 1715);
    // The fixed now, including its time of day, not that day's midnight.
    EXPECT_EQ(Hilfsroutinen::GetDatumHeute(), now_); // time of day included
}

} // namespace
