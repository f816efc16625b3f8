/*
 * Gives QMainWindow and QDialog windows one shared life cycle: WindowOn builds the frame from a
 * WindowSpec and routes Qt's show, close and activation events to AnyWindow, which runs Opening
 * and Closed once each. Opening loads the saved state through global hooks, then tells every
 * Container child and then the window; Closed runs in the reverse order and saves the state
 * afterwards. A window that deletes itself when closed waits until no modal run of it remains.
 * Sizes are given for the content, and a document window adds its menu bar's height on top.
 */
#include "platform/Window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <QPainter>

#include <utility>

namespace fw {
namespace {

WindowStateHooks g_stateHooks;

// The titled frames take the caller's buttons; PlainBox and Frameless ask for none, and a frame
// value outside the switch gets only the bare kind.
Qt::WindowFlags FlagsOf(Frame frame, Qt::WindowFlags buttons, bool isDialog)
{
    const Qt::WindowFlags kind = isDialog ? Qt::Dialog : Qt::Window;
    switch (frame) {
    case Frame::Document:
    case Frame::Modal:
    case Frame::Sheet:
        return kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint | buttons;
    case Frame::PlainBox:
        return kind | Qt::CustomizeWindowHint;
    case Frame::Frameless:
        return kind | Qt::CustomizeWindowHint | Qt::FramelessWindowHint;
    }
    return kind;
}

// The cap keeps an unbounded maximum valid: 16777215 plus a 20-pixel bar stays 16777215.
QSize Grown(const QSize& size, int height)
{
    return {size.width(), std::min(QWIDGETSIZE_MAX, size.height() + height)};
}

} // namespace

WindowStateHooks SetWindowStateHooks(WindowStateHooks hooks)
{
    return std::exchange(g_stateHooks, std::move(hooks));
}

AnyWindow::AnyWindow(QWidget* widget) : widget_(widget) {}

AnyWindow::~AnyWindow() = default;

QString AnyWindow::Key() const
{
    return widget_->objectName();
}

bool AnyWindow::Event_CancelClose(bool)
{
    return false;
}

void AnyWindow::ApplySpec(const WindowSpec& spec, QWidget* content, int menuBarHeight)
{
    spec_ = spec;
    widget_->setObjectName(spec.key);
    if (spec.frame == Frame::Sheet)
        widget_->setWindowModality(Qt::ApplicationModal);

    // The content has the table's size; the menu bar of a document window
    // comes on top of it.
    QSize minimum = spec.size;
    QSize maximum = spec.size;
    // Without a valid minimum, the window is fixed at spec.size; with one, an invalid maximum
    // means there is no upper limit.
    if (spec.minimum.isValid()) {
        minimum = spec.minimum;
        maximum = spec.maximum.isValid() ? spec.maximum : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // A dialog is its own content, so only the window limits below apply, with a bar height of 0.
    if (content != widget_) {
        content->setMinimumSize(minimum);
        content->setMaximumSize(maximum);
        content->resize(spec.size);
    }
    widget_->setMinimumSize(Grown(minimum, menuBarHeight));
    widget_->setMaximumSize(Grown(maximum, menuBarHeight));
    widget_->resize(Grown(spec.size, menuBarHeight));
    placed_.Start(content, spec.size);
}

void AnyWindow::SetFixedContentSize(const QSize& size)
{
    QWidget* content = placed_.Content();
    // The menu bar's height is recovered as the difference ApplySpec left: a window 420 high with
    // content 400 high gives 20.
    const int menuBarHeight = widget_->height() - content->height();
    // Minimum, maximum and size are all equal, so the window can no longer be resized.
    spec_.size = spec_.minimum = spec_.maximum = size;
    if (content != widget_) {
        content->setMinimumSize(size);
        content->setMaximumSize(size);
        content->resize(size);
    }
    widget_->setMinimumSize(Grown(size, menuBarHeight));
    widget_->setMaximumSize(Grown(size, menuBarHeight));
    widget_->resize(Grown(size, menuBarHeight));
}

// Chains the named controls in the given order, each after the one before; a single name changes
// nothing, and an unknown name stops the program.
void AnyWindow::SetTabOrder(const std::vector<const char*>& names)
{
    QWidget* before = nullptr;
    for (const char* name : names) {
        QWidget* control = placed_.Find(QString::fromUtf8(name));
        if (!control)
            qFatal("Window %s: no control %s in the tab order", qPrintable(Key()), name);
        if (before)
            QWidget::setTabOrder(before, control);
        before = control;
    }
}

// Runs once per window, on its first show: the saved state is loaded before any Event_Open, so
// handlers see it restored.
void AnyWindow::Opening()
{
    if (opened_)
        return;
    opened_ = true;
    if (spec_.keep != KeepState::Nothing && g_stateHooks.load)
        g_stateHooks.load(*widget_, Key(), spec_.keep);
    // Containers hear Event_Open before the window's own handler, and Event_Close after it.
    for (Container* container : widget_->findChildren<Container*>())
        container->Event_Open();
    Event_Open();
}

// Runs once, from whichever comes first: an accepted close event or a dialog's finished signal.
void AnyWindow::Closed()
{
    if (closed_)
        return;
    closed_ = true;
    Event_Close();
    for (Container* container : widget_->findChildren<Container*>())
        container->Event_Close();
    if (spec_.keep != KeepState::Nothing && g_stateHooks.save)
        g_stateHooks.save(*widget_, Key());
    // A window still inside ExecModal is not deleted here; ModalRunEnded deletes it when the last
    // run returns.
    if (deleteWhenClosed_ && modalRuns_ == 0)
        widget_->deleteLater();
}

// Undoes ModalRunStarts; ExecModal calls it only while the dialog still exists.
void AnyWindow::ModalRunEnded()
{
    --modalRuns_;
    if (closed_ && deleteWhenClosed_ && modalRuns_ == 0)
        widget_->deleteLater();
}

void AnyWindow::Activation(bool active)
{
    if (active)
        Event_Activate();
    else
        Event_Deactivate();
}

// Null for any widget that does not derive from AnyWindow.
AnyWindow* WindowOf(QWidget* widget)
{
    return dynamic_cast<AnyWindow*>(widget);
}

// AnyWindow gets this same object as its widget_, so the shared part works on the Qt window
// itself.
template <class QtBase> WindowOn<QtBase>::WindowOn(QWidget* parent) : QtBase(parent), AnyWindow(this)
{
    // Closed's own flag keeps it from running twice when a close event also arrives.
    if constexpr (std::is_same_v<QtBase, QDialog>) {
        // A dialog that ends itself (accept, reject) gets no close event.
        QObject::connect(this, &QDialog::finished, this, [this] { Closed(); });
    }
}

template <class QtBase> WindowOn<QtBase>::~WindowOn() = default;

template <class QtBase> void WindowOn<QtBase>::BuildFrame(const WindowSpec& spec)
{
    constexpr bool isDialog = std::is_same_v<QtBase, QDialog>;
    const bool modalFrame = spec.frame == Frame::Modal;
    const bool nonModalFrame = spec.frame == Frame::Document || spec.frame == Frame::Sheet;
    // A frame that does not fit the Qt base stops the program: Modal needs a QDialog, and Document
    // and Sheet need a QMainWindow. PlainBox and Frameless fit either base.
    if ((isDialog && nonModalFrame) || (!isDialog && modalFrame))
        qFatal("Window %s: a %s frame needs %s", qPrintable(spec.key), modalFrame ? "modal" : "non-modal",
               modalFrame ? "fw::ModalWindow" : "fw::Window");
    this->setWindowFlags(FlagsOf(spec.frame, spec.buttons, isDialog));
    QWidget* content = this;
    int menuBarHeight = 0;
    // A main window puts the content in a central widget below the menu bar.
    if constexpr (!isDialog) {
        content = new QWidget;
        content->setObjectName(QStringLiteral("Content"));
        this->setCentralWidget(content);
        // Only a document window shows the menu bar: QMainWindow makes one
        // on the first call of menuBar().
        if (spec.frame == Frame::Document) {
            QMenuBar* bar = this->menuBar();
            ShowApplicationMenuBar(bar);
            bar->ensurePolished();
            // This hint height is what ApplySpec adds to each of the window's sizes.
            menuBarHeight = bar->sizeHint().height();
        }
    }
    ApplySpec(spec, content, menuBarHeight);
}

template <class QtBase> void WindowOn<QtBase>::setVisible(bool visible)
{
    // Only a change from hidden to shown counts, and Opening runs before Qt shows the window.
    if (visible && !this->isVisible())
        Opening();
    QtBase::setVisible(visible);
}

template <class QtBase> void WindowOn<QtBase>::closeEvent(QCloseEvent* event)
{
    // A closed window is not asked again.
    if (!IsClosed() && Event_CancelClose(event->spontaneous())) {
        event->ignore();
        return;
    }
    QtBase::closeEvent(event);
    // The base may still refuse the close; only an accepted one ends the window.
    if (event->isAccepted())
        Closed();
}

template <class QtBase> void WindowOn<QtBase>::changeEvent(QEvent* event)
{
    QtBase::changeEvent(event);
    // Runs after the base has handled the change; the window's active state picks Event_Activate
    // or Event_Deactivate.
    if (event->type() == QEvent::ActivationChange)
        Activation(this->isActiveWindow());
}

// The template's bodies live only in this file, so these two bases are the only ones that link.
template class WindowOn<QMainWindow>;
template class WindowOn<QDialog>;

QImage RenderWindow(QWidget& window)
{
    window.ensurePolished();
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    // At ratio 1 the image has exactly the widget's size in pixels, whatever the screen's scaling.
    image.setDevicePixelRatio(1);
    // Areas the widgets leave unpainted get the window colour instead of transparency.
    image.fill(window.palette().color(QPalette::Window));
    window.render(&image);
    return image;
}

} // namespace fw
