#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace fw {
class AnyWindow;
class PlacedControls;
} // namespace fw

namespace testsupport {

// Renders the window offscreen into a PNG of its logical size (one pixel per
// point, without the window system's frame). False when it cannot be written.
bool SaveWindowPng(QWidget& window, const QString& path);

// Where the window differs from its layout table, one text per difference:
// a content that is not the table's size (held to the window's minimum and
// maximum size), a control that is gone, misnamed, or not where its row puts
// it (through its locks, for the parent's present size). Empty when the
// window is as its table says. Call it on a window at its design size.
QStringList LayoutDifferences(const fw::AnyWindow& window);
// The controls alone, for a window of any size.
QStringList ControlDifferences(const fw::AnyWindow& window);
// The same for the controls of a window or container, at its present size,
// and for the controls of every container among them ("KatContainer/Kategorie(1)").
QStringList PlacedDifferences(const fw::PlacedControls& placed, const QString& prefix = QString());

} // namespace testsupport
