// The painted bar chart: its picture, its value axis and its tool tips.

#include "charts/Balkendiagramm.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The bar colour every chart here is filled with; the pixel checks compare against it exactly,
// with no tolerance.
const QColor Blau(0, 128, 255);

// A chart as the status charts draw it: an empty first bar, then one bar per
// period.
void Fuelle(Balkendiagramm& chart, const std::vector<double>& werte, const QStringList& labels)
{
    // Old series and labels are removed first, so a chart can be filled again without its earlier
    // bars staying.
    chart.EntferneAlleDatensaetze();
    chart.EntferneAlleLabels();
    for (const QString& label : labels)
        chart.AddLabel(label);
    // A fully transparent grid colour draws no grid lines across the bars whose pixels the tests
    // read.
    chart.SetzeGitterFarbe(QColor(0, 0, 0, 0));
    chart.SetzeLegende(false);
    chart.AddDatensatz({QString(), Blau, true, werte});
}

TEST(BarChart, ItsPictureHasItsLogicalSizeAndTheBarsTheirColour)
{
    Balkendiagramm chart;
    chart.resize(848, 295);
    QStringList labels{QString()};
    std::vector<double> werte{0};
    for (int i = 0; i < 25; ++i) {
        // Labels cycle through two-digit months starting at "03": i = 0 gives 2 % 12 + 1 = 3, i =
        // 10 gives 12 % 12 + 1 = 1, so "03" appears at i = 0, 12 and 24, the three repeats counted
        // further down.
        labels << QString::number((i + 2) % 12 + 1).rightJustified(2, QLatin1Char('0'));
        // Values cycle 0 to 4 after the leading 0 of the empty bar, so bar 2 holds 1 and bar 3
        // holds 2, the pair compared below.
        werte.push_back(i % 5);
    }
    Fuelle(chart, werte, labels);

    const QImage bild = chart.Bild();
    ASSERT_EQ(bild.size(), QSize(848, 295));
    for (int i = 0; i < int(werte.size()); ++i) {
        const QRect balken = chart.BalkenRechteck(i);
        // A zero bar has no height and no pixels to sample, so only its height is checked.
        if (werte[size_t(i)] == 0) {
            EXPECT_EQ(balken.height(), 0) << i;
            continue;
        }
        ASSERT_TRUE(balken.isValid()) << i;
        EXPECT_TRUE(QRect(QPoint(0, 0), bild.size()).contains(balken)) << i;
        // The centre and two opposite corners are sampled, so a bar drawn shorter or shifted away
        // from its rectangle fails.
        EXPECT_EQ(bild.pixelColor(balken.center()), Blau) << i;
        EXPECT_EQ(bild.pixelColor(balken.topLeft()), Blau) << i;
        EXPECT_EQ(bild.pixelColor(balken.bottomRight()), Blau) << i;
    }
    // Higher values give higher bars, each side by side without overlap.
    EXPECT_LT(chart.BalkenRechteck(2).height(), chart.BalkenRechteck(3).height());
    EXPECT_LT(chart.BalkenRechteck(1).right(), chart.BalkenRechteck(2).left());
    EXPECT_EQ(chart.Labels().count(QStringLiteral("03")), 3) << "repeated labels are all kept";
    // Every label is drawn under its bar, the repeated ones too.
    for (int i = 1; i < int(werte.size()); ++i) {
        const QRect balken = chart.BalkenRechteck(i);
        bool dunkel = false;
        // The scan starts two pixels below the bar's bottom and stops at the first dark pixel
        // inside the bar's columns, which is taken as its label's text.
        for (int y = balken.bottom() + 2; y < bild.height() && !dunkel; ++y)
            for (int x = balken.left(); x <= balken.right() && !dunkel; ++x)
                dunkel = bild.pixelColor(x, y).lightness() < 128;
        EXPECT_TRUE(dunkel) << "label of bar " << i;
    }
}

TEST(BarChart, TheValueAxisStepsInWholeNumbers)
{
    struct Case {
        const char* name;
        std::vector<double> werte;
        double oben;
    };
    // Small maxima are the axis top themselves, while 123457 goes up to 140000; the checks below
    // require a whole-number step that divides the top into at most ten steps.
    const Case cases[] = {
        {"all zero still has an axis", {0, 0, 0}, 1},
        {"no bars at all", {}, 1},
        {"one", {0, 1}, 1},
        {"small counts", {0, 3, 7}, 7},
        {"a million", {0, 1000000, 3}, 1000000},
        {"odd large count", {0, 123457}, 140000},
    };
    for (const Case& c : cases) {
        Balkendiagramm chart;
        chart.resize(848, 295);
        // One empty label per value keeps labels and values the same length.
        Fuelle(chart, c.werte, QStringList(int(c.werte.size()), QString()));
        const Balkendiagramm::Achse achse = chart.WerteAchse();
        EXPECT_EQ(achse.oben, c.oben) << c.name;
        EXPECT_GE(achse.schritt, 1) << c.name;
        EXPECT_EQ(achse.schritt, std::floor(achse.schritt)) << c.name;
        EXPECT_EQ(std::fmod(achse.oben, achse.schritt), 0) << c.name;
        EXPECT_LE(achse.oben / achse.schritt, 10) << c.name;
        // The highest bar reaches the top of the plot, inside the chart.
        for (int i = 0; i < int(c.werte.size()); ++i) {
            const QRect balken = chart.BalkenRechteck(i);
            EXPECT_GE(balken.top(), 0) << c.name;
            EXPECT_GT(balken.left(), 0) << c.name << ": the axis numbers fit beside the bars";
            EXPECT_LT(balken.right(), 848) << c.name;
        }
        EXPECT_EQ(chart.Bild().size(), QSize(848, 295)) << c.name;
    }
}

TEST(BarChart, TheToolTipShowsTheValueOfTheBarUnderThePointer)
{
    Balkendiagramm chart;
    chart.resize(848, 295);
    // The million checks that the tool tip shows the value as a full whole number.
    Fuelle(chart, {0, 4, 1000000, 0}, {QString(), QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")});
    EXPECT_EQ(chart.WertBei(chart.BalkenRechteck(1).center()), QStringLiteral("4"));
    EXPECT_EQ(chart.WertBei(chart.BalkenRechteck(2).center()), QStringLiteral("1000000"));
    // A bar of 0 has no height; its column still answers.
    const QRect vier = chart.BalkenRechteck(1);
    // The point uses bar 3's column with the height of bar 1's centre, because bar 3 holds 0 and
    // has no area to aim at.
    EXPECT_EQ(chart.WertBei(QPoint(chart.BalkenRechteck(3).center().x(), vier.center().y())), QStringLiteral("0"));
    // A point near the top left corner lies in no bar's column and gives an empty string.
    EXPECT_EQ(chart.WertBei(QPoint(2, 2)), QString()) << "beside the bars";
}

TEST(BarChart, ItTakesNoKeyboardFocus)
{
    Balkendiagramm chart;
    EXPECT_EQ(chart.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(chart.font().pointSize(), 11);
}

} // namespace
