#include "printing/CUPSBefehle.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/PrivateFile.h"
#include "platform/Texts.h"
#include "printing/DruckCUPS.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CUPSBefehle {

ZOLVO_TEXT(CUPSBefehle, ResBestaetigen,
           "Printing is to run these commands. They come from the database and have not been confirmed on this "
           "computer:\r\r^1")
ZOLVO_TEXT(CUPSBefehle, ResBestaetigenErklaerung,
           "Anyone who can change the database can change these commands. Run them only if you know what they do; "
           "the \"S\" buttons of the Print dialog put the standard commands back.")
ZOLVO_TEXT(CUPSBefehle, ResAusfuehren, "Run")

namespace {

// Far more than anyone confirms; a longer file is none of ours.
constexpr qint64 MaxDateiBytes = 1 << 20;

QByteArray Hash(const Befehl& befehl)
{
    return QCryptographicHash::hash((befehl.feld + QLatin1Char('\n') + befehl.vorlage).toUtf8(),
                                    QCryptographicHash::Sha256)
        .toHex();
}

bool IstStandard(const Befehl& befehl)
{
    if (befehl.feld == QLatin1String("CUPSDrucken"))
        return befehl.vorlage == Voreinstellungen::StandardCUPSDrucken();
    if (befehl.feld == QLatin1String("CUPSLoeschen"))
        return befehl.vorlage == Voreinstellungen::StandardCUPSLoeschen();
    return false;
}

// The confirmations noted so far.
QList<QByteArray> Lese()
{
    const QString pfad = DateiPfad();
    if (pfad.isEmpty())
        return {};
    const QFileInfo info(pfad);
    if (!info.isFile() || info.size() > MaxDateiBytes)
        return {};
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> hashes;
    for (const QByteArray& zeile : datei.readAll().split('\n')) {
        const QByteArray hash = zeile.trimmed();
        if (!hash.isEmpty())
            hashes << hash;
    }
    return hashes;
}

QString Bezeichnung(const QString& feld)
{
    return feld == QLatin1String("CUPSLoeschen") ? DruckCUPS::ResLoeschenDP() : DruckCUPS::ResDruckenDP();
}

} // namespace

QString DateiPfad()
{
    if (GlobaleDaten::PrefOrdner.isEmpty())
        return QString();
    return QDir(GlobaleDaten::PrefOrdner).filePath(StringUtils::ErsetzeText(QStringLiteral("^P (CUPS)")));
}

bool Bestaetigt(const Befehl& befehl)
{
    if (befehl.vorlage.trimmed().isEmpty() || IstStandard(befehl))
        return true;
    return Lese().contains(Hash(befehl));
}

bool Bestaetige(const Befehl& befehl)
{
    if (Bestaetigt(befehl))
        return true;
    const QString pfad = DateiPfad();
    if (pfad.isEmpty())
        return false;
    QList<QByteArray> hashes = Lese();
    hashes << Hash(befehl);
    // Only the user may read or change which commands run in the user's name.
    return fw::WriteOwnerOnlyFile(pfad, hashes.join('\n') + '\n');
}

bool Frage(const QList<Befehl>& befehle)
{
    QList<Befehl> offen;
    QStringList zeilen;
    for (const Befehl& befehl : befehle) {
        if (Bestaetigt(befehl) || offen.contains(befehl))
            continue;
        offen << befehl;
        zeilen << Bezeichnung(befehl.feld) + QLatin1Char(' ') + befehl.vorlage;
    }
    if (offen.isEmpty())
        return true;
    // The commands are shown as stored, character for character: nothing in
    // them is taken for a placeholder of this text.
    const QString frage =
        StringUtils::ErsetzeText(ResBestaetigen()).replace(QStringLiteral("^1"), zeilen.join(QLatin1Char('\r')));
    if (!DialogHilfsroutinen::HazardCaution(frage, ResBestaetigenErklaerung(), ResAusfuehren(),
                                            Resourcen::ResAbbrechen()))
        return false;
    for (const Befehl& befehl : offen)
        Bestaetige(befehl);
    return true;
}

} // namespace CUPSBefehle
