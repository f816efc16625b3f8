// The menu commands the main window serves itself: close, print, the list
// exports and imports, find and find next, select all and delete. The
// printing, export and import services are other parts' (Projekte::Hooks).

#include "main_list/Projekte.h"

#include "import_dialogs/ImportDialog.h"
#include "main_list/ErneutFinden.h"
#include "main_list/Finden.h"
#include "platform/application/Application.h"
#include "platform/windows/MenuModel.h"
#include "ui_common/MenueNamen.h"

namespace {

void Setze(const char* name, bool an)
{
    if (fw::MenuItem* item = fw::FindMenuItem(QLatin1String(name)))
        item->SetEnabled(an);
}

} // namespace

void Projekte::VerbindeMenues()
{
    fw::MenuHandlers& befehle = MenuCommands();
    auto liste = [this]() -> fw::ListBox& { return *ui_.Hauptliste; };
    const auto bind = [&befehle](const char* name, std::function<void()> handler) {
        befehle.Bind(QLatin1String(name), std::move(handler));
    };
    bind(MenueNamen::AblageSchliessen, [this] { close(); });
    bind(MenueNamen::AblageDrucken, [this, liste] {
        if (Hooks().DruckeListe)
            Hooks().DruckeListe(liste(), false, ResFensterTitel());
    });
    bind(MenueNamen::ExportierenDatei, [this, liste] {
        if (Hooks().ExportiereDatei)
            Hooks().ExportiereDatei(liste(), windowTitle());
    });
    bind(MenueNamen::EditLoeschen, [this] { Loesche(); });
    bind(MenueNamen::ImportierenDatei, [this] { Importiere(ImportDatei, Hooks().ImportDatei); });
    bind(MenueNamen::BearbeitenFinden, [this] { Finde(); });
    bind(MenueNamen::BearbeitenErneutfinden,
         [this] { FindeInfo = ErneutFinden::ErneutFinden(ui_.Hauptliste, FindeInfo); });
    bind(MenueNamen::ExportierenExcel, [this, liste] {
        if (Hooks().ExportiereExcel)
            Hooks().ExportiereExcel(liste());
    });
    bind(MenueNamen::ExportierenClipboard, [this, liste] {
        if (Hooks().ExportiereClipboard)
            Hooks().ExportiereClipboard(liste());
    });
    bind(MenueNamen::ImportierenExcel, [this] { Importiere(ImportExcel, Hooks().ImportExcel); });
    bind(MenueNamen::ImportierenClipboard, [this] { Importiere(ImportClipboard, Hooks().ImportClipboard); });
    bind(MenueNamen::ExportierenXML, [this, liste] {
        if (Hooks().ExportiereXML)
            Hooks().ExportiereXML(liste(), windowTitle());
    });
    bind(MenueNamen::ImportierenXML, [this] { Importiere(ImportXML, Hooks().ImportXML); });
    bind(MenueNamen::ExportierenHTML, [this, liste] {
        if (Hooks().ExportiereHTML)
            Hooks().ExportiereHTML(liste());
    });
    bind(MenueNamen::ExportierenPDF, [this, liste] {
        if (Hooks().ExportiereListePDF)
            Hooks().ExportiereListePDF(liste(), false, ResFensterTitel());
    });
    bind(MenueNamen::BearbeitenAlles, [this] { ui_.Hauptliste->selectAll(); });
    bind(MenueNamen::ExportierenNumbers, [this, liste] {
        if (Hooks().ExportiereNumbers)
            Hooks().ExportiereNumbers(liste(), windowTitle());
    });
    bind(MenueNamen::ImportierenNumbers, [this] { Importiere(ImportNumbers, Hooks().ImportNumbers); });
}

void Projekte::EnableMenuItems()
{
    using namespace MenueNamen;
    for (const char* name : {AblageDrucken, ExportierenClipboard, ExportierenDatei, ExportierenExcel,
                             ImportierenClipboard, ImportierenDatei, ImportierenExcel, BearbeitenFinden})
        Setze(name, true);
    Setze(MenueNamen::BearbeitenErneutfinden, !FindeInfo.isEmpty());
    Setze(MenueNamen::EditLoeschen, ui_.Loeschen->isEnabled());
}

// A new find dialog each time; a miss or a cancel leaves nothing to go on.
void Projekte::Finde()
{
    Finden dialog;
    dialog.SetzeWert(ui_.Hauptliste, true);
    fw::ExecModal(dialog);
    FindeInfo = dialog.GetWert();
    dialog.close();
}

// A new dialog of the kind each time; it replaces the one of the last use.
void Projekte::Importiere(std::unique_ptr<QDialog>& dialog, const Dienste::NeuerImport& neu)
{
    if (!neu)
        return;
    dialog = neu(*ui_.Hauptliste);
    if (!dialog)
        return;
    // An import dialog comes back after an import that failed and was undone.
    if (auto* import = dynamic_cast<ImportDialog*>(dialog.get()))
        import->Zeige();
    else
        fw::ExecModal(*dialog);
}
