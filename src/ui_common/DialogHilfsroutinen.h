#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>

class QLineEdit;
class QPainter;
class QPushButton;
class QTextEdit;
class QWidget;

namespace fw {
class BevelButton;
class ListBox;
} // namespace fw

// What every window shares when it opens, asks for confirmation, jumps in a
// list, steps a date field or takes its dark look. The module keeps no state.
namespace DialogHilfsroutinen {

// ---- preparation and caution dialogs

// Bevel buttons stop taking the keyboard focus; text fields and text areas
// keep automatic spell checking only while the preference
// "Rechtschreibkorrektur" is on. The buttons are accepted for the callers'
// sake and not looked at.
void DialogPrepare(QWidget* window, QPushButton* button1 = nullptr, QPushButton* button2 = nullptr);

// True when the user pressed the action button. Texts are shown as passed.
bool HazardCaution(const QString& message);
bool HazardCaution(const QString& message, const QString& explanation);
bool HazardCaution(const QString& message, const QString& actionCaption, const QString& cancelCaption);
bool HazardCaution(const QString& message, const QString& explanation, const QString& actionCaption,
                   const QString& cancelCaption);
// 2 action, 1 alternate, 0 cancel.
int HazardCaution(const QString& message, const QString& explanation, const QString& actionCaption,
                  const QString& alternateCaption, const QString& cancelCaption);
// "Do you want to delete the selected entries?" with OK and the dialog's own
// cancel caption.
bool HazardLoeschen();
QString ResLoeschMeldung();

// ---- list and date-field helpers

// Scrolls the list to the first row whose first cell begins with the key
// (letter case ignored); the selection stays. False when no row matches.
bool ListSprung(const QString& key, fw::ListBox* list);
// Menu-shortcut modifier with the up (30) or down (31) arrow moves the field's
// date one calendar day; an empty field gets today. False for any other key.
bool AendereDatum(const QString& key, QLineEdit* field);
// Fills even rows (0, 2, ...) with the list colour while the preference
// "ListHintergrund" is on. g is moved to the cell's top left corner.
void SchreibeListenHintergrund(QPainter& g, const QSize& size, int row);
// The font of the lists on the screen: the preferences' font ("System" is
// the application's) and size (0 the application's).
QFont ListenSchrift();

// ---- dark-mode looks (nothing happens in the light appearance)

void SetzeDarkMode(QTextEdit* area);
void SetzeBevelDarkIcon(fw::BevelButton* button, const QPixmap& picture);
void SetzeBevelDarkValue(fw::BevelButton* button);  // background by the pressed state
void SetzeBevelDarkButton(fw::BevelButton* button); // background by the enabled state
// The background picture name for a button size and state ("Enabled22x22"),
// empty for a size without pictures.
QString BevelHintergrund(const QSize& size, bool on);
QString ResBevelGroesseUnbekannt();

} // namespace DialogHilfsroutinen
