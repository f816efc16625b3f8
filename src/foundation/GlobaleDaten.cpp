#include "foundation/GlobaleDaten.h"

#include "platform/Texts.h"

namespace GlobaleDaten {

std::unique_ptr<fw::Connection> Datenbank;
qint64 DatenbankTyp = 0;
QString DatenbankPfad;
QString DatenbankName;
QString DatenbankHost;
qint64 DatenbankPort = 0;
QString DatenbankUserName;
QString DatenbankPassword;

Voreinstellungen* VorEin = nullptr;

QString PrefOrdner;

double LastUniqueID = 0;

bool ForceQuit = false;
bool AutoBeenden = true;
bool DebugAusgeben = false;
bool DokuAvailable = false;
bool StoreVersion = false;

QStringList SchriftArten;

QHash<QString, QString> KategorienPuffer;

QColor Weiss(0, 0, 0);
QColor HellRot(0, 0, 0);
QColor DunkelRot(0, 0, 0);
QColor Rot(0, 0, 0);
QColor HellGelb(0, 0, 0);
QColor Gruen(0, 0, 0);
QColor HellGrau(0, 0, 0);
QColor DunkelGrau(0, 0, 0);
QColor Blau(0, 0, 0);
QColor Schwarz(0, 0, 0);

#define GLOBALE_TEXT(name, text)                                                                                     \
    QString name(const QString&)                                                                                     \
    {                                                                                                                \
        return fw::Localized("GlobaleDaten." #name, QStringLiteral(text));                                           \
    }

GLOBALE_TEXT(PrefDateiName, "^P (Pref.)")
GLOBALE_TEXT(SemaDateiName, "^P (Sema)")
GLOBALE_TEXT(SemaDateiServer, "Zolvo.sem")
GLOBALE_TEXT(Arten, "Error;Function")
GLOBALE_TEXT(DokuDatei, "User guide.pdf")
GLOBALE_TEXT(LeerEintrag, "_Leer_")
GLOBALE_TEXT(KeinEintrag, "_Kein_Eintrag_")
GLOBALE_TEXT(MacZolvoURL, "https://www.example.com/zolvo/")
GLOBALE_TEXT(KestraneURL, "https://www.example.com/")
GLOBALE_TEXT(KestraneSMTP, "mailto:contact@example.com?subject=^P")
GLOBALE_TEXT(DatenschutzURL, "https://www.example.com/privacy/")

#undef GLOBALE_TEXT

} // namespace GlobaleDaten
