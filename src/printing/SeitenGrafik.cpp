#include "printing/SeitenGrafik.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPrinter>

#include <limits>

SeitenGrafik::~SeitenGrafik() = default;

QPainterGrafik::QPainterGrafik(QPaintDevice& device) : device_(device) {}

void QPainterGrafik::SetFontName(const QString& name)
{
    if (name != fontName_)
        fontValid_ = false;
    fontName_ = name;
}

void QPainterGrafik::SetTextSize(float size)
{
    if (size != size_)
        fontValid_ = false;
    size_ = size;
}

void QPainterGrafik::SetBold(bool bold)
{
    if (bold != bold_)
        fontValid_ = false;
    bold_ = bold;
}

const QFont& QPainterGrafik::Font()
{
    if (fontValid_)
        return font_;
    QFont font;
    if (fontName_.isEmpty() || fontName_.compare(u"System", Qt::CaseInsensitive) == 0)
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    else
        font.setFamily(fontName_);
    // Size 0: the font's default size in points, taken as that many device
    // units, as every other size is.
    double pixel = size_ > 0 ? size_ : font.pointSizeF();
    // Qt turns points into pixels by the device's resolution; the size is
    // already in pixels, so it goes in divided by that resolution.
    const int dpi = device_.logicalDpiY() > 0 ? device_.logicalDpiY() : 72;
    if (pixel > 0)
        font.setPointSizeF(pixel * 72.0 / dpi);
    font.setBold(bold_);
    // Widths as the font's design gives them, the same at every resolution:
    // the layout of a PDF is measured on a 72-dpi picture.
    font.setHintingPreference(QFont::PreferNoHinting);
    font_ = font;
    metrics_.emplace(font_, &device_);
    fontBreiten_ =
        &breiten_[fontName_ + u'|' + QString::number(size_) + (bold_ ? QStringLiteral("|B") : QStringLiteral("|"))];
    fontValid_ = true;
    return font_;
}

const QFontMetricsF& QPainterGrafik::Metrics()
{
    Font();
    return *metrics_;
}

double QPainterGrafik::TextHeight()
{
    return Metrics().lineSpacing();
}

double QPainterGrafik::StringWidth(const QString& text)
{
    constexpr qsizetype KurzerText = 40;
    constexpr qsizetype GroessterCache = 20000;
    const QFontMetricsF& metrics = Metrics();
    if (text.size() > KurzerText)
        return metrics.horizontalAdvance(text);
    if (const auto it = fontBreiten_->find(text); it != fontBreiten_->end())
        return it->second;
    if (fontBreiten_->size() >= GroessterCache)
        fontBreiten_->clear();
    const double breite = metrics.horizontalAdvance(text);
    fontBreiten_->emplace(text, breite);
    return breite;
}

void QPainterGrafik::DrawString(const QString& text, double x, double y)
{
    QPainter& painter = Painter();
    painter.setFont(Font());
    painter.drawText(QPointF(x, y), text);
}

// ---- printer

DruckerGrafik::DruckerGrafik(QPrinter& printer) : QPainterGrafik(printer), printer_(printer)
{
    painter_.begin(&printer_);
    painter_.setPen(Qt::black);
}

DruckerGrafik::~DruckerGrafik()
{
    if (painter_.isActive())
        painter_.end();
}

qint64 DruckerGrafik::Width() const
{
    return printer_.width();
}

qint64 DruckerGrafik::Height() const
{
    return printer_.height();
}

qint64 DruckerGrafik::FirstPage() const
{
    return printer_.fromPage() > 0 ? printer_.fromPage() : 1;
}

qint64 DruckerGrafik::LastPage() const
{
    return printer_.toPage() > 0 ? printer_.toPage() : std::numeric_limits<qint64>::max();
}

void DruckerGrafik::NextPage()
{
    printer_.newPage();
}

// ---- picture

BildGrafik::BildGrafik(QImage& bild) : QPainterGrafik(bild), bild_(bild) {}

BildGrafik::~BildGrafik()
{
    Unterbreche();
}

void BildGrafik::Unterbreche()
{
    if (painter_.isActive())
        painter_.end();
}

QPainter& BildGrafik::Painter()
{
    if (!painter_.isActive()) {
        painter_.begin(&bild_);
        painter_.setPen(Qt::black);
        painter_.setRenderHint(QPainter::TextAntialiasing);
    }
    return painter_;
}

qint64 BildGrafik::Width() const
{
    return bild_.width();
}

qint64 BildGrafik::Height() const
{
    return bild_.height();
}

qint64 BildGrafik::LastPage() const
{
    return std::numeric_limits<qint64>::max();
}

QImage SeitenBild(qint64 breite, qint64 hoehe, int dpi)
{
    // The sizes come from fields the user types into: refuse what no page
    // needs before asking for the memory (an A3 page at 600 dpi is about
    // 7000 x 9900 pixels, 270 MB).
    constexpr qint64 GroessteKante = 32767;
    constexpr qint64 GroessteBytes = qint64(1) << 30;
    if (breite <= 0 || hoehe <= 0 || breite > GroessteKante || hoehe > GroessteKante ||
        breite * hoehe * 4 > GroessteBytes)
        return QImage();
    QImage bild(int(breite), int(hoehe), QImage::Format_RGB32);
    if (bild.isNull())
        return bild;
    const int punkteProMeter = qRound((dpi > 0 ? dpi : 72) / 0.0254);
    bild.setDotsPerMeterX(punkteProMeter);
    bild.setDotsPerMeterY(punkteProMeter);
    bild.fill(Qt::white);
    return bild;
}
