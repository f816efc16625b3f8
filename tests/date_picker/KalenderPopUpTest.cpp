// The date picker: the day grid, the clamping of the day, what it hands back,
// where it opens, and the window as its table says.

#include "date_picker/KalenderPopUp.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/ZeitUtils.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Pictures.h"
#include "support/ProgramScope.h"
#include "support/TimeZoneScope.h"
#include "support/Werkzeuge.h"
#include "support/WindowShots.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The size of the test screen. It serves as the single screen frame and as the edge in the
// position cases.
constexpr int SW = 1920;
constexpr int SH = 1080;

// The picker needs no database: the date format comes from the test.
class KalenderPopUpTest : public ::testing::Test {
protected:
    // The date format is read through this callback on each use, so a case changes it by setting
    // format_. "Now" is fixed at 15 June 2024, which is "today" in the expected texts.
    void SetUp() override
    {
        ZeitUtils::SetDatumFormatQuelle([this] { return std::optional<int>(format_); });
        programm_.SetzeJetzt(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
        fw::DesktopForTests::screenFrames = QList<QRect>{QRect(0, 0, SW, SH)};
    }
    // This undoes each global that SetUp or a test changed (format source, screens, dark mode,
    // resources folder), so later tests start from defaults.
    void TearDown() override
    {
        ZeitUtils::SetDatumFormatQuelle({});
        fw::DesktopForTests::screenFrames = std::nullopt;
        fw::DesktopForTests::darkMode = -1;
        fw::SetResourcesFolder(QString());
    }

    // Opens a picker on a field with the text, clicks what the test asks,
    // ends it with OK or Cancel and returns what the field then holds.
    QString Waehle(const QString& feldText, const std::function<void(KalenderPopUp&)>& klicks, bool ok)
    {
        QLineEdit feld(feldText);
        KalenderPopUp picker;
        picker.SetzeDatum(&feld, 100, 100);
        if (klicks)
            klicks(picker);
        (ok ? picker.OK() : picker.Cancel())->click();
        // The result is checked before LeseDatum, so the returned text follows a known dialog
        // result.
        EXPECT_EQ(picker.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        picker.LeseDatum(&feld);
        return feld.text();
    }

    testsupport::ProgramScope programm_;
    // Format 0 writes 15.06.2024, 2 writes 06/15/2024 and 3 writes 2024/06/15, as the cases
    // expect.
    int format_ = 0;
};

// What the picker shows as chosen, with the invariants: one month pressed,
// one visible day pressed.
struct Gewaehlt {
    QString jahr;
    int monat = 0;
    int tag = 0;
};

// Only visible day members count. Hidden members before and after the month take no part in the
// one-pressed-day rule.
Gewaehlt Anzeige(const KalenderPopUp& picker)
{
    int monate = 0;
    for (int m = 1; m <= 12; ++m)
        monate += picker.MonatKnopf(m)->Value();
    int tage = 0;
    // The 42 members are six rows of seven, Monday first.
    for (int i = 1; i <= 42; ++i)
        tage += picker.TagKnopf(i)->Value() && !picker.TagKnopf(i)->isHidden();
    EXPECT_EQ(monate, 1) << "exactly one month is pressed";
    EXPECT_EQ(tage, 1) << "exactly one visible day is pressed";
    return {picker.Jahr()->text(), picker.GetMonat(), picker.GetTag()};
}

// Day k lies on member erster+k-1. December 2024 starts on a Sunday, so day 1 is member 7 and day
// 31 is member 37. Members 1 to 6 and 38 to 42 are hidden.
TEST_F(KalenderPopUpTest, DayKLiesOnMemberWPlusKMinusOneAndTheRestIsHidden)
{
    struct Case {
        const char* name;
        const char* feld; // the first of the month
        int erster;       // the member showing day 1
        int tage;
    };
    const Case cases[] = {
        {"December 2024 starts on a Sunday", "01.12.2024", 7, 31},
        {"January 2024 starts on a Monday", "01.01.2024", 1, 31},
        {"February 2021 fills four rows", "01.02.2021", 1, 28},
        {"September 2024 needs the sixth row", "01.09.2024", 7, 30},
        {"February 2100 has no 29th", "01.02.2100", 1, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit feld(QString::fromLatin1(c.feld));
        KalenderPopUp picker;
        picker.SetzeDatum(&feld, 0, 0);
        for (int i = 1; i <= 42; ++i) {
            SCOPED_TRACE(i);
            const bool gezeigt = i >= c.erster && i < c.erster + c.tage;
            EXPECT_EQ(!picker.TagKnopf(i)->isHidden(), gezeigt);
            if (gezeigt) {
                EXPECT_EQ(picker.TagKnopf(i)->Caption(), QString::number(i - c.erster + 1));
            }
        }
        // The field holds the 1st, so the chosen member is the one showing day 1.
        EXPECT_EQ(picker.GetTagIndex(), c.erster);
    }
}

TEST_F(KalenderPopUpTest, MonthAndYearClampTheDayAndTheClampedDayStays)
{
    struct Case {
        const char* name;
        const char* feld;
        std::function<void(KalenderPopUp&)> klicks;
        const char* ergebnis;
    };
    // Builds a klicks function that presses the month members in the order given.
    auto monate = [](std::vector<int> folge) {
        return [folge](KalenderPopUp& p) {
            for (int m : folge)
                p.MonatKnopf(m)->click();
        };
    };
    // The clamped day stays once clamped. 31 January 2024 becomes 29 February, and March then
    // keeps 29 instead of going back to 31. From 29.02.2024 the next year gives 28.02.2025, and
    // back gives 28.02.2024.
    const Case cases[] = {
        {"leap year", "31.01.2024", monate({2, 3}), "29.03.2024"},
        {"common year", "31.01.2023", monate({2, 3}), "28.03.2023"},
        {"next year", "29.02.2024", [](KalenderPopUp& p) { p.Rechts()->click(); }, "28.02.2025"},
        {"next year and back", "29.02.2024",
         [](KalenderPopUp& p) {
             p.Rechts()->click();
             p.Links()->click();
         },
         "28.02.2024"},
        {"the pressed month again", "15.05.2024", monate({5, 5}), "15.05.2024"},
        {"a day, then a month", "15.05.2024",
         [](KalenderPopUp& p) {
             p.TagKnopf(33)->click(); // May 2024 starts on a Wednesday: member 33 is the 31st
             p.MonatKnopf(6)->click();
         },
         "30.06.2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Waehle(QString::fromLatin1(c.feld), c.klicks, true), QString::fromLatin1(c.ergebnis));
    }
}

// The sequence is: day 10 of January 2024, pressed twice; February, pressed twice; 2025; member
// 20; December; back to 2024. A second click on a pressed member must leave it pressed.
TEST_F(KalenderPopUpTest, ClicksDoNotLatchAndOneMonthAndOneDayStayPressed)
{
    QLineEdit feld(QStringLiteral("31.01.2024"));
    KalenderPopUp picker;
    picker.SetzeDatum(&feld, 0, 0);
    // January 2024 starts on a Monday, February 2025 on a Saturday.
    QAbstractButton* const klicks[] = {
        picker.TagKnopf(10), picker.TagKnopf(10), picker.MonatKnopf(2),  picker.MonatKnopf(2),
        picker.Rechts(),     picker.TagKnopf(20), picker.MonatKnopf(12), picker.Links(),
    };
    for (QAbstractButton* knopf : klicks) {
        knopf->click();
        Anzeige(picker);
    }
    const Gewaehlt ende = Anzeige(picker);
    EXPECT_EQ(ende.jahr, QStringLiteral("2024"));
    EXPECT_EQ(ende.monat, 12);
    // February 2025 starts on a Saturday, so day 1 is member 6 and member 20 is the 15th. December
    // keeps the 15th and the left arrow goes back to 2024.
    EXPECT_EQ(ende.tag, 15); // member 20 of February 2025
}

TEST_F(KalenderPopUpTest, HandsBackTheChosenDateOrTheFieldsOwnText)
{
    struct Case {
        const char* name;
        int format;
        const char* feld;
        std::function<void(KalenderPopUp&)> klicks;
        bool ok;
        const char* ergebnis;
    };
    // Cancel always gives back the field's own text, even after clicks. OK on empty or unreadable
    // text gives today in the current format. Going below 1716 hands back empty text, and year
    // 10000 is written with five digits.
    const Case cases[] = {
        {"empty, Cancel", 0, "", nullptr, false, ""},
        {"no date, Cancel", 0, "abc", nullptr, false, "abc"},
        {"a date, Cancel after clicks", 0, "24.12.2024", [](KalenderPopUp& p) { p.MonatKnopf(3)->click(); }, false,
         "24.12.2024"},
        {"empty, OK gives today", 2, "", nullptr, true, "06/15/2024"},
        {"no date, OK gives today", 3, "abc", nullptr, true, "2024/06/15"},
        {"impossible date opens on today", 0, "31.02.2024", nullptr, true, "15.06.2024"},
        {"format 1", 1, "24/12/2024", nullptr, true, "24/12/2024"},
        {"no date before 1716", 0, "01.01.1716", [](KalenderPopUp& p) { p.Links()->click(); }, true, ""},
        {"five-digit year", 0, "31.12.9999", [](KalenderPopUp& p) { p.Rechts()->click(); }, true, "31.12.10000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        format_ = c.format;
        EXPECT_EQ(Waehle(QString::fromLatin1(c.feld), c.klicks, c.ok), QString::fromLatin1(c.ergebnis));
    }
}

TEST_F(KalenderPopUpTest, TheYearShowsFourDigitsAndStopsAtYearOne)
{
    // The year shows with four digits, zero-padded as "0987".
    QLineEdit feld(QStringLiteral("05.03.0987"));
    KalenderPopUp picker;
    picker.SetzeDatum(&feld, 0, 0);
    EXPECT_EQ(picker.Jahr()->text(), QStringLiteral("0987"));

    // Two-digit years are 19xx or 20xx: year 1 is reached with the arrow.
    feld.setText(QStringLiteral("05.03.0100"));
    KalenderPopUp ersterJahr;
    ersterJahr.SetzeDatum(&feld, 0, 0);
    // Going from year 100 to year 1 takes 99 clicks. The 100th must leave year 1 in place, with
    // month and day unchanged.
    for (int i = 0; i < 100; ++i)
        ersterJahr.Links()->click();
    const Gewaehlt g = Anzeige(ersterJahr);
    EXPECT_EQ(g.jahr, QStringLiteral("0001"));
    EXPECT_EQ(g.monat, 3);
    EXPECT_EQ(g.tag, 5);
}

TEST_F(KalenderPopUpTest, ADayWhoseMidnightTheClocksSkipIsShownAndHandedBack)
{
    // Per the test's name, the clocks in this zone skipped midnight of 4 November 2018. "Now" is
    // set again after switching zones.
    testsupport::TimeZoneScope zone("America/Sao_Paulo");
    programm_.SetzeJetzt(QDateTime(QDate(2024, 6, 15), QTime(10, 30)));
    QLineEdit feld(QStringLiteral("04.11.2018"));
    KalenderPopUp picker;
    picker.SetzeDatum(&feld, 0, 0);
    const Gewaehlt g = Anzeige(picker);
    EXPECT_EQ(g.jahr, QStringLiteral("2018"));
    EXPECT_EQ(g.monat, 11);
    EXPECT_EQ(g.tag, 4);
    picker.OK()->click();
    picker.LeseDatum(&feld);
    EXPECT_EQ(feld.text(), QStringLiteral("04.11.2018"));
}

TEST_F(KalenderPopUpTest, OnOneScreenItOpensUpOrLeftWhereItWouldCrossTheEdge)
{
    struct Case {
        const char* name;
        QList<QRect> bildschirme;
        QPoint knopf;
        QPoint oben_links;
    };
    const QList<QRect> einer{QRect(0, 0, SW, SH)};
    const QList<QRect> zwei{QRect(0, 0, SW, SH), QRect(SW, 0, SW, SH)};
    // The picker is 171×239. It opens upward when y+239 reaches SH: SH-239 moves to SH-478, while
    // SH-240 ends at SH-1 and stays. The same holds to the right with 171, and both edges give
    // (SW-181, SH-249). With two screens the position is kept as given.
    const Case cases[] = {
        {"bottom edge reached", einer, {100, SH - 239}, {100, SH - 478}},
        {"one pixel above the bottom edge", einer, {100, SH - 240}, {100, SH - 240}},
        {"right edge reached", einer, {SW - 171, 100}, {SW - 342, 100}},
        {"one pixel left of the right edge", einer, {SW - 172, 100}, {SW - 172, 100}},
        {"both edges", einer, {SW - 10, SH - 10}, {SW - 181, SH - 249}},
        {"two screens: not moved", zwei, {SW - 10, SH - 10}, {SW - 10, SH - 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::DesktopForTests::screenFrames = c.bildschirme;
        QLineEdit feld;
        KalenderPopUp picker;
        // The x and y passed to SetzeDatum are the point the picker opens from. Without an edge,
        // pos() equals that point.
        picker.SetzeDatum(&feld, c.knopf.x(), c.knopf.y());
        EXPECT_EQ(picker.pos(), c.oben_links);
    }
}

TEST_F(KalenderPopUpTest, TheWindowIsAFramelessFixedPopupAsItsTableSays)
{
    QLineEdit feld(QStringLiteral("24.12.2024"));
    KalenderPopUp picker;
    picker.SetzeDatum(&feld, 100, 100);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));

    // The size is fixed: minimum, maximum and actual are all 171×239.
    EXPECT_EQ(picker.size(), QSize(171, 239));
    EXPECT_EQ(picker.minimumSize(), QSize(171, 239));
    EXPECT_EQ(picker.maximumSize(), QSize(171, 239));
    EXPECT_TRUE(picker.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(picker.findChild<QMenuBar*>(), nullptr);
    EXPECT_EQ(testsupport::LayoutDifferences(picker).join(QStringLiteral("; ")).toStdString(), "");
    EXPECT_EQ(picker.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 66);

    QStringList wochentage;
    for (int w = 0; w <= 6; ++w) {
        KalenderPopUp::Wochentag* label = picker.WochentagLabel(w);
        EXPECT_EQ(label->Index(), w);
        wochentage << label->text();
        // Index 0 is Monday, so 5 and 6 are Saturday and Sunday, which alone are drawn red.
        const bool wochenende = w >= 5;
        EXPECT_EQ(label->palette().color(QPalette::WindowText) == QColor(255, 0, 0), wochenende) << w;
    }
    EXPECT_EQ(wochentage.join(' '), QStringLiteral("Mo Tu We Th Fr Sa Su"));
    EXPECT_EQ(picker.MonatKnopf(1)->Caption(), QStringLiteral("Jan\r"));
    EXPECT_EQ(picker.MonatKnopf(10)->Caption(), QStringLiteral("Oct"));
    EXPECT_EQ(picker.MonatKnopf(12)->Index(), 12);
    EXPECT_EQ(picker.TagKnopf(42)->Index(), 42);
    // Months are indexed 1 to 12 and days 1 to 42. An index outside that range gives nullptr.
    EXPECT_EQ(picker.MonatKnopf(0), nullptr);
    EXPECT_EQ(picker.TagKnopf(43), nullptr);
    EXPECT_EQ(picker.Cancel()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(picker.OK()->text(), QStringLiteral("OK"));

    // Only Cancel and OK take the focus, Cancel first.
    QList<QWidget*> fokus;
    // The walk follows the focus chain from Cancel and keeps widgets that take tab focus. It stops
    // when it meets a widget already kept, so the list holds one round of the chain.
    for (QWidget* w = picker.Cancel(); !fokus.contains(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            fokus << w;
    }
    EXPECT_EQ(fokus, (QList<QWidget*>{picker.Cancel(), picker.OK()}));
    picker.close();
}

// The picker's texts live under its own keys; a key under the name of one
// of its control sets is none of the picker's.
TEST_F(KalenderPopUpTest, ATranslationUnderTheWindowsKeysNamesItsMonthsAndDays)
{
    // Each line is key, tab, text, and "\\r" puts a backslash-r in the file for the loader. Only
    // keys directly under KalenderPopUp apply. Those under Monat or Wochentag leave February and
    // Monday at their defaults.
    ASSERT_TRUE(testsupport::LadeUebersetzung("KalenderPopUp.ResJan\tJanv\\r\n"
                                              "KalenderPopUp.ResSo\tDi\n"
                                              "KalenderPopUp.Monat.ResFeb\tFevr\n"
                                              "KalenderPopUp.Wochentag.ResMo\tLu\n"));

    KalenderPopUp picker;
    EXPECT_EQ(picker.MonatKnopf(1)->Caption(), QStringLiteral("Janv\r"));
    EXPECT_EQ(picker.WochentagLabel(6)->text(), QStringLiteral("Di"));
    EXPECT_EQ(picker.MonatKnopf(2)->Caption(), QStringLiteral("Feb\r"));
    EXPECT_EQ(picker.WochentagLabel(0)->text(), QStringLiteral("Mo"));
}

TEST_F(KalenderPopUpTest, ReturnActsAsOKAndEscapeAsCancel)
{
    struct Case {
        const char* name;
        Qt::Key taste;
        QWidget* (*fokus)(KalenderPopUp&);
        int ergebnis;
        const char* text;
    };
    // Return accepts even with the focus on Cancel, and then "abc" becomes today in format 0.
    // Escape rejects and leaves "abc".
    const Case cases[] = {
        {"Return", Qt::Key_Return, [](KalenderPopUp& p) -> QWidget* { return p.OK(); }, QDialog::Accepted,
         "15.06.2024"},
        {"Return on Cancel", Qt::Key_Return, [](KalenderPopUp& p) -> QWidget* { return p.Cancel(); }, QDialog::Accepted,
         "15.06.2024"},
        {"Escape", Qt::Key_Escape, [](KalenderPopUp& p) -> QWidget* { return p.OK(); }, QDialog::Rejected, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QLineEdit feld(QStringLiteral("abc"));
        KalenderPopUp picker;
        picker.SetzeDatum(&feld, 0, 0);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        // The focus is set first and the key goes to that same widget, so the key reaches the
        // button that has the focus.
        c.fokus(picker)->setFocus();
        QTest::keyClick(c.fokus(picker), c.taste);
        EXPECT_EQ(picker.result(), c.ergebnis);
        EXPECT_FALSE(picker.isVisible());
        picker.LeseDatum(&feld);
        EXPECT_EQ(feld.text(), QString::fromLatin1(c.text));
    }
}

TEST_F(KalenderPopUpTest, WaehleRunsThePickerModallyAndWritesTheField)
{
    QLineEdit feld(QStringLiteral("24.12.2024"));
    // The timer fires only once the event loop of the modal picker runs, so activeModalWidget is
    // the picker opened by Waehle. It presses the member after the 24th, then OK.
    QTimer::singleShot(0, [] {
        auto* picker = qobject_cast<KalenderPopUp*>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->TagKnopf(picker->GetTagIndex() + 1)->click();
        picker->OK()->click();
    });
    KalenderPopUp::Waehle(&feld, 10, 10);
    EXPECT_EQ(feld.text(), QStringLiteral("25.12.2024"));
}

TEST_F(KalenderPopUpTest, InDarkModeTheButtonsShowThePressedStateOnTheirBackgrounds)
{
    QTemporaryDir bilder;
    ASSERT_TRUE(bilder.isValid());
    // Each image is filled with a red value that rises by 30 in list order, 30 through 180. The
    // red of a button's icon then tells which file it was drawn from.
    const char* namen[] = {"Enabled26x18",  "Disabled26x18",  "Enabled22x18",
                           "Disabled22x18", "LinkspfeilDark", "RechtspfeilDark"};
    int farbe = 0;
    for (const char* name : namen) {
        QImage bild(18, 18, QImage::Format_RGB32);
        bild.fill(QColor(farbe += 30, 0, 0));
        ASSERT_TRUE(bild.save(bilder.filePath(QString::fromLatin1(name) + ".png")));
    }
    fw::SetResourcesFolder(bilder.path());
    fw::DesktopForTests::darkMode = 1;
    // With white set exactly, the pressed day's caption colour can be compared to a fixed QColor.
    GlobaleDaten::Weiss = QColor(255, 255, 255);

    // A null pixmap gives -1, so a button without an icon fails with a value that matches no file.
    auto rot = [](const QPixmap& bild) { return bild.isNull() ? -1 : bild.toImage().pixelColor(0, 0).red(); };
    QLineEdit feld(QStringLiteral("24.12.2024"));
    KalenderPopUp picker;
    picker.SetzeDatum(&feld, 0, 0);
    picker.MonatKnopf(11)->click();
    picker.TagKnopf(3)->click();
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(rot(picker.MonatKnopf(m)->Icon()), m == 11 ? 30 : 60) << "month " << m;
    for (int i = 1; i <= 42; ++i) {
        if (!picker.TagKnopf(i)->isHidden()) {
            // Among the visible days, the pressed member shows Enabled22x18 (90) and the rest show
            // Disabled22x18 (120).
            EXPECT_EQ(rot(picker.TagKnopf(i)->Icon()), i == 3 ? 90 : 120) << "day " << i;
        }
    }
    EXPECT_EQ(picker.TagKnopf(3)->CaptionColor(), QColor(255, 255, 255));
    EXPECT_EQ(rot(picker.Links()->Icon()), 150);
    EXPECT_EQ(rot(picker.Rechts()->Icon()), 180);
    // A button of a size without a background would have brought up a message.
    EXPECT_TRUE(programm_.Seam().messages.isEmpty()) << programm_.Seam().messages.join('\n').toStdString();
}

} // namespace
