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
        differences << QStringLiteral("content: table %1, shown %2").arg(Text(window.DesignSize()), Text(content->size()));
    for (const fw::PlacedControl& row : window.Placed().Controls()) {
        const QWidget* control = row.control;
        if (!control) {
            differences << row.name + QStringLiteral(": gone");
            continue;
        }
        if (control->objectName() != row.name)
            differences << row.name + QStringLiteral(": named %1").arg(control->objectName());
        QWidget* parent = control->parentWidget();
        const QSize design = fw::ControlLayout::For(parent).DesignSize();
        const QRect expected = fw::ControlLayout::Geometry(row.rect, row.locks, design, parent->size());
        if (control->geometry() != expected)
            differences << row.name + QStringLiteral(": table %1, shown %2").arg(Text(expected), Text(control->geometry()));
    }
    return differences;
}

} // namespace testsupport
