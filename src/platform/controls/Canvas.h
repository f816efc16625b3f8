#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;

namespace fw {

// A canvas: a transparent control that takes no focus and draws its backdrop
// picture, then whatever its Paint handlers draw. A press of the mouse is
// reported with the point in the canvas's coordinates.
class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    QPixmap Backdrop() const { return backdrop_; }
    void SetBackdrop(const QPixmap& picture);

signals:
    // Connected handlers draw with the painter while the canvas is painted.
    void Paint(QPainter& g, const QRect& area);
    void MouseDown(const QPoint& point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap backdrop_;
};

// Draws the system's caution icon, 32 by 32 points, with its top left corner
// at the point (the canvases of the caution windows draw it at 0, 0).
void DrawCautionIcon(QPainter& g, const QPoint& at = QPoint(0, 0));

} // namespace fw
