#pragma once

#include <QColor>
#include <QWidget>

namespace fw {

// A rectangle control: a fill colour inside a border of a given width and
// colour. Windows use it as a separator line or, hidden, to carry a colour
// that their code reads. It takes no focus and no clicks.
class Rectangle : public QWidget {
    Q_OBJECT
public:
    explicit Rectangle(QWidget* parent = nullptr);

    QColor FillColor() const { return fill_; }
    void SetFillColor(const QColor& colour);
    QColor BorderColor() const { return border_; }
    void SetBorderColor(const QColor& colour);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_{255, 255, 255};
    QColor border_{0, 0, 0};
    int borderWidth_ = 1;
};

} // namespace fw
