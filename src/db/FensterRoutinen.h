#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace fw {
class ListBox;
}

// Windows reopen where the user left them: the open and close events of the
// windows call these routines, which keep the state in the settings object
// (GlobaleDaten::VorEin) under the window's name.
namespace FensterRoutinen {

// Full restore (position and size) and the open flag.
void LadeFensterInfo(QWidget* fenster, const QString& name);
// Position only, and the open flag.
void LadeDialogInfo(QWidget* fenster, const QString& name);
// Stores the rectangle, clears the open flag and hides the window.
void SpeichereFensterInfo(QWidget* fenster, const QString& name);
// Applies the stored column widths, or spreads the list's width evenly.
void SetzeSpaltenWerte(const QString& name, qint64 nummer, fw::ListBox* liste);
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
