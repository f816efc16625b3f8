#pragma once

#include "foundation/StringUtils.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

#include <optional>
#include <unordered_map>

class QPrinter;

// The page graphics the list printing lays out on: the printer's page, a
// page picture (printed through CUPS, or for a PDF only measured on). All
// numbers are device units of the page: the text size too, so a size of 20
// on a 150-dpi picture is 20 pixels high, not 20 points. The layout code
// scales its sizes itself (Drucken's scale s).
class SeitenGrafik {
public:
    virtual ~SeitenGrafik();

    // "System" is the system font; other names go to fontconfig, which gives
    // the core font names (Helvetica, Times, Courier...) their metric twins.
    virtual QString FontName() const = 0;
    virtual void SetFontName(const QString& name) = 0;
    // 0 is the font's default size (its size in points, taken as device units).
    virtual float TextSize() const = 0;
    virtual void SetTextSize(float size) = 0;
    virtual bool Bold() const = 0;
    virtual void SetBold(bool bold) = 0;

    // The height of one line of text, TH of the layout; see QPainterGrafik.
    virtual double TextHeight() = 0;
    virtual double StringWidth(const QString& text) = 0;
    // Draws the text with its baseline at y, unwrapped.
    virtual void DrawString(const QString& text, double x, double y) = 0;

    virtual qint64 Width() const = 0;
    virtual qint64 Height() const = 0;
    // The range of pages to draw, as the print dialog chose it.
    virtual qint64 FirstPage() const = 0;
    virtual qint64 LastPage() const = 0;
    virtual void NextPage() = 0;
    // Ends drawing for now, so that the device can be read or changed (a
    // page picture written and erased); the next text begins it again.
    virtual void Unterbreche() {}
};

// The page graphics on a QPainter, for any paint device.
class QPainterGrafik : public SeitenGrafik {
public:
    QString FontName() const override { return fontName_; }
    void SetFontName(const QString& name) override;
    float TextSize() const override { return size_; }
    void SetTextSize(float size) override;
    bool Bold() const override { return bold_; }
    void SetBold(bool bold) override;

    // TH is the font's line spacing (ascent, descent and leading): a row is
    // one line of text, and the rows of a page stand one line spacing apart.
    double TextHeight() override;
    double StringWidth(const QString& text) override;
    void DrawString(const QString& text, double x, double y) override;

    // The font as drawn on this device: the size converted so that Qt's own
    // scaling by the device's resolution gives exactly TextSize() pixels.
    const QFont& Font();

protected:
    const QFontMetricsF& Metrics();

    explicit QPainterGrafik(QPaintDevice& device);
    // The painter that draws on the device; begun on first use.
    virtual QPainter& Painter() = 0;

    QPaintDevice& device_;

private:
    QString fontName_ = QStringLiteral("System");
    float size_ = 0;
    bool bold_ = false;
    bool fontValid_ = false;
    QFont font_;
    std::optional<QFontMetricsF> metrics_;
    // Widths of short texts by font: a list's dates, types, names and
    // categories come back on every page. A run's graphics is dropped with
    // the run, and the cache with it.
    // The standard library's tables: Qt's hash of a text costs more than a
    // measurement's share of the layout.
    using Breiten = std::unordered_map<QString, double, StringUtils::TextHash>;
    std::unordered_map<QString, Breiten, StringUtils::TextHash> breiten_;
    Breiten* fontBreiten_ = nullptr;
};

// The printer's page. The painter starts the print job; the job ends when the
// graphics is dropped.
class DruckerGrafik : public QPainterGrafik {
public:
    explicit DruckerGrafik(QPrinter& printer);
    ~DruckerGrafik() override;

    // False when the printer could not start the job.
    bool Aktiv() const { return painter_.isActive(); }

    qint64 Width() const override;
    qint64 Height() const override;
    // Qt reports "all pages" as 0 to 0: that is page 1 up to no limit.
    qint64 FirstPage() const override;
    qint64 LastPage() const override;
    void NextPage() override;

protected:
    QPainter& Painter() override { return painter_; }

private:
    QPrinter& printer_;
    QPainter painter_;
};

// A page picture: every page is drawn into the same picture. Its painter is
// begun when something is drawn and ended by Unterbreche(), so that the
// picture can be written to a file or erased between two pages.
class BildGrafik : public QPainterGrafik {
public:
    explicit BildGrafik(QImage& bild);
    ~BildGrafik() override;

    void Unterbreche() override;

    qint64 Width() const override;
    qint64 Height() const override;
    qint64 FirstPage() const override { return 1; }
    qint64 LastPage() const override;
    void NextPage() override {}

protected:
    QPainter& Painter() override;

private:
    QImage& bild_;
    QPainter painter_;
};

// A picture of width x height pixels, 32 bits deep, erased to white, at the
// resolution given in dots per inch (a PDF's measuring picture: 72, so that
// one pixel is one point). Null when it cannot be made (a size of 0 or less,
// or too large for memory).
QImage SeitenBild(qint64 breite, qint64 hoehe, int dpi);
