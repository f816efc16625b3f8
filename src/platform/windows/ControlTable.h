#pragma once

#include "platform/windows/ControlLayout.h"

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

namespace fw {

// Layout tables: the controls of a window or a container as data, one row per
// control (its name, its kind, its rectangle, its locks), created in table
// order on the window's content. The kind of a control is the type of the
// member that receives it in the window's struct of control pointers:
//
//   label              QLabel              check box        QCheckBox
//   push button        QPushButton         radio button     QRadioButton
//   bevel button       fw::BevelButton     group box        QGroupBox
//   popup menu         fw::PopupMenu       canvas           fw::Canvas
//   list box           fw::ListBox         progress bar     QProgressBar
//   text field         QLineEdit           tab panel        QTabWidget
//   text area          QTextEdit           container        fw::Container or a subclass
//   styled text area   fw::StyledTextArea  (any other QWidget subclass with a
//                                           constructor taking the parent)
//
// Every control's objectName is its name in the table; a member of a control
// set (an std::array of pointers) is named "Name(index)". Controls lie in
// the order of the table, later ones above earlier ones, and the keyboard
// focus follows that order unless the window sets another.
//
// Coordinates are relative to the control's parent: the window's content
// (below the menu bar), or the group box, container or tab panel page that
// Inside names. A window's table may instead be written in window
// coordinates throughout (Coordinates::Window), as some layouts are drawn:
// every row then gives its place in the window's content, also inside a
// group box or on a tab page, and the table turns it into its parent's
// coordinates (for a tab page once the panel has laid out its pages, since
// the page's place depends on the style). A tab panel gets its pages as the
// rows name them; the window sets their captions.

// The coordinates a table's rows are written in.
enum class Coordinates {
    Parent, // each row in its parent's coordinates
    Window, // every row in the window's content coordinates
};

// Where a control lies when it is not directly on the window's content.
struct Inside {
    const char* parent = nullptr; // name of an earlier row: group box, container or tab panel
    int page = -1;                // the tab panel's page, counted from 0
};

// One placed control as the window keeps it: what the table said, and the
// control it created.
struct PlacedControl {
    QString name; // the objectName
    // At the parent's design size, in the parent's coordinates; in a table
    // of window coordinates, a tab page's controls keep the window's.
    QRect rect;
    QRect table; // the row as the table writes it
    Locks locks;
    QString parent; // empty: the content
    int page = -1;
    QPointer<QWidget> control;
};

// The index of a control set's member, handed to member classes that carry
// it (see SetMember).
struct ControlIndex {
    int value = 0;
};

// A member of a control set that knows its index within the set, so that a
// handler shared by the whole set learns which member fired:
//
//   class Monat : public fw::SetMember<fw::BevelButton> { using SetMember::SetMember; };
//   struct Ui { std::array<Monat*, 13> Monate{}; };     // members 1..12, no member 0
//   {&Ui::Monate, 3, "Monat", 59, 30, 26, 18},          // "Monat(3)", Index() 3
//
// A layout row creates such a member with its index; any other control of a
// set is created from its parent alone.
template <class Base> class SetMember : public Base {
public:
    SetMember(QWidget* parent, ControlIndex index) : Base(parent), index_(index.value) {}
    int Index() const { return index_; }

private:
    int index_;
};

// One row of a layout table for the struct of control pointers Ui.
template <class Ui> class ControlRow {
public:
    template <class Control>
    ControlRow(Control* Ui::*member, const char* name, int left, int top, int width, int height, Locks locks = {},
               Inside inside = {})
        : name_(QString::fromUtf8(name)), rect_(left, top, width, height), locks_(locks), inside_(inside),
          make_([member](Ui& ui, QWidget* parent) -> QWidget* { return ui.*member = new Control(parent); })
    {
    }

    // A member of a control set: the array element at index.
    template <class Control, std::size_t N>
    ControlRow(std::array<Control*, N> Ui::*set, std::size_t index, const char* name, int left, int top, int width,
               int height, Locks locks = {}, Inside inside = {})
        : name_(QStringLiteral("%1(%2)").arg(QString::fromUtf8(name)).arg(index)), rect_(left, top, width, height),
          locks_(locks), inside_(inside), make_([set, index](Ui& ui, QWidget* parent) -> QWidget* {
              if constexpr (std::is_constructible_v<Control, QWidget*, ControlIndex>)
                  return (ui.*set).at(index) = new Control(parent, ControlIndex{int(index)});
              else
                  return (ui.*set).at(index) = new Control(parent);
          })
    {
    }

    const QString& Name() const { return name_; }
    const QRect& Rect() const { return rect_; }
    Locks RowLocks() const { return locks_; }
    const Inside& In() const { return inside_; }
    QWidget* Make(Ui& ui, QWidget* parent) const { return make_(ui, parent); }

private:
    QString name_;
    QRect rect_;
    Locks locks_;
    Inside inside_;
    std::function<QWidget*(Ui&, QWidget*)> make_;
};

// The table of a container: the size its rows refer to, and its rows.
template <class Ui> struct LayoutTable {
    QSize size{};
    std::vector<ControlRow<Ui>> controls{};
};

// The controls a window or container built from its table.
class PlacedControls {
public:
    // The content the controls lie on and the size the table was drawn for.
    void Start(QWidget* content, const QSize& design);

    template <class Ui>
    void Build(const std::vector<ControlRow<Ui>>& rows, Ui& ui, Coordinates coordinates = Coordinates::Parent)
    {
        coordinates_ = coordinates;
        for (const ControlRow<Ui>& row : rows) {
            QWidget* parent = ParentFor(row.Name(), row.In());
            Add(row.Name(), row.Make(ui, parent), row.Rect(), row.RowLocks(), row.In());
        }
    }

    QWidget* Content() const { return content_; }
    Coordinates TableCoordinates() const { return coordinates_; }
    QSize DesignSize() const { return design_; }
    const std::vector<PlacedControl>& Controls() const { return controls_; }
    // The control of that name; none when the table has no such row.
    QWidget* Find(const QString& name) const;
    // Gives a control of the table another place for the rest of its life
    // (a layout that differs by edition); its size and locks stay.
    void Move(QWidget* control, int left, int top);
    // The same for its size; its place and locks stay.
    void Resize(QWidget* control, int width, int height);

private:
    // Changes the placement of a control of the table and places it anew.
    void Replace(QWidget* control, const std::function<void(QRect&)>& change);
    // The widget a row's control is created on; a tab panel gets the pages up
    // to the one named.
    QWidget* ParentFor(const QString& name, const Inside& inside);
    void Add(const QString& name, QWidget* control, const QRect& rect, Locks locks, const Inside& inside);

    QPointer<QWidget> content_;
    QSize design_;
    Coordinates coordinates_ = Coordinates::Parent;
    std::vector<PlacedControl> controls_;
};

// A container control: a control that holds controls of its own, built from
// its own layout table, and placed on its host like any other control.
//
//   class KategorienContainer : public fw::Container {
//       Q_OBJECT
//   public:
//       explicit KategorienContainer(QWidget* parent) : fw::Container(parent) { Build(Layout, ui_); }
//   private:
//       struct Ui { std::array<QLineEdit*, 5> EbenenName{}; std::array<fw::ListBox*, 5> Liste{}; };
//       static const fw::LayoutTable<Ui> Layout;
//       Ui ui_;
//   };
//   const fw::LayoutTable<KategorienContainer::Ui> KategorienContainer::Layout{
//       {800, 200},
//       {
//           {&Ui::EbenenName, 0, "EbenenName", 0, 0, 150, 22},
//           {&Ui::Liste, 0, "Liste", 0, 30, 150, 140, fw::LockLeftTopBottom},
//           ...
//       }};
class Container : public QWidget {
    Q_OBJECT
public:
    explicit Container(QWidget* parent = nullptr);

    const PlacedControls& Placed() const { return placed_; }

    // The container opens and closes with the window on the window base that
    // holds it: Open once before the window's own Event_Open, Close once
    // after the window's Event_Close.
    virtual void Event_Open() {}
    virtual void Event_Close() {}

protected:
    // The table's size is the size its rows refer to; the host's row gives
    // the container that size.
    template <class Ui> void Build(const LayoutTable<Ui>& table, Ui& ui)
    {
        Start(table.size);
        placed_.Build(table.controls, ui);
    }
    // See PlacedControls::Move.
    void MoveControl(QWidget* control, int left, int top) { placed_.Move(control, left, top); }

private:
    void Start(const QSize& design);
    PlacedControls placed_;
};

} // namespace fw
