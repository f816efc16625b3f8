#pragma once

#include <QPixmap>

// The program's pictures: each accessor returns "<its name>.png" of the
// resources folder, read on first use and kept for the rest of the run; a
// null picture while the file does not load (looked for again next time).
// tools/make_pictures.py draws the files.
namespace Bilder {

QPixmap Disabled18x18();
QPixmap Disabled20x20();
QPixmap Disabled22x18();
QPixmap Disabled22x22();
QPixmap Disabled26x18();
QPixmap Disabled43x20();
QPixmap Disabled80x20();
QPixmap Disabled150x20();
QPixmap Enabled18x18();
QPixmap Enabled20x20();
QPixmap Enabled22x18();
QPixmap Enabled22x22();
QPixmap Enabled26x18();
QPixmap Enabled43x20();
QPixmap Enabled80x20();
QPixmap Enabled150x20();
QPixmap KalenderIcon();
QPixmap KalenderIconDark();
QPixmap Linkspfeil();
QPixmap LinkspfeilDark();
QPixmap Rechtspfeil();
QPixmap RechtspfeilDark();
QPixmap LinksPfeilGross();
QPixmap LinksPfeilGrossDark();
QPixmap RechtsPfeilGross();
QPixmap RechtsPfeilGrossDark();
QPixmap SchriftzugMac();
QPixmap SchriftzugX();
QPixmap SchriftzugWin();
QPixmap SchriftzugLin();
QPixmap SchriftzugStore();

} // namespace Bilder
