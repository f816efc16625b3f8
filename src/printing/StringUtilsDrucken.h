#pragma once

#include <QString>

class SeitenGrafik;
class rada;

// The text operations of the list printing: every text of a printed page
// goes through them. With a PDF writer the text goes into the writer's
// current page and the page graphics only measures (the writer works in the
// page graphics' units, points); without one it is drawn on the page
// graphics. x and y are page units from the top left corner, y the baseline.
// Afterwards the page graphics is not bold, and the writer's font is the page
// graphics' font without bold.
namespace StringUtils {

// x is the text's left end.
void PrintStringLeft(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool shorten,
                     bool bold);
// Shortened to width.
void PrintStringLeft(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool bold);
// Whole.
void PrintStringLeft(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, bool bold);

// x is the text's right end.
void PrintStringRight(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool shorten,
                      bool bold);
void PrintStringRight(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool bold);
void PrintStringRight(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, bool bold);

// x is the text's middle; an odd width leaves the position on a half unit.
void PrintStringCenter(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool shorten,
                       bool bold);
void PrintStringCenter(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, qint64 width, bool bold);
void PrintStringCenter(SeitenGrafik& g, rada* pdf, const QString& text, qint64 x, qint64 y, bool bold);

// The text, or when it is wider than width on g its longest beginning
// followed by "..." that fits; "..." when none does (also when "..." itself
// is wider); the empty text for a width of 0 or less. Widths are measured in
// g's current font and truncated toward zero; lengths count characters.
QString TextKuerzen(SeitenGrafik& g, const QString& text, qint64 width);

// The writer's font becomes g's: its name, "B" when g is bold, its size
// truncated to a whole number.
void SetzePDFSchriftart(rada& pdf, SeitenGrafik& g);

} // namespace StringUtils
