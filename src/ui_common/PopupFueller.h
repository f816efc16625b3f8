#pragma once

#include <QString>

namespace fw {
class BevelButton;
class PopupMenu;
} // namespace fw

// The fillers of the font, size, creator and category popups and of the font
// and size bevel menus, shared by every window that offers them. The font names are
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
// A category filter of the main list and the charts: an empty row (no
// filter), then the categories of the level (1 to 5) under the category
// chosen in the popup one level up (oben; none at level 1: the top of the
// tree), by name (tag: their number). The row position is kept, not the
// category: a position past the new rows falls back to the empty row, and
// the selection raises the popup's Change, which lets a window refill the
// level below. Enabled only while it offers a category. A database error
// reaches the caller, the popup left as it was.
void ErstellePopKategorien(fw::PopupMenu* pop, int ebene, const fw::PopupMenu* oben);
// Append the cached fonts or the twelve sizes to a bevel button's menu.
void ErstelleBevelSchriftArten(fw::BevelButton* bevel);
void ErstelleBevelSchriftGroessen(fw::BevelButton* bevel);

QString ResMenueAendern();

} // namespace Hilfsroutinen
