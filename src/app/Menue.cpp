/*
 * Defines the menu texts and the accessors for single items of the application menu bar. Each
 * accessor searches the bar by name through fw::FindMenuItem on every call, so it returns null
 * once the item is gone. SetMenuOS uses these accessors to close items that do not belong to the
 * edition and to put the program name into two texts. It reads GlobaleDaten::StoreVersion, so it
 * must run after the edition is settled and after the bar exists.
 */
#include "app/Menue.h"

#include "app/MenueNamen.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/MenuModel.h"
#include "platform/Texts.h"

namespace Menue {

// Each ZOLVO_TEXT line gives the text function Menue::<name> with its English text.
// MenMacZolvoURLText and MenUeberMacZolvo carry "^P", which SetMenuOS passes to
// StringUtils::ErsetzeText once the items exist.
ZOLVO_TEXT(Menue, MenDrucken, "Print...")

ZOLVO_TEXT(Menue, MenExportieren, "Export")

ZOLVO_TEXT(Menue, MenImportieren, "Import")

ZOLVO_TEXT(Menue, MenBeenden, "Quit")

ZOLVO_TEXT(Menue, MenAusschneiden, "Cut")

ZOLVO_TEXT(Menue, MenKopieren, "Copy")

ZOLVO_TEXT(Menue, MenEinsetzen, "Insert")

ZOLVO_TEXT(Menue, MenFinden, "Find...")

ZOLVO_TEXT(Menue, MenErneutFinden, "Find next")

ZOLVO_TEXT(Menue, MenBalkenErstellt, "Created...")

ZOLVO_TEXT(Menue, MenBalkenImplementiert, "Implemented...")

ZOLVO_TEXT(Menue, MenBalkenDokumentiert, "Documented...")

ZOLVO_TEXT(Menue, MenBalkenGetestet, "Tested...")

ZOLVO_TEXT(Menue, MenInternet, "Kestrane GbR on the Web...")

ZOLVO_TEXT(Menue, MenMail, "Mail to Kestrane GbR...")

ZOLVO_TEXT(Menue, MenMacZolvoURLText, "^P on the Web...")

ZOLVO_TEXT(Menue, MenUeberMacZolvo, "About ^P...")

fw::MenuItem* AblageDrucken()
{
    // Looked up afresh on each call rather than cached, so the pointer always comes from the bar
    // FindMenuItem searches now, or is null once SetMenuOS has closed the item.
    return fw::FindMenuItem(MenueNamen::AblageDrucken);
}

fw::MenuItem* AblageImportieren()
{
    return fw::FindMenuItem(MenueNamen::AblageImportieren);
}

fw::MenuItem* AblageExportieren()
{
    return fw::FindMenuItem(MenueNamen::AblageExportieren);
}

fw::MenuItem* AblageBeenden()
{
    return fw::FindMenuItem(MenueNamen::AblageBeenden);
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
    return fw::FindMenuItem(MenueNamen::DraveloWeb);
}

fw::MenuItem* AppleAbout()
{
    return fw::FindMenuItem(MenueNamen::AppleAbout);
}

// These three spell the name as a literal instead of a MenueNamen constant; the literal must stay
// equal to the name in the bar's table, or the accessor finds nothing.
fw::MenuItem* AblageDatenbank()
{
    return fw::FindMenuItem(QStringLiteral("AblageDatenbank"));
}

fw::MenuItem* DatenbankSeparator()
{
    return fw::FindMenuItem(QStringLiteral("DatenbankSeparator"));
}

fw::MenuItem* HelpMenuDatenschutz()
{
    return fw::FindMenuItem(QStringLiteral("HelpMenuDatenschutz"));
}

namespace {

// Null is skipped, so an item that FindMenuItem no longer finds is simply passed over.
void Entferne(fw::MenuItem* item)
{
    if (item)
        item->Close();
}

// Rewrites the item's present text, so it must run after the bar has been built with its texts.
void SetzeProgrammName(fw::MenuItem* item)
{
    if (item)
        item->SetText(StringUtils::ErsetzeText(item->Text()));
}

} // namespace

void SetMenuOS()
{
    // The database submenu and the separator after it are closed only in the store edition.
    if (GlobaleDaten::StoreVersion) {
        Entferne(AblageDatenbank());
        Entferne(DatenbankSeparator());
    }
    // The privacy item is closed in every edition.
    Entferne(HelpMenuDatenschutz());
    SetzeProgrammName(DraveloWeb());
    SetzeProgrammName(AppleAbout());
}

} // namespace Menue
