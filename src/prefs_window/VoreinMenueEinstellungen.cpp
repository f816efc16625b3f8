// The preferences window's settings: each control loads its setting when
// the window opens, the rules that enable and show controls while the user
// edits, the colour swatch, the mobile group, the store edition's compact
// layout, and what OK, Cancel and closing do.
#include "prefs_window/VoreinMenue.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/WertText.h"
#include "platform/application/UserSeam.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/PopupMenu.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/MenuModel.h"
#include "sync/Synchronisieren.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/CMRoutinen.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/PopupFueller.h"
#include "ui_common/Rueckmeldung.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>

namespace {

std::function<void(bool)> g_serverNeustart;

Voreinstellungen& VorEin()
{
    return *GlobaleDaten::VorEin;
}

void ServerNeustart(bool an)
{
    if (g_serverNeustart)
        g_serverNeustart(an);
    else
        Synchronisieren::SyncServerRestart(an);
}

// A stored row index outside the popup's rows selects the first row, so
// that OK never stores a row that is not there.
void WaehleZeile(fw::PopupMenu* pop, qint64 zeile)
{
    pop->SetListIndex(zeile >= 0 && zeile < pop->ListCount() ? int(zeile) : 0);
}

} // namespace

void VoreinMenue::SetzeServerNeustart(std::function<void(bool an)> neustart)
{
    g_serverNeustart = std::move(neustart);
}

// ---- loading

void VoreinMenue::AutoSpeichern_Open()
{
    ui_.AutoSpeichern->setChecked(VorEin().GetAutoSpeichern());
}

void VoreinMenue::DruckPDF_Open()
{
    ui_.DruckPDF->setChecked(VorEin().GetDruckenPDF());
    DimDruckAusgabe();
}

void VoreinMenue::Datumformat_Open()
{
    WaehleZeile(ui_.Datumformat, VorEin().GetDatumFormat());
}

// The CUPS box loads after the PDF box: the printing rule runs again, or a
// stored CUPS setting would tick it behind a ticked PDF box.
void VoreinMenue::DruckCUPS_Open()
{
    ui_.DruckCUPS->setChecked(VorEin().GetDruckenCUPS());
    DimDruckAusgabe();
}

void VoreinMenue::Rechtschreibkorrektur_Open()
{
    ui_.Rechtschreibkorrektur->setChecked(VorEin().GetRechtschreibkorrektur());
}

void VoreinMenue::LinuxDistribution_Open()
{
    WaehleZeile(ui_.LinuxDistribution, VorEin().GetLinuxDistribution() - 1);
}

void VoreinMenue::SchriftArtDrucker_Open()
{
    Hilfsroutinen::ErstellePopSchriftArten(ui_.SchriftArtDrucker, VorEin().GetSchriftArtDrucker());
}

void VoreinMenue::SchriftGroesseDrucker_Open()
{
    Hilfsroutinen::ErstellePopSchriftGroessen(ui_.SchriftGroesseDrucker, VorEin().GetSchriftGroesseDrucker(), false);
}

void VoreinMenue::SchriftArtBildschirm_Open()
{
    Hilfsroutinen::ErstellePopSchriftArten(ui_.SchriftArtBildschirm, VorEin().GetSchriftArtBildschirm());
}

void VoreinMenue::SchriftGroesseBildschirm_Open()
{
    Hilfsroutinen::ErstellePopSchriftGroessen(ui_.SchriftGroesseBildschirm, VorEin().GetSchriftGroesseBildschirm(),
                                              true);
}

void VoreinMenue::ListHintergrund_Open()
{
    ui_.ListHintergrund->setChecked(VorEin().GetListHintergrund());
    DimFarbAuswahl();
}

// The colour of the appearance in use, dark or light.
void VoreinMenue::ListFarbe_Open()
{
    ListenFarbe = VorEin().GetListFarbe();
}

// No request of the mobile app changes the database or the settings while
// they are edited here.
void VoreinMenue::iOSSyncCheckDirekt_Open()
{
    ServerNeustart(false);
    ui_.iOSSyncCheckDirekt->setChecked(VorEin().GetiOSSyncDirekt());
    EnableIPAdresse(ui_.iOSSyncCheckDirekt->isChecked());
}

void VoreinMenue::IPAdresse_Open()
{
    const QString adresse = fw::LocalIPv4Address();
    ui_.IPAdresse->setText(adresse.isEmpty() ? Resourcen::ResFehler() : adresse);
}

void VoreinMenue::IPPort_Open()
{
    ui_.IPPort->setText(VorEin().GetPort());
}

void VoreinMenue::Event_Open()
{
    DialogHilfsroutinen::DialogPrepare(this);
    KorrigiereStore();
    DialogHilfsroutinen::DialogPrepare(this, ui_.OK, ui_.Abbrechen);
    ui_.OK->setDefault(true);
}

// ---- rules

void VoreinMenue::DimDruckAusgabe()
{
    if (ui_.DruckPDF->isChecked()) {
        ui_.DruckCUPS->setChecked(false);
        ui_.DruckCUPS->setEnabled(false);
    } else {
        ui_.DruckCUPS->setEnabled(true);
    }
}

void VoreinMenue::DruckPDF_Action()
{
    DimDruckAusgabe();
}

void VoreinMenue::DruckCUPS_Action()
{
    DimDruckAusgabe();
}

// Shown or hidden, never disabled; OK stores the colour either way.
void VoreinMenue::DimFarbAuswahl()
{
    const bool zeigen = ui_.ListHintergrund->isChecked();
    ui_.ListFarbeText->setVisible(zeigen);
    ui_.ListFarbe->setVisible(zeigen);
}

void VoreinMenue::ListHintergrund_Action()
{
    DimFarbAuswahl();
}

void VoreinMenue::EnableIPAdresse(bool enable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.IPAdresseText, ui_.IPAdresse, ui_.IPPortText, ui_.IPPort})
        w->setEnabled(enable);
}

// The box only says what OK and Cancel will do with the server.
void VoreinMenue::iOSSyncCheckDirekt_Action()
{
    EnableIPAdresse(ui_.iOSSyncCheckDirekt->isChecked());
}

bool VoreinMenue::IPPort_MouseDown(int, int)
{
    CMRoutinen::CMEditDialog(ui_.IPPort);
    return false;
}

// ---- the colour swatch

void VoreinMenue::ListFarbe_Paint(QPainter& g)
{
    const QRect flaeche = ui_.ListFarbe->rect();
    g.fillRect(flaeche, ListenFarbe);
    g.setPen(GlobaleDaten::Schwarz);
    g.setBrush(Qt::NoBrush);
    g.drawRect(flaeche.adjusted(0, 0, -1, -1));
}

// The chooser changes the colour only when the user confirms one.
bool VoreinMenue::ListFarbe_MouseDown(int, int)
{
    fw::Seam().ChooseColor(ResListenHintergrund(), ListenFarbe);
    ui_.ListFarbe->update();
    return false;
}

// ---- the store edition

// The store edition has no Linux group, no CUPS printing and no shared
// database file: the gaps close and the window is lower by as much.
void VoreinMenue::KorrigiereStore()
{
    if (!GlobaleDaten::StoreVersion)
        return;
    const auto platz = [this](QWidget* w) {
        for (const fw::PlacedControl& c : Placed().Controls()) {
            if (c.control == w)
                return c.rect;
        }
        return QRect();
    };
    const int a = platz(ui_.SonstigesBox).top();
    const int b = platz(ui_.DialogLinuxBox).top();
    ui_.DialogLinuxBox->hide();
    ui_.DruckCUPS->hide();
    placed_.Move(ui_.SonstigesBox, platz(ui_.SonstigesBox).left(), b);
    const int d = platz(ui_.AutoSpeichern).top() - platz(ui_.DruckCUPS).top();
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.AutoSpeichern, ui_.Rechtschreibkorrektur})
        placed_.Move(w, platz(w).left(), platz(w).top() - d);
    ui_.Rechtschreibkorrektur->setText(ResRechtschreibungStore());
    ui_.SemaphorenBox->hide();
    const QRect sonstiges = platz(ui_.SonstigesBox);
    placed_.Resize(ui_.SonstigesBox, sonstiges.width(), sonstiges.height() - d);
    SetFixedContentSize(QSize(width(), height() - d - (a - b)));
}

// ---- OK, Cancel, closing

// The settings as the controls show them.
Voreinstellungen::Einstellungen VoreinMenue::Eingestellt() const
{
    Voreinstellungen::Einstellungen werte;
    if (ui_.SchriftArtBildschirm->ListIndex() >= 0)
        werte.schriftArtBildschirm = ui_.SchriftArtBildschirm->Text();
    werte.schriftGroesseBildschirm = WertText::Ganzzahl(ui_.SchriftGroesseBildschirm->Text());
    if (ui_.SchriftArtDrucker->ListIndex() >= 0)
        werte.schriftArtDrucker = ui_.SchriftArtDrucker->Text();
    werte.schriftGroesseDrucker = WertText::Ganzzahl(ui_.SchriftGroesseDrucker->Text());
    werte.linuxDistribution = ui_.LinuxDistribution->ListIndex() + 1;
    werte.listHintergrund = ui_.ListHintergrund->isChecked();
    werte.listFarbe = ListenFarbe;
    werte.rechtschreibkorrektur = ui_.Rechtschreibkorrektur->isChecked();
    werte.iOSSyncDirekt = ui_.iOSSyncCheckDirekt->isChecked();
    werte.port = ui_.IPPort->text();
    werte.autoSpeichern = ui_.AutoSpeichern->isChecked();
    werte.druckenCUPS = ui_.DruckCUPS->isChecked();
    werte.druckenPDF = ui_.DruckPDF->isChecked();
    werte.datumFormat = ui_.Datumformat->ListIndex();
    for (int ebene = 1; ebene <= int(werte.kategorienNamen.size()); ++ebene)
        werte.kategorienNamen[std::size_t(ebene - 1)] = ui_.KatContainer->NameFeld(ebene)->text();
    return werte;
}

// The settings are stored together or not at all, as one unit of work. Not
// stored, or perhaps, the window stays open as the user left it, the sync
// server stopped as while it is open, and OK again stores the same settings.
// Once they are stored, the server follows the box, and what fails after
// that says the settings are stored.
void VoreinMenue::OK_Action()
{
    const Voreinstellungen::Einstellungen werte = Eingestellt();
    if (Rueckmeldung::Fuehre([&] { VorEin().SpeichereEinstellungen(werte); }, ResEinstellungenNichtGespeichert(),
                             ResEinstellungenVielleichtGespeichert(),
                             [this] {
                                 ServerNeustart(ui_.iOSSyncCheckDirekt->isChecked());
                                 SchreibeSemaDatei();
                                 Aktualisierung::Melde(Aktualisierung::Anlass::Hauptliste);
                             }) != Festschreibung::Stand::Gespeichert)
        return;
    fw::UpdateMenuEnabling();
    accept();
}

// The server follows the box as it stands, whatever is stored.
void VoreinMenue::Abbrechen_Action()
{
    ServerNeustart(ui_.iOSSyncCheckDirekt->isChecked());
    QDialog::reject();
}

// The window's place is stored by the window base as it closes; the editor
// may have changed categories.
void VoreinMenue::Event_Close()
{
    GlobaleDaten::KategorienPuffer.clear();
}

ZOLVO_CLASS_TEXT(VoreinMenue, ResEinstellungenNichtGespeichert, "The preferences could not be saved.")
ZOLVO_CLASS_TEXT(VoreinMenue, ResEinstellungenVielleichtGespeichert,
                 "The preferences may be stored.\r\rThe connection to the server broke while the preferences were "
                 "being saved, and the server could not be asked afterwards whether it had stored them. Once the "
                 "server can be reached, click OK again: they are stored as the window shows them.")
