#pragma once

#include "platform/windows/ControlTable.h"
#include "platform/windows/MenuModel.h"

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <type_traits>
#include <vector>

namespace fw {

// The window base. Everything every window does lives here: its key, its
// frame, the shared menu bar, its size from its layout table, its stored
// state, its controls created from the table, its single instance and its
// modal run. A window written on it holds its layout table, its handlers and
// its behaviour only:
//
//   // Fortschritt.h
//   class Fortschritt : public fw::Window, public fw::ImplicitInstance<Fortschritt> {
//       Q_OBJECT
//   public:
//       QLabel* Hinweis() const { return ui_.Hinweis; }
//       void SetzeStart(const QString& text, qint64 maximum);
//   private:
//       friend class fw::ImplicitInstance<Fortschritt>;
//       Fortschritt();
//       void Event_Open() override;
//       bool Event_CancelClose(bool byUser) override;
//
//       struct Ui {
//           QProgressBar* FortschrittBalken = nullptr;
//           QLabel* Hinweis = nullptr;
//       };
//       static const fw::WindowLayout<Ui> Layout;
//       Ui ui_;
//   };
//
//   // Fortschritt.cpp
//   const fw::WindowLayout<Fortschritt::Ui> Fortschritt::Layout{
//       .key = "Fortschritt",
//       .frame = fw::Frame::Sheet,
//       .size = {348, 95},
//       .buttons = Qt::WindowMinimizeButtonHint,
//       .controls = {
//           {&Ui::FortschrittBalken, "FortschrittBalken", 20, 51, 308, 24},
//           {&Ui::Hinweis, "Hinweis", 20, 20, 308, 18},
//       },
//   };
//
//   Fortschritt::Fortschritt()
//   {
//       Build(Layout, ui_);
//       connect(ui_.Hinweis, ...); // the handlers
//   }
//
// The control kinds, control sets and controls inside group boxes, containers
// and tab panels are described in ControlTable.h.
//
// A non-modal window derives from fw::Window (a QMainWindow: the menu bar
// above a content widget), a modal one from fw::ModalWindow (a QDialog, since
// fw::ExecModal runs it). A QMainWindow and a QDialog share no base that could
// carry the common part, so both are one template, WindowOn<QtBase>, over
// the common interface AnyWindow; the two Qt classes are its only instances.
//
// Windows reached through their class name derive from ImplicitInstance as
// well. Dialogs made anew for each use are plain objects:
//
//   URLEingabe dialog;
//   if (fw::ExecModal(dialog) == QDialog::Accepted) ...
//
// A non-modal window made with new that is no implicit instance calls
// DeleteWhenClosed() once, so that closing it ends it. The front window's
// frame (for the menu rules of modal dialogs) is
// fw::WindowOf(QApplication::activeWindow())->FrameType().

// How a window looks; it decides the title bar and whether the window shows
// the menu bar.
enum class Frame {
    Document,  // title bar and the shared menu bar; fw::Window
    Modal,     // movable modal dialog: title bar, no menu bar; fw::ModalWindow, run by fw::ExecModal
    Sheet,     // title bar, no menu bar; shown without blocking its caller, while it is shown no
               // other window takes input; fw::Window
    PlainBox,  // a plain frame without title bar; no menu bar
    Frameless, // no frame at all (popups, the start box); no menu bar
};

// What the window keeps of its place between uses, under its key.
enum class KeepState {
    Nothing,
    Position,  // the position; the size is the table's
    Rectangle, // position and size
};

// A window's layout table: what the window is and its controls.
template <class Ui> struct WindowLayout {
    const char* key = nullptr; // objectName; the stored state is kept under it
    Frame frame = Frame::Document;
    QSize size{};    // the content size: the size the rows' positions refer to
    QSize minimum{}; // empty: the window keeps its size
    QSize maximum{}; // empty with a minimum: no limit
    KeepState keep = KeepState::Nothing;
    // Title-bar buttons of a window with a title bar: Qt::WindowCloseButtonHint,
    // Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint.
    Qt::WindowFlags buttons{};
    // The coordinates the rows are written in (see ControlTable.h).
    Coordinates coordinates = Coordinates::Parent;
    std::vector<ControlRow<Ui>> controls{};
    // The keyboard focus order by control name, where it is not the table's
    // order; controls left out keep Qt's order after the named ones.
    std::vector<const char*> tabOrder{};
};

// What a layout table says of the window itself.
struct WindowSetup {
    QString key;
    Frame frame = Frame::Document;
    QSize size;
    QSize minimum;
    QSize maximum;
    KeepState keep = KeepState::Nothing;
    Qt::WindowFlags buttons;
};

// The window state is loaded before a window is first shown and saved when it
// closes, through these hooks; ui_common's FensterRoutinen installs them.
struct WindowStateHooks {
    std::function<void(QWidget& window, const QString& key, KeepState keep)> load;
    std::function<void(QWidget& window, const QString& key)> save;
};
// Installs the hooks and returns the ones installed before.
WindowStateHooks SetWindowStateHooks(WindowStateHooks hooks);

// What every window on the base offers, whichever Qt class it stands on.
class AnyWindow : public MenuWindow {
public:
    ~AnyWindow() override;

    QWidget& Widget() { return *widget_; }
    const QWidget& Widget() const { return *widget_; }
    QString Key() const;
    Frame FrameType() const { return setup_.frame; }
    KeepState Keeps() const { return setup_.keep; }
    // The content size of the layout table.
    QSize DesignSize() const { return setup_.size; }
    // The widget the controls lie on: below the menu bar of a document window,
    // the window itself otherwise.
    QWidget* Content() const { return placed_.Content(); }
    const PlacedControls& Placed() const { return placed_; }

    // Closed windows are done with: an implicit instance is gone and the
    // next use makes a new one.
    bool IsClosed() const { return closed_; }
    // The window deletes itself once it is closed (implicit instances); a
    // modal run closes it before the caller has read its values, so then only
    // once the run is over.
    void DeleteWhenClosed() { deleteWhenClosed_ = true; }
    // fw::ExecModal brackets its run with these.
    void ModalRunStarts() { ++modalRuns_; }
    void ModalRunEnded();

    MenuHandlers& MenuCommands() override { return commands_; }

    // The window's own events. Open runs once, before the window is first
    // shown and after its state was loaded; CancelClose may keep the window
    // open (byUser: the window system asked, not the program); Close runs
    // once the close is decided, before the state is saved.
    virtual void Event_Open() {}
    virtual bool Event_CancelClose(bool byUser);
    virtual void Event_Close() {}
    virtual void Event_Activate() {}
    virtual void Event_Deactivate() {}

protected:
    explicit AnyWindow(QWidget* widget);

    // The window-kind part of Build: key, flags, sizes; the content widget
    // the controls go on.
    void ApplySetup(const WindowSetup& setup, QWidget* content, int menuBarHeight);
    // A window of fixed size whose layout differs by edition takes another
    // content size; its controls follow their locks from the table's size.
    void SetFixedContentSize(const QSize& size);
    void SetTabOrder(const std::vector<const char*>& names);
    void Opening();
    void Closed();
    void Activation(bool active);

    PlacedControls placed_;

private:
    QWidget* widget_;
    WindowSetup setup_;
    MenuHandlers commands_;
    bool opened_ = false;
    bool closed_ = false;
    bool deleteWhenClosed_ = false;
    int modalRuns_ = 0;
};

// The window of a widget on the base; none for any other widget.
AnyWindow* WindowOf(QWidget* widget);

template <class QtBase> class WindowOn : public QtBase, public AnyWindow {
    static_assert(std::is_same_v<QtBase, QMainWindow> || std::is_same_v<QtBase, QDialog>);

public:
    explicit WindowOn(QWidget* parent = nullptr);
    ~WindowOn() override;

    void setVisible(bool visible) override;

protected:
    // Builds the window from its table: call once, first in the constructor.
    template <class Ui> void Build(const WindowLayout<Ui>& layout, Ui& ui)
    {
        BuildFrame({QString::fromUtf8(layout.key), layout.frame, layout.size, layout.minimum, layout.maximum,
                    layout.keep, layout.buttons});
        placed_.Build(layout.controls, ui, layout.coordinates);
        SetTabOrder(layout.tabOrder);
    }

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildFrame(const WindowSetup& setup);
};

extern template class WindowOn<QMainWindow>;
extern template class WindowOn<QDialog>;

// A non-modal window: document windows, sheets, and boxes shown without
// blocking.
class Window : public WindowOn<QMainWindow> {
    Q_OBJECT
public:
    using WindowOn::WindowOn;
};

// A modal window, run through fw::ExecModal.
class ModalWindow : public WindowOn<QDialog> {
    Q_OBJECT
public:
    using WindowOn::WindowOn;
};

// The one instance of a window reached through its class name.
// Instance() makes it when there is none and shows it (a modal one is shown
// only by fw::ExecModal(T::Instance())); IfOpen() only looks. Refreshes and
// close-all go through IfOpen(), so they never bring a closed window back.
// Closing the window ends the instance.
template <class T> class ImplicitInstance {
public:
    static T& Instance()
    {
        if (T* open = IfOpen())
            return *open;
        T* window = new T;
        window->DeleteWhenClosed();
        instance_ = window;
        if constexpr (!std::is_base_of_v<QDialog, T>)
            window->show();
        return *window;
    }

    static T* IfOpen()
    {
        T* window = instance_.data();
        return window && !window->IsClosed() ? window : nullptr;
    }

protected:
    ImplicitInstance() = default;
    ~ImplicitInstance() = default;

private:
    static inline QPointer<T> instance_;
};

// The window as it is drawn, in its logical size (one pixel per point),
// without the window system's frame.
QImage RenderWindow(QWidget& window);

} // namespace fw
