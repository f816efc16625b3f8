// The semaphore group of the preferences window: the settings of a database
// file shared through a server share, read from and written to the
// semaphore settings file "^P (Sema)" (ServerSemaphore keeps its format).
#include "prefs_window/VoreinMenue.h"

#include "db_admin/ServerSemaphore.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/UserSeam.h"
#include "ui_common/CMRoutinen.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString KeinOrdner = QStringLiteral("...");

bool HatZeilenEnde(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

} // namespace

void VoreinMenue::SemaphorenBox_Open()
{
    ui_.SemaphorenBox->setEnabled(!GlobaleDaten::IstServerDB());
}

// The group's values come from the file alone.
void VoreinMenue::SemaAktivBox_Open()
{
    LeseSemaDatei();
}

// A missing or unreadable file leaves the group empty, silently.
void VoreinMenue::LeseSemaDatei()
{
    ui_.SemaAktivBox->setChecked(false);
    SemaDateiPfad.clear();
    SetzeDateiButton(ui_.SemaDatei, SemaDateiPfad);
    SemaDatenbankPfad.clear();
    SetzeDateiButton(ui_.SemaDatenbank, SemaDatenbankPfad);

    if (const std::optional<ServerSemaphore::Einstellungen> werte = ServerSemaphore::LeseSemaDatei()) {
        ui_.SemaAktivBox->setChecked(werte->an);
        SemaDateiPfad = werte->semaOrdner;
        SetzeDateiButton(ui_.SemaDatei, SemaDateiPfad);
        SemaDatenbankPfad = werte->serverDBOrdner;
        SetzeDateiButton(ui_.SemaDatenbank, SemaDatenbankPfad);
        ui_.SemaMount->setText(werte->mountBefehl);
        ui_.SemaEject->setText(werte->ejectBefehl);
        ui_.SemaLetztAktiv->setChecked(werte->letztenZeigen);
        ui_.SemaLetztName->setText(werte->userName);
        Debug::SchreibeDebug(QStringLiteral("Semaphoren-Datei in Einstellungen gelesen"));
    }
    DimSemaphore();
}

// Sharing works for a local database file only.
void VoreinMenue::DimSemaphore()
{
    const bool lokal = !GlobaleDaten::IstServerDB();
    ui_.SemaAktivBox->setEnabled(lokal);
    const bool an = lokal && ui_.SemaAktivBox->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui_.SemaDatei, ui_.SemaDatenbank, ui_.SemaMount, ui_.SemaEject,
                                                      ui_.SemaLetztAktiv, ui_.SemaLetztName})
        w->setEnabled(an);
}

void VoreinMenue::SemaAktivBox_Action()
{
    DimSemaphore();
}

void VoreinMenue::SemaLetztAktiv_Action()
{
    DimSemaphore();
}

// The button names the folder; a folder that is gone or cannot be written
// shows "...", and its path stays as it was.
void VoreinMenue::SetzeDateiButton(QPushButton* button, const QString& pfad)
{
    const QString ordner = ServerSemaphore::Aufloesen(pfad);
    const QFileInfo info(ordner);
    const bool brauchbar = !ordner.isEmpty() && info.isDir() && info.isWritable();
    button->setText(brauchbar ? info.fileName() : KeinOrdner);
}

// A cancelled chooser drops the earlier choice. A folder whose name holds a
// line end would shift the lines of the settings file after it, and a
// folder would then run as a mount command: it is refused.
void VoreinMenue::WaehleOrdner(QPushButton* button, QString& pfad)
{
    const QString gewaehlt = fw::Seam().ChooseFolder(button->objectName());
    if (gewaehlt.isEmpty()) {
        pfad.clear();
        button->setText(KeinOrdner);
        return;
    }
    if (HatZeilenEnde(gewaehlt)) {
        fw::Seam().MessageBox(ResOrdnerMitZeilenende());
        return;
    }
    pfad = QDir::cleanPath(QDir(gewaehlt).absolutePath());
    button->setText(QFileInfo(pfad).fileName());
}

void VoreinMenue::SemaDatei_Action()
{
    WaehleOrdner(ui_.SemaDatei, SemaDateiPfad);
}

void VoreinMenue::SemaDatenbank_Action()
{
    WaehleOrdner(ui_.SemaDatenbank, SemaDatenbankPfad);
}

bool VoreinMenue::SemaMount_MouseDown(int, int)
{
    CMRoutinen::CMEditModal(ui_.SemaMount);
    return false;
}

bool VoreinMenue::SemaEject_MouseDown(int, int)
{
    CMRoutinen::CMEditModal(ui_.SemaEject);
    return false;
}

bool VoreinMenue::SemaLetztName_MouseDown(int, int)
{
    CMRoutinen::CMEditModal(ui_.SemaLetztName);
    return false;
}

// Written whole on every OK, whatever the group shows: a disabled or hidden
// group writes what was read. Without a preferences folder there is no file
// to write; a file that cannot be written keeps its old content, and the
// user hears of it.
void VoreinMenue::SchreibeSemaDatei()
{
    const QString datei = ServerSemaphore::SemaDateiPfad();
    if (datei.isEmpty())
        return;
    ServerSemaphore::Einstellungen werte;
    werte.an = ui_.SemaAktivBox->isChecked();
    werte.semaOrdner = SemaDateiPfad;
    werte.serverDBOrdner = SemaDatenbankPfad;
    werte.mountBefehl = ui_.SemaMount->text();
    werte.ejectBefehl = ui_.SemaEject->text();
    werte.letztenZeigen = ui_.SemaLetztAktiv->isChecked();
    werte.userName = ui_.SemaLetztName->text();
    if (!ServerSemaphore::SchreibeSemaDatei(werte))
        fw::Seam().MessageBox(StringUtils::ErsetzeText(ResSemaNichtGeschrieben(), QDir::toNativeSeparators(datei)));
}
