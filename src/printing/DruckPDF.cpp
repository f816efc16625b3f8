/*
 * Shows the PDF export choices and hands them out as the writer's codes. The constructor builds
 * the controls from Layout and fills the fixed popups. Event_Open fills the size popup, then puts
 * the values kept under Schluessel back into the FensterWerte controls, and Event_Close writes
 * them back. OK copies the choices into the Save fields through SpeichereWerte before the dialog
 * closes. Cancel and Escape skip that copy, so GetWerte then returns whatever the Save fields
 * already held.
 */
#include "printing/DruckPDF.h"

#include "foundation/Resourcen.h"
#include "foundation/WertText.h"
#include "platform/controls/PopupMenu.h"
#include "platform/text/Texts.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/PopupFueller.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Key under which the six FensterWerte controls are stored and restored.
const QString Schluessel = QStringLiteral("WertePDF");
constexpr int FeldLaenge = 250;

// By row position of the paper and orientation popups.
const char* const Papiere[] = {"a3", "a4", "a5", "letter", "legal"};
// Indexed by the row of the orientation popup: row 0 "Portrait" gives "p", row 1 "Landscape" gives
// "l".
const char* const Ausrichtungen[] = {"p", "l"};

} // namespace

// The rows are split at "\r", and their order must match Papiere and Ausrichtungen, because
// SpeichereWerte maps by row position, not by text.
ZOLVO_CLASS_TEXT(DruckPDF, ResFensterTitel, "Export to PDF")
ZOLVO_CLASS_TEXT(DruckPDF, ResPapierformatDP, "Paper size:")
ZOLVO_CLASS_TEXT(DruckPDF, ResLinksDP, "Left border:")
ZOLVO_CLASS_TEXT(DruckPDF, ResRandDP, "Border:")
ZOLVO_CLASS_TEXT(DruckPDF, ResPapierformate, "DIN A3\rDIN A4\rDIN A5\rLetter\rLegal")
ZOLVO_CLASS_TEXT(DruckPDF, ResAusrichtungen, "Portrait\rLandscape")
ZOLVO_CLASS_TEXT(DruckPDF, ResAusrichtungDP, "Orientation:")
ZOLVO_CLASS_TEXT(DruckPDF, ResGroesseDP, "Size:")

const fw::WindowLayout<DruckPDF::Ui> DruckPDF::Layout{
    .key = "DruckPDF",
    .frame = fw::Frame::Modal,
    .size = {315, 256},
    .controls =
        {
            {&Ui::PapierformatText, "PapierformatText", 20, 20, 90, 18},
            {&Ui::Papierformat, "Papierformat", 109, 20, 186, 20},
            {&Ui::AusrichtungText, "AusrichtungText", 20, 50, 90, 18},
            {&Ui::Ausrichtung, "Ausrichtung", 109, 50, 186, 20},
            {&Ui::SchriftArtText, "SchriftArtText", 20, 80, 90, 18},
            {&Ui::SchriftArt, "SchriftArt", 109, 80, 186, 20},
            {&Ui::SchriftGroesseText, "SchriftGroesseText", 20, 110, 90, 18},
            {&Ui::SchriftGroesse, "SchriftGroesse", 109, 110, 89, 20},
            {&Ui::BlattRandText, "BlattRandText", 20, 140, 90, 18},
            {&Ui::BlattRand, "BlattRand", 109, 138, 50, 22},
            {&Ui::BlattRandEinheit, "BlattRandEinheit", 165, 140, 40, 18},
            {&Ui::BlattLinksText, "BlattLinksText", 20, 170, 90, 18},
            {&Ui::BlattLinks, "BlattLinks", 109, 168, 50, 22},
            {&Ui::BlattLinksEinheit, "BlattLinksEinheit", 165, 170, 40, 18},
            {&Ui::Abbrechen, "Abbrechen", 92, 216, 90, 20},
            {&Ui::OK, "OK", 217, 216, 78, 20},
        },
};

// Build must run first, because every ui_ pointer stays null until the Layout has created its
// control.
DruckPDF::DruckPDF()
{
    Build(Layout, ui_);
    setWindowTitle(ResFensterTitel());
    ui_.PapierformatText->setText(ResPapierformatDP());
    ui_.AusrichtungText->setText(ResAusrichtungDP());
    ui_.SchriftArtText->setText(Resourcen::ResSchriftartDP());
    ui_.SchriftGroesseText->setText(ResGroesseDP());
    ui_.BlattRandText->setText(ResRandDP());
    ui_.BlattLinksText->setText(ResLinksDP());
    ui_.BlattRandEinheit->setText(Resourcen::ResPixel());
    ui_.BlattLinksEinheit->setText(Resourcen::ResPixel());
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
    ui_.OK->setText(Resourcen::ResOK());
    // Abbrechen is not auto-default, so Return in a border field triggers OK.
    ui_.OK->setDefault(true);
    ui_.Abbrechen->setAutoDefault(false);

    // Row k of the paper popup maps to Papiere[k]: "DIN A4" at row 1 becomes "a4".
    ui_.Papierformat->AddRows(ResPapierformate());
    ui_.Ausrichtung->AddRows(ResAusrichtungen());
    // The writer's core fonts, by their own names.
    for (const char* font : {"Arial", "Courier", "Helvetica", "Times", "Symbol", "ZapfDingbats"})
        ui_.SchriftArt->AddRow(QString::fromLatin1(font));
    // Caps what can be typed into the two border fields.
    for (QLineEdit* feld : {ui_.BlattRand, ui_.BlattLinks})
        feld->setMaxLength(FeldLaenge);

    connect(ui_.OK, &QPushButton::clicked, this, &DruckPDF::OK_Action);
    connect(ui_.Abbrechen, &QPushButton::clicked, this, &DruckPDF::Abbrechen_Action);
}

// The size popup needs its rows before GetFensterWerte runs, because the kept values are put back
// into the controls it lists.
void DruckPDF::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this, ui_.OK, ui_.Abbrechen);
    Hilfsroutinen::ErstellePopSchriftGroessen(ui_.SchriftGroesse, 12, false);
    FensterRoutinen::GetFensterWerte(Schluessel, FensterWerte());
}

void DruckPDF::Event_Close()
{
    // Uses the same FensterWerte list as Event_Open, so each stored value returns to the control
    // it came from.
    FensterRoutinen::SetFensterWerte(Schluessel, FensterWerte());
}

std::array<FensterRoutinen::FensterWertFeld, 6> DruckPDF::FensterWerte() const
{
    // Order is what counts: both storing and restoring walk this list by position, so reordering
    // it moves kept values into other controls.
    return {{{ui_.Papierformat, 1},
             {ui_.Ausrichtung, 0},
             {ui_.SchriftArt, 1},
             {ui_.SchriftGroesse, 1},
             ui_.BlattRand,
             ui_.BlattLinks}};
}

// Escape goes through Abbrechen_Action too, so OKGedrueckt is cleared on every way of cancelling.
void DruckPDF::reject()
{
    Abbrechen_Action();
}

void DruckPDF::OK_Action()
{
    // The values are read while the controls still show the user's choice, before accept() closes
    // the dialog.
    OKGedrueckt = true;
    SpeichereWerte();
    accept();
}

void DruckPDF::Abbrechen_Action()
{
    OKGedrueckt = false;
    // Calls the base QDialog::reject directly, because the overridden reject() would call back
    // into this method.
    QDialog::reject();
}

void DruckPDF::SpeichereWerte()
{
    // A row index outside the table, such as -1 with no row chosen, leaves PapierformatSave
    // unchanged. Row 3 gives "letter".
    const int papier = ui_.Papierformat->ListIndex();
    if (papier >= 0 && papier < int(std::size(Papiere)))
        PapierformatSave = QString::fromLatin1(Papiere[papier]);
    const int ausrichtung = ui_.Ausrichtung->ListIndex();
    if (ausrichtung >= 0 && ausrichtung < int(std::size(Ausrichtungen)))
        AusrichtungSave = QString::fromLatin1(Ausrichtungen[ausrichtung]);
    SchriftArtSave = ui_.SchriftArt->Text();
    // The size comes from the popup's text, not its row index, so a size row "10" yields 10.
    SchriftGroesseSave = WertText::Ganzzahl(ui_.SchriftGroesse->Text());
    BlattRandSave = WertText::Ganzzahl(ui_.BlattRand->text());
    BlattLinksSave = WertText::Ganzzahl(ui_.BlattLinks->text());
}

bool DruckPDF::GetWerte(QString& papier, QString& ausrichtung, QString& schrift, qint64& groesse, qint64& links,
                        qint64& rand) const
{
    // Links is handed out before rand, the reverse of the order in which the Save fields are
    // filled.
    papier = PapierformatSave;
    ausrichtung = AusrichtungSave;
    schrift = SchriftArtSave;
    groesse = SchriftGroesseSave;
    links = BlattLinksSave;
    rand = BlattRandSave;
    return OKGedrueckt;
}

// Only disables the six controls; SpeichereWerte still reads BlattRand and BlattLinks, so their
// kept values are handed out anyway.
void DruckPDF::DisableBorder()
{
    for (QWidget* control : std::initializer_list<QWidget*>{ui_.BlattRandText, ui_.BlattRand, ui_.BlattRandEinheit,
                                                            ui_.BlattLinksText, ui_.BlattLinks, ui_.BlattLinksEinheit})
        control->setEnabled(false);
}
