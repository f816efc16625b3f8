#pragma once

#include <QString>

namespace fw {
class MenuItem;
}

// The menu texts and the accessors of the menu bar's items. Each text is looked
// up afresh on every call (ZOLVO_TEXT of platform/Texts.h).
namespace Menue {

QString MenDrucken();
QString MenExportieren();
QString MenImportieren();
QString MenBeenden();
QString MenAusschneiden();
QString MenKopieren();
QString MenEinsetzen();
QString MenFinden();
QString MenErneutFinden();
QString MenBalkenErstellt();
QString MenBalkenImplementiert();
QString MenBalkenDokumentiert();
QString MenBalkenGetestet();
QString MenInternet();
QString MenMail();
QString MenMacZolvoURLText();
QString MenUeberMacZolvo();

// The application menu bar's item of the accessor's name, found at any depth;
// none when the bar holds no such item.
fw::MenuItem* AblageDrucken();
fw::MenuItem* AblageImportieren();
fw::MenuItem* AblageExportieren();
fw::MenuItem* AblageBeenden();
fw::MenuItem* BearbeitenFinden();
fw::MenuItem* BearbeitenErneutfinden();
fw::MenuItem* BalkenErstellt();
fw::MenuItem* BalkenImplementiert();
fw::MenuItem* BalkenDokumentiert();
fw::MenuItem* BalkenGetestet();
fw::MenuItem* KestraneWeb();
fw::MenuItem* KestraneMail();
fw::MenuItem* DraveloWeb();
fw::MenuItem* AppleAbout();
fw::MenuItem* AblageDatenbank();
fw::MenuItem* DatenbankSeparator();
fw::MenuItem* HelpMenuDatenschutz();

// Once at start-up, when the edition is known: the store edition loses the
// database submenu and its separator, every edition the privacy item, and
// the program name goes into the About and web page items.
void SetMenuOS();

} // namespace Menue
