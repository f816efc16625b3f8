#include "printing/CUPSBefehle.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/files/PlainFile.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Hash.h"
#include "platform/text/Texts.h"
#include "printing/DruckCUPS.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QDir>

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
    return fw::Sha256((befehl.feld + QLatin1Char('\n') + befehl.vorlage).toUtf8()).toHex();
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
    const fw::FileContent inhalt = fw::ReadPlainFile(pfad, MaxDateiBytes);
    if (!inhalt.Ok())
        return {};
    QList<QByteArray> hashes;
    for (const QByteArray& zeile : inhalt.bytes.split('\n')) {
        const QByteArray hash = zeile.trimmed();
        if (!hash.isEmpty())
            hashes << hash;
    }
    return hashes;
}

// Whether the command needs no confirmation or is among those noted.
bool Bestaetigt(const Befehl& befehl, const QList<QByteArray>& hashes)
{
    if (befehl.vorlage.trimmed().isEmpty() || IstStandard(befehl))
        return true;
    return hashes.contains(Hash(befehl));
}

// The template as the question shows it: every control and format character
// as a visible mark between guillemets ("«\n»", "«\r»", "«\t»", "«U+202E»"). A
// line break is a second command for the shell, and a format character can
// hide text or turn what follows it around on the screen: the user must read
// what /bin/sh runs. Typed text shows as typed, so a mark must be a form that
// typed text cannot take: a guillemet typed in the template shows as a mark
// itself, and a typed "\n" or "U+202E" stays apart from the mark of the
// character.
QString Sichtbar(const QString& vorlage)
{
    const auto marke = [](const QString& name) { return QChar(u'\u00AB') + name + QChar(u'\u00BB'); };
    QString gezeigt;
    for (const char32_t zeichen : vorlage.toUcs4()) {
        switch (zeichen) {
        case U'\n':
            gezeigt += marke(QStringLiteral("\\n"));
            continue;
        case U'\r':
            gezeigt += marke(QStringLiteral("\\r"));
            continue;
        case U'\t':
            gezeigt += marke(QStringLiteral("\\t"));
            continue;
        case U'\u00AB':
        case U'\u00BB':
            break;
        default:
            switch (QChar::category(zeichen)) {
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                break;
            default:
                gezeigt += QString::fromUcs4(&zeichen, 1);
                continue;
            }
        }
        gezeigt += marke(QStringLiteral("U+%1").arg(uint(zeichen), 4, 16, QLatin1Char('0')).toUpper());
    }
    return gezeigt;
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

bool Bestaetige(const Befehl& befehl)
{
    QList<QByteArray> hashes = Lese();
    if (Bestaetigt(befehl, hashes))
        return true;
    const QString pfad = DateiPfad();
    if (pfad.isEmpty())
        return false;
    hashes << Hash(befehl);
    // Only the user may read or change which commands run in the user's name.
    return bool(fw::WriteFileWhole(pfad, hashes.join('\n') + '\n', fw::FileAccess::OwnerOnly));
}

bool Frage(const QList<Befehl>& befehle)
{
    const QList<QByteArray> hashes = Lese();
    QList<Befehl> offen;
    QStringList zeilen;
    for (const Befehl& befehl : befehle) {
        if (Bestaetigt(befehl, hashes) || offen.contains(befehl))
            continue;
        offen << befehl;
        zeilen << Bezeichnung(befehl.feld) + QLatin1Char(' ') + Sichtbar(befehl.vorlage);
    }
    if (offen.isEmpty())
        return true;
    // The commands are shown as stored, character for character, the
    // invisible ones as marks: nothing in them is taken for a placeholder of
    // this text.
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
