/*
 * Builds a window's controls from the rows of a layout table. Each row names a control and gives
 * its design rectangle, its edge locks and, optionally, the earlier row (and tab page) it lies
 * inside. PlacedControls keeps the rows in order of addition. ParentFor picks the widget a new
 * control must be created in, and Add then places that control through the parent's ControlLayout.
 */
#include "platform/ControlTable.h"

#include <QTabWidget>

#include <algorithm>

namespace fw {

void PlacedControls::Start(QWidget* content, const QSize& design)
{
    content_ = content;
    design_ = design;
    ControlLayout::For(content).SetDesignSize(design);
}

QWidget* PlacedControls::Find(const QString& name) const
{
    // With duplicate names, the first row added wins.
    for (const PlacedControl& placed : controls_) {
        if (placed.name == name)
            return placed.control;
    }
    return nullptr;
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
        // Missing pages up to the wanted index are created with empty titles; page 2 on an empty
        // panel adds pages 0, 1 and 2. Each page's design size follows the panel's, taken from the
        // panel row's rectangle.
        while (panel->count() <= inside.page) {
            auto* page = new QWidget;
            panel->addTab(page, QString());
            ControlLayout::For(page).SetDesignSizeFollowing(panel, it->rect.size());
        }
        return panel->widget(inside.page);
    }
    // A plain parent takes its row's rectangle size as its design size, so the controls inside it
    // anchor to that size.
    ControlLayout::For(parent).SetDesignSize(it->rect.size());
    return parent;
}

void PlacedControls::Add(const QString& name, QWidget* control, const QRect& rect, Locks locks, const Inside& inside)
{
    control->setObjectName(name);
    // The control must already be a child of the widget ParentFor returned; the layout of that
    // widget places it.
    ControlLayout::For(control->parentWidget())
        .Place(control, rect.left(), rect.top(), rect.width(), rect.height(), locks);
    controls_.push_back(
        {name, rect, locks, inside.parent ? QString::fromUtf8(inside.parent) : QString(), inside.page, control});
}

Container::Container(QWidget* parent) : QWidget(parent) {}

void Container::Start(const QSize& design)
{
    // Resizing to the design size first makes the current size equal the design size, so controls
    // start exactly as placed.
    resize(design);
    placed_.Start(this, design);
}

} // namespace fw
