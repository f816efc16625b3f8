// What the program settles about its surroundings before anything else: the
// edition, the folder of the preference files and the debug log, and the
// store edition's fresh start.

#include "app/App.h"

#include "db/DBAktualisieren.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/text/Texts.h"
#include "platform/windows/Keys.h"
#include "platform/windows/Pictures.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

namespace {

// The marker's first line without its line end (CR, LF or CRLF).
QByteArray ErsteZeile(QFile& datei)
{
    const QByteArray inhalt = datei.read(64);
    qsizetype ende = inhalt.size();
    for (qsizetype i = 0; i < inhalt.size(); ++i) {
        if (inhalt[i] == '\r' || inhalt[i] == '\n') {
            ende = i;
            break;
        }
    }
    return inhalt.left(ende);
}

bool Lesbar(const QString& pfad)
{
    QFile datei(pfad);
    return QFileInfo(pfad).isFile() && datei.open(QIODevice::ReadOnly);
}

} // namespace

QString app::EditionNummer()
{
    return QStringLiteral("482913");
}

void app::GetStoreVersion()
{
    GlobaleDaten::StoreVersion = false;
    // Every failure on the way counts as no marker: the download edition.
    QFile marker(QDir(fw::ResourcesFolder()).filePath(QStringLiteral("Store")));
    if (marker.open(QIODevice::ReadOnly))
        GlobaleDaten::StoreVersion = ErsteZeile(marker) == EditionNummer().toLatin1();
    // The edition names the program. Message and question boxes carry the
    // application's name as their title, which would otherwise be the
    // executable's ("zolvo").
    QGuiApplication::setApplicationDisplayName(StringUtils::GetProgName());
}

void app::GetPrefOrdner()
{
    // Portable mode: a preference file beside the executable (never in the
    // current directory) keeps every preference there, and no log is written.
    const QString name = StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName());
    const QString programmOrdner = fw::ProgramFolder();
    if (!programmOrdner.isEmpty() && Lesbar(QDir(programmOrdner).filePath(name))) {
        GlobaleDaten::PrefOrdner = programmOrdner;
        GlobaleDaten::DebugAusgeben = false;
        return;
    }

    GlobaleDaten::DebugAusgeben = true;
    const QString ordner = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    GlobaleDaten::PrefOrdner = ordner;
    if (!ordner.isEmpty()) {
        QDir().mkpath(ordner);
        const QFileInfo info(ordner);
        if (info.isDir() && info.isReadable() && info.isWritable())
            return;
    }
    fw::Seam().MessageBox(StringUtils::ErsetzeText(ResFehlerPrefSchreibgeschuetzt()));
    GlobaleDaten::ForceQuit = true;
    fw::Quit(true);
}

void app::DateiSperren()
{
    // The local database file that this start opens, fetches anew or deletes
    // is this instance's before anything touches it: a file another instance
    // has open stays as it is, with its journal, and this start ends here.
    const QString datei = Voreinstellungen::StartDatei();
    if (!datei.isEmpty())
        GlobaleDaten::DateiSperre = DBAktualisieren::SperreDatei(datei);
}

void app::DatenbankLoeschen()
{
    // The Control key is the menu-shortcut key here.
    if (!fw::MenuShortcutKeyDown() || !GlobaleDaten::StoreVersion)
        return;
    if (!DialogHilfsroutinen::HazardCaution(StringUtils::ErsetzeText(ResDateiLoeschText()), Resourcen::ResLoeschen(),
                                            Resourcen::ResAbbrechen()))
        return;
    const QString ordner = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (ordner.isEmpty())
        return;
    // The files SQLite keeps beside the database go with it: a journal or
    // write-ahead log left behind would be played into the new database.
    const QString datei = QDir(ordner).filePath(Resourcen::ResDBName());
    for (const char* endung : {"", "-journal", "-wal", "-shm"})
        QFile::remove(datei + QLatin1String(endung));
}

QString app::ResFehlerPrefSchreibgeschuetzt()
{
    return fw::Localized(
        "app.ResFehlerPrefSchreibgeschuetzt",
        QStringLiteral("It is not possible to write the preference file. \r\rPlease check your system. ^P must be "
                       "terminated."));
}

QString app::ResDateiLoeschText()
{
    return fw::Localized("app.ResDateiLoeschText",
                         QStringLiteral("With resetting ^P all values will be removed. Afterwards, you are able to "
                                        "enter all values."));
}
