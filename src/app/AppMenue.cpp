// The application-wide menu commands: bound by item name once at start-up,
// they serve every window and also run with no window open.

#include "app/App.h"

#include "db/HilfsroutinenWartung.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "platform/application/UserSeam.h"
#include "platform/windows/MenuModel.h"
#include "platform/windows/PageSetup.h"
#include "platform/windows/Pictures.h"
#include "ui_common/MenueNamen.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>

namespace {

void Rufe(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

} // namespace

void app::BindeMenue()
{
    namespace N = MenueNamen;
    fw::MenuHandlers& befehle = fw::ApplicationMenuCommands();
    const std::pair<const char*, void (app::*)()> bindung[] = {
        {N::AppleAbout, &app::_AppleAbout_Action},
        {N::AblagePapierformat, &app::_AblagePapierformat_Action},
        {N::KestraneWeb, &app::_KestraneWeb_Action},
        {N::DraveloWeb, &app::_DraveloWeb_Action},
        {N::KestraneMail, &app::_KestraneMail_Action},
        {N::HelpMenueDoku, &app::_HelpMenueDoku_Action},
        {N::BearbeitenVoreinstellungen, &app::_BearbeitenVoreinstellungen_Action},
        {N::AblageReorg, &app::_AblageReorg_Action},
        {N::LokalNeu, &app::_LokalNeu_Action},
        {N::LokalOeffnen, &app::_LokalOeffnen_Action},
        {N::KestraneForum, &app::_KestraneForum_Action},
        {N::PostgreSQLNeu, &app::_PostgreSQLNeu_Action},
        {N::PostgreSQLOeffnen, &app::_PostgreSQLOeffnen_Action},
        {N::ExportierenDB, &app::_ExportierenDB_Action},
        {N::ImportierenDB, &app::_ImportierenDB_Action},
        {N::SyncExportGeaendert, &app::_SyncExportGeaendert_Action},
        {N::SyncExportKomplett, &app::_SyncExportKomplett_Action},
        {N::SyncImport, &app::_SyncImport_Action},
        {N::HelpMenuDatenschutz, &app::_HelpMenuDatenschutz_Action},
    };
    for (const auto& [name, handler] : bindung)
        befehle.Bind(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });
    const char* const graphen[][2] = {
        {N::BalkenErstellt, "ErstelltGraph"},         {N::BalkenImplementiert, "ImplementiertGraph"},
        {N::BalkenDokumentiert, "DokumentiertGraph"}, {N::BalkenGetestet, "GetestetGraph"},
        {N::BalkenFreigegeben, "FreigegebenGraph"},
    };
    for (const auto& [name, fenster] : graphen)
        befehle.Bind(QString::fromLatin1(name), [this, f = fenster] { ZeigeGraph(QString::fromLatin1(f)); });
    // The quit item quits by its role once the handlers have run; its
    // handler leaves the command to it.
    befehle.BindConditional(QString::fromLatin1(N::AblageBeenden), [] { return false; });
}

void app::_AppleAbout_Action()
{
    Rufe(AboutZeigen);
}

void app::_AblagePapierformat_Action()
{
    if (!GlobaleDaten::VorEin)
        return;
    QPrinter drucker(QPrinter::HighResolution);
    drucker.setResolution(1200);
    // Empty with Shift held, for another system's or a damaged setup: the
    // dialog then starts from the printer's defaults.
    if (const auto gespeichert = fw::ReadPageSetup(GlobaleDaten::VorEin->GetPapierformat()))
        fw::ApplyPageSetup(*gespeichert, drucker);
    if (!fw::Seam().PageSetupDialog(drucker, QApplication::activeWindow()))
        return;
    GlobaleDaten::VorEin->SetPapierformat(fw::WritePageSetup(fw::PageSetupOf(drucker)));
}

void app::_KestraneWeb_Action()
{
    Hilfsroutinen::StarteBrowser(GlobaleDaten::KestraneURL());
}

void app::_DraveloWeb_Action()
{
    Hilfsroutinen::StarteBrowser(GlobaleDaten::MacZolvoURL());
}

void app::_KestraneMail_Action()
{
    // A mail link: opened as it stands, the subject being the program name.
    fw::Seam().OpenUrl(StringUtils::ErsetzeText(GlobaleDaten::KestraneSMTP()));
}

void app::_KestraneForum_Action()
{
    Hilfsroutinen::StarteBrowser(GlobaleDaten::KestraneForumURL());
}

void app::_HelpMenuDatenschutz_Action()
{
    Hilfsroutinen::StarteBrowser(GlobaleDaten::DatenschutzURL());
}

void app::_HelpMenueDoku_Action()
{
    if (!GlobaleDaten::DokuAvailable)
        return;
    // Opened with the default application of its kind, never through a
    // shell; a guide removed since start-up is silently not opened.
    const QString datei = QDir(fw::ResourcesFolder()).filePath(GlobaleDaten::DokuDatei());
    if (QFileInfo(datei).isFile())
        fw::Seam().OpenDocument(datei);
}

void app::_BearbeitenVoreinstellungen_Action()
{
    Rufe(VoreinstellungenZeigen);
}

void app::ZeigeGraph(const QString& name)
{
    const RegistryFenster fenster = RegistryEintrag(name);
    const bool offen = fenster.offen && fenster.offen();
    Rufe(fenster.zeigen);
    if (!offen)
        Rufe(fenster.aktualisieren);
}

void app::_SyncExportGeaendert_Action()
{
    if (SyncExport)
        SyncExport(false);
}

void app::_SyncExportKomplett_Action()
{
    if (SyncExport)
        SyncExport(true);
}

void app::_SyncImport_Action()
{
    Rufe(SyncImport);
}
