#pragma once

#include <QString>

namespace fw {
class BevelButton;
class PopupMenu;
} // namespace fw

// The fillers of the font, size and creator popups and of the font and size
// bevel menus, shared by every window that offers them. The font names are
// gathered once per run into GlobaleDaten::SchriftArten.
namespace Hilfsroutinen {

// "System", a separator and the installed fonts; selects the row of the font
// (without regard to case), else "System".
void ErstellePopSchriftArten(fw::PopupMenu* pop, const QString& schriftArt);
// Optionally "System" and a separator, then the twelve sizes 9 to 72; selects
// the row of the size, else "System" (with it) or "11" (without).
void ErstellePopSchriftGroessen(fw::PopupMenu* pop, qint64 groesse, bool mitSystem);
// Optionally an empty row (tag: empty text), the creators by name (tag: their
// ID), and with the change flag a separator and "Change menu" as last row.
// Selects the first row. A database error reaches the caller.
void ErstellePopErstellerTexte(fw::PopupMenu* pop, bool aendern, bool leerZeile);
// Selects the first row whose tag is the creator ID; none matching: the
// selection stays.
void SetzeErstellerPop(fw::PopupMenu* pop, const QString& erstellerID);
// Append the cached fonts or the twelve sizes to a bevel button's menu.
void ErstelleBevelSchriftArten(fw::BevelButton* bevel);
void ErstelleBevelSchriftGroessen(fw::BevelButton* bevel);

QString ResMenueAendern();

} // namespace Hilfsroutinen
