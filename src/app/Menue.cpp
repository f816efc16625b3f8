#include "app/Menue.h"

#include "platform/MenuModel.h"
#include "platform/Texts.h"

namespace Menue {

QString MenDrucken(const QString&)
{
    return fw::Localized("Menue.MenDrucken", QStringLiteral("Print..."));
}

QString MenExportieren(const QString&)
{
    return fw::Localized("Menue.MenExportieren", QStringLiteral("Export"));
}

QString MenImportieren(const QString&)
{
    return fw::Localized("Menue.MenImportieren", QStringLiteral("Import"));
}

QString MenBeenden(const QString&)
{
    return fw::Localized("Menue.MenBeenden", QStringLiteral("Quit"));
}

QString MenAusschneiden(const QString&)
{
    return fw::Localized("Menue.MenAusschneiden", QStringLiteral("Cut"));
}

QString MenKopieren(const QString&)
{
    return fw::Localized("Menue.MenKopieren", QStringLiteral("Copy"));
}

QString MenEinsetzen(const QString&)
{
    return fw::Localized("Menue.MenEinsetzen", QStringLiteral("Insert"));
}

QString MenFinden(const QString&)
{
    return fw::Localized("Menue.MenFinden", QStringLiteral("Find..."));
}

QString MenErneutFinden(const QString&)
{
    return fw::Localized("Menue.MenErneutFinden", QStringLiteral("Find next"));
}

QString MenBalkenErstellt(const QString&)
{
    return fw::Localized("Menue.MenBalkenErstellt", QStringLiteral("Created..."));
}

QString MenBalkenImplementiert(const QString&)
{
    return fw::Localized("Menue.MenBalkenImplementiert", QStringLiteral("Implemented..."));
}

QString MenBalkenDokumentiert(const QString&)
{
    return fw::Localized("Menue.MenBalkenDokumentiert", QStringLiteral("Documented..."));
}

QString MenBalkenGetestet(const QString&)
{
    return fw::Localized("Menue.MenBalkenGetestet", QStringLiteral("Tested..."));
}

QString MenInternet(const QString&)
{
    return fw::Localized("Menue.MenInternet", QStringLiteral("Kestrane GbR on the Web..."));
}

QString MenMail(const QString&)
{
    return fw::Localized("Menue.MenMail", QStringLiteral("Mail to Kestrane GbR..."));
}

QString MenMacZolvoURLText(const QString&)
{
    return fw::Localized("Menue.MenMacZolvoURLText", QStringLiteral("^P on the Web..."));
}

QString MenUeberMacZolvo(const QString&)
{
    return fw::Localized("Menue.MenUeberMacZolvo", QStringLiteral("About ^P..."));
}

fw::MenuItem* AblageDrucken()
{
    return fw::FindMenuItem(QStringLiteral("AblageDrucken"));
}

fw::MenuItem* AblageImportieren()
{
    return fw::FindMenuItem(QStringLiteral("AblageImportieren"));
}

fw::MenuItem* AblageExportieren()
{
    return fw::FindMenuItem(QStringLiteral("AblageExportieren"));
}

fw::MenuItem* AblageBeenden()
{
    return fw::FindMenuItem(QStringLiteral("AblageBeenden"));
}

fw::MenuItem* BearbeitenFinden()
{
    return fw::FindMenuItem(QStringLiteral("BearbeitenFinden"));
}

fw::MenuItem* BearbeitenErneutfinden()
{
    return fw::FindMenuItem(QStringLiteral("BearbeitenErneutfinden"));
}

fw::MenuItem* BalkenErstellt()
{
    return fw::FindMenuItem(QStringLiteral("BalkenErstellt"));
}

fw::MenuItem* BalkenImplementiert()
{
    return fw::FindMenuItem(QStringLiteral("BalkenImplementiert"));
}

fw::MenuItem* BalkenDokumentiert()
{
    return fw::FindMenuItem(QStringLiteral("BalkenDokumentiert"));
}

fw::MenuItem* BalkenGetestet()
{
    return fw::FindMenuItem(QStringLiteral("BalkenGetestet"));
}

fw::MenuItem* KestraneWeb()
{
    return fw::FindMenuItem(QStringLiteral("KestraneWeb"));
}

fw::MenuItem* KestraneMail()
{
    return fw::FindMenuItem(QStringLiteral("KestraneMail"));
}

fw::MenuItem* DraveloWeb()
{
    return fw::FindMenuItem(QStringLiteral("DraveloWeb"));
}

fw::MenuItem* AppleAbout()
{
    return fw::FindMenuItem(QStringLiteral("AppleAbout"));
}

} // namespace Menue
