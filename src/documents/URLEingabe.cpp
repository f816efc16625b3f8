/*
 * Builds the "Enter URL" dialog from its layout table, caps its three fields and keeps the title
 * in step with the address as it changes. The confirmed values live in the Diag fields, not in the
 * controls, so GetWerte can read them after the dialog has closed. OK copies the three fields and
 * sets DiagOK before accept(). Cancel, Escape and a close by the window manager all end in
 * Abbrechen_Action, which empties the copies and clears the flag. GetWerte therefore yields empty
 * strings and false unless OK was the last thing done.
 */
#include "documents/URLEingabe.h"

#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/controls/TextField.h"
#include "platform/text/Texts.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The most characters each of the three text fields takes, set once in the constructor.
constexpr int FeldLaenge = 250;

ZOLVO_TEXT(URLEingabe, ResFenstertitel, "Enter URL")
ZOLVO_TEXT(URLEingabe, ResTitelDP, "Title:")
ZOLVO_TEXT(URLEingabe, ResURLDP, "URL:")

} // namespace

const fw::WindowLayout<URLEingabe::Ui> URLEingabe::Layout{
    .key = "URLEingabe",
    .frame = fw::Frame::Modal,
    .size = {445, 171},
    .buttons = Qt::WindowMinimizeButtonHint,
    .controls =
        {
            {&Ui::TitelText, "TitelText", 20, 20, 48, 16},
            {&Ui::Titel, "Titel", 57, 18, 368, 22},
            {&Ui::UrlText, "UrlText", 20, 50, 48, 16},
            {&Ui::URL, "URL", 57, 48, 368, 22},
            {&Ui::TextText, "TextText", 20, 80, 48, 16},
            {&Ui::Text, "Text", 57, 78, 368, 22},
            {&Ui::Abbrechen, "Abbrechen", 253, 131, 90, 20},
            {&Ui::OK, "OK", 363, 131, 62, 20},
        },
};

URLEingabe::URLEingabe()
{
    Build(Layout, ui_);
    setWindowTitle(ResFenstertitel());
    ui_.TitelText->setText(ResTitelDP());
    ui_.UrlText->setText(ResURLDP());
    ui_.TextText->setText(Resourcen::ResTextDP());
    for (fw::TextField* feld : {ui_.Titel, ui_.URL, ui_.Text})
        feld->SetMaximumCharacters(FeldLaenge);
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
    ui_.OK->setText(QStringLiteral("OK"));
    ui_.OK->setDefault(true);

    // textChanged fires on every change of the address, including a change made in code, so the
    // title is rewritten each time.
    connect(ui_.URL, &QLineEdit::textChanged, this, &URLEingabe::URL_TextChange);
    connect(ui_.OK, &QPushButton::clicked, this, &URLEingabe::OK_Action);
    connect(ui_.Abbrechen, &QPushButton::clicked, this, &URLEingabe::Abbrechen_Action);
    // Escape and a close by the window manager cancel as the button does.
    connect(this, &QDialog::rejected, this, &URLEingabe::Abbrechen_Action);
}

void URLEingabe::Event_Open()
{
    // Event_Open readies the OK and Cancel buttons through the shared helper before the address
    // gets the focus.
    DialogHilfsroutinen::DialogPrepare(this, ui_.OK, ui_.Abbrechen);
    // The address is typed first, although the title comes first on Tab.
    ui_.URL->setFocus();
}

// Every change of the address, typed or pasted, replaces the title: an
// address too short for a title empties one the user typed.
void URLEingabe::URL_TextChange()
{
    QString titel;
    // The title starts empty and is filled only by URL2Titel through its out-parameter, so
    // whatever it leaves there replaces the title field.
    StringUtils::URL2Titel(ui_.URL->text(), titel);
    ui_.Titel->setText(titel);
}

void URLEingabe::OK_Action()
{
    // All three values are copied before accept() closes the window; GetWerte reads these copies,
    // never the fields.
    DiagTitel = ui_.Titel->text();
    DiagURL = ui_.URL->text();
    DiagText = ui_.Text->text();
    DiagOK = true;
    accept();
}

void URLEingabe::Abbrechen_Action()
{
    DiagTitel.clear();
    DiagURL.clear();
    DiagText.clear();
    DiagOK = false;
    // Clicking Cancel calls reject(), which hides the dialog and emits rejected; that runs this
    // method a second time. The dialog is hidden by then, so reject() is not called again.
    if (isVisible())
        reject();
}

// The out-parameters are filled whatever the result, with empty strings after a cancel.
bool URLEingabe::GetWerte(QString& titel, QString& text, QString& adresse) const
{
    titel = DiagTitel;
    text = DiagText;
    adresse = DiagURL;
    return DiagOK;
}
