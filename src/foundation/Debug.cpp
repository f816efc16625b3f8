#include "foundation/Debug.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/files/SystemCause.h"
#include "platform/text/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <syslog.h>

namespace Debug {
namespace {

SystemLogSink g_sink;

void ToSystemLog(const QString& line)
{
    if (g_sink) {
        g_sink(line);
        return;
    }
    // The log's own level sits between notices and warnings of the host.
    syslog(LOG_USER | LOG_NOTICE, "%s", line.toUtf8().constData());
}

QString DatumZeitText(const QDateTime& moment)
{
    const QLocale locale;
    return locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(moment.time(), QLocale::ShortFormat);
}

// The log file, or empty when there is no folder to hold it.
QString LogDateiPfad()
{
    if (GlobaleDaten::PrefOrdner.isEmpty() || !QFileInfo(GlobaleDaten::PrefOrdner).isDir())
        return QString();
    return QDir(GlobaleDaten::PrefOrdner).filePath(LogDateiName());
}

bool Schreibe(const QString& pfad, QIODevice::OpenMode mode, const QByteArray& bytes)
{
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | mode))
        return false;
    return f.write(bytes) == bytes.size();
}

const QByteArray ZeilenEnde("\n");

} // namespace

ZOLVO_TEXT(Debug, LogDateiName, "MacZolvoLog.txt")

ZOLVO_TEXT(Debug, TitelZeile, "Debugausgaben für ^P")

ZOLVO_TEXT(Debug, ResDBLocked,
           "Another instance of ^P is running\r\rMaybe you started ^P twice. The second instance of ^P will quit now.")

ZOLVO_TEXT(Debug, ResDBBelegt,
           "The database ^1 is in use elsewhere.\r\rAnother program, or ^P open on that file in another window, held "
           "it for longer than ^P could wait. ^P will quit now. Please start it again once the file is no longer in "
           "use there.")

void SetSystemLogSink(SystemLogSink sink)
{
    g_sink = std::move(sink);
}

void ErstelleDebug()
{
    // What the database layer has to say for the log alone comes here.
    fw::SetDatabaseLog([](const QString& zeile) { SchreibeDebug(zeile); });
    if (!GlobaleDaten::DebugAusgeben)
        return;
    const QString titel = StringUtils::ErsetzeText(TitelZeile()) + QLatin1Char(' ') + StringUtils::GetProgVersion();
    ToSystemLog(titel);
    if (GlobaleDaten::StoreVersion)
        return;

    const QDateTime jetzt = Hilfsroutinen::GetDatumHeute();
    const QString kopf = titel + QStringLiteral(" (") + DatumZeitText(jetzt) + QLatin1Char(')');
    const QString pfad = LogDateiPfad();
    if (pfad.isEmpty())
        return;
    const QFileInfo info(pfad);
    // A run within the hour of the last change continues the file.
    const bool fortsetzen = info.exists() && jetzt.toSecsSinceEpoch() < info.lastModified().toSecsSinceEpoch() + 3600;
    if (fortsetzen)
        Schreibe(pfad, QIODevice::Append, ZeilenEnde + ZeilenEnde + StringUtils::MacRomanBytes(kopf) + ZeilenEnde);
    else
        Schreibe(pfad, QIODevice::Truncate, StringUtils::MacRomanBytes(kopf) + ZeilenEnde);
}

void SchreibeDebug(const QString& message)
{
    if (!GlobaleDaten::DebugAusgeben)
        return;
    ToSystemLog(message);
    if (GlobaleDaten::StoreVersion)
        return;
    const QString pfad = LogDateiPfad();
    if (pfad.isEmpty())
        return;
    const QString zeile = DatumZeitText(Hilfsroutinen::GetDatumHeute()) + QStringLiteral(" - ") + message;
    Schreibe(pfad, QIODevice::Append, StringUtils::MacRomanBytes(zeile) + ZeilenEnde);
}

bool DBErrorDebug(const fw::DatabaseError& error)
{
    SchreibeDebug(error.Message());
    if (error.IsBusy()) {
        // No second instance: the instance lock keeps that away from the
        // file (ResDBLocked is its refusal). What holds the file is another
        // program, or the program open on the same file in another window
        // where the lock does not reach (a share without byte-range locks).
        const QString datei = error.File().isEmpty() ? GlobaleDaten::DatenbankPfad : error.File();
        fw::Seam().MessageBox(
            StringUtils::ErsetzeText(ResDBBelegt(), QDir::toNativeSeparators(QFileInfo(datei).absoluteFilePath())));
        fw::Quit(false);
    }
    return true;
}

void MeldeAbgelehnt(const QString& text, const fw::DatabaseError& error)
{
    if (error.IsDamage() || error.IsBusy())
        throw;
    SchreibeDebug(error.Message());
    fw::Seam().MessageBox(fw::WithCause(text, Ursache(error)));
}

QString Ursache(const fw::DatabaseError& error)
{
    // Another installation in the way: in words, not the server's.
    if (error.LockWaitRanOut())
        return StringUtils::ErsetzeText(Resourcen::ResAndereInstallationHaelt());
    if (error.LostToConflict())
        return StringUtils::ErsetzeText(Resourcen::ResZugleichGeaendert());
    if (!error.ConnectionLost())
        return fw::Cause(error);
    const auto* conn = dynamic_cast<const fw::PostgreSQLConnection*>(GlobaleDaten::Datenbank.get());
    const fw::ServerParams server = conn ? conn->Server() : fw::ServerParams{};
    // "Error connecting" only where connecting failed: a server that
    // answered and then went away, or fell silent, broke the connection.
    const QString text =
        error.ConnectFailed()
            ? ServerFehler(server)
            : StringUtils::ErsetzeText(Resourcen::ResVerbindungVerloren(), server.database, server.host,
                                       QString::number(server.port), server.user, QString());
    return fw::WithCause(text, fw::LostConnectionCause(error));
}

QString ServerFehler(const fw::ServerParams& server)
{
    return StringUtils::ErsetzeText(Resourcen::ResFehlerDBServer(), server.database, server.host,
                                    QString::number(server.port), server.user, StringUtils::Maskiert(server.password));
}

} // namespace Debug
