/*
 * Builds and runs the note editor. The constructor lays out and labels the controls, limits the
 * length of title and text, and hands the text area with its menus, toggles and swatch to a
 * StilLeiste, which keeps the bar and the text in step. SetWerte fills the fields before the run,
 * and Event_Open fills the bar's menus and shows the style at the cursor. OK_Action copies the
 * result into the Diag fields and Abbrechen_Action clears them; GetWerte reads only those fields,
 * so the result outlives the controls.
 */
#include "documents/NotizBearbeiten.h"

#include "documents/StilLeiste.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/SpellChecking.h"
#include "platform/controls/StyledTextArea.h"
#include "platform/controls/TextField.h"
#include "platform/text/Texts.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr int TitelLaenge = 250;
constexpr int TextLaenge = 2048;

ZOLVO_TEXT(NotizBearbeiten, ResFenstertitel, "Notice")
ZOLVO_TEXT(NotizBearbeiten, ResTitelDP, "Title:")

} // namespace

const fw::WindowLayout<NotizBearbeiten::Ui> NotizBearbeiten::Layout{
    .key = "NotizBearbeiten",
    .frame = fw::Frame::Modal,
    .size = {591, 297},
    .buttons = Qt::WindowMinimizeButtonHint,
    .controls =
        {
            {&Ui::TitelText, "TitelText", 20, 20, 48, 16},
            {&Ui::Titel, "Titel", 56, 18, 515, 22},
            {&Ui::TextText, "TextText", 20, 82, 48, 16},
            {&Ui::Text, "Text", 56, 80, 515, 159},
            {&Ui::Abbrechen, "Abbrechen", 399, 257, 90, 20},
            {&Ui::OK, "OK", 509, 257, 62, 20},
            {&Ui::FontMenuText, "FontMenuText", 20, 50, 61, 16},
            {&Ui::ColorButtonText, "ColorButtonText", 501, 50, 44, 16},
            {&Ui::ColorButton, "ColorButton", 551, 48, 20, 20},
            {&Ui::UnderLineButton, "UnderLineButton", 455, 48, 20, 20},
            {&Ui::ItalicButton, "ItalicButton", 425, 48, 20, 20},
            {&Ui::BoldButton, "BoldButton", 395, 48, 20, 20},
            {&Ui::SizeMenuText, "SizeMenuText", 256, 50, 55, 16},
            {&Ui::SizeMenuPop, "SizeMenuPop", 317, 48, 43, 20},
            {&Ui::FontMenuPop, "FontMenuPop", 88, 48, 150, 20},
        },
};

NotizBearbeiten::NotizBearbeiten()
{
    // Build creates the controls of Layout into ui_, and every ui_ pointer is null before it, so
    // it comes first.
    Build(Layout, ui_);
    setWindowTitle(ResFenstertitel());
    ui_.TitelText->setText(ResTitelDP());
    ui_.TextText->setText(Resourcen::ResTextDP());
    ui_.FontMenuText->setText(Resourcen::ResSchriftartDP());
    ui_.SizeMenuText->setText(Resourcen::ResGroesseDP());
    ui_.ColorButtonText->setText(Resourcen::ResFarbeDP());
    ui_.SizeMenuText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui_.ColorButtonText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
    ui_.OK->setText(QStringLiteral("OK"));
    // As the default button, OK is pressed by Return in the title field.
    ui_.OK->setDefault(true);

    ui_.Titel->SetMaximumCharacters(TitelLaenge);
    fw::StyledTextArea* text = ui_.Text;
    text->SetMaximumCharacters(TextLaenge);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves the focus on instead of entering a tab character.
    text->setTabChangesFocus(true);
    // The preference decides at opening whether it stays on.
    fw::SetAutomaticSpellChecking(text, true);
    // The selection shows only while the area has the focus.
    QPalette palette = text->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::transparent);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    text->setPalette(palette);

    // The bar is a child of the window and lives as long as it does; it styles the text area
    // through the controls it is given.
    leiste_ = new StilLeiste({text, ui_.FontMenuPop, ui_.SizeMenuPop, ui_.BoldButton, ui_.ItalicButton,
                              ui_.UnderLineButton, ui_.ColorButton},
                             StilLeiste::Farbfeld::Textfarbe, this);

    connect(ui_.OK, &QPushButton::clicked, this, &NotizBearbeiten::OK_Action);
    connect(ui_.Abbrechen, &QPushButton::clicked, this, &NotizBearbeiten::Abbrechen_Action);
    // Escape and a close by the window manager cancel as the button does.
    connect(this, &QDialog::rejected, this, &NotizBearbeiten::Abbrechen_Action);
}

QColor NotizBearbeiten::TextFarbe() const
{
    return leiste_->TextFarbe();
}

void NotizBearbeiten::Event_Open()
{
    // The menus are filled first, since SetzeSchrift and SetzeGroesse look for the cursor's font
    // and size among their rows.
    DialogHilfsroutinen::DialogPrepare(this, ui_.OK, ui_.Abbrechen);
    leiste_->FuelleMenues();
    leiste_->SetzeSchrift();
    leiste_->SetzeGroesse();
    ui_.Titel->setFocus();
}

void NotizBearbeiten::SetWerte(const QString& titel, const QString& text, const QString& styledText)
{
    ui_.Titel->setText(titel);
    // The bar shows the style from the first move of the user's selection
    // on, not from loading.
    const QSignalBlocker still(ui_.Text);
    if (!styledText.isEmpty())
        ui_.Text->SetStyledText(StringUtils::KorrLinuxToRTF(styledText));
    else
        ui_.Text->SetText(text);
}

bool NotizBearbeiten::GetWerte(QString& titel, QString& text, QString& styledText) const
{
    // Only copies the Diag fields, which are empty and DiagOK false unless OK was pressed.
    titel = DiagTitel;
    text = DiagPlainText;
    styledText = DiagStyledText;
    return DiagOK;
}

void NotizBearbeiten::OK_Action()
{
    DiagTitel = ui_.Titel->text();
    DiagPlainText = ui_.Text->Text();
    // The RTF passes through KorrLinuxFromRTF here, as SetWerte passes its input through
    // KorrLinuxToRTF.
    DiagStyledText = StringUtils::KorrLinuxFromRTF(ui_.Text->StyledText());
    DiagOK = true;
    accept();
}

void NotizBearbeiten::Abbrechen_Action()
{
    DiagTitel.clear();
    DiagPlainText.clear();
    DiagStyledText.clear();
    DiagOK = false;
    // This runs twice for the Cancel button: reject() emits rejected, which calls it again. The
    // window is hidden by then, so reject() is not called a second time and the loop ends.
    if (isVisible())
        reject();
}
