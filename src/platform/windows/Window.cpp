/*
 * Implements the window base shared by main windows and dialogs: the frame flags, the sizes from
 * the layout table, and the open, close and activation sequence. BuildFrame sets the flags and,
 * for a main window, creates the content widget and the menu bar; ApplySetup then sizes both. The
 * Qt overrides drive Opening, Closed and Activation, which run the Event_ hooks, the containers'
 * events and the state hooks, with opening and closing each done once per window.
 */
#include "platform/windows/Window.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <QPainter>

#include <utility>

namespace fw {
namespace {

// Set by SetWindowStateHooks. Either hook may be empty, and then that load or save is skipped.
WindowStateHooks g_stateHooks;

Qt::WindowFlags FlagsOf(Frame frame, Qt::WindowFlags buttons, bool isDialog)
{
    const Qt::WindowFlags kind = isDialog ? Qt::Dialog : Qt::Window;
    switch (frame) {
    case Frame::Document:
    case Frame::Modal:
    case Frame::Sheet:
        // CustomizeWindowHint turns off Qt's default title-bar buttons, so only the buttons the
        // table names appear.
        return kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint | buttons;
    case Frame::PlainBox:
        return kind | Qt::CustomizeWindowHint;
    case Frame::Frameless:
        return kind | Qt::CustomizeWindowHint | Qt::FramelessWindowHint;
    }
    return kind;
}

QSize Grown(const QSize& size, int height)
{
    // Grows only the height, capped at QWIDGETSIZE_MAX so an unlimited maximum does not overflow.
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

void AnyWindow::ApplySetup(const WindowSetup& setup, QWidget* content, int menuBarHeight)
{
    setup_ = setup;
    widget_->setObjectName(setup.key);
    if (setup.frame == Frame::Sheet)
        widget_->setWindowModality(Qt::ApplicationModal);

    // The content has the table's size; the menu bar of a document window
    // comes on top of it.
    QSize minimum = setup.size;
    QSize maximum = setup.size;
    // Without a minimum, both the minimum and the maximum equal the table size, so the window
    // cannot be resized.
    if (setup.minimum.isValid()) {
        minimum = setup.minimum;
        maximum = setup.maximum.isValid() ? setup.maximum : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // A dialog is its own content. A separate content widget gets the bare sizes and the outer
    // widget gets them grown by the bar; for example, 348 by 95 with a 22-pixel bar gives a 348 by
    // 117 window.
    if (content != widget_) {
        content->setMinimumSize(minimum);
        content->setMaximumSize(maximum);
        content->resize(setup.size);
    }
    widget_->setMinimumSize(Grown(minimum, menuBarHeight));
    widget_->setMaximumSize(Grown(maximum, menuBarHeight));
    widget_->resize(Grown(setup.size, menuBarHeight));
    placed_.Start(content, setup.size);
}

void AnyWindow::SetFixedContentSize(const QSize& size)
{
    QWidget* content = placed_.Content();
    // The menu bar height is the difference between window and content, which is 0 when the
    // content is the window.
    const int menuBarHeight = widget_->height() - content->height();
    setup_.size = setup_.minimum = setup_.maximum = size;
    if (content != widget_) {
        content->setMinimumSize(size);
        content->setMaximumSize(size);
        content->resize(size);
    }
    widget_->setMinimumSize(Grown(size, menuBarHeight));
    widget_->setMaximumSize(Grown(size, menuBarHeight));
    widget_->resize(Grown(size, menuBarHeight));
}

void AnyWindow::SetTabOrder(const std::vector<const char*>& names)
{
    QWidget* before = nullptr;
    for (const char* name : names) {
        QWidget* control = placed_.Find(QString::fromUtf8(name));
        // A name missing from the table aborts the program, so a wrong tabOrder entry shows at the
        // first build.
        if (!control)
            qFatal("Window %s: no control %s in the tab order", qPrintable(Key()), name);
        if (before)
            QWidget::setTabOrder(before, control);
        before = control;
    }
}

void AnyWindow::Opening()
{
    if (opened_)
        return;
    opened_ = true;
    if (setup_.keep != KeepState::Nothing && g_stateHooks.load)
        g_stateHooks.load(*widget_, Key(), setup_.keep);
    // Containers open before the window's Event_Open and close after its Event_Close, so the
    // window's hooks find them ready.
    for (Container* container : widget_->findChildren<Container*>())
        container->Event_Open();
    Event_Open();
}

void AnyWindow::Closed()
{
    if (closed_)
        return;
    closed_ = true;
    Event_Close();
    for (Container* container : widget_->findChildren<Container*>())
        container->Event_Close();
    if (setup_.keep != KeepState::Nothing && g_stateHooks.save)
        g_stateHooks.save(*widget_, Key());
    // While a modal run lasts, ModalRunEnded does the deletion instead, so the caller can still
    // read the dialog's values.
    if (deleteWhenClosed_ && modalRuns_ == 0)
        widget_->deleteLater();
}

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

AnyWindow* WindowOf(QWidget* widget)
{
    return dynamic_cast<AnyWindow*>(widget);
}

template <class QtBase> WindowOn<QtBase>::WindowOn(QWidget* parent) : QtBase(parent), AnyWindow(this)
{
    if constexpr (std::is_same_v<QtBase, QDialog>) {
        // A dialog that ends itself (accept, reject) gets no close event.
        QObject::connect(this, &QDialog::finished, this, [this] { Closed(); });
    }
}

template <class QtBase> WindowOn<QtBase>::~WindowOn() = default;

template <class QtBase> void WindowOn<QtBase>::BuildFrame(const WindowSetup& setup)
{
    constexpr bool isDialog = std::is_same_v<QtBase, QDialog>;
    const bool modalFrame = setup.frame == Frame::Modal;
    const bool nonModalFrame = setup.frame == Frame::Document || setup.frame == Frame::Sheet;
    // A Modal frame needs a QDialog, and Document or Sheet needs a QMainWindow. PlainBox and
    // Frameless fit either.
    if ((isDialog && nonModalFrame) || (!isDialog && modalFrame))
        qFatal("Window %s: a %s frame needs %s", qPrintable(setup.key), modalFrame ? "modal" : "non-modal",
               modalFrame ? "fw::ModalWindow" : "fw::Window");
    this->setWindowFlags(FlagsOf(setup.frame, setup.buttons, isDialog));
    QWidget* content = this;
    int menuBarHeight = 0;
    if constexpr (!isDialog) {
        content = new QWidget;
        content->setObjectName(QStringLiteral("Content"));
        this->setCentralWidget(content);
        // Only a document window shows the menu bar: QMainWindow makes one
        // on the first call of menuBar().
        if (setup.frame == Frame::Document) {
            QMenuBar* bar = this->menuBar();
            ShowApplicationMenuBar(bar);
            bar->ensurePolished();
            menuBarHeight = bar->sizeHint().height();
        }
    }
    ApplySetup(setup, content, menuBarHeight);
}

template <class QtBase> void WindowOn<QtBase>::setVisible(bool visible)
{
    // Opening runs before Qt shows the widget, so the loaded state places the window before it
    // appears.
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
    if (event->isAccepted())
        Closed();
}

template <class QtBase> void WindowOn<QtBase>::changeEvent(QEvent* event)
{
    QtBase::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        Activation(this->isActiveWindow());
}

template class WindowOn<QMainWindow>;
template class WindowOn<QDialog>;

QImage RenderWindow(QWidget& window)
{
    window.ensurePolished();
    QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    // The palette fill gives unpainted areas a background instead of transparency. A pixel ratio
    // of 1 keeps one pixel per point.
    image.fill(window.palette().color(QPalette::Window));
    window.render(&image);
    return image;
}

} // namespace fw
