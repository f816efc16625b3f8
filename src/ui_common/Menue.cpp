/*
 * Defines the menu texts with their English wording and, for some of the bar's items, a lookup
 * function named after the item. Each ZOLVO_TEXT line supplies one of the text functions that
 * Menue.h declares. Each accessor hands the MenueNamen constant of its own name to
 * fw::FindMenuItem and returns the result unchanged. No accessor keeps the pointer it got, so each
 * call asks fw::FindMenuItem anew. Items that have a name in MenueNamen but no accessor here, such
 * as AblageReorg, are reached by calling fw::FindMenuItem with their constant directly.
 */
#include "ui_common/Menue.h"

#include "platform/text/Texts.h"
#include "platform/windows/MenuModel.h"
#include "ui_common/MenueNamen.h"

namespace Menue {

// These lines stand inside namespace Menue, so each one defines the Menue function of its name
// that Menue.h declares; a new text needs a line here and a declaration there.
ZOLVO_TEXT(Menue, MenAblage, "&File")
ZOLVO_TEXT(Menue, MenSubDatenbank, "Database")
ZOLVO_TEXT(Menue, MenLokal, "Local database")
ZOLVO_TEXT(Menue, MenNeu, "New...")
ZOLVO_TEXT(Menue, MenOeffnen, "Open...")
ZOLVO_TEXT(Menue, MenPostgreSQL, "PostgreSQL Server")
ZOLVO_TEXT(Menue, MenPapierformat, "Page setup...")
ZOLVO_TEXT(Menue, MenDrucken, "Print...")
ZOLVO_TEXT(Menue, MenReorg, "Reorganize...")
ZOLVO_TEXT(Menue, MenExportieren, "Export")
ZOLVO_TEXT(Menue, MenDatei, "File...")
ZOLVO_TEXT(Menue, MenXML, "XML...")
ZOLVO_TEXT(Menue, MenExcel, "Excel...")
ZOLVO_TEXT(Menue, MenNumbers, "Numbers...")
ZOLVO_TEXT(Menue, MenClipboard, "Clipboard...")
ZOLVO_TEXT(Menue, MenHTML, "HTML...")
ZOLVO_TEXT(Menue, MenPDF, "PDF...")
ZOLVO_TEXT(Menue, MenDatenbank, "Database...")
ZOLVO_TEXT(Menue, MenImportieren, "Import")
ZOLVO_TEXT(Menue, MenSynchronisation, "Synchronize with iOS")
ZOLVO_TEXT(Menue, MenSyncExpKomplett, "Export (Full)...")
ZOLVO_TEXT(Menue, MenSyncExpGeaendet, "Export (Changed)...")
ZOLVO_TEXT(Menue, MenSyncImport, "Import...")
ZOLVO_TEXT(Menue, MenBeenden, "Quit")
ZOLVO_TEXT(Menue, MenBearbeiten, "&Edit")
ZOLVO_TEXT(Menue, MenAusschneiden, "Cut")
ZOLVO_TEXT(Menue, MenKopieren, "Copy")
ZOLVO_TEXT(Menue, MenEinsetzen, "Insert")
ZOLVO_TEXT(Menue, MenLoeschen, "Delete")
ZOLVO_TEXT(Menue, MenAllesAuswaehlen, "Select All")
ZOLVO_TEXT(Menue, MenFinden, "Find...")
ZOLVO_TEXT(Menue, MenErneutFinden, "Find next")
ZOLVO_TEXT(Menue, MenVorEinstellungen, "Preferences...")
ZOLVO_TEXT(Menue, MenGraphik, "&Graphic")
ZOLVO_TEXT(Menue, MenBalkenErstellt, "Created...")
ZOLVO_TEXT(Menue, MenBalkenImplementiert, "Implemented...")
ZOLVO_TEXT(Menue, MenBalkenDokumentiert, "Documented...")
ZOLVO_TEXT(Menue, MenBalkenGetestet, "Tested...")
ZOLVO_TEXT(Menue, MenBalkenFreigegeben, "Released...")
ZOLVO_TEXT(Menue, MenHelpMenue, "Help")
ZOLVO_TEXT(Menue, MenDoku, "User guide...")
ZOLVO_TEXT(Menue, MenInternet, "Kestrane GbR on the Web...")
ZOLVO_TEXT(Menue, MenMail, "Mail to Kestrane GbR...")
ZOLVO_TEXT(Menue, MenMacZolvoURLText, "^P on the Web...")
ZOLVO_TEXT(Menue, MenDatenSchutz, "Privacy policy...")
ZOLVO_TEXT(Menue, MenKestraneForum, "Forum (German only)")
ZOLVO_TEXT(Menue, MenUeberMacZolvo, "About ^P...")

fw::MenuItem* AblageDatenbank()
{
    // fw::FindMenuItem's result is passed on without a check, so a caller that may run while the
    // bar lacks this item must test it for null first.
    return fw::FindMenuItem(MenueNamen::AblageDatenbank);
}

fw::MenuItem* DatenbankSeparator()
{
    // A separator has a name of its own in MenueNamen and is found by it like any command item.
    return fw::FindMenuItem(MenueNamen::DatenbankSeparator);
}

fw::MenuItem* AblageSchliessen()
{
    return fw::FindMenuItem(MenueNamen::AblageSchliessen);
}

fw::MenuItem* AblageDrucken()
{
    return fw::FindMenuItem(MenueNamen::AblageDrucken);
}

fw::MenuItem* AblageExportieren()
{
    return fw::FindMenuItem(MenueNamen::AblageExportieren);
}

fw::MenuItem* ExportierenDatei()
{
    return fw::FindMenuItem(MenueNamen::ExportierenDatei);
}

fw::MenuItem* ExportierenPDF()
{
    return fw::FindMenuItem(MenueNamen::ExportierenPDF);
}

fw::MenuItem* ExportierenDB()
{
    return fw::FindMenuItem(MenueNamen::ExportierenDB);
}

fw::MenuItem* AblageImportieren()
{
    return fw::FindMenuItem(MenueNamen::AblageImportieren);
}

fw::MenuItem* ImportierenDB()
{
    return fw::FindMenuItem(MenueNamen::ImportierenDB);
}

fw::MenuItem* AblageBeenden()
{
    return fw::FindMenuItem(MenueNamen::AblageBeenden);
}

fw::MenuItem* EditCut()
{
    return fw::FindMenuItem(MenueNamen::EditCut);
}

fw::MenuItem* EditCopy()
{
    return fw::FindMenuItem(MenueNamen::EditCopy);
}

fw::MenuItem* EditPaste()
{
    return fw::FindMenuItem(MenueNamen::EditPaste);
}

fw::MenuItem* BearbeitenFinden()
{
    return fw::FindMenuItem(MenueNamen::BearbeitenFinden);
}

fw::MenuItem* BearbeitenErneutfinden()
{
    return fw::FindMenuItem(MenueNamen::BearbeitenErneutfinden);
}

fw::MenuItem* BalkenErstellt()
{
    return fw::FindMenuItem(MenueNamen::BalkenErstellt);
}

fw::MenuItem* BalkenImplementiert()
{
    return fw::FindMenuItem(MenueNamen::BalkenImplementiert);
}

fw::MenuItem* BalkenDokumentiert()
{
    return fw::FindMenuItem(MenueNamen::BalkenDokumentiert);
}

fw::MenuItem* BalkenGetestet()
{
    return fw::FindMenuItem(MenueNamen::BalkenGetestet);
}

fw::MenuItem* HelpMenueDoku()
{
    return fw::FindMenuItem(MenueNamen::HelpMenueDoku);
}

fw::MenuItem* KestraneWeb()
{
    return fw::FindMenuItem(MenueNamen::KestraneWeb);
}

fw::MenuItem* KestraneMail()
{
    return fw::FindMenuItem(MenueNamen::KestraneMail);
}

fw::MenuItem* DraveloWeb()
{
    // The constant's text is its own identifier, so renaming it in MenueNamen changes the name
    // searched for; the bar's item must then carry the new name too, or this returns none.
    return fw::FindMenuItem(MenueNamen::DraveloWeb);
}

fw::MenuItem* HelpMenuDatenschutz()
{
    return fw::FindMenuItem(MenueNamen::HelpMenuDatenschutz);
}

fw::MenuItem* AppleAbout()
{
    // The lookup goes by the item's name, not by the text shown, so it finds the item whatever
    // MenUeberMacZolvo returns.
    return fw::FindMenuItem(MenueNamen::AppleAbout);
}

} // namespace Menue
