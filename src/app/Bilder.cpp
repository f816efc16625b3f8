/*
 * Defines every picture accessor declared in Bilder.h with one macro. Each function is a single
 * call to fw::ResourcePicture with the function's own name as a string, so the file gives each
 * function its picture's name and nothing more.
 */
#include "app/Bilder.h"

#include "platform/windows/Pictures.h"

namespace Bilder {

// Each accessor is the picture of its own name.
#define BILDER_ACCESSOR(name)                                                                                          \
    QPixmap name()                                                                                                     \
    {                                                                                                                  \
        return fw::ResourcePicture(QStringLiteral(#name));                                                             \
    }

// The stringized accessor name is the whole key. Renaming an accessor here also renames the
// resource it asks for, so each name must match its picture exactly; Disabled18x18 asks for
// "Disabled18x18".
BILDER_ACCESSOR(Disabled18x18)
BILDER_ACCESSOR(Disabled20x20)
BILDER_ACCESSOR(Disabled22x18)
BILDER_ACCESSOR(Disabled22x22)
BILDER_ACCESSOR(Disabled26x18)
BILDER_ACCESSOR(Disabled43x20)
BILDER_ACCESSOR(Disabled80x20)
BILDER_ACCESSOR(Disabled150x20)
BILDER_ACCESSOR(Enabled18x18)
BILDER_ACCESSOR(Enabled20x20)
BILDER_ACCESSOR(Enabled22x18)
BILDER_ACCESSOR(Enabled22x22)
BILDER_ACCESSOR(Enabled26x18)
BILDER_ACCESSOR(Enabled43x20)
BILDER_ACCESSOR(Enabled80x20)
BILDER_ACCESSOR(Enabled150x20)
BILDER_ACCESSOR(KalenderIcon)
BILDER_ACCESSOR(KalenderIconDark)
BILDER_ACCESSOR(Linkspfeil)
BILDER_ACCESSOR(LinkspfeilDark)
BILDER_ACCESSOR(Rechtspfeil)
BILDER_ACCESSOR(RechtspfeilDark)
BILDER_ACCESSOR(LinksPfeilGross)
BILDER_ACCESSOR(LinksPfeilGrossDark)
BILDER_ACCESSOR(RechtsPfeilGross)
BILDER_ACCESSOR(RechtsPfeilGrossDark)
BILDER_ACCESSOR(SchriftzugMac)
BILDER_ACCESSOR(SchriftzugX)
BILDER_ACCESSOR(SchriftzugWin)
BILDER_ACCESSOR(SchriftzugLin)
BILDER_ACCESSOR(SchriftzugStore)

#undef BILDER_ACCESSOR

} // namespace Bilder
