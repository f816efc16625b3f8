/*
 * Couples a styled text area with a styling bar: font and size menus, bold, italic and underline
 * toggles, and a colour swatch. Actions on the bar change the style of the text's selection.
 * Selection changes and focus gains in the text bring the bar back in step, each part only where
 * it differs from what the bar shows. The swatch paints textFarbe_, which follows the selection
 * and the colour chosen, and FuelleMenues has to run before SetzeSchrift or SetzeGroesse can mark
 * a menu row.
 */
#include "documents/StilLeiste.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/StyledTextArea.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/PopupFueller.h"

#include <QPainter>

namespace {

// The caption is drawn in the style it switches, through a QFont setter such as setBold passed as
// a member pointer. Setting the button to toggle lets it keep a pressed state.
void Zeichen(fw::BevelButton* button, const QString& caption, void (QFont::*stil)(bool))
{
    button->SetCaption(caption);
    QFont font = button->font();
    (font.*stil)(true);
    button->setFont(font);
    button->SetToggles(true);
}

} // namespace

StilLeiste::StilLeiste(const Teile& teile, Farbfeld farbfeld, QObject* parent)
    : QObject(parent), teile_(teile), farbfeld_(farbfeld)
{
    Zeichen(teile_.BoldButton, QStringLiteral("B"), &QFont::setBold);
    Zeichen(teile_.ItalicButton, QStringLiteral("I"), &QFont::setItalic);
    Zeichen(teile_.UnderLineButton, QStringLiteral("U"), &QFont::setUnderline);
    for (fw::BevelButton* menu : {teile_.FontMenuPop, teile_.SizeMenuPop}) {
        menu->SetHasMenu(fw::BevelButton::MenuStyle::Normal);
        menu->SetCaption(QString());
    }
    // The bar's buttons take no focus, so a click on them leaves the keyboard focus, and with it
    // the selection the click acts on, in the text area.
    for (fw::BevelButton* button :
         {teile_.FontMenuPop, teile_.SizeMenuPop, teile_.BoldButton, teile_.ItalicButton, teile_.UnderLineButton})
        button->setFocusPolicy(Qt::NoFocus);

    // The controls' dark looks as they are created: the menu buttons by their
    // enabled state, the toggles by their pressed state, the text area grey
    // with black text.
    DialogHilfsroutinen::SetzeBevelDarkButton(teile_.FontMenuPop);
    DialogHilfsroutinen::SetzeBevelDarkButton(teile_.SizeMenuPop);
    DialogHilfsroutinen::SetzeBevelDarkValue(teile_.BoldButton);
    DialogHilfsroutinen::SetzeBevelDarkValue(teile_.ItalicButton);
    DialogHilfsroutinen::SetzeBevelDarkValue(teile_.UnderLineButton);
    DialogHilfsroutinen::SetzeDarkMode(teile_.Text);

    connect(teile_.Text, &fw::StyledTextArea::SelChange, this, &StilLeiste::SetzeStil);
    connect(teile_.Text, &fw::StyledTextArea::GotFocus, this, &StilLeiste::SetzeStil);
    connect(teile_.FontMenuPop, &fw::BevelButton::Action, this, &StilLeiste::FontMenuPop_Action);
    connect(teile_.SizeMenuPop, &fw::BevelButton::Action, this, &StilLeiste::SizeMenuPop_Action);
    connect(teile_.BoldButton, &fw::BevelButton::Action, this,
            [this] { StilButton_Action(teile_.BoldButton, &fw::StyledTextArea::ToggleSelectionBold); });
    connect(teile_.ItalicButton, &fw::BevelButton::Action, this,
            [this] { StilButton_Action(teile_.ItalicButton, &fw::StyledTextArea::ToggleSelectionItalic); });
    connect(teile_.UnderLineButton, &fw::BevelButton::Action, this,
            [this] { StilButton_Action(teile_.UnderLineButton, &fw::StyledTextArea::ToggleSelectionUnderline); });
    connect(teile_.ColorButton, &fw::Canvas::Paint, this, &StilLeiste::ColorButton_Paint);
    connect(teile_.ColorButton, &fw::Canvas::MouseDown, this, &StilLeiste::ColorButton_MouseDown);
}

QString StilLeiste::GroessenListe()
{
    // SetzeGroesse takes a size's position in this list as its row in the size menu.
    return QStringLiteral("9;10;11;12;13;14;16;18;24;36;48;72");
}

QString StilLeiste::GroessenText(double groesse)
{
    // Uses up to ten significant digits and no trailing zeros: 12.0 gives "12" and 10.5 gives
    // "10.5", the same form as the list entries.
    return QString::number(groesse, 'g', 10);
}

void StilLeiste::FuelleMenues()
{
    Hilfsroutinen::ErstelleBevelSchriftArten(teile_.FontMenuPop);
    Hilfsroutinen::ErstelleBevelSchriftGroessen(teile_.SizeMenuPop);
}

void StilLeiste::SetzeGroesse()
{
    const QString groesse = GroessenText(teile_.Text->SelTextSize());
    // A size of 0 leaves the caption empty. A size outside the list, say 15, shows as the caption
    // but leaves the menu row as it was.
    teile_.SizeMenuPop->SetCaption(groesse == QLatin1String("0") ? QString() : groesse);
    const QStringList felder = GroessenListe().split(QLatin1Char(';'));
    const int zeile = int(felder.indexOf(groesse));
    if (zeile >= 0)
        teile_.SizeMenuPop->SetMenuValue(zeile);
}

void StilLeiste::SetzeSchrift()
{
    const QString schrift = teile_.Text->SelTextFont();
    teile_.FontMenuPop->SetCaption(schrift);
    for (int zeile = 0; zeile < teile_.FontMenuPop->MenuCount(); ++zeile) {
        // Case does not count here. A font that is not among the rows still shows as the caption
        // but marks no row.
        if (teile_.FontMenuPop->MenuRow(zeile).compare(schrift, Qt::CaseInsensitive) == 0) {
            teile_.FontMenuPop->SetMenuValue(zeile);
            return;
        }
    }
}

void StilLeiste::SetzeStil()
{
    fw::StyledTextArea* text = teile_.Text;
    // The size is compared with the caption the menu shows, so the menu is only touched when the
    // size differs.
    if (GroessenText(text->SelTextSize()) != teile_.SizeMenuPop->Caption())
        SetzeGroesse();
    const std::pair<fw::BevelButton*, bool> schalter[] = {
        {teile_.BoldButton, text->SelBold()},
        {teile_.ItalicButton, text->SelItalic()},
        {teile_.UnderLineButton, text->SelUnderline()},
    };
    for (const auto& [button, an] : schalter) {
        if (button->Value() != an) {
            button->SetValue(an);
            // The dark look follows the pressed state, so it is set again after each change.
            DialogHilfsroutinen::SetzeBevelDarkValue(button);
        }
    }
    const QColor farbe = text->SelTextColor();
    if (farbe != textFarbe_) {
        textFarbe_ = farbe;
        teile_.ColorButton->update();
    }
    if (text->SelTextFont().compare(teile_.FontMenuPop->Caption(), Qt::CaseInsensitive) != 0)
        SetzeSchrift();
}

// A menu closed without a choice reports no row: the caption and the text
// stay as they are.
void StilLeiste::FontMenuPop_Action()
{
    fw::BevelButton* menu = teile_.FontMenuPop;
    if (menu->MenuValue() < 0 || menu->MenuValue() >= menu->MenuCount())
        return;
    menu->SetCaption(menu->MenuRow(menu->MenuValue()));
    teile_.Text->SetSelTextFont(menu->Caption());
}

void StilLeiste::SizeMenuPop_Action()
{
    fw::BevelButton* menu = teile_.SizeMenuPop;
    if (menu->MenuValue() < 0 || menu->MenuValue() >= menu->MenuCount())
        return;
    menu->SetCaption(menu->MenuRow(menu->MenuValue()));
    teile_.Text->SetSelTextSize(menu->Caption().toDouble());
}

// The button has flipped its pressed state with the click already.
void StilLeiste::StilButton_Action(fw::BevelButton* button, void (fw::StyledTextArea::*toggle)())
{
    // Only the look is refreshed here; the toggle member named by the caller switches the style of
    // the selection.
    DialogHilfsroutinen::SetzeBevelDarkValue(button);
    (teile_.Text->*toggle)();
}

void StilLeiste::ColorButton_Paint(QPainter& g, const QRect&)
{
    const int breite = teile_.ColorButton->width();
    const int hoehe = teile_.ColorButton->height();
    g.setPen(GlobaleDaten::Schwarz);
    g.setBrush(Qt::NoBrush);
    g.drawRect(0, 0, breite - 1, hoehe - 1);
    // A one-pixel black frame surrounds the inner field. The field is black instead of textFarbe_
    // only for a SchwarzOhneText bar whose text is empty.
    const bool schwarz = farbfeld_ == Farbfeld::SchwarzOhneText && teile_.Text->Text().isEmpty();
    g.fillRect(1, 1, breite - 2, hoehe - 2, schwarz ? GlobaleDaten::Schwarz : textFarbe_);
}

void StilLeiste::ColorButton_MouseDown()
{
    QColor farbe = teile_.Text->SelTextColor();
    // The chooser starts from the selection's colour. When it is cancelled nothing changes;
    // otherwise the selection and the swatch take the chosen colour.
    if (!fw::Seam().ChooseColor(Resourcen::ResTextfarbe(), farbe))
        return;
    teile_.Text->SetSelTextColor(farbe);
    textFarbe_ = farbe;
    teile_.ColorButton->update();
}
