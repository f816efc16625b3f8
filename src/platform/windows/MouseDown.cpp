/*
 * Sends mouse presses on a control to a callback through a Qt event filter parented to the
 * control, so the filter is deleted along with it. The callback's result decides whether the
 * control still gets the press.
 */
#include "platform/windows/MouseDown.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

namespace fw {
namespace {

class MouseDownFilter : public QObject {
public:
    MouseDownFilter(QWidget* control, std::function<bool(int, int)> handler)
        : QObject(control), handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only presses are caught. Every other event passes through unchanged, and so does a press
        // when the handler is empty.
        if (event->type() == QEvent::MouseButtonPress && handler_) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            return handler_(at.x(), at.y());
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int, int)> handler_;
};

} // namespace

void OnMouseDown(QWidget* control, std::function<bool(int x, int y)> handler)
{
    control->setContextMenuPolicy(Qt::PreventContextMenu);
    control->installEventFilter(new MouseDownFilter(control, std::move(handler)));
}

} // namespace fw
