#include "support/WindowShots.h"

#include "platform/ControlLayout.h"
#include "platform/Window.h"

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

} // namespace

bool SaveWindowPng(QWidget& window, const QString& path)
{
    return fw::RenderWindow(window).save(path, "PNG");
}

QStringList LayoutDifferences(const fw::AnyWindow& window)
{
    QStringList differences;
    const QWidget* content = window.Content();
    if (content && content->size() != window.DesignSize())
        differences
            << QStringLiteral("content: table %1, shown %2").arg(Text(window.DesignSize()), Text(content->size()));
    return differences + PlacedDifferences(window.Placed());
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
        QWidget* parent = control->parentWidget();
        const QSize design = fw::ControlLayout::For(parent).DesignSize();
        const QRect expected = fw::ControlLayout::Geometry(row.rect, row.locks, design, parent->size());
        if (control->geometry() != expected)
            differences << name + QStringLiteral(": table %1, shown %2").arg(Text(expected), Text(control->geometry()));
        // A container's controls follow its own table.
        if (const auto* container = qobject_cast<const fw::Container*>(control))
            differences << PlacedDifferences(container->Placed(), name + QLatin1Char('/'));
    }
    return differences;
}

} // namespace testsupport
