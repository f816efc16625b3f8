#pragma once

#include <QString>

namespace fw {
class MenuItem;
}

// The menu texts and the accessors of the menu bar's items. Each text is looked
// up afresh on every call; the language argument is kept for the callers' sake,
// the translation tables hold the current language only.
namespace Menue {

QString MenDrucken(const QString& language = QString());
QString MenExportieren(const QString& language = QString());
QString MenImportieren(const QString& language = QString());
QString MenBeenden(const QString& language = QString());
QString MenAusschneiden(const QString& language = QString());
QString MenKopieren(const QString& language = QString());
QString MenEinsetzen(const QString& language = QString());
QString MenFinden(const QString& language = QString());
QString MenErneutFinden(const QString& language = QString());
QString MenBalkenErstellt(const QString& language = QString());
QString MenBalkenImplementiert(const QString& language = QString());
QString MenBalkenDokumentiert(const QString& language = QString());
QString MenBalkenGetestet(const QString& language = QString());
QString MenInternet(const QString& language = QString());
QString MenMail(const QString& language = QString());
QString MenMacZolvoURLText(const QString& language = QString());
QString MenUeberMacZolvo(const QString& language = QString());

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

} // namespace Menue
