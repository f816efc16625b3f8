#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <vector>

namespace fw {

// The edges a control is locked to. A control locked left and right grows
// with its window, one locked only right moves with the right edge; the same
// for top and bottom. Locked to neither side it keeps its place.
struct Locks {
    bool left = true;
    bool top = true;
    bool right = false;
    bool bottom = false;
};

// The combinations the layout tables use most; Locks{} is left and top.
inline constexpr Locks LockLeftTopRight{true, true, true, false};
inline constexpr Locks LockLeftTopBottom{true, true, false, true};
inline constexpr Locks LockAll{true, true, true, true};
inline constexpr Locks LockRightTop{false, true, true, false};
inline constexpr Locks LockLeftBottom{true, false, false, true};
inline constexpr Locks LockRightBottom{false, false, true, true};
inline constexpr Locks LockLeftRightBottom{true, false, true, true};

// Places the controls of a window (or container) at the fixed positions and
// sizes of its layout table and keeps their distances to the locked edges
// when the window is resized. One instance per parent, created on first use.
class ControlLayout : public QObject {
    Q_OBJECT
public:
    // The layout of the parent; the parent's size at creation is the size the
    // layout table was drawn for.
    static ControlLayout& For(QWidget* parent);

    // Sets the size the positions refer to (the window's size in its table).
    void SetDesignSize(const QSize& size);
    QSize DesignSize() const;
    // For a parent that keeps a fixed inset inside another widget (the page
    // of a tab panel inside the panel): its design size is the reference's
    // design size less that inset, measured anew at each placement, since the
    // inset is known only once the reference has laid out its parts.
    void SetDesignSizeFollowing(QWidget* reference, const QSize& referenceDesign);
    // For a parent whose placements are written in the coordinates of one of
    // its ancestors (a tab page in a table of window coordinates): each
    // placement takes off the parent's offset in that ancestor, measured
    // anew, since a page's place inside its panel depends on the style and
    // is known only once the panel has laid out its parts.
    void SetCoordinatesOf(QWidget* ancestor);
    // The ancestor whose coordinates the placements are written in; none
    // when they are the parent's own.
    QWidget* CoordinatesOf() const { return ancestor_; }

    void Place(QWidget* control, int left, int top, int width, int height, Locks locks = Locks());
    // Re-applies every placement for the parent's current size.
    void Update();
    // Where a control placed at `placed` lies now, in the parent's own
    // coordinates.
    QRect PlacedGeometry(const QRect& placed, Locks locks) const;

    // Geometry of a control placed at `placed` in a parent drawn at `design`
    // once the parent has the size `now`.
    static QRect Geometry(const QRect& placed, Locks locks, const QSize& design, const QSize& now);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ControlLayout(QWidget* parent);

    struct Entry {
        QPointer<QWidget> control;
        QRect placed;
        Locks locks;
    };
    QWidget* parent_;
    QSize design_;
    QPointer<QWidget> reference_;
    QSize referenceDesign_;
    QPointer<QWidget> ancestor_;
    std::vector<Entry> entries_;
};

// Shorthand for ControlLayout::For(control's parent).Place(...).
void Place(QWidget* control, int left, int top, int width, int height, Locks locks = Locks());

} // namespace fw
