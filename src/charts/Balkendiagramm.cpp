/*
 * Draws a bar chart of the first data set's values over evenly spaced places, with a numbered
 * value axis, a label under each place and an optional legend of titled data sets. The value axis
 * is derived from the highest value across all data sets and the widget's height. The plot area is
 * derived from that axis, since the width of its top number sets the left margin. BalkenRechteck
 * gives each bar's rectangle, and painting, the tooltip hit test and Bild all go through it. Every
 * setter only stores its input and schedules a repaint.
 */
#include "charts/Balkendiagramm.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Margin in pixels kept clear on every side of the widget.
constexpr int Rand = 10;
// Room per step of the value axis, in points.
constexpr int SchrittHoehe = 35;

// Whole values below 1e15 print as integers, because QString::number on a double defaults to six
// significant digits and would turn 1234567 into exponent form.
QString Zahl(double wert)
{
    if (std::abs(wert) < 1e15 && wert == std::floor(wert))
        return QString::number(qint64(wert));
    return QString::number(wert);
}

// The smallest step of 1, 2 or 5 times a power of ten, and never below 1,
// that divides the values into at most the given number of steps.
double GanzerSchritt(double hoechstwert, int schritte)
{
    // Example: a highest value of 730 in 8 steps gives roh 91.25 and zehner 10; the factors 1, 2
    // and 5 fall short, so the step is 100. A roh of 0.3 keeps zehner at 1 and returns 1.
    const double roh = hoechstwert / std::max(1, schritte);
    double zehner = 1;
    while (zehner * 10 <= roh)
        zehner *= 10;
    for (double faktor : {1.0, 2.0, 5.0, 10.0}) {
        if (zehner * faktor >= roh)
            return zehner * faktor;
    }
    return zehner * 10;
}

} // namespace

Balkendiagramm::Balkendiagramm(QWidget* parent) : QWidget(parent)
{
    QFont schrift = QApplication::font();
    schrift.setPointSize(11);
    setFont(schrift);
    setFocusPolicy(Qt::NoFocus);
    // paintEvent fills the whole rectangle with the background, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Balkendiagramm::SetzeFarben(const QColor& hintergrund, const QColor& gitter, const QColor& text)
{
    hintergrund_ = hintergrund;
    gitter_ = gitter;
    text_ = text;
    update();
}

void Balkendiagramm::SetzeGitterFarbe(const QColor& gitter)
{
    gitter_ = gitter;
    update();
}

void Balkendiagramm::SetzeLegende(bool an)
{
    legende_ = an;
    update();
}

void Balkendiagramm::EntferneAlleDatensaetze()
{
    datensaetze_.clear();
    update();
}

void Balkendiagramm::EntferneAlleLabels()
{
    labels_.clear();
    update();
}

void Balkendiagramm::AddLabel(const QString& label)
{
    labels_ << label;
    update();
}

void Balkendiagramm::AddDatensatz(Datensatz datensatz)
{
    datensaetze_.push_back(std::move(datensatz));
    update();
}

Balkendiagramm::Achse Balkendiagramm::WerteAchse() const
{
    double hoechst = 0;
    for (const Datensatz& d : datensaetze_) {
        for (double w : d.werte)
            hoechst = std::max(hoechst, w);
    }
    // Nothing to show still gets an axis from 0 to 1.
    if (!(hoechst > 0))
        return {1, 1};
    // Example: a height of 300 with a font height of 17 gives (300 - 20 - 17) / 35 = 7 steps; a
    // widget too small for one step still gets one.
    const int schritte = std::max(1, (height() - 2 * Rand - fontMetrics().height()) / SchrittHoehe);
    const double schritt = GanzerSchritt(hoechst, schritte);
    // The top is rounded up to a whole step, so 730 with a step of 100 gives an axis from 0 to
    // 800.
    return {std::ceil(hoechst / schritt) * schritt, schritt};
}

int Balkendiagramm::Plaetze() const
{
    // The number of places is the larger of the label count and the longest data set, and at least
    // 1, so the division by it in the layout never divides by zero.
    qsizetype plaetze = labels_.size();
    for (const Datensatz& d : datensaetze_)
        plaetze = std::max<qsizetype>(plaetze, qsizetype(d.werte.size()));
    return int(std::max<qsizetype>(plaetze, 1));
}

QRect Balkendiagramm::Zeichenflaeche() const
{
    const QFontMetrics fm = fontMetrics();
    // The left margin makes room for the widest axis number, which is the top one, plus 8 pixels
    // of gap.
    const int achsenText = fm.horizontalAdvance(Zahl(WerteAchse().oben)) + 8;
    const int links = Rand + achsenText;
    const int oben = Rand + fm.height() / 2;
    // Leaves room under the plot area for one line of labels plus 4 pixels.
    const int unten = height() - Rand - fm.height() - 4;
    return QRect(QPoint(links, oben), QPoint(std::max(links, width() - Rand), std::max(oben, unten)));
}

QRect Balkendiagramm::BalkenRechteck(int i) const
{
    if (datensaetze_.empty() || i < 0 || i >= int(datensaetze_.front().werte.size()))
        return {};
    const QRect flaeche = Zeichenflaeche();
    const double platz = double(flaeche.width()) / Plaetze();
    // A bar takes 70% of its place and is centred in it. With 500 pixels and 10 places, each place
    // is 50 wide and each bar 35, starting 7 pixels into its place.
    const int breite = std::max(1, int(platz * 0.7));
    const int links = flaeche.left() + int(platz * i + (platz - breite) / 2);
    // A negative value is drawn as a bar of zero height.
    const double wert = std::max(0.0, datensaetze_.front().werte[size_t(i)]);
    const int hoehe = int(std::lround(wert / WerteAchse().oben * flaeche.height()));
    // The bar ends on the plot area's bottom row and grows upward from it.
    return QRect(links, flaeche.bottom() + 1 - hoehe, breite, hoehe);
}

QString Balkendiagramm::WertBei(const QPoint& punkt) const
{
    if (datensaetze_.empty())
        return {};
    const QRect flaeche = Zeichenflaeche();
    for (int i = 0; i < int(datensaetze_.front().werte.size()); ++i) {
        QRect spalte = BalkenRechteck(i);
        // The whole height of the bar's column, so that a low bar still
        // answers.
        spalte.setTop(flaeche.top());
        spalte.setBottom(flaeche.bottom());
        if (spalte.contains(punkt))
            return Zahl(datensaetze_.front().werte[size_t(i)]);
    }
    return {};
}

QImage Balkendiagramm::Bild() const
{
    QImage bild(size(), QImage::Format_RGB32);
    bild.setDevicePixelRatio(1);
    bild.fill(Qt::white);
    // render() paints the logical size; grab() would give device pixels.
    const_cast<Balkendiagramm*>(this)->render(&bild);
    return bild;
}

void Balkendiagramm::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), hintergrund_);
    const QRect flaeche = Zeichenflaeche();
    const Achse achse = WerteAchse();
    const QFontMetrics fm = fontMetrics();

    // The value axis: a step line and its number at every whole step.
    for (double wert = 0; wert <= achse.oben + achse.schritt / 2; wert += achse.schritt) {
        // The loop runs while the value is within half a step of the top, so the top line is still
        // drawn when the repeated additions leave it a little above the top.
        const int y = flaeche.bottom() + 1 - int(std::lround(wert / achse.oben * flaeche.height()));
        if (gitter_.alpha() > 0) {
            g.setPen(gitter_);
            g.drawLine(flaeche.left(), y, flaeche.right(), y);
        }
        g.setPen(text_);
        const QRect zahl(0, y - fm.height() / 2, flaeche.left() - 6, fm.height());
        g.drawText(zahl, Qt::AlignRight | Qt::AlignVCenter, Zahl(wert));
    }

    // The bars, on whole pixels so that they show their colour exactly.
    if (!datensaetze_.empty()) {
        const Datensatz& d = datensaetze_.front();
        g.setPen(Qt::NoPen);
        for (int i = 0; i < int(d.werte.size()); ++i) {
            const QRect balken = BalkenRechteck(i);
            if (d.gefuellt)
                g.fillRect(balken, d.farbe);
            else {
                g.setPen(d.farbe);
                g.setBrush(Qt::NoBrush);
                // The outline is drawn one pixel inside the bar's right and bottom edges, because
                // a one-pixel pen covers one pixel past the rectangle.
                g.drawRect(balken.adjusted(0, 0, -1, -1));
                g.setPen(Qt::NoPen);
            }
        }
    }

    // A label under every bar place, repeated labels included.
    g.setPen(text_);
    const double platz = double(flaeche.width()) / Plaetze();
    for (int i = 0; i < int(labels_.size()); ++i) {
        // Labels take their place width without clipping, so a long label may run into its
        // neighbours.
        const QRect feld(flaeche.left() + int(platz * i), flaeche.bottom() + 4, int(platz), fm.height());
        g.drawText(feld, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, labels_[i]);
    }

    if (legende_) {
        int y = Rand;
        for (const Datensatz& d : datensaetze_) {
            if (d.titel.isEmpty())
                continue;
            const int breite = fm.horizontalAdvance(d.titel);
            const int x = width() - Rand - breite;
            // Legend entries are right-aligned from the top right corner, each with a 10-pixel
            // colour square 14 pixels left of its title. Data sets without a title are left out.
            g.fillRect(QRect(x - 14, y + (fm.height() - 10) / 2, 10, 10), d.farbe);
            g.drawText(QRect(x, y, breite, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, d.titel);
            y += fm.height() + 2;
        }
    }
}

bool Balkendiagramm::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* hilfe = static_cast<QHelpEvent*>(event);
        const QString wert = WertBei(hilfe->pos());
        if (wert.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(hilfe->globalPos(), wert, this);
        }
        // The tooltip event is consumed either way, and the tip is hidden when the pointer is over
        // no bar column.
        return true;
    }
    return QWidget::event(event);
}
