/*
 * The project editor: a document window with five category popups, a type list, a creator popup
 * and a title. Below them sits a tab panel whose first page holds the styled text and its
 * StilLeiste, and whose second page holds the documents; under the panel come four date fields
 * with calendar buttons and back and forward buttons. Construction builds the window from Layout,
 * then sets the captions, connects the handlers and fills the popups. Einfuegen and Aendern take
 * the window from Instance() and reset it while it is hidden. DatenTesten turns the four date
 * fields into flags, which DimOK then applies to OK's enabled state, the fields' error marks and
 * the browse buttons. The browsed list is reached only through the static Dienste of Hooks().
 */
#include "editor/ProjektBearbeiten.h"

#include "db/Voreinstellungen.h"
#include "documents/StilLeiste.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/ZeitUtils.h"
#include "platform/controls/SpellChecking.h"
#include "platform/text/Texts.h"
#include "platform/windows/ControlEvents.h"
#include "platform/windows/Keys.h"
#include "platform/windows/MouseDown.h"
#include "platform/windows/Pictures.h"
#include "ui_common/CMRoutinen.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/MenueNamen.h"

#include <QKeyEvent>
#include <QRegularExpression>

namespace {

// The layout is drawn in window coordinates; the controls of the tab pages
// lie on a page, whose top left corner is the panel's (20, 110) and the
// page's place inside the panel.
constexpr int SX = 20 + 2;
// For example, FontMenuPop is drawn at (101, 149) in window coordinates, so it lands at (101 - 22,
// 149 - 136) = (79, 13) on page 1.
constexpr int SY = 110 + 26;
// The panel's page with index 0 is the text page, and the one with index 1 is the documents page.
const fw::Inside Seite1{"HauptPanel", 0};
const fw::Inside Seite2{"HauptPanel", 1};

} // namespace

// The width is fixed at 896 because the minimum and maximum widths are equal, while the height can
// range from 350 to 32000. The categories fill slots 1 to 5 of the Kategorie array, so slot 0 is
// never given a control.
const fw::WindowLayout<ProjektBearbeiten::Ui> ProjektBearbeiten::Layout{
    .key = "ProjektBearbeiten",
    .frame = fw::Frame::Document,
    .size = {896, 490},
    .minimum = {896, 350},
    .maximum = {896, 32000},
    .keep = fw::KeepState::Nothing, // under the key of the mode, by the window itself
    .buttons = Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint,
    .controls =
        {
            {&Ui::HauptPanel, "HauptPanel", 20, 110, 856, 288, fw::LockAll},
            {&Ui::FontMenuText, "FontMenuText", 33 - SX, 150 - SY, 61, 18, {}, Seite1},
            {&Ui::FontMenuPop, "FontMenuPop", 101 - SX, 149 - SY, 150, 20, {}, Seite1},
            {&Ui::SizeMenuText, "SizeMenuText", 269 - SX, 150 - SY, 55, 18, {}, Seite1},
            {&Ui::SizeMenuPop, "SizeMenuPop", 330 - SX, 149 - SY, 43, 20, {}, Seite1},
            {&Ui::BoldButton, "BoldButton", 408 - SX, 149 - SY, 20, 20, {}, Seite1},
            {&Ui::ItalicButton, "ItalicButton", 438 - SX, 149 - SY, 20, 20, {}, Seite1},
            {&Ui::UnderLineButton, "UnderLineButton", 468 - SX, 149 - SY, 20, 20, {}, Seite1},
            {&Ui::ColorButtonText, "ColorButtonText", 514 - SX, 150 - SY, 44, 18, {}, Seite1},
            {&Ui::ColorButton, "ColorButton", 564 - SX, 149 - SY, 20, 20, {}, Seite1},
            {&Ui::TextFeld, "TextFeld", 33 - SX, 185 - SY, 830, 200, fw::LockAll, Seite1},
            {&Ui::Dokumente, "Dokumente", 35 - SX, 150 - SY, 824, 242, fw::LockAll, Seite2},
            {&Ui::KategorieText, "KategorieText", 20, 20, 69, 18},
            {&Ui::Kategorie, 1, "Kategorie", 88, 20, 140, 20},
            {&Ui::Kategorie, 2, "Kategorie", 238, 20, 140, 20},
            {&Ui::Kategorie, 3, "Kategorie", 388, 20, 140, 20},
            {&Ui::Kategorie, 4, "Kategorie", 538, 20, 140, 20},
            {&Ui::Kategorie, 5, "Kategorie", 688, 20, 140, 20},
            {&Ui::ArtText, "ArtText", 20, 50, 38, 18},
            {&Ui::Art, "Art", 60, 50, 118, 20},
            {&Ui::ErstellerText, "ErstellerText", 202, 50, 60, 18},
            {&Ui::Ersteller, "Ersteller", 262, 50, 150, 20},
            {&Ui::ErstelltText, "ErstelltText", 447, 50, 60, 18},
            {&Ui::Erstellt, "Erstellt", 506, 50, 85, 18},
            {&Ui::TitelText, "TitelText", 20, 80, 38, 18},
            {&Ui::Titel, "Titel", 57, 78, 819, 22},
            {&Ui::ImplementiertText, "ImplementiertText", 20, 413, 98, 18, fw::LockLeftBottom},
            {&Ui::Implementiert, "Implementiert", 114, 411, 90, 22, fw::LockLeftBottom},
            {&Ui::ImplementiertKalender, "ImplementiertKalender", 210, 410, 23, 23, fw::LockLeftBottom},
            {&Ui::DokumentiertText, "DokumentiertText", 247, 413, 99, 18, fw::LockLeftBottom},
            {&Ui::Dokumentiert, "Dokumentiert", 340, 411, 90, 22, fw::LockLeftBottom},
            {&Ui::DokumentiertKalender, "DokumentiertKalender", 436, 410, 23, 23, fw::LockLeftBottom},
            {&Ui::GetestetText, "GetestetText", 471, 413, 64, 18, fw::LockLeftBottom},
            {&Ui::Getestet, "Getestet", 538, 411, 90, 22, fw::LockLeftBottom},
            {&Ui::GetestetKalender, "GetestetKalender", 633, 410, 23, 23, fw::LockLeftBottom},
            {&Ui::FreigegebenText, "FreigegebenText", 668, 413, 84, 18, fw::LockLeftBottom},
            {&Ui::Freigegeben, "Freigegeben", 758, 411, 90, 22, fw::LockLeftBottom},
            {&Ui::FreigegebenKalender, "FreigegebenKalender", 853, 410, 23, 23, fw::LockLeftBottom},
            {&Ui::RueckButton, "RueckButton", 20, 444, 26, 26, fw::LockLeftBottom},
            {&Ui::VorButton, "VorButton", 55, 444, 26, 26, fw::LockLeftBottom},
            {&Ui::OK, "OK", 796, 450, 80, 20, fw::LockRightBottom},
            {&Ui::Abbrechen, "Abbrechen", 686, 450, 90, 20, fw::LockRightBottom},
        },
};

ProjektBearbeiten::Dienste& ProjektBearbeiten::Hooks()
{
    // A single function-local Dienste, created on the first call and shared by every caller. Each
    // of its callbacks stays empty until it is assigned, so callers check it before use, as
    // ListAnzahl does.
    static Dienste dienste;
    return dienste;
}

// The seven values of z go to SetzeEinfuegen in their array order. The window is hidden during the
// reset and shown afterwards, also when it was already open.
void ProjektBearbeiten::Einfuegen(const std::array<int, 7>& z)
{
    ProjektBearbeiten& editor = Instance();
    editor.hide();
    editor.SetzeEinfuegen(z[0], z[1], z[2], z[3], z[4], z[5], z[6]);
    editor.show();
}

// The same hide, reset and show sequence as Einfuegen, here for an existing project given by its
// ID and its row.
void ProjektBearbeiten::Aendern(const QString& id, int zeile)
{
    ProjektBearbeiten& editor = Instance();
    editor.hide();
    editor.SetzeAendern(id, zeile);
    editor.show();
}

ProjektBearbeiten::ProjektBearbeiten()
{
    Build(Layout, ui_);
    // The note editor's styling bar, with a black swatch while the text is
    // empty; it gives its controls and the text area their dark looks.
    leiste_ = new StilLeiste({ui_.TextFeld, ui_.FontMenuPop, ui_.SizeMenuPop, ui_.BoldButton, ui_.ItalicButton,
                              ui_.UnderLineButton, ui_.ColorButton},
                             StilLeiste::Farbfeld::SchwarzOhneText, this);
    SetzeTexte();
    Verbinde();
    ControlsOeffnen();
}

QColor ProjektBearbeiten::TextFarbe() const
{
    // The colour comes straight from the styling bar; the window keeps no copy of its own.
    return leiste_->TextFarbe();
}

ProjektBearbeiten::KategoriePop* ProjektBearbeiten::Kategorie(int index) const
{
    // Only levels 1 to 5 exist; any other index, 0 included, gives nullptr.
    return index >= 1 && index <= 5 ? ui_.Kategorie[std::size_t(index)] : nullptr;
}

void ProjektBearbeiten::SetzeTexte()
{
    setWindowTitle(ResFenstertitel());
    ui_.HauptPanel->setTabText(0, Resourcen::ResText());
    ui_.HauptPanel->setTabText(1, ResDokumente());
    ui_.HauptPanel->setCurrentIndex(0);

    ui_.FontMenuText->setText(Resourcen::ResSchriftartDP());
    ui_.SizeMenuText->setText(Resourcen::ResGroesseDP());
    ui_.SizeMenuText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui_.ColorButtonText->setText(Resourcen::ResFarbeDP());
    ui_.ColorButtonText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fw::SetAutomaticSpellChecking(ui_.TextFeld, true);

    ui_.KategorieText->setText(Resourcen::ResKategorieDP());
    ui_.ArtText->setText(Resourcen::ResArt());
    // The regex tries a CRLF first, so a line ending made of \r\n splits only once. For example,
    // "a\r\nb" gives ["a", "b"], not ["a", "", "b"].
    const QStringList arten = ResArtValues().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& art : arten)
        ui_.Art->AddRow(art);
    // The type list starts with its first row selected.
    ui_.Art->SetListIndex(0);
    ui_.ErstellerText->setText(Resourcen::ResErsteller());
    ui_.ErstelltText->setText(ResErstellt());
    ui_.TitelText->setText(ResTitel());
    ui_.Titel->setMaxLength(250);

    ui_.ImplementiertText->setText(Resourcen::ResImplementiertDP());
    ui_.DokumentiertText->setText(Resourcen::ResDokumentiertDP());
    ui_.GetestetText->setText(Resourcen::ResGetestetDP());
    ui_.FreigegebenText->setText(Resourcen::ResFreigegebenDP());
    const QPixmap kalender = fw::ResourcePicture(QStringLiteral("KalenderIcon"));
    // These are the light icons; ControlsOeffnen adds the dark ones. The calendar buttons take no
    // focus, which keeps them out of the Tab order.
    for (fw::BevelButton* knopf :
         {ui_.ImplementiertKalender, ui_.DokumentiertKalender, ui_.GetestetKalender, ui_.FreigegebenKalender}) {
        knopf->SetIcon(kalender);
        knopf->setFocusPolicy(Qt::NoFocus);
    }
    ui_.RueckButton->SetIcon(fw::ResourcePicture(QStringLiteral("LinksPfeilGross")));
    ui_.VorButton->SetIcon(fw::ResourcePicture(QStringLiteral("RechtsPfeilGross")));
    ui_.RueckButton->setFocusPolicy(Qt::NoFocus);
    ui_.VorButton->setFocusPolicy(Qt::NoFocus);

    ui_.OK->setText(Resourcen::ResEinfuegen());
    ui_.OK->setAutoDefault(false);
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
    ui_.Abbrechen->setAutoDefault(false);

    // Keyboard order: the top band, the tab panel and its page, the dates,
    // Cancel, OK. The labels and the buttons that take no focus are skipped.
    QWidget* vorher = nullptr;
    // Each pass links the previous widget to the current one, so the 22 widgets take 21
    // setTabOrder calls.
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.Kategorie[1],  ui_.Kategorie[2],
                                                      ui_.Kategorie[3],  ui_.Kategorie[4],
                                                      ui_.Kategorie[5],  ui_.Art,
                                                      ui_.Ersteller,     ui_.Titel,
                                                      ui_.HauptPanel,    ui_.FontMenuPop,
                                                      ui_.SizeMenuPop,   ui_.BoldButton,
                                                      ui_.ItalicButton,  ui_.UnderLineButton,
                                                      ui_.TextFeld,      ui_.Dokumente,
                                                      ui_.Implementiert, ui_.Dokumentiert,
                                                      ui_.Getestet,      ui_.Freigegeben,
                                                      ui_.Abbrechen,     ui_.OK}) {
        if (vorher)
            setTabOrder(vorher, w);
        vorher = w;
    }
}

void ProjektBearbeiten::Verbinde()
{
    for (int ebene = 1; ebene <= 5; ++ebene) {
        // Each handler captures its own popup pointer, so the same two handlers serve all five
        // category levels.
        KategoriePop* popup = ui_.Kategorie[std::size_t(ebene)];
        connect(popup, &fw::PopupMenu::Change, this, [this, popup] { Kategorie_Change(popup); });
        fw::OnMouseDown(popup, [this, popup](int, int) { return Kategorie_MouseDown(popup); });
    }
    connect(ui_.Ersteller, &fw::PopupMenu::Change, this, [this] { Ersteller_Change(); });
    connect(ui_.OK, &QPushButton::clicked, this, [this] { OK_Action(); });
    connect(ui_.Abbrechen, &QPushButton::clicked, this, [this] { Abbrechen_Action(); });
    VerbindeDaten();
    connect(ui_.RueckButton, &fw::BevelButton::Action, this, [this] { WechselZurueck(); });
    connect(ui_.VorButton, &fw::BevelButton::Action, this, [this] { WechselVor(); });
    // The title's and the text's own keys: Page Up and Page Down browse.
    fw::OnKeyDown(ui_.Titel, [this](const QString& taste) { return DialogBlaettern(taste); });
    fw::OnKeyDown(ui_.TextFeld, [this](const QString& taste) { return DialogBlaettern(taste); });
    fw::OnMouseDown(ui_.Titel, [this](int, int) {
        CMRoutinen::CMEditDialog(ui_.Titel);
        return false;
    });
    // A text area takes its mouse presses on its viewport.
    fw::OnMouseDown(ui_.TextFeld->viewport(), [this](int, int) {
        CMRoutinen::CMEditDialog(ui_.TextFeld);
        return false;
    });
    // The menu command that closes the window takes the same path as Cancel.
    MenuCommands().Bind(QString::fromLatin1(MenueNamen::AblageSchliessen), [this] { _AblageSchliessen_Action(); });
}

// What the controls do when they are created: the popups fill themselves,
// the buttons take their dark looks.
void ProjektBearbeiten::ControlsOeffnen()
{
    // The five category popups are filled in order from level 1 to level 5, and the creator popup
    // after them.
    for (int ebene = 1; ebene <= 5; ++ebene)
        Kategorie_Open(ui_.Kategorie[std::size_t(ebene)]);
    Ersteller_Open();
    const QPixmap kalenderDunkel = fw::ResourcePicture(QStringLiteral("KalenderIconDark"));
    for (fw::BevelButton* knopf :
         {ui_.ImplementiertKalender, ui_.DokumentiertKalender, ui_.GetestetKalender, ui_.FreigegebenKalender})
        DialogHilfsroutinen::SetzeBevelDarkIcon(knopf, kalenderDunkel);
    DialogHilfsroutinen::SetzeBevelDarkIcon(ui_.RueckButton,
                                            fw::ResourcePicture(QStringLiteral("LinksPfeilGrossDark")));
    DialogHilfsroutinen::SetzeBevelDarkIcon(ui_.VorButton, fw::ResourcePicture(QStringLiteral("RechtsPfeilGrossDark")));
}

// ---- the window's events

void ProjektBearbeiten::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this, ui_.OK, ui_.Abbrechen);
    // The styling bar's menus are filled again each time the window opens.
    leiste_->FuelleMenues();
    // Every date flag starts as valid, so the DimOK call below enables OK and clears every error
    // mark until DatenTesten runs again.
    implementiertOK_ = dokumentiertOK_ = getestetOK_ = freigegebenOK_ = true;
    eintrag_ = Eintrag::Neu;
    // This key names the insert mode; Event_Close stores the window's geometry under whichever key
    // is set when it closes.
    fensterSchluessel_ = QStringLiteral("ProjektEinfuegen");
    DimOK();
}

void ProjektBearbeiten::Event_Close()
{
    FensterRoutinen::SpeichereFensterInfo(this, fensterSchluessel_);
    // The selected type and creator indexes are saved in slots 1 and 2 under the window's name.
    GlobaleDaten::VorEin->SetFensterWert(QStringLiteral("ProjektBearbeiten"), 1, QString::number(ui_.Art->ListIndex()));
    GlobaleDaten::VorEin->SetFensterWert(QStringLiteral("ProjektBearbeiten"), 2,
                                         QString::number(ui_.Ersteller->ListIndex()));
}

// Return presses OK and Escape Cancel wherever the focus is: a document
// window has no default button of its own. The fields pass both keys on.
void ProjektBearbeiten::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return and Enter are consumed even when OK is disabled, so they never reach a field.
        if (ui_.OK->isEnabled())
            ui_.OK->click();
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape always clicks Cancel, which closes the window.
        ui_.Abbrechen->click();
        event->accept();
        return;
    default:
        break;
    }
    // Any other key is offered to the browse keys first; only a key left unused goes on to the
    // base window.
    if (Event_KeyDown(fw::KeyString(*event))) {
        event->accept();
        return;
    }
    fw::Window::keyPressEvent(event);
}

bool ProjektBearbeiten::Event_KeyDown(const QString& taste)
{
    return DialogBlaettern(taste);
}

void ProjektBearbeiten::_AblageSchliessen_Action()
{
    close();
}

void ProjektBearbeiten::Abbrechen_Action()
{
    // Cancel only closes the window; it writes no project data of its own.
    close();
}

// ---- refresh and enabling

void ProjektBearbeiten::Aktualisiere()
{
    // The debug lines mark the start and the end of each refresh.
    Debug::SchreibeDebug(QStringLiteral("Aktualisiere Projektbearbeiten"));
    DatenTesten();
    DimOK();
    repaint();
    Debug::SchreibeDebug(QStringLiteral("Aktualisiere Projektbearbeiten Ende"));
}

void ProjektBearbeiten::DatumTesten(QLineEdit* feld, bool& ok)
{
    // An empty date field counts as valid. A filled one is valid only if ParseDatum accepts it,
    // and the parsed date itself is thrown away.
    if (feld->text().isEmpty()) {
        ok = true;
        return;
    }
    QDateTime datum;
    ok = ZeitUtils::ParseDatum(feld->text(), datum);
}

void ProjektBearbeiten::DatenTesten()
{
    DatumTesten(ui_.Implementiert, implementiertOK_);
    DatumTesten(ui_.Dokumentiert, dokumentiertOK_);
    DatumTesten(ui_.Getestet, getestetOK_);
    DatumTesten(ui_.Freigegeben, freigegebenOK_);
}

void ProjektBearbeiten::DimOK()
{
    // OK is enabled only when all four dates are valid. DimVorZurueck has to run after this line
    // because it reads OK's enabled state.
    ui_.OK->setEnabled(implementiertOK_ && dokumentiertOK_ && getestetOK_ && freigegebenOK_);
    FensterRoutinen::SetzeTextFehler(ui_.Implementiert, implementiertOK_);
    FensterRoutinen::SetzeTextFehler(ui_.Dokumentiert, dokumentiertOK_);
    FensterRoutinen::SetzeTextFehler(ui_.Getestet, getestetOK_);
    FensterRoutinen::SetzeTextFehler(ui_.Freigegeben, freigegebenOK_);
    DimVorZurueck();
}

void ProjektBearbeiten::DimVorZurueck()
{
    // While OK is disabled, browsing is off as well. Otherwise each neighbour row must lie between
    // 0 and anzahl - 1. For example, with anzahl 10, zurueck -1 and vor 3, Back is disabled and
    // Forward is enabled.
    if (ui_.OK->isEnabled()) {
        const Nachbarn nachbarn = Nachbarzeilen();
        const int anzahl = ListAnzahl();
        ui_.RueckButton->setEnabled(nachbarn.zurueck >= 0 && nachbarn.zurueck < anzahl);
        ui_.VorButton->setEnabled(nachbarn.vor >= 0 && nachbarn.vor < anzahl);
    } else {
        ui_.RueckButton->setEnabled(false);
        ui_.VorButton->setEnabled(false);
    }
}

int ProjektBearbeiten::ListAnzahl() const
{
    // With no ListAnzahl hook assigned the count is 0, so DimVorZurueck disables both browse
    // buttons.
    return Hooks().ListAnzahl ? Hooks().ListAnzahl() : 0;
}
