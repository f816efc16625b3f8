#pragma once

#include <QString>

namespace fw {
class MenuItem;
}

// The menu texts and the accessors of the menu bar's items: what windows and
// context menus show of the bar. The bar itself and the application's rules
// for it stay with the application (app/HauptMenue.h, app/MenueRegeln.h).
namespace Menue {

// The 47 menu texts, in the order of the menus. Each is looked up afresh on
// every call (ZOLVO_TEXT of platform/text/Texts.h); "^P" stands for the program
// name, "&" marks a title's access key.
QString MenAblage();
QString MenSubDatenbank();
QString MenLokal();
QString MenNeu();
QString MenOeffnen();
QString MenPostgreSQL();
QString MenPapierformat();
QString MenDrucken();
QString MenReorg();
QString MenExportieren();
QString MenDatei();
QString MenXML();
QString MenExcel();
QString MenNumbers();
QString MenClipboard();
QString MenHTML();
QString MenPDF();
QString MenDatenbank();
QString MenImportieren();
QString MenSynchronisation();
QString MenSyncExpKomplett();
QString MenSyncExpGeaendet();
QString MenSyncImport();
QString MenBeenden();
QString MenBearbeiten();
QString MenAusschneiden();
QString MenKopieren();
QString MenEinsetzen();
QString MenLoeschen();
QString MenAllesAuswaehlen();
QString MenFinden();
QString MenErneutFinden();
QString MenVorEinstellungen();
QString MenGraphik();
QString MenBalkenErstellt();
QString MenBalkenImplementiert();
QString MenBalkenDokumentiert();
QString MenBalkenGetestet();
QString MenBalkenFreigegeben();
QString MenHelpMenue();
QString MenDoku();
QString MenInternet();
QString MenMail();
QString MenMacZolvoURLText();
QString MenDatenSchutz();
QString MenKestraneForum();
QString MenUeberMacZolvo();

// The application menu bar's item of the accessor's name, found at any depth;
// none when the bar holds no such item.
fw::MenuItem* AblageDatenbank();
fw::MenuItem* DatenbankSeparator();
fw::MenuItem* AblageSchliessen();
fw::MenuItem* AblageDrucken();
fw::MenuItem* AblageExportieren();
fw::MenuItem* ExportierenDatei();
fw::MenuItem* ExportierenPDF();
fw::MenuItem* ExportierenDB();
fw::MenuItem* AblageImportieren();
fw::MenuItem* ImportierenDB();
fw::MenuItem* AblageBeenden();
fw::MenuItem* EditCut();
fw::MenuItem* EditCopy();
fw::MenuItem* EditPaste();
fw::MenuItem* BearbeitenFinden();
fw::MenuItem* BearbeitenErneutfinden();
fw::MenuItem* BalkenErstellt();
fw::MenuItem* BalkenImplementiert();
fw::MenuItem* BalkenDokumentiert();
fw::MenuItem* BalkenGetestet();
fw::MenuItem* HelpMenueDoku();
fw::MenuItem* KestraneWeb();
fw::MenuItem* KestraneMail();
fw::MenuItem* DraveloWeb();
fw::MenuItem* HelpMenuDatenschutz();
fw::MenuItem* AppleAbout();

} // namespace Menue
