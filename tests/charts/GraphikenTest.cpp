// The chart base: the periods a chart counts, the labels of its bars and the
// drawing of the bars into the chart.

#include "charts/Graphiken.h"
#include "charts/Balkendiagramm.h"
#include "platform/controls/PopupMenu.h"
#include "platform/windows/MenuModel.h"
#include "support/ProgramScope.h"
#include "ui_common/MenueNamen.h"

#include <gtest/gtest.h>

namespace {

using Zeitraum = Graphiken::Zeitraum;

// The base's protected operations, as the chart windows use them.
class Probe : public Graphiken {
public:
    using Graphiken::GraphikWerte;
    using Graphiken::Zeichnen;
};

// The view popup with its two rows, on the row given.
struct Ansicht {
    // Row 0 is the monthly view and row 1 the yearly one.
    fw::PopupMenu popup;
    explicit Ansicht(int zeile)
    {
        popup.AddRow(QStringLiteral("Monthly"));
        popup.AddRow(QStringLiteral("Yearly"));
        // An index of -1 leaves no row chosen, which the period walk treats as monthly.
        popup.SetListIndex(zeile);
    }
};

QStringList Labels(const std::vector<Zeitraum>& zeitraeume)
{
    QStringList labels;
    // Each period's label, in walk order.
    for (const Zeitraum& z : zeitraeume)
        labels << z.Label();
    return labels;
}

TEST(ChartPeriods, TheViewWalksItsPeriodsUpToTodays)
{
    // The scope gives a program whose "now" the test sets; the walk reads today from it.
    testsupport::ProgramScope programm;
    struct Case {
        const char* name;
        QDate heute;
        int zeile; // of the view popup
        Zeitraum erster;
        Zeitraum letzter;
        size_t anzahl;
    };
    // A monthly walk runs from today's month two years back up to today's month, 25 periods, e.g.
    // 3/2023 to 3/2025. Yearly periods have month 0 and start at 2007: 2025 - 2007 + 1 = 19.
    const Case cases[] = {
        {"monthly in March", {2025, 3, 15}, 0, {3, 2023}, {3, 2025}, 25},
        {"monthly in December", {2025, 12, 1}, 0, {12, 2023}, {12, 2025}, 25},
        {"monthly in January", {2025, 1, 31}, 0, {1, 2023}, {1, 2025}, 25},
        {"yearly", {2025, 3, 15}, 1, {0, 2007}, {0, 2025}, 19},
        {"no row counts monthly", {2025, 3, 15}, -1, {3, 2023}, {3, 2025}, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programm.SetzeJetzt(QDateTime(c.heute, QTime(10, 0)));
        Ansicht ansicht(c.zeile);
        const std::vector<Zeitraum> zeitraeume = Graphiken::Zeitraeume(&ansicht.popup);
        ASSERT_EQ(zeitraeume.size(), c.anzahl);
        EXPECT_EQ(zeitraeume.front(), c.erster);
        EXPECT_EQ(zeitraeume.back(), c.letzter);
        for (size_t i = 1; i < zeitraeume.size(); ++i)
            EXPECT_LT(zeitraeume[i - 1].ErsterTag(), zeitraeume[i].ErsterTag()) << "oldest first";
        // Stepping on from the last period must fail, so the walk ends at today's period.
        int monat = c.letzter.monat, jahr = c.letzter.jahr;
        EXPECT_FALSE(Graphiken::CalcNaechstZeitraum(&ansicht.popup, monat, jahr)) << "the step after the last";
    }
}

TEST(ChartPeriods, DecemberStepsIntoJanuaryOfTheNextYear)
{
    testsupport::ProgramScope programm;
    programm.SetzeJetzt(QDateTime(QDate(2025, 12, 1), QTime(10, 0)));
    Ansicht monatlich(0);
    // December 2024, with today in December 2025: the next month wraps to January and the year
    // goes up.
    int monat = 12, jahr = 2024;
    EXPECT_TRUE(Graphiken::CalcNaechstZeitraum(&monatlich.popup, monat, jahr));
    EXPECT_EQ(Zeitraum({monat, jahr}), Zeitraum({1, 2025}));
}

TEST(ChartPeriods, LabelsAreTwoDigitMonthsOrFourDigitYears)
{
    testsupport::ProgramScope programm;
    programm.SetzeJetzt(QDateTime(QDate(2025, 1, 10), QTime(10, 0)));
    QStringList monate;
    // From January 2025 the walk runs 01 to 12 twice, for 2023 and 2024, and then "01" for January
    // 2025: 25 labels.
    for (int i = 0; i < 2; ++i)
        monate << QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"};
    monate << QStringLiteral("01");
    Ansicht monatlich(0);
    EXPECT_EQ(Labels(Graphiken::Zeitraeume(&monatlich.popup)), monate);

    programm.SetzeJetzt(QDateTime(QDate(2025, 3, 15), QTime(10, 0)));
    QStringList jahre;
    for (int jahr = 2007; jahr <= 2025; ++jahr)
        jahre << QString::number(jahr);
    Ansicht jaehrlich(1);
    EXPECT_EQ(Labels(Graphiken::Zeitraeume(&jaehrlich.popup)), jahre);
}

TEST(ChartPeriods, APeriodRunsFromItsFirstToItsLastDay)
{
    struct Case {
        Zeitraum zeitraum;
        QDate erster;
        QDate letzter;
    };
    // February has 29 days in 2024 and 28 in 2023; month 0 spans the whole year.
    const Case cases[] = {
        {{2, 2024}, {2024, 2, 1}, {2024, 2, 29}},  {{2, 2023}, {2023, 2, 1}, {2023, 2, 28}},
        {{4, 2024}, {2024, 4, 1}, {2024, 4, 30}},  {{12, 2024}, {2024, 12, 1}, {2024, 12, 31}},
        {{0, 2024}, {2024, 1, 1}, {2024, 12, 31}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.zeitraum.ErsterTag(), c.erster) << c.zeitraum.Label().toStdString();
        EXPECT_EQ(c.zeitraum.LetzterTag(), c.letzter) << c.zeitraum.Label().toStdString();
    }
}

// Today is read at every step: a walk that starts on the last evening of
// January and steps after midnight runs up to February.
TEST(ChartPeriods, AWalkOverMidnightAtAMonthsEndHasOnePeriodMore)
{
    testsupport::ProgramScope programm;
    programm.SetzeJetzt(QDateTime(QDate(2025, 1, 31), QTime(23, 59, 59)));
    Ansicht monatlich(0);
    // Both values are overwritten by CalcAnfangsZeitraum, which starts at January 2023 one second
    // before midnight.
    int monat = 0, jahr = 0;
    Graphiken::CalcAnfangsZeitraum(&monatlich.popup, monat, jahr);
    // The clock moves past midnight before the first step, so the walk runs from January 2023 to
    // February 2025: 26 periods.
    programm.SetzeJetzt(QDateTime(QDate(2025, 2, 1), QTime(0, 0, 1)));
    int perioden = 1;
    while (Graphiken::CalcNaechstZeitraum(&monatlich.popup, monat, jahr))
        ++perioden;
    EXPECT_EQ(perioden, 26);
}

TEST(ChartValues, ALabelKeepsAtMostTenBytesAndWholeCharacters)
{
    struct Case {
        QString text;
        QString gelesen;
    };
    // Labels keep at most ten UTF-8 bytes: "abcdefghiä" is 11 bytes and drops the "ä", and
    // "ääääää" is 12 bytes and keeps five, 10 bytes.
    const Case cases[] = {
        {QStringLiteral("03"), QStringLiteral("03")},
        {QStringLiteral("2025"), QStringLiteral("2025")},
        {QString(), QString()},
        {QStringLiteral("0123456789"), QStringLiteral("0123456789")},
        {QStringLiteral("0123456789x"), QStringLiteral("0123456789")},
        // "ä" takes two bytes: the one that would be split is left out.
        {QStringLiteral("abcdefghiä"), QStringLiteral("abcdefghi")},
        {QStringLiteral("ääääää"), QStringLiteral("äääää")},
    };
    for (const Case& c : cases) {
        Graphiken::GraphikWert wert;
        wert.Label(c.text);
        EXPECT_EQ(wert.Label(), c.gelesen) << c.text.toStdString();
    }
}

TEST(ChartDrawing, TheChartBeginsWithAnEmptyBarAndHoldsOneSeries)
{
    testsupport::ProgramScope programm;
    // Probe exposes the protected value list and the drawing call.
    Probe graphik;
    Balkendiagramm chart;
    const QColor farbe(0, 128, 255);

    // Drawing with no values still gives the empty first bar: one value of 0 and one empty label.
    graphik.Zeichnen(&chart, farbe);
    ASSERT_EQ(chart.Datensaetze().size(), 1u);
    EXPECT_EQ(chart.Datensaetze()[0].werte, std::vector<double>{0.0});
    EXPECT_EQ(chart.Labels(), QStringList{QString()});

    // Values 0 to 24 with labels cycling 01 to 12, so bars 1 and 13 (i = 0 and i = 12) are both
    // "01".
    for (int i = 0; i < 25; ++i) {
        Graphiken::GraphikWert wert;
        wert.Anzahl = i;
        wert.Label(QString::number(i % 12 + 1).rightJustified(2, QLatin1Char('0')));
        graphik.GraphikWerte.push_back(wert);
    }
    // The chart is drawn twice to show that the second drawing replaces the first's series and
    // labels instead of adding to them.
    graphik.Zeichnen(&chart, farbe);
    graphik.Zeichnen(&chart, farbe);
    ASSERT_EQ(chart.Datensaetze().size(), 1u) << "two drawings leave one series";
    const Balkendiagramm::Datensatz& d = chart.Datensaetze()[0];
    ASSERT_EQ(d.werte.size(), 26u);
    EXPECT_EQ(d.werte[0], 0.0);
    // Bar 25 holds the last value, 24, because bar 0 is the empty one.
    EXPECT_EQ(d.werte[25], 24.0);
    EXPECT_EQ(d.farbe, farbe);
    EXPECT_TRUE(d.titel.isEmpty());
    ASSERT_EQ(chart.Labels().size(), 26);
    EXPECT_EQ(chart.Labels()[0], QString());
    EXPECT_EQ(chart.Labels()[1], QStringLiteral("01"));
    EXPECT_EQ(chart.Labels()[13], QStringLiteral("01")) << "repeated labels stay";
    EXPECT_EQ(chart.GitterFarbe().alpha(), 0) << "no grid lines";
    EXPECT_FALSE(chart.Legende());
}

// A chart in front enables Print and the two exports; an item the bar lacks
// is passed over.
TEST(ChartMenus, TheChartEnablesPrintAndItsExports)
{
    testsupport::ProgramScope programm;
    // A menu bar built by hand with File > Print and Export > PDF and XML, all disabled, then made
    // the application's bar.
    auto bar = fw::MenuItem::Create(QStringLiteral("Bar"), QString());
    fw::MenuItem* ablage = bar->Append(fw::MenuItem::Create(MenueNamen::AblageMenu, QStringLiteral("File")));
    fw::MenuItem* drucken = ablage->Append(fw::MenuItem::Create(MenueNamen::AblageDrucken, QStringLiteral("Print...")));
    fw::MenuItem* export_ =
        ablage->Append(fw::MenuItem::Create(MenueNamen::AblageExportieren, QStringLiteral("Export")));
    fw::MenuItem* pdf = export_->Append(fw::MenuItem::Create(MenueNamen::ExportierenPDF, QStringLiteral("PDF...")));
    fw::MenuItem* xml = export_->Append(fw::MenuItem::Create(MenueNamen::ExportierenXML, QStringLiteral("XML...")));
    for (fw::MenuItem* item : {drucken, pdf, xml})
        item->SetEnabled(false);
    fw::SetApplicationMenuBar(bar);

    Probe graphik;
    // Print and the PDF export become enabled; the XML export, disabled above, must stay disabled.
    graphik.EnableMenuItems();
    EXPECT_TRUE(drucken->Enabled());
    EXPECT_TRUE(pdf->Enabled());
    EXPECT_FALSE(xml->Enabled()) << "other items stay as they were";
}

} // namespace
