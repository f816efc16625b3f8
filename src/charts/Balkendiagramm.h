#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

// The bar chart of the status charts, painted by us: one label under every
// bar (the monthly charts repeat their month labels, which a chart library
// that drops repeated axis labels cannot show), a value axis in whole-number
// steps, the value of a bar as a tool tip. It takes no keyboard focus.
//
// Its content is a list of labels and a list of data sets, as a chart
// control holds them; the status charts give it one data set of bars
// (Graphiken::Zeichnen).
class Balkendiagramm : public QWidget {
    Q_OBJECT
public:
    struct Datensatz {
        QString titel;
        QColor farbe;
        bool gefuellt = true;
        std::vector<double> werte;
    };

    explicit Balkendiagramm(QWidget* parent = nullptr);

    // The chart's colours: background, grid lines and texts.
    void SetzeFarben(const QColor& hintergrund, const QColor& gitter, const QColor& text);
    void SetzeGitterFarbe(const QColor& gitter);
    QColor Hintergrund() const { return hintergrund_; }
    QColor GitterFarbe() const { return gitter_; }
    QColor TextFarbe() const { return text_; }
    void SetzeLegende(bool an);
    bool Legende() const { return legende_; }

    void EntferneAlleDatensaetze();
    void EntferneAlleLabels();
    void AddLabel(const QString& label);
    void AddDatensatz(Datensatz datensatz);

    const QStringList& Labels() const { return labels_; }
    const std::vector<Datensatz>& Datensaetze() const { return datensaetze_; }

    // The top of the value axis and its step for the values shown.
    struct Achse {
        double oben = 1;
        double schritt = 1;
    };
    Achse WerteAchse() const;

    // The area of bar i (of the first data set) in the control's
    // coordinates; empty for a bar that does not exist.
    QRect BalkenRechteck(int i) const;
    // What the tool tip shows at a point: the value of the bar under it,
    // empty beside the bars.
    QString WertBei(const QPoint& punkt) const;

    // The chart as drawn, in a picture of exactly its logical width and
    // height (one pixel per point, whatever the screen's pixel ratio), on a
    // white ground.
    QImage Bild() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The plot area (inside the axis labels and the bar labels) and the
    // number of bar places along it.
    QRect Zeichenflaeche() const;
    int Plaetze() const;

    QColor hintergrund_{255, 255, 255};
    QColor gitter_{166, 166, 166};
    QColor text_{0, 0, 0};
    bool legende_ = true;
    QStringList labels_;
    std::vector<Datensatz> datensaetze_;
};
