/*
 * Runs the Print dialog of the CUPS route: paper size and resolution popups, four pixel numbers
 * derived from them, and the two shell command templates from the settings. Opening restores the
 * last popup rows and numbers under the key WerteCUPS, then loads the templates. OK copies the
 * choices into the ...Save members, writes both templates to the settings and notes a changed
 * template as confirmed through CUPSBefehle. Cancel, Escape and the close button only clear
 * OKGedrueckt. Afterwards the caller reads the result through either GetWerte, whose return value
 * says whether OK was pressed.
 */
#include "printing/DruckCUPS.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/WertText.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/PopupMenu.h"
#include "platform/text/Texts.h"
#include "printing/CUPSBefehle.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/FensterRoutinen.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Key under which FensterRoutinen keeps the two popup rows and the four numbers between openings
// of the dialog.
const QString Schluessel = QStringLiteral("WerteCUPS");
// Longest text that each of the six line edits accepts, numbers and command templates alike.
constexpr int FeldLaenge = 250;

// By row position of the paper popup: the media name and the page in points.
struct Papier {
    const char* media;
    qint64 breite;
    qint64 hoehe;
};
// Sizes are in points of 1/72 inch.
constexpr Papier Papiere[] = {{"A4", 595, 842}, {"Letter", 612, 792}};

// By row position of the resolution popup: dots per inch, and the whole
// pixels per point at that resolution.
struct Aufloesung {
    qint64 dpi;
    qint64 faktor;
};
constexpr Aufloesung Aufloesungen[] = {{150, 2}, {300, 4}, {600, 8}};

// Looks up a popup row in a table. A row outside the table, such as -1 when nothing is selected,
// gives nullptr, and callers treat that as no choice.
template <class T, std::size_t N> const T* Zeile(const T (&tabelle)[N], int zeile)
{
    return zeile >= 0 && zeile < int(N) ? &tabelle[zeile] : nullptr;
}

} // namespace

// The \r-separated rows of ResPapierFormate and ResAufloesungen must keep the order of Papiere and
// Aufloesungen, since rows are matched to the tables by position alone.
ZOLVO_CLASS_TEXT(DruckCUPS, ResFensterTitel, "Print")
ZOLVO_CLASS_TEXT(DruckCUPS, ResPapierformatDP, "Paper size:")
ZOLVO_CLASS_TEXT(DruckCUPS, ResPapierFormate, "DIN A4\rLetter")
ZOLVO_CLASS_TEXT(DruckCUPS, ResAufloesungDP, "Resolution:")
ZOLVO_CLASS_TEXT(DruckCUPS, ResAufloesungen, "150 dpi\r300 dpi\r600 dpi")
ZOLVO_CLASS_TEXT(DruckCUPS, ResRandDP, "Border:")
ZOLVO_CLASS_TEXT(DruckCUPS, ResLinksDP, "Left:")
ZOLVO_CLASS_TEXT(DruckCUPS, ResBreiteDP, "Width:")
ZOLVO_CLASS_TEXT(DruckCUPS, ResHoeheDP, "Height:")
ZOLVO_CLASS_TEXT(DruckCUPS, ResDetailsDP, "Details:")
ZOLVO_CLASS_TEXT(DruckCUPS, ResDruckParameterDP, "Parameter for Printing:")
ZOLVO_CLASS_TEXT(DruckCUPS, ResDruckenDP, "Print:")
ZOLVO_CLASS_TEXT(DruckCUPS, ResLoeschenDP, "Delete:")

DruckCUPS::PixelText::PixelText(QWidget* parent) : SetMember(parent, fw::ControlIndex{0})
{
    setText(Resourcen::ResPixel());
}

// The children of the two group boxes lie relative to their box: Detailbox
// at (20, 80), Detailbox1 at (20, 179) of the content.
const fw::WindowLayout<DruckCUPS::Ui> DruckCUPS::Layout{
    .key = "DruckCUPS",
    .frame = fw::Frame::Modal,
    .size = {359, 337},
    .controls =
        {
            {&Ui::PapierformatText, "PapierformatText", 20, 20, 91, 18},
            {&Ui::Papierformat, "Papierformat", 109, 20, 142, 20},
            {&Ui::DruckAufloesungText, "DruckAuflösungText", 20, 50, 91, 18},
            {&Ui::DruckAufloesung, "DruckAufloesung", 109, 50, 142, 20},
            {&Ui::Detailbox, "Detailbox", 20, 80, 319, 87},
            {&Ui::RandText, "RandText", 9, 30, 54, 18, {}, {"Detailbox"}},
            {&Ui::Rand, "Rand", 60, 28, 50, 22, {}, {"Detailbox"}},
            {&Ui::PixelText, 0, "PixelText", 117, 30, 35, 18, {}, {"Detailbox"}},
            {&Ui::LinksText, "LinksText", 9, 60, 39, 18, {}, {"Detailbox"}},
            {&Ui::Links, "Links", 60, 58, 50, 22, {}, {"Detailbox"}},
            {&Ui::PixelText, 1, "PixelText", 117, 60, 35, 18, {}, {"Detailbox"}},
            {&Ui::BreiteText, "BreiteText", 169, 30, 42, 18, {}, {"Detailbox"}},
            {&Ui::Breite, "Breite", 215, 28, 50, 22, {}, {"Detailbox"}},
            {&Ui::PixelText, 2, "PixelText", 272, 30, 35, 18, {}, {"Detailbox"}},
            {&Ui::HoeheText, "HoeheText", 169, 60, 42, 18, {}, {"Detailbox"}},
            {&Ui::Hoehe, "Hoehe", 215, 58, 50, 22, {}, {"Detailbox"}},
            {&Ui::PixelText, 3, "PixelText", 272, 60, 35, 18, {}, {"Detailbox"}},
            {&Ui::Abbrechen, "Abbrechen", 136, 297, 90, 20},
            {&Ui::OK, "OK", 261, 297, 78, 20},
            {&Ui::Detailbox1, "Detailbox1", 20, 179, 319, 87},
            {&Ui::DruckParaText, "DruckParaText", 9, 27, 62, 18, {}, {"Detailbox1"}},
            {&Ui::DruckPara, "DruckPara", 70, 25, 218, 22, {}, {"Detailbox1"}},
            {&Ui::LoeschParaText, "LoeschParaText", 9, 57, 62, 18, {}, {"Detailbox1"}},
            {&Ui::LoeschPara, "LoeschPara", 70, 55, 218, 22, {}, {"Detailbox1"}},
            {&Ui::DruckParaStandard, "DruckParaStandard", 293, 27, 18, 18, {}, {"Detailbox1"}},
            {&Ui::LoeschParaStandard, "LoeschParaStandard", 293, 56, 18, 18, {}, {"Detailbox1"}},
        },
};

// Builds the controls from Layout, gives them their texts and starts both popups on their first
// row, so SetDetail has a row to derive from before any stored row is restored.
DruckCUPS::DruckCUPS()
{
    Build(Layout, ui_);
    setWindowTitle(ResFensterTitel());
    ui_.PapierformatText->setText(ResPapierformatDP());
    ui_.DruckAufloesungText->setText(ResAufloesungDP());
    ui_.Detailbox->setTitle(ResDetailsDP());
    ui_.RandText->setText(ResRandDP());
    ui_.LinksText->setText(ResLinksDP());
    ui_.BreiteText->setText(ResBreiteDP());
    ui_.HoeheText->setText(ResHoeheDP());
    for (PixelText* pixel : ui_.PixelText)
        pixel->setText(Resourcen::ResPixel());
    ui_.Detailbox1->setTitle(ResDruckParameterDP());
    ui_.DruckParaText->setText(ResDruckenDP());
    ui_.LoeschParaText->setText(ResLoeschenDP());
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
    ui_.OK->setText(Resourcen::ResOK());
    ui_.OK->setDefault(true);
    ui_.Abbrechen->setAutoDefault(false);
    // The two small S buttons put the program's standard command back into the field beside them.
    for (fw::BevelButton* knopf : {ui_.DruckParaStandard, ui_.LoeschParaStandard}) {
        knopf->SetCaption(QStringLiteral("S"));
        QFont font = knopf->font();
        font.setPointSize(8);
        knopf->setFont(font);
    }

    ui_.Papierformat->AddRows(ResPapierFormate());
    ui_.DruckAufloesung->AddRows(ResAufloesungen());
    ui_.Papierformat->SetListIndex(0);
    ui_.DruckAufloesung->SetListIndex(0);
    for (QLineEdit* feld : {ui_.Rand, ui_.Links, ui_.Breite, ui_.Hoehe, ui_.DruckPara, ui_.LoeschPara})
        feld->setMaxLength(FeldLaenge);

    // Changing either popup recomputes all four numbers and overwrites whatever was typed into
    // them.
    connect(ui_.Papierformat, &fw::PopupMenu::Change, this, &DruckCUPS::Papierformat_Change);
    connect(ui_.DruckAufloesung, &fw::PopupMenu::Change, this, &DruckCUPS::DruckAufloesung_Change);
    connect(ui_.Abbrechen, &QPushButton::clicked, this, &DruckCUPS::Abbrechen_Action);
    connect(ui_.OK, &QPushButton::clicked, this, &DruckCUPS::OK_Action);
    connect(ui_.DruckParaStandard, &fw::BevelButton::Action, this, &DruckCUPS::DruckParaStandard_Action);
    connect(ui_.LoeschParaStandard, &fw::BevelButton::Action, this, &DruckCUPS::LoeschParaStandard_Action);
}

void DruckCUPS::Event_Open()
{
    // A control's own opening comes before its window's.
    DruckParaStandard_Open();
    LoeschParaStandard_Open();
    DialogHilfsroutinen::DialogPrepare(this, ui_.OK, ui_.Abbrechen);
    // Paper and resolution give the four numbers, then what was typed over
    // them comes back.
    const auto werte = FensterWerte();
    const std::span<const FensterRoutinen::FensterWertFeld> alle(werte);
    FensterRoutinen::GetFensterWerte(Schluessel, alle.first(2));
    SetDetail();
    FensterRoutinen::GetFensterWerte(Schluessel, alle.subspan(2), 3);
    Voreinstellungen& vorEin = *GlobaleDaten::VorEin;
    // The templates as loaded. OK compares against them to tell a command the user typed from one
    // that came with the settings.
    druckGeladen_ = vorEin.GetCUPSDrucken();
    loeschGeladen_ = vorEin.GetCUPSLoeschen();
    ui_.DruckPara->setText(druckGeladen_);
    ui_.LoeschPara->setText(loeschGeladen_);
}

void DruckCUPS::Event_Close()
{
    // Keeps the current rows and numbers under Schluessel for the next opening.
    FensterRoutinen::SetFensterWerte(Schluessel, FensterWerte());
}

std::array<FensterRoutinen::FensterWertFeld, 6> DruckCUPS::FensterWerte() const
{
    // The order matters to Event_Open, which restores the first two entries before SetDetail and
    // the last four after it.
    return {{{ui_.Papierformat, 0}, {ui_.DruckAufloesung, 0}, ui_.Links, ui_.Rand, ui_.Breite, ui_.Hoehe}};
}

// Escape and the window's close button arrive here too, so every way out other than OK leaves
// OKGedrueckt false.
void DruckCUPS::reject()
{
    Abbrechen_Action();
}

void DruckCUPS::Papierformat_Change()
{
    SetDetail();
}

void DruckCUPS::DruckAufloesung_Change()
{
    SetDetail();
}

void DruckCUPS::Abbrechen_Action()
{
    OKGedrueckt = false;
    QDialog::reject();
}

void DruckCUPS::OK_Action()
{
    OKGedrueckt = true;
    // Fills the ...Save members that GetWerte hands out once the dialog is closed.
    SpeichereWerte();
    Voreinstellungen& vorEin = *GlobaleDaten::VorEin;
    // Both templates are written to the settings whether they changed or not.
    vorEin.SetCUPSDrucken(ui_.DruckPara->text());
    vorEin.SetCUPSLoeschen(ui_.LoeschPara->text());
    // What the user typed is the user's own command. What the settings gave
    // and went through unchanged may be someone else's: it is asked for
    // before it runs.
    if (ui_.DruckPara->text() != druckGeladen_)
        CUPSBefehle::Bestaetige({QStringLiteral("CUPSDrucken"), ui_.DruckPara->text()});
    if (ui_.LoeschPara->text() != loeschGeladen_)
        CUPSBefehle::Bestaetige({QStringLiteral("CUPSLoeschen"), ui_.LoeschPara->text()});
    accept();
}

void DruckCUPS::DruckParaStandard_Action()
{
    ui_.DruckPara->setText(Voreinstellungen::StandardCUPSDrucken());
}

void DruckCUPS::DruckParaStandard_Open()
{
    DialogHilfsroutinen::SetzeBevelDarkButton(ui_.DruckParaStandard);
}

void DruckCUPS::LoeschParaStandard_Action()
{
    ui_.LoeschPara->setText(Voreinstellungen::StandardCUPSLoeschen());
}

void DruckCUPS::LoeschParaStandard_Open()
{
    DialogHilfsroutinen::SetzeBevelDarkButton(ui_.LoeschParaStandard);
}

// Derives the numbers from the rows. For A4 at 300 dpi the factor is 4, giving Breite 595 * 4 =
// 2380, Hoehe 842 * 4 = 3368, Links 50 * 4 = 200 and Rand 5 * 4 = 20. With no resolution row the
// factor is 0 and all four fields show 0.
void DruckCUPS::SetDetail()
{
    const Papier* papier = Zeile(Papiere, ui_.Papierformat->ListIndex());
    const Aufloesung* aufloesung = Zeile(Aufloesungen, ui_.DruckAufloesung->ListIndex());
    const qint64 faktor = aufloesung ? aufloesung->faktor : 0;
    // AufloesungSave is set here and not in SpeichereWerte. It therefore holds the dpi of the last
    // valid resolution row, even if the user typed other numbers afterwards; with no row it keeps
    // its earlier value.
    if (aufloesung)
        AufloesungSave = aufloesung->dpi;
    ui_.Links->setText(QString::number(50 * faktor));
    ui_.Rand->setText(QString::number(5 * faktor));
    ui_.Breite->setText(QString::number((papier ? papier->breite : 0) * faktor));
    ui_.Hoehe->setText(QString::number((papier ? papier->hoehe : 0) * faktor));
}

// A popup without a selected row leaves the earlier paper name or factor in place. The four
// numbers are always taken from the fields, so typed values win over derived ones.
void DruckCUPS::SpeichereWerte()
{
    if (const Papier* papier = Zeile(Papiere, ui_.Papierformat->ListIndex()))
        PapierformatSave = QString::fromLatin1(papier->media);
    if (const Aufloesung* aufloesung = Zeile(Aufloesungen, ui_.DruckAufloesung->ListIndex()))
        SkalierfaktorSave = aufloesung->faktor;
    BreiteSave = WertText::Ganzzahl(ui_.Breite->text());
    HoeheSave = WertText::Ganzzahl(ui_.Hoehe->text());
    LinksSave = WertText::Ganzzahl(ui_.Links->text());
    RandSave = WertText::Ganzzahl(ui_.Rand->text());
}

// Hands out the values kept by the last OK, with OKGedrueckt as the result, so a caller can tell a
// cancelled dialog from a confirmed one.
bool DruckCUPS::GetWerte(QString& papier, qint64& faktor, qint64& aufloesung, qint64& breite, qint64& hoehe,
                         qint64& links, qint64& rand) const
{
    papier = PapierformatSave;
    faktor = SkalierfaktorSave;
    aufloesung = AufloesungSave;
    breite = BreiteSave;
    hoehe = HoeheSave;
    links = LinksSave;
    rand = RandSave;
    return OKGedrueckt;
}

// The shorter form for callers that need only the page: its media name and its pixel size.
bool DruckCUPS::GetWerte(QString& papier, qint64& breite, qint64& hoehe) const
{
    papier = PapierformatSave;
    breite = BreiteSave;
    hoehe = HoeheSave;
    return OKGedrueckt;
}
