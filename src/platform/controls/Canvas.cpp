/*
 * Paints the backdrop pixmap at the top left, then emits Paint with the same painter and the area
 * to repaint, so that handlers draw over it. A mouse press is reported as a point before normal
 * handling continues.
 */
#include "platform/controls/Canvas.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace fw {

Canvas::Canvas(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::SetBackdrop(const QPixmap& picture)
{
    backdrop_ = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent* event)
{
    QPainter g(this);
    if (!backdrop_.isNull())
        g.drawPixmap(0, 0, backdrop_);
    emit Paint(g, event->rect());
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void DrawCautionIcon(QPainter& g, const QPoint& at)
{
    const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    icon.paint(&g, QRect(at, QSize(32, 32)));
}

} // namespace fw
