/*
 * Runs the spreadsheet scripts through fw::Scripts by name, and remembers one file per side for
 * the rest of the run. OeffneQuelle and SichereUndOeffne connect that remembered path to the file
 * dialogs. Reading reopens the remembered file, or asks for one when it is missing. Saving has
 * Calc write a hidden file beside the target and renames it over the target; only then is the path
 * remembered and the file opened. Errors from Run pass through to the caller, and MeldeFehler
 * shows them.
 */
#include "exchange/Skripte.h"

#include "foundation/StringUtils.h"
#include "platform/application/UserSeam.h"
#include "platform/text/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>

namespace Skripte {

ZOLVO_TEXT(Skripte, ResFehler,
           "The spreadsheet could not be read or written\r\r"
           "LibreOffice Calc did not carry out the work:\r\r^1")

namespace {

ZOLVO_TEXT(Skripte, ResTabellen, "Spreadsheets")
ZOLVO_TEXT(Skripte, ResExcelDateien, "Excel workbooks")
ZOLVO_TEXT(Skripte, ResAlteExcelDateien, "Excel 97-2003 workbooks")
ZOLVO_TEXT(Skripte, ResODFDateien, "OpenDocument spreadsheets")
ZOLVO_TEXT(Skripte, ResNichtGesichert, "The spreadsheet could not be saved as ^1.")

// The kind of file of the spreadsheet dialogs: both sides, read and
// written, start in the folder of the spreadsheet chosen last.
const QString Tabellen = QStringLiteral("Tabelle");

QString Lauf(const char* skript, const fw::ScriptParameters& parameter)
{
    // The script name is passed as Latin-1, and Run's text comes back unchanged. Wrappers that
    // return void drop it.
    return fw::Scripts().Run(QLatin1String(skript), parameter);
}

QString Name(Seite seite)
{
    return seite == Seite::Excel ? QStringLiteral("Excel") : QStringLiteral("Numbers");
}

QString& Gemerkt(Seite seite)
{
    // Function-local statics, one per side, hold their path for the whole run; Datei and
    // SetzeDatei work through the reference.
    static QString excel;
    static QString numbers;
    return seite == Seite::Excel ? excel : numbers;
}

// The Excel side works on what Calc opens as a workbook, the Numbers side on
// OpenDocument spreadsheets; the first extension is the one a new file gets.
QStringList Endungen(Seite seite)
{
    // The first entry becomes the default, so a new Excel-side file is proposed as .xlsx.
    if (seite == Seite::Excel)
        return {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("ods")};
    return {QStringLiteral("ods")};
}

QList<fw::FileFilter> OeffnenFilter(Seite seite)
{
    return {{ResTabellen(), Endungen(seite)}};
}

QList<fw::FileFilter> SichernFilter(Seite seite)
{
    if (seite == Seite::Excel)
        return {{ResExcelDateien(), {QStringLiteral("xlsx")}},
                {ResAlteExcelDateien(), {QStringLiteral("xls")}},
                {ResODFDateien(), {QStringLiteral("ods")}}};
    return {{ResODFDateien(), {QStringLiteral("ods")}}};
}

} // namespace

void ErstelleExcelTabelle(const fw::ScriptParameters& parameter)
{
    Lauf("ErstelleExcelTabelle", parameter);
}

void SetzeExcelWert(const fw::ScriptParameters& parameter)
{
    Lauf("SetzeExcelWert", parameter);
}

QString LeseExcelWert(const fw::ScriptParameters& parameter)
{
    return Lauf("LeseExcelWert", parameter);
}

void ErstelleTabelleNumbers(const fw::ScriptParameters& parameter)
{
    Lauf("ErstelleTabelleNumbers", parameter);
}

void SetzeSpaltenNumbers(const fw::ScriptParameters& parameter)
{
    Lauf("SetzeSpaltenNumbers", parameter);
}

void SetzeZeilenNumbers(const fw::ScriptParameters& parameter)
{
    Lauf("SetzeZeilenNumbers", parameter);
}

void SetzeWertNumbers(const fw::ScriptParameters& parameter)
{
    Lauf("SetzeWertNumbers", parameter);
}

void AktiviereNumbers(const fw::ScriptParameters& parameter)
{
    Lauf("AktiviereNumbers", parameter);
}

QString LeseZeileNumbers(const fw::ScriptParameters& parameter)
{
    return Lauf("LeseZeileNumbers", parameter);
}

bool Verfuegbar()
{
    return fw::Scripts().CanRun();
}

QString Datei(Seite seite)
{
    return Gemerkt(seite);
}

void SetzeDatei(Seite seite, const QString& pfad)
{
    Gemerkt(seite) = pfad;
}

bool OeffneQuelle(Seite seite)
{
    QString pfad = Datei(seite);
    // An empty path, or one whose file has been moved or deleted, falls back to the open dialog.
    if (pfad.isEmpty() || !QFileInfo(pfad).isFile()) {
        pfad = fw::Seam().OpenFile(Tabellen, OeffnenFilter(seite));
        if (pfad.isEmpty())
            return false;
    }
    // A file that cannot be opened is not asked for again without a question.
    SetzeDatei(seite, QString());
    Lauf("OeffneTabelle", {Name(seite), pfad});
    // Reached only when the script ran without throwing, so a failed open leaves the side with no
    // file.
    SetzeDatei(seite, pfad);
    return true;
}

void SichereUndOeffne(Seite seite, const QString& name)
{
    const QStringList endungen = Endungen(seite);
    // For example, "Liste" on the Excel side is proposed as "Liste.xlsx".
    const QString vorschlag = StringUtils::BereinigeDateiname(name) + QLatin1Char('.') + endungen.first();
    QString pfad = fw::Seam().SaveFile(Tabellen, vorschlag, SichernFilter(seite));
    if (pfad.isEmpty())
        return;
    QFileInfo ziel(pfad);
    // The suffix is compared in lowercase, so "A.XLSX" is kept, while "daten.txt" on the Numbers
    // side becomes "daten.txt.ods".
    if (!endungen.contains(ziel.suffix().toLower())) {
        pfad += QLatin1Char('.') + endungen.first();
        ziel = QFileInfo(pfad);
    }
    // Calc writes a hidden file beside the target, which then takes the
    // target's place in one step: an old file stays whole until then.
    const QString zufall = QString::number(QRandomGenerator::system()->generate(), 16);
    const QString temp =
        ziel.dir().filePath(QStringLiteral(".%1.%2.%3").arg(ziel.completeBaseName(), zufall, ziel.suffix()));
    // A script that fails may leave a partial temporary file, which is removed before the error
    // goes on.
    try {
        Lauf("SichereTabelle", {Name(seite), temp});
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
    std::error_code fehler;
    // The error_code overload reports failure instead of throwing; an existing target is replaced.
    std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(pfad).toStdString(), fehler);
    // The path is also checked after the rename, so a rename that reported no error but left no
    // file still counts as failed.
    if (fehler || !QFileInfo::exists(pfad)) {
        QFile::remove(temp);
        throw fw::ScriptError(StringUtils::ErsetzeText(ResNichtGesichert(), pfad));
    }
    // Remembered only after the rename, so a failed save keeps the previous file for the side.
    SetzeDatei(seite, pfad);
    fw::Seam().OpenDocument(pfad);
}

void MeldeFehler(const fw::ScriptError& fehler)
{
    fw::Seam().MessageBox(StringUtils::ErsetzeText(ResFehler(), fehler.Message()));
}

} // namespace Skripte
