/*
 * Keeps child controls anchored to the edges of their parent widget as it resizes. Each parent has
 * one ControlLayout, found again by object name. It records each control's rectangle at a design
 * size together with its edge locks. On every resize of the parent, an event filter recomputes all
 * geometries from the difference between the current size and the design size. The design size can
 * instead follow another widget, so a tab page grows exactly as its panel does.
 */
#include "platform/ControlLayout.h"

#include <QEvent>

#include <algorithm>

namespace fw {

// The design size starts as the parent's size at creation, until SetDesignSize or
// SetDesignSizeFollowing replaces it.
ControlLayout::ControlLayout(QWidget* parent) : QObject(parent), parent_(parent), design_(parent->size())
{
    setObjectName(QStringLiteral("fwControlLayout"));
    parent->installEventFilter(this);
}

ControlLayout& ControlLayout::For(QWidget* parent)
{
    Q_ASSERT(parent);
    // Searching only direct children by the fixed name makes repeated calls for one parent share
    // the same layout.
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
    // Example: the reference is designed at 400x300 and is now 500x350, and the parent is now
    // 480x320. The difference is 20x30, so the design is 380x270 and the parent has grown by
    // 100x50, just like the reference.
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

void ControlLayout::Place(QWidget* control, int left, int top, int width, int height, Locks locks)
{
    if (!control)
        return;
    if (control->parentWidget() != parent_)
        control->setParent(parent_);
    const QRect placed(left, top, width, height);
    // Placing a control again replaces its entry, so each control keeps one rectangle and one set
    // of locks.
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [control](const Entry& e) { return e.control == control; });
    if (it == entries_.end())
        entries_.push_back({control, placed, locks});
    else
        *it = {control, placed, locks};
    control->setGeometry(Geometry(placed, locks, DesignSize(), parent_->size()));
}

QRect ControlLayout::Geometry(const QRect& placed, Locks locks, const QSize& design, const QSize& now)
{
    const int dx = now.width() - design.width();
    const int dy = now.height() - design.height();
    QRect r = placed;
    // Example: placed at x 10 with width 100, design width 400, now 450, so dx is 50. Left and
    // right locks stretch the width to 150; a right lock alone moves x to 60. The width never
    // drops below 0.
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
    const QSize now = parent_->size();
    const QSize design = DesignSize();
    // Controls deleted since they were placed are dropped before the geometries are recomputed.
    std::erase_if(entries_, [](const Entry& e) { return e.control.isNull(); });
    for (const Entry& e : entries_)
        e.control->setGeometry(Geometry(e.placed, e.locks, design, now));
}

bool ControlLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent_ && event->type() == QEvent::Resize)
        Update();
    // The event is passed on and never consumed, so the parent still sees its own resize.
    return QObject::eventFilter(watched, event);
}

void Place(QWidget* control, int left, int top, int width, int height, Locks locks)
{
    // A control without a parent widget is ignored.
    if (control && control->parentWidget())
        ControlLayout::For(control->parentWidget()).Place(control, left, top, width, height, locks);
}

} // namespace fw
