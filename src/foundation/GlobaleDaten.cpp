#include "foundation/GlobaleDaten.h"

#include "platform/text/Texts.h"

namespace GlobaleDaten {

// The start values are those Zuruecksetzen() sets; it runs once when the
// program is loaded, before anything reads them. The lock comes before the
// connection, so that at the end the connection goes first: closing the
// lock's descriptor would drop SQLite's locks on the file.
std::shared_ptr<fw::InstanceLock> DateiSperre;
std::unique_ptr<fw::Connection> Datenbank;
qint64 DatenbankTyp;
QString DatenbankPfad;
QString DatenbankName;
QString DatenbankHost;
qint64 DatenbankPort;
QString DatenbankUserName;
QString DatenbankPassword;

Voreinstellungen* VorEin;

QString PrefOrdner;

double LastUniqueID;

bool ForceQuit;
bool AutoBeenden;
bool DebugAusgeben;
bool DokuAvailable;
bool StoreVersion;

QStringList SchriftArten;

QHash<QString, QString> KategorienPuffer;

QColor Weiss;
QColor HellRot;
QColor DunkelRot;
QColor Rot;
QColor HellGelb;
QColor Gruen;
QColor HellGrau;
QColor DunkelGrau;
QColor Blau;
QColor Schwarz;

void Zuruecksetzen()
{
    Datenbank.reset();
    DatenbankTyp = 0;
    DatenbankPfad.clear();
    DatenbankName.clear();
    DatenbankHost.clear();
    DatenbankPort = 0;
    DatenbankUserName.clear();
    DatenbankPassword.clear();
    DateiSperre.reset();
    VorEin = nullptr;
    PrefOrdner.clear();
    LastUniqueID = 0;
    ForceQuit = false;
    AutoBeenden = true;
    DebugAusgeben = false;
    DokuAvailable = false;
    StoreVersion = false;
    SchriftArten.clear();
    KategorienPuffer.clear();
    for (QColor* farbe :
         {&Weiss, &HellRot, &DunkelRot, &Rot, &HellGelb, &Gruen, &HellGrau, &DunkelGrau, &Blau, &Schwarz})
        *farbe = QColor(0, 0, 0);
}

namespace {
[[maybe_unused]] const bool Gestartet = (Zuruecksetzen(), true);
} // namespace

bool IstServerDB()
{
    return DatenbankTyp > 3;
}

void SchliesseDatenbank()
{
    if (Datenbank) {
        Datenbank->Close();
        Datenbank.reset();
    }
}

ZOLVO_TEXT(GlobaleDaten, PrefDateiName, "^P (Pref.)")
ZOLVO_TEXT(GlobaleDaten, SemaDateiName, "^P (Sema)")
ZOLVO_TEXT(GlobaleDaten, SemaDateiServer, "Zolvo.sem")
ZOLVO_TEXT(GlobaleDaten, Arten, "Error;Function")
ZOLVO_TEXT(GlobaleDaten, DokuDatei, "User guide.pdf")
ZOLVO_TEXT(GlobaleDaten, LeerEintrag, "_Leer_")
ZOLVO_TEXT(GlobaleDaten, KeinEintrag, "_Kein_Eintrag_")

} // namespace GlobaleDaten
