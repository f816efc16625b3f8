/*
 * Supplies the chart windows' shared period logic, bar storage and drawing. The view popup picks
 * monthly or yearly periods. Zeitraeume walks them from a start period up to today's, and each
 * bar's count and period label go into GraphikWerte. Zeichnen turns those bars into the chart
 * control's single data set. EnableMenuItems switches on the print and export items while a chart
 * is in front.
 */
#include "charts/Graphiken.h"

#include "charts/Balkendiagramm.h"
#include "platform/application/Clock.h"
#include "platform/controls/PopupMenu.h"
#include "platform/text/Characters.h"
#include "platform/windows/MenuModel.h"
#include "ui_common/MenueNamen.h"

#include <algorithm>
#include <cstring>

namespace {

// The yearly view runs from 18 years back up to the current year, which gives 19 bars. The monthly
// view runs from the current month two years back up to the current month, which gives 25 bars.
constexpr int JahreJaehrlich = 18;
constexpr int JahreMonatlich = 2;

bool Jaehrlich(const fw::PopupMenu* ansicht)
{
    // Row 1 is the second line of the view texts. The popup is read directly, so it must not be
    // null.
    return ansicht->ListIndex() == 1;
}

} // namespace

// ---------------------------------------------------------------- values and periods

QString Graphiken::GraphikWert::Label() const
{
    return QString::fromUtf8(label_.data(), laenge_);
}

void Graphiken::GraphikWert::Label(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // A text of 12 UTF-8 bytes is first cut to 10. If byte 10 lies inside a multi-byte character,
    // the length then drops back to that character's first byte.
    qsizetype laenge = std::min<qsizetype>(utf8.size(), qsizetype(label_.size()));
    // Back to the start of the character that would be cut.
    if (laenge < utf8.size())
        laenge = fw::Utf8CharacterStart(utf8, laenge);
    // Zeroed first, so that no bytes of a longer earlier label stay behind the new length.
    label_.fill(0);
    std::memcpy(label_.data(), utf8.constData(), size_t(laenge));
    laenge_ = std::uint8_t(laenge);
}

QDate Graphiken::Zeitraum::ErsterTag() const
{
    // Month 0 stands for the whole year, whose first day falls in January.
    return QDate(jahr, monat == 0 ? 1 : monat, 1);
}

QDate Graphiken::Zeitraum::LetzterTag() const
{
    if (monat == 0)
        return QDate(jahr, 12, 31);
    // The day before the next month's first. For month 2 of a leap year this gives the 29th; month
    // 12 rolls into the next year's January before stepping back.
    return ErsterTag().addMonths(1).addDays(-1);
}

QString Graphiken::Zeitraum::Label() const
{
    // Zero-padded to four digits, so year 7 gives "0007"; month 3 gives "03".
    if (monat == 0)
        return QStringLiteral("%1").arg(jahr, 4, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(monat, 2, 10, QLatin1Char('0'));
}

void Graphiken::CalcAnfangsZeitraum(const fw::PopupMenu* ansicht, int& monat, int& jahr)
{
    const QDate heute = fw::Today();
    if (Jaehrlich(ansicht)) {
        monat = 0;
        jahr = heute.year() - JahreJaehrlich;
    } else {
        monat = heute.month();
        jahr = heute.year() - JahreMonatlich;
    }
}

bool Graphiken::CalcNaechstZeitraum(const fw::PopupMenu* ansicht, int& monat, int& jahr)
{
    const QDate heute = fw::Today();
    if (Jaehrlich(ansicht)) {
        ++jahr;
        // The month stays 0 and only the year moves, so the current year is the last period.
        return jahr <= heute.year();
    }
    ++monat;
    if (monat == 13) {
        monat = 1;
        ++jahr;
    }
    // Periods up to and including today's month count; the step into the following month returns
    // false.
    return jahr < heute.year() || (jahr == heute.year() && monat <= heute.month());
}

std::vector<Graphiken::Zeitraum> Graphiken::Zeitraeume(const fw::PopupMenu* ansicht)
{
    std::vector<Zeitraum> zeitraeume;
    int monat = 0, jahr = 0;
    CalcAnfangsZeitraum(ansicht, monat, jahr);
    // A do-while, so the start period is always pushed and the list is never empty.
    do {
        zeitraeume.push_back({monat, jahr});
    } while (CalcNaechstZeitraum(ansicht, monat, jahr));
    return zeitraeume;
}

// ---------------------------------------------------------------- drawing

void Graphiken::Zeichnen(Balkendiagramm* chart, const QColor& farbe) const
{
    chart->EntferneAlleDatensaetze();
    chart->EntferneAlleLabels();
    // The chart always begins with one empty bar of 0 without a label.
    Balkendiagramm::Datensatz balken{QString(), farbe, true, {0.0}};
    chart->AddLabel(QString());
    for (const GraphikWert& wert : GraphikWerte) {
        balken.werte.push_back(wert.Anzahl);
        chart->AddLabel(wert.Label());
    }
    // An alpha of 0 hides the grid lines.
    chart->SetzeGitterFarbe(QColor(0, 0, 0, 0));
    chart->SetzeLegende(false);
    chart->AddDatensatz(std::move(balken));
}

// ---------------------------------------------------------------- menus

void Graphiken::EnableMenuItems()
{
    // The names are Latin-1 menu identifiers. An item that is found is only enabled here, never
    // disabled.
    for (const char* name : {MenueNamen::AblageDrucken, MenueNamen::ExportierenDatei, MenueNamen::ExportierenPDF}) {
        if (fw::MenuItem* item = fw::FindMenuItem(QString::fromLatin1(name)))
            item->SetEnabled(true);
    }
}
