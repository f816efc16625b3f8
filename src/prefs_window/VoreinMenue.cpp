/*
 * Builds the preferences window from a table of controls laid out in window coordinates, then
 * fills in texts, fixed values, single-line text fields, tab order, handlers and a centred
 * position, and finally loads every control and the window itself. The constructor's order is what
 * holds this together: every later step reads the widget pointers in `ui_` that `Build` fills, and
 * the open handlers run after all defaults are set, so whatever they load replaces those defaults.
 * Cancel, Escape and a close from the window system all end in `Abbrechen_Action`.
 */
#include "prefs_window/VoreinMenue.h"

#include "foundation/Resourcen.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/SpellChecking.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/MouseDown.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>

namespace {

// Page indices of `VoreinTab`, used both for the layout rows that sit on a page and for the page
// shown first.
constexpr int Allgemein = 0;
constexpr int Synchronisation = 1;
constexpr int Kategorien = 2;

// The keyboard order within each parent, parents before their controls.
const char* const FokusFolge[] = {
    "VoreinTab",
    // General
    "ListenBildchirmBox",
    "SchriftArtBildschirmText",
    "SchriftArtBildschirm",
    "SchriftGroesseBildschirmText",
    "SchriftGroesseBildschirm",
    "ListHintergrund",
    "ListFarbeText",
    "ListFarbe",
    "ListenDrucker",
    "SchriftArtDruckerText",
    "SchriftArtDrucker",
    "SchriftGroesseDruckerText",
    "SchriftGroesseDrucker",
    "DialogLinuxBox",
    "LinuxDistributionText",
    "LinuxDistribution",
    "SonstigesBox",
    "AutoSpeichern",
    "DruckPDF",
    "Datumformat",
    "DatumformatText",
    "DruckCUPS",
    "Rechtschreibkorrektur",
    // Synchronization
    "MobilBox",
    "iOSSyncCheckDirekt",
    "IPAdresseText",
    "IPAdresse",
    "IPPortText",
    "IPPort",
    "SemaphorenBox",
    "SemaAktivBox",
    "SemaDateiText",
    "SemaDatei",
    "SemaDatenbankText",
    "SemaDatenbank",
    "SemaMountText",
    "SemaMount",
    "SemaEjectText",
    "SemaEject",
    "SemaLetztNameText",
    "SemaLetztName",
    "SemaLetztAktiv",
    // Categories
    "KatContainer",
    "OK",
    "Abbrechen",
};

} // namespace

// Every row in window coordinates, as the layout is drawn; the table turns
// them into their parents' coordinates.
const fw::WindowLayout<VoreinMenue::Ui> VoreinMenue::Layout{
    .key = "VoreinMenue",
    .frame = fw::Frame::Modal,
    .size = {589, 499},
    .keep = fw::KeepState::Position,
    .buttons = Qt::WindowMinimizeButtonHint,
    .coordinates = fw::Coordinates::Window,
    .controls =
        {
            {&Ui::VoreinTab, "VoreinTab", 20, 0, 559, 430, fw::LockAll},
            {&Ui::KatContainer, "KatContainer", 30, 38, 542, 381, {}, {"VoreinTab", Kategorien}},

            {&Ui::SonstigesBox, "SonstigesBox", 30, 278, 539, 142, {}, {"VoreinTab", Allgemein}},
            {&Ui::AutoSpeichern, "AutoSpeichern", 39, 370, 499, 20, {}, {"SonstigesBox"}},
            {&Ui::DruckPDF, "DruckPDF", 39, 330, 499, 20, {}, {"SonstigesBox"}},
            {&Ui::Datumformat, "Datumformat", 89, 303, 103, 20, {}, {"SonstigesBox"}},
            {&Ui::DatumformatText, "DatumformatText", 39, 303, 51, 18, {}, {"SonstigesBox"}},
            {&Ui::DruckCUPS, "DruckCUPS", 39, 350, 499, 20, {}, {"SonstigesBox"}},
            {&Ui::Rechtschreibkorrektur, "Rechtschreibkorrektur", 39, 390, 499, 20, {}, {"SonstigesBox"}},

            {&Ui::DialogLinuxBox, "DialogLinuxBox", 30, 207, 539, 55, {}, {"VoreinTab", Allgemein}},
            {&Ui::LinuxDistributionText, "LinuxDistributionText", 39, 234, 84, 18, {}, {"DialogLinuxBox"}},
            {&Ui::LinuxDistribution, "LinuxDistribution", 121, 233, 110, 20, {}, {"DialogLinuxBox"}},

            {&Ui::ListenDrucker, "ListenDrucker", 30, 136, 539, 55, {}, {"VoreinTab", Allgemein}},
            {&Ui::SchriftArtDruckerText, "SchriftArtDruckerText", 40, 163, 67, 18, {}, {"ListenDrucker"}},
            {&Ui::SchriftArtDrucker, "SchriftArtDrucker", 111, 162, 215, 20, {}, {"ListenDrucker"}},
            {&Ui::SchriftGroesseDruckerText, "SchriftGroesseDruckerText", 366, 163, 48, 18, {}, {"ListenDrucker"}},
            {&Ui::SchriftGroesseDrucker, "SchriftGroesseDrucker", 415, 162, 89, 20, {}, {"ListenDrucker"}},

            {&Ui::ListenBildchirmBox, "ListenBildchirmBox", 30, 40, 539, 84, {}, {"VoreinTab", Allgemein}},
            {&Ui::SchriftArtBildschirmText, "SchriftArtBildschirmText", 39, 65, 67, 18, {}, {"ListenBildchirmBox"}},
            {&Ui::SchriftArtBildschirm, "SchriftArtBildschirm", 111, 65, 215, 20, {}, {"ListenBildchirmBox"}},
            {&Ui::SchriftGroesseBildschirmText,
             "SchriftGroesseBildschirmText",
             366,
             65,
             48,
             18,
             {},
             {"ListenBildchirmBox"}},
            {&Ui::SchriftGroesseBildschirm, "SchriftGroesseBildschirm", 415, 65, 89, 20, {}, {"ListenBildchirmBox"}},
            {&Ui::ListHintergrund, "ListHintergrund", 39, 94, 286, 20, {}, {"ListenBildchirmBox"}},
            {&Ui::ListFarbeText, "ListFarbeText", 326, 95, 58, 18, {}, {"ListenBildchirmBox"}},
            {&Ui::ListFarbe, "ListFarbe", 390, 96, 25, 18, {}, {"ListenBildchirmBox"}},

            {&Ui::SemaphorenBox, "SemaphorenBox", 30, 130, 539, 235, {}, {"VoreinTab", Synchronisation}},
            {&Ui::SemaDatei, "SemaDatei", 167, 179, 379, 22, {}, {"SemaphorenBox"}},
            {&Ui::SemaMountText, "SemaMountText", 48, 242, 173, 18, {}, {"SemaphorenBox"}},
            {&Ui::SemaMount, "SemaMount", 217, 240, 329, 22, {}, {"SemaphorenBox"}},
            {&Ui::SemaDateiText, "SemaDateiText", 49, 182, 118, 18, {}, {"SemaphorenBox"}},
            {&Ui::SemaDatenbank, "SemaDatenbank", 206, 210, 340, 22, {}, {"SemaphorenBox"}},
            {&Ui::SemaDatenbankText, "SemaDatenbankText", 49, 212, 156, 18, {}, {"SemaphorenBox"}},
            {&Ui::SemaEjectText, "SemaEjectText", 49, 272, 173, 18, {}, {"SemaphorenBox"}},
            {&Ui::SemaEject, "SemaEject", 227, 270, 319, 22, {}, {"SemaphorenBox"}},
            {&Ui::SemaAktivBox, "SemaAktivBox", 39, 152, 518, 20, {}, {"SemaphorenBox"}},
            {&Ui::SemaLetztNameText, "SemaLetztNameText", 49, 302, 96, 18, {}, {"SemaphorenBox"}},
            {&Ui::SemaLetztName, "SemaLetztName", 144, 300, 402, 22, {}, {"SemaphorenBox"}},
            {&Ui::SemaLetztAktiv, "SemaLetztAktiv", 49, 332, 497, 20, {}, {"SemaphorenBox"}},

            {&Ui::MobilBox, "MobilBox", 30, 40, 539, 74, {}, {"VoreinTab", Synchronisation}},
            {&Ui::iOSSyncCheckDirekt, "iOSSyncCheckDirekt", 40, 63, 291, 20, {}, {"MobilBox"}},
            {&Ui::IPAdresseText, "IPAdresseText", 50, 85, 76, 18, {}, {"MobilBox"}},
            {&Ui::IPAdresse, "IPAdresse", 126, 85, 117, 18, {}, {"MobilBox"}},
            {&Ui::IPPortText, "IPPortText", 246, 85, 32, 18, {}, {"MobilBox"}},
            {&Ui::IPPort, "IPPort", 281, 83, 50, 22, {}, {"MobilBox"}},

            {&Ui::OK, "OK", 503, 459, 60, 20, fw::LockRightBottom},
            {&Ui::Abbrechen, "Abbrechen", 373, 459, 90, 20, fw::LockRightBottom},
        },
};

VoreinMenue::VoreinMenue()
{
    // Must come first: it creates the controls and fills every `ui_` pointer that the steps below
    // dereference.
    Build(Layout, ui_);
    // The editor keeps this link in a `QPointer`, so its `Window()` returns null once the window
    // is gone rather than a dangling pointer.
    ui_.KatContainer->_SetWindow(this);
    setWindowTitle(ResFensterTitel());
    // `SetzeTexte` adds the popup rows before `SetzeLayoutWerte` selects row 0; in the other order
    // index 0 would have no row to select.
    SetzeTexte();
    SetzeLayoutWerte();
    EinzeiligeFelder();
    // Runs after `Build` and `SetzeLayoutWerte`, because it finds controls by name and reads the
    // focus policies set there.
    SetzeFokusFolge();
    BindeHandler();
    Zentriere();

    // The window opens while it is built, so that the accessor hands it out
    // loaded: the controls in the order they were made, then the window
    // (after its stored position, which the window base restores).
    AutoSpeichern_Open();
    DruckPDF_Open();
    Datumformat_Open();
    DruckCUPS_Open();
    Rechtschreibkorrektur_Open();
    LinuxDistribution_Open();
    SchriftArtDrucker_Open();
    SchriftGroesseDrucker_Open();
    SchriftArtBildschirm_Open();
    SchriftGroesseBildschirm_Open();
    ListHintergrund_Open();
    ListFarbe_Open();
    SemaphorenBox_Open();
    SemaAktivBox_Open();
    iOSSyncCheckDirekt_Open();
    IPAdresse_Open();
    IPPort_Open();
    // Comes after every control handler, so the window's own opening sees all controls loaded.
    Opening();
}

// Each text is looked up once per building of the window.
void VoreinMenue::SetzeTexte()
{
    // The three page names are joined with '\r' and split again; `value(i)` yields an empty string
    // for a tab with no matching part instead of reading past the list's end.
    const QString tabs =
        ResAllgemein() + QLatin1Char('\r') + Resourcen::ResSynchronisation() + QLatin1Char('\r') + ResKategorien();
    const QStringList seiten = tabs.split(QLatin1Char('\r'));
    for (int i = 0; i < ui_.VoreinTab->count(); ++i)
        ui_.VoreinTab->setTabText(i, seiten.value(i));

    ui_.SonstigesBox->setTitle(ResSonstiges());
    ui_.AutoSpeichern->setText(ResAutoSpeichern());
    ui_.DruckPDF->setText(ResDruckPDF());
    ui_.DruckPDF->setToolTip(HlpDruckPDF());
    // Each '\r'-separated format becomes one row, in order, so the first format is row 0.
    for (const QString& zeile : Resourcen::ResDatumFormate().split(QLatin1Char('\r')))
        ui_.Datumformat->AddRow(zeile);
    ui_.DatumformatText->setText(ResDatumDP());
    ui_.DruckCUPS->setText(ResDruckCUPS());
    ui_.DruckCUPS->setToolTip(HlpDruckCUPS());
    ui_.Rechtschreibkorrektur->setText(ResRechtschreibung());

    ui_.DialogLinuxBox->setTitle(ResDialogAppearance());
    ui_.LinuxDistributionText->setText(Resourcen::ResDistributionDP());
    // Rows are added in this fixed order, so row 0 is the first name in the list.
    for (const QString& zeile : {Resourcen::ResUbuntu(), Resourcen::ResMint(), Resourcen::ResSuse(),
                                 Resourcen::ResManjaro(), Resourcen::ResFedora()})
        ui_.LinuxDistribution->AddRow(zeile);

    ui_.ListenDrucker->setTitle(ResListDrucker());
    ui_.SchriftArtDruckerText->setText(Resourcen::ResSchriftartDP());
    ui_.SchriftGroesseDruckerText->setText(Resourcen::ResGroesseDP());

    ui_.ListenBildchirmBox->setTitle(ResListBildschirm());
    // The screen and printer boxes share the same two label texts.
    ui_.SchriftArtBildschirmText->setText(Resourcen::ResSchriftartDP());
    ui_.SchriftGroesseBildschirmText->setText(Resourcen::ResGroesseDP());
    ui_.ListHintergrund->setText(ResHintergrund());
    ui_.ListFarbeText->setText(ResFarbe());

    ui_.SemaphorenBox->setTitle(ResSemaphorenDP());
    ui_.SemaMountText->setText(ResSemaMountDP());
    ui_.SemaDateiText->setText(ResSemaDateiDP());
    ui_.SemaDatenbankText->setText(ResSemaDatenbank());
    ui_.SemaEjectText->setText(ResSemaEjectDP());
    ui_.SemaAktivBox->setText(ResSemaAktiv());
    ui_.SemaLetztNameText->setText(ResBenutzerNameDP());
    ui_.SemaLetztAktiv->setText(ResSemaLetztAktivName());

    ui_.MobilBox->setTitle(ResMobilDP());
    ui_.iOSSyncCheckDirekt->setText(ResiOSSyncDirekt());
    ui_.IPAdresseText->setText(ResIPAdresseDP());
    ui_.IPPortText->setText(ResPortDP());
    ui_.IPPort->setToolTip(HlpPort());

    ui_.OK->setText(Resourcen::ResOK());
    ui_.Abbrechen->setText(Resourcen::ResAbbrechen());
}

// What the layout gives beyond place and texts: first page and rows,
// the texts that are no localised ones, the keyboard and button roles.
void VoreinMenue::SetzeLayoutWerte()
{
    // Each build starts on General, because the window is built anew for every opening.
    ui_.VoreinTab->setCurrentIndex(Allgemein);
    // Neither the tab widget nor its bar takes the keyboard, so `SetzeFokusFolge` adds no stop for
    // `VoreinTab` and Tab moves only through the controls.
    ui_.VoreinTab->setFocusPolicy(Qt::NoFocus);
    ui_.VoreinTab->tabBar()->setFocusPolicy(Qt::NoFocus);

    // The editor is transparent and no keyboard stop itself; its name
    // fields are.
    ui_.KatContainer->setAutoFillBackground(false);
    ui_.KatContainer->setFocusPolicy(Qt::NoFocus);

    // Row 0 exists only because `SetzeTexte` has already run; the open handlers, which run later,
    // may choose another row.
    ui_.Datumformat->SetListIndex(0);
    ui_.LinuxDistribution->SetListIndex(0);
    ui_.ListFarbeText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // With neither auto-default nor default set, Return pressed on a focused folder button still
    // goes to OK instead of clicking that button.
    for (QPushButton* knopf : {ui_.SemaDatei, ui_.SemaDatenbank}) {
        knopf->setText(QStringLiteral("..."));
        knopf->setAutoDefault(false);
        knopf->setDefault(false);
    }
    // Spell checking is switched off for the command, user name and port fields.
    for (QLineEdit* feld : {ui_.SemaMount, ui_.SemaEject, ui_.SemaLetztName, ui_.IPPort})
        fw::SetAutomaticSpellChecking(feld, false);

    // Set before the open handlers; `IPAdresse_Open` and `IPPort_Open` run after this in the
    // constructor.
    ui_.IPAdresse->setText(QStringLiteral("255.255.255.255"));
    // At most four digits, and none: an empty port is stored as it is.
    ui_.IPPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), ui_.IPPort));
    // Under `\d{0,4}`, "8080", "80" and "" are accepted; a fifth digit or any non-digit is refused
    // as it is typed.
    ui_.IPPort->setText(QStringLiteral("8080"));
    // Turns off the macOS focus rectangle for the port field.
    ui_.IPPort->setAttribute(Qt::WA_MacShowFocusRect, false);

    // Return is OK and Escape Cancel, wherever the focus is.
    ui_.OK->setAutoDefault(false);
    ui_.Abbrechen->setAutoDefault(false);
    // OK is the only default button; with auto-default off on both buttons, focusing Cancel does
    // not move the default to it.
    ui_.OK->setDefault(true);
}

// The semaphore settings file holds one value per line: a line end typed or
// pasted into one of its text fields becomes a blank.
void VoreinMenue::EinzeiligeFelder()
{
    // Static, so the expression is compiled once for every field; `\r\n` comes first so that a
    // CRLF pair becomes one blank, e.g. "a\r\nb" becomes "a b", not "a  b".
    static const QRegularExpression zeilenEnde(QStringLiteral("\\r\\n|\\r|\\n"));
    for (QLineEdit* feld : {ui_.SemaMount, ui_.SemaEject, ui_.SemaLetztName}) {
        // `textEdited` fires only for user edits, not for `setText`, so the `setText` inside this
        // handler does not fire it again, and values the open handlers load are left as they are.
        connect(feld, &QLineEdit::textEdited, feld, [feld](const QString& text) {
            // Ordinary typing returns here, leaving the text and the cursor untouched.
            if (!text.contains(zeilenEnde))
                return;
            const int stelle = feld->cursorPosition();
            QString einzeilig = text;
            einzeilig.replace(zeilenEnde, QStringLiteral(" "));
            feld->setText(einzeilig);
            // A CRLF pair shrinks to a single character, so the old cursor position can lie past
            // the end; e.g. "ab\r\n" with the cursor at 4 becomes "ab " of length 3, so the cursor
            // goes to 3.
            feld->setCursorPosition(std::min(stelle, int(einzeilig.size())));
        });
    }
}

void VoreinMenue::BindeHandler()
{
    // `clicked` is emitted for user clicks and not for `setChecked`, so the open handlers can set
    // the boxes without starting these actions.
    connect(ui_.DruckPDF, &QCheckBox::clicked, this, &VoreinMenue::DruckPDF_Action);
    connect(ui_.DruckCUPS, &QCheckBox::clicked, this, &VoreinMenue::DruckCUPS_Action);
    connect(ui_.ListHintergrund, &QCheckBox::clicked, this, &VoreinMenue::ListHintergrund_Action);
    // The canvas hands over a point, which is unpacked into x and y; the handler's bool result is
    // not used here.
    connect(ui_.ListFarbe, &fw::Canvas::MouseDown, this,
            [this](const QPoint& p) { ListFarbe_MouseDown(p.x(), p.y()); });
    connect(ui_.ListFarbe, &fw::Canvas::Paint, this, [this](QPainter& g, const QRect&) { ListFarbe_Paint(g); });
    connect(ui_.SemaDatei, &QPushButton::clicked, this, &VoreinMenue::SemaDatei_Action);
    // `fw::OnMouseDown` takes a callback that returns a bool, so the handler's result is passed
    // on.
    fw::OnMouseDown(ui_.SemaMount, [this](int x, int y) { return SemaMount_MouseDown(x, y); });
    connect(ui_.SemaDatenbank, &QPushButton::clicked, this, &VoreinMenue::SemaDatenbank_Action);
    fw::OnMouseDown(ui_.SemaEject, [this](int x, int y) { return SemaEject_MouseDown(x, y); });
    connect(ui_.SemaAktivBox, &QCheckBox::clicked, this, &VoreinMenue::SemaAktivBox_Action);
    fw::OnMouseDown(ui_.SemaLetztName, [this](int x, int y) { return SemaLetztName_MouseDown(x, y); });
    connect(ui_.SemaLetztAktiv, &QCheckBox::clicked, this, &VoreinMenue::SemaLetztAktiv_Action);
    connect(ui_.iOSSyncCheckDirekt, &QCheckBox::clicked, this, &VoreinMenue::iOSSyncCheckDirekt_Action);
    fw::OnMouseDown(ui_.IPPort, [this](int x, int y) { return IPPort_MouseDown(x, y); });
    // OK and Cancel each have their own handler; `reject` also leads to `Abbrechen_Action`.
    connect(ui_.OK, &QPushButton::clicked, this, &VoreinMenue::OK_Action);
    connect(ui_.Abbrechen, &QPushButton::clicked, this, &VoreinMenue::Abbrechen_Action);
}

// Tab follows the table's order within each parent, among the controls that
// take the keyboard; the category editor's own fields follow in their order.
void VoreinMenue::SetzeFokusFolge()
{
    // `davor` carries the last stop across every name, so the chain runs unbroken from one
    // parent's controls to the next.
    QWidget* davor = nullptr;
    for (const char* name : FokusFolge) {
        // The result is used without a null check, so every name in `FokusFolge` must have a row
        // in `Layout`.
        QWidget* control = Placed().Find(QString::fromUtf8(name));
        QList<QWidget*> halte;
        // Controls without Tab focus, such as labels, group boxes and those set to `NoFocus`
        // earlier, add no stop of their own.
        if (control->focusPolicy() & Qt::TabFocus)
            halte << control;
        // For a `fw::Container`, its Tab-focus descendants are collected by following the existing
        // focus chain until the first widget outside it.
        if (qobject_cast<fw::Container*>(control)) {
            for (QWidget* w = control->nextInFocusChain(); control->isAncestorOf(w); w = w->nextInFocusChain()) {
                if (w->focusPolicy() & Qt::TabFocus)
                    halte << w;
            }
        }
        // Each stop is linked after the one before it; the very first has no predecessor and is
        // left where Qt puts it.
        for (QWidget* w : halte) {
            if (davor)
                QWidget::setTabOrder(davor, w);
            davor = w;
        }
    }
}

// Centred over the window in front when it is first shown; a stored
// position takes its place.
void VoreinMenue::Zentriere()
{
    // This is read while the window is built and not yet shown, so the active window is the one in
    // front of it.
    const QWidget* vorne = QApplication::activeWindow();
    QRect ueber = vorne ? vorne->frameGeometry() : QRect();
    // If there is no active window or its frame is empty, the window centres on the first screen
    // frame instead.
    if (ueber.isEmpty() && !fw::ScreenFrames().isEmpty())
        ueber = fw::ScreenFrames().first();
    // If there is neither an active window nor a screen frame, the window keeps its position.
    if (!ueber.isEmpty())
        move(ueber.center() - QPoint(width() / 2, height() / 2));
}

void VoreinMenue::reject()
{
    // Escape and a close from the window system take the same path as the Cancel button.
    Abbrechen_Action();
}
