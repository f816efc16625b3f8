#include "platform/controls/Rectangle.h"

#include <QPainter>

#include <algorithm>

namespace fw {

Rectangle::Rectangle(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Rectangle::SetFillColor(const QColor& colour)
{
    fill_ = colour;
    update();
}

void Rectangle::SetBorderColor(const QColor& colour)
{
    border_ = colour;
    update();
}

void Rectangle::SetBorderWidth(int width)
{
    borderWidth_ = std::max(0, width);
    update();
}

void Rectangle::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    // The border first over the whole area; the fill inside it. A rectangle
    // no higher (or wider) than twice its border is all border: a line.
    g.fillRect(rect(), borderWidth_ > 0 ? border_ : fill_);
    const QRect inside = rect().adjusted(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    if (inside.isValid())
        g.fillRect(inside, fill_);
}

} // namespace fw
