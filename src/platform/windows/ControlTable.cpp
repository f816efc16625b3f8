/*
 * Builds a window's or container's controls from layout-table rows and remembers where each one
 * was placed. Start must come first, because it fixes the content widget and its design size, and
 * ParentFor returns that content for rows that name no parent. For each row, ParentFor finds or
 * creates the widget the control lies on. Add then names the control, turns window coordinates
 * into the parent's where needed, places it through that parent's ControlLayout and records it.
 * Move and Resize edit the recorded rectangle and place the control again.
 */
#include "platform/windows/ControlTable.h"

#include <QTabWidget>

#include <algorithm>

namespace fw {

// The content's layout gets the table's size explicitly, so every placement on the content refers
// to it whatever size the content has at this moment.
void PlacedControls::Start(QWidget* content, const QSize& design)
{
    content_ = content;
    design_ = design;
    ControlLayout::For(content).SetDesignSize(design);
}

// The first record with exactly that name (case matters); null as well once that control has been
// destroyed.
QWidget* PlacedControls::Find(const QString& name) const
{
    for (const PlacedControl& placed : controls_) {
        if (placed.name == name)
            return placed.control;
    }
    return nullptr;
}

void PlacedControls::Move(QWidget* control, int left, int top)
{
    Replace(control, [&](QRect& rect) { rect.moveTo(left, top); });
}

void PlacedControls::Resize(QWidget* control, int width, int height)
{
    Replace(control, [&](QRect& rect) { rect.setSize(QSize(width, height)); });
}

// Only the first record of the control changes, and a control that is not in the table is left as
// it is. The new values are in the coordinates of the recorded rect, which Add has already turned
// into the parent's, so nothing is translated again here.
void PlacedControls::Replace(QWidget* control, const std::function<void(QRect&)>& change)
{
    for (PlacedControl& placed : controls_) {
        if (placed.control == control) {
            change(placed.rect);
            const QRect& r = placed.rect;
            ControlLayout::For(control->parentWidget())
                .Place(control, r.left(), r.top(), r.width(), r.height(), placed.locks);
            return;
        }
    }
}

QWidget* PlacedControls::ParentFor(const QString& name, const Inside& inside)
{
    if (!inside.parent)
        return content_;
    const QString parentName = QString::fromUtf8(inside.parent);
    auto it = std::find_if(controls_.begin(), controls_.end(),
                           [&](const PlacedControl& placed) { return placed.name == parentName; });
    // A table naming a parent it does not hold (or holds later) is a slip in
    // the code, found on the window's first construction.
    if (it == controls_.end() || !it->control)
        qFatal("Layout row %s lies inside %s, which no earlier row creates", qPrintable(name), inside.parent);
    QWidget* parent = it->control;
    if (auto* panel = qobject_cast<QTabWidget*>(parent)) {
        if (inside.page < 0)
            qFatal("Layout row %s lies inside the tab panel %s without naming a page", qPrintable(name), inside.parent);
        // Pages are added up to the named one: page 2 of an empty panel adds pages 0, 1 and 2.
        // Each new page takes its design size from the panel, whose own design is the panel row's
        // size.
        while (panel->count() <= inside.page) {
            auto* page = new QWidget;
            panel->addTab(page, QString());
            ControlLayout::For(page).SetDesignSizeFollowing(panel, it->rect.size());
            if (coordinates_ == Coordinates::Window)
                ControlLayout::For(page).SetCoordinatesOf(content_);
        }
        return panel->widget(inside.page);
    }
    // A group box or container gets its row's size as its design size each time a row names it;
    // later rows set the same value again.
    ControlLayout::For(parent).SetDesignSize(it->rect.size());
    return parent;
}

void PlacedControls::Add(const QString& name, QWidget* control, const QRect& table, Locks locks, const Inside& inside)
{
    control->setObjectName(name);
    const QString parent = inside.parent ? QString::fromUtf8(inside.parent) : QString();
    QRect rect = table;
    // In window coordinates a control inside a group box or container lies
    // where the table puts it less where the table puts that parent; on a
    // tab page the page's layout takes the page's offset off itself.
    if (coordinates_ == Coordinates::Window && !parent.isEmpty() &&
        !ControlLayout::For(control->parentWidget()).CoordinatesOf()) {
        auto it = std::find_if(controls_.begin(), controls_.end(),
                               [&](const PlacedControl& placed) { return placed.name == parent; });
        // The parent's row as written, not its converted rect, is taken off, so nesting works too:
        // a group box written at 20,40 and a row written at 30,60 put the control at 10,20, also
        // when that group box itself lies in another.
        rect.translate(-it->table.topLeft());
    }
    ControlLayout::For(control->parentWidget())
        .Place(control, rect.left(), rect.top(), rect.width(), rect.height(), locks);
    // Both the converted rect, which Replace places again later, and the row as written are kept;
    // the row as written is what nested rows subtract.
    controls_.push_back({name, rect, table, locks, parent, inside.page, control});
}

Container::Container(QWidget* parent) : QWidget(parent) {}

void Container::Start(const QSize& design)
{
    // The container takes the table's size before its layout is set up, so its rows start out at
    // their design places.
    resize(design);
    placed_.Start(this, design);
}

} // namespace fw
