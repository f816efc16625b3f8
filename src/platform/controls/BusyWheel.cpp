/*
 * Draws a still wheel of twelve spokes whose opacity grows around the circle, and paints it at
 * once when it becomes visible so that it shows before blocking work starts.
 */
#include "platform/controls/BusyWheel.h"

#include <QPainter>

#include <algorithm>

namespace fw {
namespace {
constexpr int Speichen = 12;
}

BusyWheel::BusyWheel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BusyWheel::setVisible(bool visible)
{
    // Only a change from hidden to shown forces the immediate paint.
    const bool kommt = visible && !isVisible();
    QWidget::setVisible(visible);
    // A queued update would be painted only after the work is done.
    if (kommt && isVisible())
        repaint();
}

void BusyWheel::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const double seite = std::min(width(), height());
    g.translate(width() / 2.0, height() / 2.0);
    QColor farbe = palette().color(QPalette::WindowText);
    QPen stift(farbe, std::max(1.5, seite / 9.0), Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < Speichen; ++i) {
        // Spoke 0 gets alpha 0.25 and spoke 11 gets 1.0, in even steps.
        farbe.setAlphaF(0.25 + 0.75 * i / (Speichen - 1));
        stift.setColor(farbe);
        g.setPen(stift);
        g.drawLine(QPointF(0, -seite * 0.22), QPointF(0, -seite * 0.44));
        g.rotate(360.0 / Speichen);
    }
}

} // namespace fw
