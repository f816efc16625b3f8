#include "support/WindowShots.h"

#include "platform/windows/ControlLayout.h"
#include "platform/windows/Window.h"

namespace testsupport {
namespace {

QString Text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString Text(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Where the table puts a control of a table in window coordinates, in the
// window's content: its row through its locks, inside a group box or
// container from where that parent should be.
QRect ExpectedInContent(const fw::PlacedControls& placed, const fw::PlacedControl& row)
{
    QWidget* parent = row.control->parentWidget();
    const fw::ControlLayout& layout = fw::ControlLayout::For(parent);
    const QRect r = fw::ControlLayout::Geometry(row.rect, row.locks, layout.DesignSize(), parent->size());
    if (row.parent.isEmpty() || layout.CoordinatesOf())
        return r;
    for (const fw::PlacedControl& outer : placed.Controls()) {
        if (outer.name == row.parent && outer.control)
            return r.translated(ExpectedInContent(placed, outer).topLeft());
    }
    return r;
}

} // namespace

bool SaveWindowPng(QWidget& window, const QString& path)
{
    return fw::RenderWindow(window).save(path, "PNG");
}

QStringList LayoutDifferences(const fw::AnyWindow& window)
{
    QStringList differences;
    const QWidget* content = window.Content();
    if (content) {
        // A table drawn below the window's minimum size (the main window)
        // is shown at that minimum.
        const QSize expected = window.DesignSize().expandedTo(content->minimumSize()).boundedTo(content->maximumSize());
        if (content->size() != expected)
            differences << QStringLiteral("content: table %1, shown %2").arg(Text(expected), Text(content->size()));
    }
    return differences + PlacedDifferences(window.Placed());
}

QStringList ControlDifferences(const fw::AnyWindow& window)
{
    return PlacedDifferences(window.Placed());
}

QStringList PlacedDifferences(const fw::PlacedControls& placed, const QString& prefix)
{
    QStringList differences;
    for (const fw::PlacedControl& row : placed.Controls()) {
        const QString name = prefix + row.name;
        const QWidget* control = row.control;
        if (!control) {
            differences << name + QStringLiteral(": gone");
            continue;
        }
        if (control->objectName() != row.name)
            differences << name + QStringLiteral(": named %1").arg(control->objectName());
        // A table in window coordinates is compared in the window's content,
        // so that a tab page's place inside its panel is checked too.
        const bool inWindow = placed.TableCoordinates() == fw::Coordinates::Window;
        const QRect expected =
            inWindow ? ExpectedInContent(placed, row)
                     : fw::ControlLayout::For(control->parentWidget()).PlacedGeometry(row.rect, row.locks);
        const QRect shown =
            inWindow ? QRect(control->mapTo(placed.Content(), QPoint(0, 0)), control->size()) : control->geometry();
        if (shown != expected)
            differences << name + QStringLiteral(": table %1, shown %2").arg(Text(expected), Text(shown));
        // A container's controls follow its own table.
        if (const auto* container = qobject_cast<const fw::Container*>(control))
            differences << PlacedDifferences(container->Placed(), name + QLatin1Char('/'));
    }
    return differences;
}

} // namespace testsupport
