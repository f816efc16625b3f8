#pragma once

#include <memory>

class QLineEdit;
class QTextEdit;

namespace fw {
class MenuItem;
}

// Context menus of text fields, text areas and lists, and the program's own
// cut. Windows call the menus from the mouse-down handlers of their controls;
// nothing is kept between calls.
namespace CMRoutinen {

// Tags of the entries; the menu bar's own items carry none (0).
constexpr int TagAusschneiden = 1;
constexpr int TagKopieren = 2;
constexpr int TagEinsetzen = 3;
constexpr int TagEinfuegen = 201;
constexpr int TagAendern = 202;
constexpr int TagLoeschen = 203;
constexpr int TagKopierenListe = 204;

// Edit menu for a text field or area; with the flag the application's
// standard commands follow. Does nothing unless the click is contextual.
void CMEditDialog(QLineEdit* field, bool mitStandard);
void CMEditDialog(QTextEdit* area, bool mitStandard);
void CMEditDialog(QLineEdit* field);
void CMEditDialog(QTextEdit* area);
// Edit entries only, for fields of modal windows.
void CMEditModal(QLineEdit* field);

// List menu with the commands whose flags are true, then the standard
// commands. Returns the chosen command's tag (201 insert, 202 change, 203
// delete, 204 copy), 0 for a standard command or no choice.
int CMListe(bool einfuegen, bool aendern, bool loeschen, bool kopieren);

// Appends Cut, Copy and "Insert" with their shortcuts, enabling and tags.
void EintraegeBearbeiten(QLineEdit* field, fw::MenuItem& root);
void EintraegeBearbeiten(QTextEdit* area, fw::MenuItem& root);
// Appends the menu bar's print, import, export, find, chart, web, About and
// Quit items, after a separator when the root holds entries already.
void EintraegeStandard(fw::MenuItem& root);

// Puts the selection on the clipboard and takes it out of the text.
void ClipboardAusschneiden(QLineEdit* field);
void ClipboardAusschneiden(QTextEdit* area);
bool ClipboardTextAvailable();

} // namespace CMRoutinen
