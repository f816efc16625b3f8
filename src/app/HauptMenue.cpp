/*
 * Builds the menu bar from one table. Each row of Zeilen gives an item's depth, name, text
 * function, shortcut, role and auto-enable flag, in display order. Baue walks the rows and hangs
 * each new item under the newest item one level up, tracked per depth in a small array. Instance
 * builds such a bar once and keeps it in g_bar. Verwerfen drops it, and IstInstance tells whether
 * a given bar is that one.
 */
#include "app/HauptMenue.h"

#include "foundation/Resourcen.h"
#include "platform/windows/MenuModel.h"
#include "ui_common/Menue.h"
#include "ui_common/MenueNamen.h"

#include <QString>

namespace HauptMenue {
namespace {

using Role = fw::MenuItem::Role;
using Text = QString (*)();

// A captureless lambda converts to the plain function pointer Text, so a row stores the text
// function itself, and the text is looked up only when Baue creates the item.
#define TEXT(modul, name) [] { return modul::name(); }

// One item of the bar in display order, depth first: a title has depth 0,
// its items 1, a submenu's items one more than the submenu.
struct Zeile {
    // Rule for the table: a row's depth is at most one more than the previous row's, and at most
    // 6. Baue reads eltern[tiefe] and writes eltern[tiefe + 1] of an eight-slot array.
    int tiefe;
    // The name by which fw::FindMenuItem and the menu rules find the item; separators carry names
    // too, so they can be found and closed.
    const char* name;
    Text text; // none: a separator
    // Shortcut text, empty for none; it becomes a QString only in Baue.
    const char* kurzbefehl = "";
    Role rolle = Role::Command;
    // Handed to SetAutoEnabled. The File, Edit and Help titles and the last separator set it
    // false; the Graphic title and all other rows keep true.
    bool autoEnabled = true;
};

namespace N = MenueNamen;

// Row order matters twice: it is the display order, and each row attaches to the latest earlier
// row of one less depth. PostgreSQLNeu (depth 3) lands under PostgreSQL, the newest depth-2 row
// above it, not under AblageDatei.
const Zeile Zeilen[] = {
    {0, N::AblageMenu, TEXT(Menue, MenAblage), "", Role::Command, false},
    {1, N::AblageDatenbank, TEXT(Menue, MenSubDatenbank)},
    {2, N::AblageDatei, TEXT(Menue, MenLokal)},
    {3, N::LokalNeu, TEXT(Menue, MenNeu)},
    {3, N::LokalOeffnen, TEXT(Menue, MenOeffnen)},
    {2, N::PostgreSQL, TEXT(Menue, MenPostgreSQL)},
    {3, N::PostgreSQLNeu, TEXT(Menue, MenNeu)},
    {3, N::PostgreSQLOeffnen, TEXT(Menue, MenOeffnen)},
    {1, N::DatenbankSeparator, nullptr},
    {1, N::AblageSchliessen, TEXT(Resourcen, ResSchliessen), "Cmd+W"},
    {1, N::UntitledMenu10, nullptr},
    {1, N::AblagePapierformat, TEXT(Menue, MenPapierformat)},
    {1, N::AblageDrucken, TEXT(Menue, MenDrucken), "Cmd+P"},
    {1, N::UntitledMenu9, nullptr},
    {1, N::AblageReorg, TEXT(Menue, MenReorg)},
    {1, N::UntitledItem, nullptr},
    {1, N::AblageExportieren, TEXT(Menue, MenExportieren)},
    {2, N::ExportierenDatei, TEXT(Menue, MenDatei)},
    {2, N::ExportierenXML, TEXT(Menue, MenXML)},
    {2, N::ExportierenExcel, TEXT(Menue, MenExcel)},
    {2, N::ExportierenNumbers, TEXT(Menue, MenNumbers)},
    {2, N::ExportierenClipboard, TEXT(Menue, MenClipboard)},
    {2, N::ExportierenHTML, TEXT(Menue, MenHTML)},
    {2, N::ExportierenPDF, TEXT(Menue, MenPDF)},
    {2, N::ExportierenDB, TEXT(Menue, MenDatenbank)},
    {1, N::AblageImportieren, TEXT(Menue, MenImportieren)},
    {2, N::ImportierenDatei, TEXT(Menue, MenDatei)},
    {2, N::ImportierenXML, TEXT(Menue, MenXML)},
    {2, N::ImportierenExcel, TEXT(Menue, MenExcel)},
    {2, N::ImportierenNumbers, TEXT(Menue, MenNumbers)},
    {2, N::ImportierenClipboard, TEXT(Menue, MenClipboard)},
    {2, N::ImportierenDB, TEXT(Menue, MenDatenbank)},
    {1, N::FileSynchronisation, TEXT(Menue, MenSynchronisation)},
    {2, N::SyncExportKomplett, TEXT(Menue, MenSyncExpKomplett)},
    {2, N::SyncExportGeaendert, TEXT(Menue, MenSyncExpGeaendet)},
    {2, N::SyncT, nullptr},
    {2, N::SyncImport, TEXT(Menue, MenSyncImport)},
    {1, N::UntitledMenu8, nullptr},
    {1, N::AblageBeenden, TEXT(Menue, MenBeenden), "Cmd+Q", Role::Quit},

    {0, N::BearbeitenMenu, TEXT(Menue, MenBearbeiten), "", Role::Command, false},
    {1, N::EditCut, TEXT(Menue, MenAusschneiden), "Cmd+X"},
    {1, N::EditCopy, TEXT(Menue, MenKopieren), "Cmd+C"},
    {1, N::EditPaste, TEXT(Menue, MenEinsetzen), "Cmd+V"},
    {1, N::EditLoeschen, TEXT(Menue, MenLoeschen), "Cmd+;"},
    {1, N::UntitledSeparator, nullptr},
    {1, N::BearbeitenAlles, TEXT(Menue, MenAllesAuswaehlen), "Cmd+A"},
    {1, N::UntitledMenu5, nullptr},
    {1, N::BearbeitenFinden, TEXT(Menue, MenFinden), "Cmd+F"},
    {1, N::BearbeitenErneutfinden, TEXT(Menue, MenErneutFinden), "Cmd+G"},
    {1, N::UntitledMenu4, nullptr},
    {1, N::BearbeitenVoreinstellungen, TEXT(Menue, MenVorEinstellungen), "", Role::Preferences},

    {0, N::Graphik, TEXT(Menue, MenGraphik)},
    {1, N::BalkenErstellt, TEXT(Menue, MenBalkenErstellt)},
    {1, N::BalkenImplementiert, TEXT(Menue, MenBalkenImplementiert)},
    {1, N::BalkenDokumentiert, TEXT(Menue, MenBalkenDokumentiert)},
    {1, N::BalkenGetestet, TEXT(Menue, MenBalkenGetestet)},
    {1, N::BalkenFreigegeben, TEXT(Menue, MenBalkenFreigegeben)},

    {0, N::Help, TEXT(Menue, MenHelpMenue), "", Role::Command, false},
    {1, N::HelpMenueDoku, TEXT(Menue, MenDoku), "Cmd+?"},
    {1, N::UntitledMenu2, nullptr},
    {1, N::KestraneWeb, TEXT(Menue, MenInternet)},
    {1, N::KestraneMail, TEXT(Menue, MenMail)},
    {1, N::UntitledMenu1, nullptr},
    {1, N::DraveloWeb, TEXT(Menue, MenMacZolvoURLText)},
    {1, N::HelpMenuDatenschutz, TEXT(Menue, MenDatenSchutz)},
    {1, N::KestraneForum, TEXT(Menue, MenKestraneForum)},
    {1, N::UntitledMenu0, nullptr},
    {1, N::AppleAbout, TEXT(Menue, MenUeberMacZolvo), "", Role::ApplicationMenu},
    {1, N::SeparatorX1, nullptr, "", Role::ApplicationMenu, false},
};

#undef TEXT

} // namespace

// Every call builds a whole new tree that shares nothing with g_bar.
std::shared_ptr<fw::MenuItem> Baue()
{
    // The root has an empty name and text; only the depth-0 titles are appended to it.
    std::shared_ptr<fw::MenuItem> bar = fw::MenuItem::Create(QString(), QString());
    // The menu each depth attaches to: the bar, then the last title or
    // submenu of each depth.
    fw::MenuItem* eltern[8] = {bar.get()};
    for (const Zeile& z : Zeilen) {
        const QString name = QString::fromLatin1(z.name);
        // A row without a text function becomes a separator: text "-" and no shortcut, but it
        // keeps its own name and role.
        std::shared_ptr<fw::MenuItem> item =
            z.text ? fw::MenuItem::Create(name, z.text(), QString::fromLatin1(z.kurzbefehl), z.rolle)
                   : fw::MenuItem::Create(name, QStringLiteral("-"), QString(), z.rolle);
        item->SetAutoEnabled(z.autoEnabled);
        // Append's result becomes the parent for the next depth, so eltern[d + 1] always holds the
        // newest item at depth d. AblageDatenbank (depth 1) fills eltern[2], and the following
        // AblageDatei (depth 2) is appended to it.
        eltern[z.tiefe + 1] = eltern[z.tiefe]->Append(std::move(item));
    }
    return bar;
}

namespace {
// Empty until Instance builds the bar, and again after Verwerfen.
std::shared_ptr<fw::MenuItem> g_bar;
} // namespace

std::shared_ptr<fw::MenuItem> Instance()
{
    // Kept only once it is complete: a failure while building leaves none,
    // and the next call builds anew.
    if (!g_bar)
        g_bar = Baue();
    return g_bar;
}

// Resets only this module's reference; anyone still holding the shared_ptr keeps the old bar
// alive.
void Verwerfen()
{
    g_bar.reset();
}

// Without the null check, a null argument would match while no bar is built, since g_bar.get() is
// then null as well.
bool IstInstance(const fw::MenuItem* bar)
{
    return bar && bar == g_bar.get();
}

} // namespace HauptMenue
