/*
 * Converts a page setup to and from the six-line text described in the header, and moves a setup
 * onto or off a QPrinter. The writer and the reader use the same unit table and the same page-size
 * keys, so written text reads back. The reader checks each line's key in a fixed order and rejects
 * the whole text at the first mismatch or impossible value.
 */
#include "platform/windows/PageSetup.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

#include <cmath>

namespace fw {
namespace {

const QString Kopf = QStringLiteral("Zolvo page setup 1");

struct Einheit {
    QPageLayout::Unit unit;
    const char* name;
};
// Unit names for the units line. The writer and the reader both search this table, so a name added
// here works in both directions.
const Einheit Einheiten[] = {
    {QPageLayout::Millimeter, "millimeter"},
    {QPageLayout::Point, "point"},
    {QPageLayout::Inch, "inch"},
    {QPageLayout::Pica, "pica"},
    {QPageLayout::Didot, "didot"},
    {QPageLayout::Cicero, "cicero"},
};

// Larger than any paper (a few metres in any unit): beyond it a number is
// damage, not a page.
constexpr double Groesste = 100000;

// Ten significant digits in 'g' form with a full stop. For example, 210 gives "210" and 12.7 gives
// "12.7".
QString Zahl(double wert)
{
    return QString::number(wert, 'g', 10);
}

std::optional<double> LeseZahl(const QString& text)
{
    bool ok = false;
    const double wert = text.toDouble(&ok);
    // Rejects unparsable text, infinities and NaN, negatives, and values above Groesste. Zero
    // passes, so a zero margin is allowed; the caller checks sizes for zero.
    if (!ok || !std::isfinite(wert) || wert < 0 || wert > Groesste)
        return std::nullopt;
    return wert;
}

std::optional<QList<double>> LeseZahlen(const QString& text, int anzahl)
{
    // Runs of spaces count as one separator. The count must match exactly, so "10 10 10" read as
    // four margins gives none.
    const QStringList teile = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (teile.size() != anzahl)
        return std::nullopt;
    QList<double> werte;
    for (const QString& teil : teile) {
        const std::optional<double> wert = LeseZahl(teil);
        if (!wert)
            return std::nullopt;
        werte << *wert;
    }
    return werte;
}

std::optional<QPageSize> LeseGroesse(const QString& text, QPageLayout::Unit einheit)
{
    if (text.startsWith(QLatin1String("custom "))) {
        // Skips "custom " (seven characters). Width and height must both be positive, and they are
        // taken exactly in the setup's unit, without snapping to a standard size.
        const auto masse = LeseZahlen(text.mid(7), 2);
        if (!masse || (*masse)[0] <= 0 || (*masse)[1] <= 0)
            return std::nullopt;
        const QPageSize groesse(QSizeF((*masse)[0], (*masse)[1]), QPageSize::Unit(einheit), QString(),
                                QPageSize::ExactMatch);
        return groesse.isValid() ? std::optional<QPageSize>(groesse) : std::nullopt;
    }
    // A named size is found by comparing the key of each standard id, so the text must equal
    // QPageSize::key exactly. Custom is skipped because custom sizes take the branch above.
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const auto pageId = QPageSize::PageSizeId(id);
        if (pageId != QPageSize::Custom && QPageSize::key(pageId) == text)
            return QPageSize(pageId);
    }
    return std::nullopt;
}

} // namespace

QString WritePageSetup(const PageSetup& setup)
{
    const QPageLayout& layout = setup.layout;
    QString einheit = QStringLiteral("millimeter");
    for (const Einheit& e : Einheiten) {
        if (e.unit == layout.units())
            einheit = QLatin1String(e.name);
    }
    const QPageSize& groesse = layout.pageSize();
    QString size;
    if (groesse.id() == QPageSize::Custom) {
        // A custom size is written in the layout's own unit, which the units line then tells the
        // reader.
        const QSizeF masse = groesse.size(QPageSize::Unit(layout.units()));
        size = QStringLiteral("custom ") + Zahl(masse.width()) + QLatin1Char(' ') + Zahl(masse.height());
    } else {
        size = QPageSize::key(groesse.id());
    }
    const QMarginsF raender = layout.margins();
    QString drucker = setup.printerName;
    // Line breaks are removed from the printer name so it cannot split its line and shift the keys
    // the reader expects.
    drucker.remove(QLatin1Char('\r'));
    drucker.remove(QLatin1Char('\n'));
    QStringList zeilen{
        Kopf,
        QStringLiteral("printer: ") + drucker,
        QStringLiteral("size: ") + size,
        QStringLiteral("orientation: ") +
            (layout.orientation() == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")),
        QStringLiteral("units: ") + einheit,
        QStringLiteral("margins: ") + Zahl(raender.left()) + QLatin1Char(' ') + Zahl(raender.top()) + QLatin1Char(' ') +
            Zahl(raender.right()) + QLatin1Char(' ') + Zahl(raender.bottom()),
    };
    return zeilen.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<PageSetup> ReadPageSetup(const QString& text)
{
    // Accepts both \n and \r\n line ends. Lines after the sixth are never looked at.
    QStringList zeilen = text.split(QLatin1Char('\n'));
    for (QString& zeile : zeilen) {
        if (zeile.endsWith(QLatin1Char('\r')))
            zeile.chop(1);
    }
    if (zeilen.size() < 6 || zeilen[0] != Kopf)
        return std::nullopt;
    const char* const schluessel[] = {"printer: ", "size: ", "orientation: ", "units: ", "margins: "};
    QStringList werte;
    for (int i = 0; i < 5; ++i) {
        const QString& zeile = zeilen[i + 1];
        if (!zeile.startsWith(QLatin1String(schluessel[i])))
            return std::nullopt;
        // Keeps what follows the key, so "size: A4" gives "A4". werte then holds printer, size,
        // orientation, units and margins at indices 0 to 4.
        werte << zeile.mid(int(qstrlen(schluessel[i])));
    }

    std::optional<QPageLayout::Unit> einheit;
    for (const Einheit& e : Einheiten) {
        if (werte[3] == QLatin1String(e.name))
            einheit = e.unit;
    }
    QPageLayout::Orientation lage;
    if (werte[2] == QLatin1String("portrait"))
        lage = QPageLayout::Portrait;
    else if (werte[2] == QLatin1String("landscape"))
        lage = QPageLayout::Landscape;
    else
        return std::nullopt;
    if (!einheit)
        return std::nullopt;
    const std::optional<QPageSize> groesse = LeseGroesse(werte[1], *einheit);
    const auto raender = LeseZahlen(werte[4], 4);
    if (!groesse || !raender)
        return std::nullopt;

    PageSetup setup;
    setup.printerName = werte[0];
    setup.layout =
        QPageLayout(*groesse, lage, QMarginsF((*raender)[0], (*raender)[1], (*raender)[2], (*raender)[3]), *einheit);
    // Margins that leave no printable area are no page one can print on.
    const QSizeF papier = setup.layout.fullRect().size();
    // For example, a page 210 mm wide with left and right margins of 105 each leaves a width of 0,
    // so the setup is rejected.
    if (!setup.layout.isValid() || (*raender)[0] + (*raender)[2] >= papier.width() ||
        (*raender)[1] + (*raender)[3] >= papier.height())
        return std::nullopt;
    return setup;
}

PageSetup PageSetupOf(const QPrinter& printer)
{
    return {printer.printerName(), printer.pageLayout()};
}

void ApplyPageSetup(const PageSetup& setup, QPrinter& printer)
{
    // The stored printer name is applied only when such a printer is installed. The layout is
    // applied in every case.
    if (!setup.printerName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(setup.printerName))
        printer.setPrinterName(setup.printerName);
    printer.setPageLayout(setup.layout);
}

} // namespace fw
