/*
 * Attaches event filters to a control that hand its key presses and focus losses to callbacks.
 * Each filter is a QObject child of the control, so it is destroyed with the control and needs no
 * removal. Several calls on one control install several filters, and each sees the event unless a
 * later-installed one swallows a key first.
 */
#include "platform/windows/ControlEvents.h"

#include "platform/windows/Keys.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

namespace fw {
namespace {

class KeyDownFilter : public QObject {
public:
    KeyDownFilter(QWidget* control, std::function<bool(const QString&)> handler)
        : QObject(control), handler_(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && handler_) {
            // KeyString gives an empty string for keys that type nothing, such as a modifier
            // alone; those reach the control unreported.
            const QString key = KeyString(*static_cast<QKeyEvent*>(event));
            // Returning true stops the event before the control sees it; false lets it go on.
            if (!key.isEmpty() && handler_(key))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QString&)> handler_;
};

class LostFocusFilter : public QObject {
public:
    LostFocusFilter(QWidget* control, std::function<void()> handler) : QObject(control), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && handler_) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // PopupFocusReason comes from a context menu opening and ActiveWindowFocusReason from
            // another window activating; both leave the control its focus, so they are not
            // reported.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                handler_();
        }
        // The focus event is never swallowed, so the control still updates its own state.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

} // namespace

void OnKeyDown(QWidget* control, std::function<bool(const QString& key)> handler)
{
    // The control becomes the filter's parent and owns it.
    control->installEventFilter(new KeyDownFilter(control, std::move(handler)));
}

void OnLostFocus(QWidget* control, std::function<void()> handler)
{
    control->installEventFilter(new LostFocusFilter(control, std::move(handler)));
}

} // namespace fw
