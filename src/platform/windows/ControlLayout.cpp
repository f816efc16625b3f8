/*
 * Keeps one ControlLayout per parent widget, found again through its object name. It remembers
 * each placed control's design rectangle and locks and re-places them all whenever the parent is
 * resized. A control locked right or bottom moves by the difference between the parent's current
 * size and its design size; locked on both sides it stretches instead. The design size can be
 * fixed or can follow a reference widget, and rectangles can be given in an ancestor's
 * coordinates.
 */
#include "platform/windows/ControlLayout.h"

#include <QEvent>

#include <algorithm>

namespace fw {
namespace {

// Places the control; the controls inside it follow at once, even while it
// is hidden (a hidden widget hears of its new size only when it is shown).
void SetGeometry(QWidget* control, const QRect& rect)
{
    control->setGeometry(rect);
    // Only a direct child is taken, so the control's own layout is updated and not one belonging
    // to a widget nested deeper.
    if (auto* inner = control->findChild<ControlLayout*>(QStringLiteral("fwControlLayout"), Qt::FindDirectChildrenOnly))
        inner->Update();
}

} // namespace

// The design size starts as the parent's size at creation, so controls placed before any resize
// keep their rectangles until SetDesignSize changes it.
ControlLayout::ControlLayout(QWidget* parent) : QObject(parent), parent_(parent), design_(parent->size())
{
    setObjectName(QStringLiteral("fwControlLayout"));
    parent->installEventFilter(this);
}

ControlLayout& ControlLayout::For(QWidget* parent)
{
    Q_ASSERT(parent);
    // Returning the existing layout keeps at most one per parent; a new one is owned by the parent
    // as its QObject child.
    if (auto* layout = parent->findChild<ControlLayout*>(QStringLiteral("fwControlLayout"), Qt::FindDirectChildrenOnly))
        return *layout;
    return *new ControlLayout(parent);
}

void ControlLayout::SetDesignSize(const QSize& size)
{
    design_ = size;
    Update();
}

QSize ControlLayout::DesignSize() const
{
    // Example: reference design 800x600, reference now 820x640, parent 700x500 give design
    // 680x460, so the parent counts as grown by 20x40, just as the reference has.
    if (reference_)
        return referenceDesign_ - (reference_->size() - parent_->size());
    return design_;
}

void ControlLayout::SetDesignSizeFollowing(QWidget* reference, const QSize& referenceDesign)
{
    reference_ = reference;
    referenceDesign_ = referenceDesign;
    Update();
}

void ControlLayout::SetCoordinatesOf(QWidget* ancestor)
{
    ancestor_ = ancestor;
    // The offset changes when anything between the parent and the ancestor
    // moves or is resized (the panel places its pages when it lays out).
    for (QWidget* w = parent_->parentWidget(); w && w != ancestor; w = w->parentWidget())
        w->installEventFilter(this);
    Update();
}

QRect ControlLayout::PlacedGeometry(const QRect& placed, Locks locks) const
{
    const QRect r = Geometry(placed, locks, DesignSize(), parent_->size());
    if (!ancestor_)
        return r;
    // Subtracting the parent's offset in the ancestor turns ancestor coordinates into parent
    // coordinates: with the parent at (10,30), left 50 becomes 40.
    return r.translated(-parent_->mapTo(ancestor_.data(), QPoint(0, 0)));
}

void ControlLayout::Place(QWidget* control, int left, int top, int width, int height, Locks locks)
{
    if (!control)
        return;
    // The stored rectangle is relative to parent_, so the control is moved under it first.
    if (control->parentWidget() != parent_)
        control->setParent(parent_);
    const QRect placed(left, top, width, height);
    // Placing a control again replaces its entry instead of adding a second one.
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [control](const Entry& e) { return e.control == control; });
    if (it == entries_.end())
        entries_.push_back({control, placed, locks});
    else
        *it = {control, placed, locks};
    SetGeometry(control, PlacedGeometry(placed, locks));
}

QRect ControlLayout::Geometry(const QRect& placed, Locks locks, const QSize& design, const QSize& now)
{
    // Example: design 400x300, now 500x320 give dx 100 and dy 20; a rectangle (10,10,80,20) locked
    // left and right widens to 180, locked right only moves to left 110.
    const int dx = now.width() - design.width();
    const int dy = now.height() - design.height();
    QRect r = placed;
    // With no right or bottom lock the control keeps its design position and size on that axis;
    // stretched sizes never drop below zero.
    if (locks.right && locks.left)
        r.setWidth(std::max(0, placed.width() + dx));
    else if (locks.right)
        r.moveLeft(placed.left() + dx);
    if (locks.bottom && locks.top)
        r.setHeight(std::max(0, placed.height() + dy));
    else if (locks.bottom)
        r.moveTop(placed.top() + dy);
    return r;
}

void ControlLayout::Update()
{
    // Controls destroyed since they were placed drop out here.
    std::erase_if(entries_, [](const Entry& e) { return e.control.isNull(); });
    for (const Entry& e : entries_)
        SetGeometry(e.control, PlacedGeometry(e.placed, e.locks));
}

bool ControlLayout::eventFilter(QObject* watched, QEvent* event)
{
    // The parent's own resize, and a move or resize of a widget between the parent and the
    // ancestor (filtered since SetCoordinatesOf), trigger a new layout.
    const bool own = watched == parent_ && event->type() == QEvent::Resize;
    const bool between = watched != parent_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize);
    if (own || between)
        Update();
    return QObject::eventFilter(watched, event);
}

void Place(QWidget* control, int left, int top, int width, int height, Locks locks)
{
    // A control without a parent is ignored; otherwise the layout of its current parent is used,
    // and created if needed.
    if (control && control->parentWidget())
        ControlLayout::For(control->parentWidget()).Place(control, left, top, width, height, locks);
}

} // namespace fw
