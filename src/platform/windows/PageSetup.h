#pragma once

#include <QPageLayout>
#include <QString>

#include <optional>

class QPrinter;

// The page setup the user confirmed in the page-setup dialog, kept as a text
// in the settings ("Papierformat") and read back by the next page setup and
// by printing. The text is our own, one "key: value" line each, in this order:
//
//   Zolvo page setup 1
//   printer: <printer name, may be empty>
//   size: <page size key as QPageSize::key gives it, e.g. A4 or Letter>
//         or: custom <width> <height>   (in the units below)
//   orientation: portrait | landscape
//   units: millimeter | point | inch | pica | didot | cicero
//   margins: <left> <top> <right> <bottom>
//
// Numbers are written with a full stop and read the same way. The text comes
// from the database, so the reader takes any text: whatever is not such a
// setup, or names an impossible page (no size, negative or non-finite
// numbers, margins that leave no printable area), gives none.
namespace fw {

struct PageSetup {
    QString printerName;
    QPageLayout layout;
};

QString WritePageSetup(const PageSetup& setup);
std::optional<PageSetup> ReadPageSetup(const QString& text);

// The printer's setup, and a setup put on a printer (its printer name only
// when such a printer exists here).
PageSetup PageSetupOf(const QPrinter& printer);
void ApplyPageSetup(const PageSetup& setup, QPrinter& printer);

} // namespace fw
