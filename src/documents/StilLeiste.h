#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class QPainter;
class QRect;

namespace fw {
class BevelButton;
class Canvas;
class StyledTextArea;
} // namespace fw

// The styling bar above a styled text area: a font menu, a size menu, the
// toggles B, I and U and a colour swatch. It applies what the user chooses
// to the area's selection and mirrors the selection's style back into its
// controls. The note editor and the entry editor show the same bar; each
// window places the controls from its own layout table and hands them over:
//
//   bar_ = new StilLeiste({ui_.Text, ui_.FontMenuPop, ui_.SizeMenuPop, ui_.BoldButton,
//                          ui_.ItalicButton, ui_.UnderLineButton, ui_.ColorButton},
//                         StilLeiste::Farbfeld::SchwarzOhneText, this);
//   ...
//   void Event_Open() { ...; bar_->FuelleMenues(); }
//
// At construction the bar sets its controls up (toggling B, I, U with their
// captions, the two drop-down menus, no keyboard focus) and gives them and
// the text area their dark-mode looks; it then follows the area's selection
// changes and focus (SetzeStil). The windows fill the menus when they open.
// The bar keeps no state beyond its controls and TextFarbe and stores
// nothing. The window's other handlers of the text area (keys, context menu)
// are the window's own.
class StilLeiste : public QObject {
    Q_OBJECT
public:
    struct Teile {
        fw::StyledTextArea* Text = nullptr;
        fw::BevelButton* FontMenuPop = nullptr; // 150 x 20, drop-down menu of the installed fonts
        fw::BevelButton* SizeMenuPop = nullptr; // 43 x 20, drop-down menu of the twelve sizes
        fw::BevelButton* BoldButton = nullptr;  // 20 x 20 each
        fw::BevelButton* ItalicButton = nullptr;
        fw::BevelButton* UnderLineButton = nullptr;
        fw::Canvas* ColorButton = nullptr; // 20 x 20, the swatch
    };

    // What the swatch shows: always TextFarbe (note editor), or black while
    // the text area is empty (entry editor).
    enum class Farbfeld { Textfarbe, SchwarzOhneText };

    StilLeiste(const Teile& teile, Farbfeld farbfeld, QObject* parent);

    // Fills the font menu (the installed fonts, no "System" row) and the size
    // menu (9 to 72). Once per window, when it opens.
    void FuelleMenues();

    // The size menu's caption and marked row from the selection's size: an
    // empty caption for the size 0; a size not in the menu is shown as its
    // number and leaves the marked row.
    void SetzeGroesse();
    // The font menu's caption from the selection's font, whatever it is; the
    // first row equal to it without regard to case is marked.
    void SetzeSchrift();
    // The whole bar in line with the selection: size, bold, italic,
    // underline, colour and font, each written only where it differs.
    void SetzeStil();

    // The colour the swatch shows: black at the start, then the selection's
    // colour (SetzeStil) or the colour chosen with the swatch.
    QColor TextFarbe() const { return textFarbe_; }

    // The size as the size menu's caption text: decimal digits without
    // trailing zeros ("12", "10.5", "0").
    static QString GroessenText(double groesse);
    // The sizes of the size menu, "9;10;11;12;13;14;16;18;24;36;48;72".
    static QString GroessenListe();

private:
    void FontMenuPop_Action();
    void SizeMenuPop_Action();
    void StilButton_Action(fw::BevelButton* button, void (fw::StyledTextArea::*toggle)());
    void ColorButton_Paint(QPainter& g, const QRect& area);
    void ColorButton_MouseDown();

    Teile teile_;
    Farbfeld farbfeld_;
    QColor textFarbe_{0, 0, 0};
};
