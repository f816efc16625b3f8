#pragma once

#include <QString>

#include <span>

class QLineEdit;
class QWidget;

namespace fw {
class ListBox;
class PopupMenu;
} // namespace fw

// Windows reopen where the user left them: the window base calls these
// routines through the hooks installed here when a window opens and closes,
// and they keep the state in the settings object (GlobaleDaten::VorEin) under
// the window's name. The settings object itself keeps plain values; the forms
// that read into and from controls are here.
namespace FensterRoutinen {

// Installs the window base's state hooks: a window that keeps its rectangle
// loads it with LadeFensterInfo, one that keeps its position with
// LadeDialogInfo, and both store it with SpeichereFensterInfo. Without a
// settings object the hooks do nothing.
void InstalliereFensterZustand();

// Full restore (position and size) and the open flag.
void LadeFensterInfo(QWidget* fenster, const QString& name);
// Position only, and the open flag.
void LadeDialogInfo(QWidget* fenster, const QString& name);
// Stores the rectangle, clears the open flag and hides the window.
void SpeichereFensterInfo(QWidget* fenster, const QString& name);
// Applies the stored column widths, or spreads the list's width evenly.
void SetzeSpaltenWerte(const QString& name, qint64 nummer, fw::ListBox* liste);
// The stored window value n into a text field; the field is left alone when
// none is stored.
void GetFensterWert(const QString& name, qint64 nummer, QLineEdit* feld);
// Selects the row whose index is the stored window value n, or the default
// row when none is stored or the stored value names no row (a number out of
// range, or no number).
void GetFensterWert(const QString& name, qint64 nummer, fw::PopupMenu* popup, int standardZeile);
// Stores the field's text as typed, or the selected row's index in decimal
// (-1 for none), as window value n.
void SetFensterWert(const QString& name, qint64 nummer, const QLineEdit* feld);
void SetFensterWert(const QString& name, qint64 nummer, const fw::PopupMenu* popup);
// A control whose state is one window value: a text field as typed, a popup
// as its selected row, with the row it takes when none is stored.
struct FensterWertFeld {
    FensterWertFeld(QLineEdit* feld) : text(feld) {}
    FensterWertFeld(fw::PopupMenu* popup, int standardZeile) : popup(popup), standardZeile(standardZeile) {}
    QLineEdit* text = nullptr;
    fw::PopupMenu* popup = nullptr;
    int standardZeile = 0;
};
// The window values erste, erste + 1, ... into the controls in order, and
// from them: a dialog keeps one list of its controls for both directions.
void GetFensterWerte(const QString& name, std::span<const FensterWertFeld> felder, qint64 erste = 1);
void SetFensterWerte(const QString& name, std::span<const FensterWertFeld> felder, qint64 erste = 1);
// Stores the list's column widths as window value n.
void SetListenSpalten(const QString& name, qint64 nummer, fw::ListBox* liste);
// White for a valid field, light (or in dark mode dark) red otherwise.
void SetzeTextFehler(QLineEdit* feld, bool gueltig);
// Whether some screen's available area holds the top-left corner; the size
// plays no part.
bool IsInScreen(const qint64& left, const qint64& top, const qint64& width, const qint64& height);

// The column widths text a list gets: the stored text when it fits the
// column count, else the width less 15 spread evenly with the rest on the
// last column.
QString SpaltenBreiten(const QString& gespeichert, int listenBreite, int spalten);

} // namespace FensterRoutinen
