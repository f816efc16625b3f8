#include "db_admin/ServerSemaphore.h"

#include "db/DBAktualisieren.h"
#include "db/PrefDatei.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/application/Clock.h"
#include "platform/application/Progress.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/SystemCause.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Texts.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QSysInfo>

#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace ServerSemaphore {
namespace {

// A file counts as newer than another only when it is this much later.
constexpr qint64 NeuerMs = 120 * 1000;
// The share gets this long to appear after the mount command.
constexpr qint64 WarteMs = 10 * 1000;
constexpr int WartePauseMs = 150;
constexpr int BefehlTimeoutMs = 30000;
// Both text files are a few lines; a larger one on the share is cut here.
constexpr qint64 MaxTextBytes = 1024 * 1024;
constexpr qint64 KopierStueck = 64 * 1024;

MaschinenIDQuelle g_maschinenID;
SchreibUnterbrechung g_unterbrechung;

// ---- reading and writing files

// The file's bytes (at most max); nothing when it is no plain file or cannot
// be opened. A pipe in its place would block the start.
std::optional<QByteArray> LeseBytes(const QString& pfad, qint64 max = MaxTextBytes)
{
    if (pfad.isEmpty() || !QFileInfo(pfad).isFile())
        return std::nullopt;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.read(max);
}

// The first anzahl lines of a UTF-8 text, any line end, missing lines empty.
QStringList Zeilen(const QByteArray& bytes, int anzahl)
{
    QByteArray text = bytes;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    const QString s = QString::fromUtf8(text);
    QStringList zeilen;
    qsizetype anfang = 0;
    for (qsizetype i = 0; i < s.size() && zeilen.size() < anzahl; ++i) {
        const QChar c = s.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        zeilen << s.mid(anfang, i - anfang);
        if (c == QLatin1Char('\r') && i + 1 < s.size() && s.at(i + 1) == QLatin1Char('\n'))
            ++i;
        anfang = i + 1;
    }
    if (zeilen.size() < anzahl && anfang < s.size())
        zeilen << s.mid(anfang);
    while (zeilen.size() < anzahl)
        zeilen << QString();
    return zeilen;
}

QByteArray ZeilenText(const QStringList& zeilen)
{
    QByteArray out;
    for (const QString& z : zeilen)
        out += z.toUtf8() + '\n';
    return out;
}

bool HatZeilenEnde(const QString& s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

// The platform's lenient number: leading blanks, then as much of a decimal
// number as there is; 0 when the text does not begin with one.
double LenienteZahl(const QString& text)
{
    const QByteArray s = text.toLatin1();
    qsizetype i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    const qsizetype anfang = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const auto ziffern = [&] {
        const qsizetype von = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - von;
    };
    qsizetype mantisse = ziffern();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantisse += ziffern();
    }
    if (mantisse == 0)
        return 0;
    qsizetype ende = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (ziffern() > 0)
            ende = i;
    }
    bool ok = false;
    const double wert = s.mid(anfang, ende - anfang).toDouble(&ok);
    return ok && std::isfinite(wert) ? wert : 0;
}

// Writes through a temporary file beside the target, renamed into place once
// complete and stamped with the program's clock, so that an interrupted write
// leaves the previous target whole. Every time compared here comes from that
// one clock: the semaphore file's line 1 and the copies' modification times.
fw::FileWritten SchreibeAtomar(const QString& ziel, QIODevice& quelle, qint64 stueck)
{
    fw::WholeFileWriter out(ziel);
    out.SetModificationTime(fw::Now());
    if (!out.Open())
        return out.Result();
    qint64 geschrieben = 0;
    while (!quelle.atEnd()) {
        const QByteArray teil = quelle.read(stueck);
        if (teil.isEmpty() && !quelle.atEnd())
            return {}; // read error: the temporary file goes with out
        if (out.write(teil) != teil.size())
            return out.Result();
        geschrieben += teil.size();
        if (g_unterbrechung && g_unterbrechung(ziel, geschrieben))
            return {};
    }
    return out.Commit();
}

fw::FileWritten KopiereDatei(const QString& quelle, const QString& ziel)
{
    QFile in(quelle);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return SchreibeAtomar(ziel, in, KopierStueck);
}

// The database file as one committed state of it, read through SQLite
// (fw::SQLiteConnection::CopyDatabase), written and stamped as SchreibeAtomar
// writes: every commit is in it, also those in a write-ahead log another
// program keeps beside the file, which a copy of the file's bytes misses.
// When SQLite refused it, the database's error is in fehler.
fw::FileWritten KopiereDatenbank(const QString& quelle, const QString& ziel, std::optional<fw::DatabaseError>& fehler)
{
    fw::WholeFileWriter out(ziel);
    out.SetModificationTime(fw::Now());
    if (!out.Open())
        return out.Result();
    struct Unterbrochen {};
    try {
        fw::SQLiteConnection::CopyDatabase(quelle, out.TempPath(), [&](qint64 geschrieben, qint64) {
            if (g_unterbrechung && g_unterbrechung(ziel, geschrieben))
                throw Unterbrochen{};
        });
    } catch (const Unterbrochen&) {
        out.Cancel();
        return {};
    } catch (const fw::DatabaseError& e) {
        out.Cancel();
        fehler = e;
        return {false, e.SystemError()};
    }
    return out.Commit();
}

qint64 ZeitMs(const QString& pfad)
{
    return QFileInfo(pfad).lastModified().toMSecsSinceEpoch();
}

// ---- the settings file's safety

// Commands from the settings file run with the user's rights: a file that
// someone else can change would run their commands.
QString Bedenken(const QFile& datei)
{
    struct stat st {};
    if (fstat(datei.handle(), &st) != 0)
        return QStringLiteral("nicht prüfbar");
    if (st.st_uid != geteuid())
        return QStringLiteral("gehört einem anderen Benutzer");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("auch für andere beschreibbar");
    return QString();
}

// ---- the start's dialogs

[[noreturn]] void Beende()
{
    GlobaleDaten::ForceQuit = true;
    fw::Quit(true);
    throw fw::QuitUnwind{}; // fw::Quit(true) has thrown already
}

bool Starten(const QString& meldung)
{
    return DialogHilfsroutinen::HazardCaution(meldung, ResStarten(), Resourcen::ResBeenden());
}

QString SemaphorPfad(const QString& ordner)
{
    return QDir(ordner).filePath(GlobaleDaten::SemaDateiServer());
}

// Waits for the semaphore folder after the mount: the last reference made,
// empty when none could be made from the path.
QString WarteAufSemaOrdner(const QString& pfad)
{
    if (pfad.isEmpty())
        return QString();
    const QDateTime start = fw::Now();
    QString ordner = Aufloesen(pfad);
    while (!IsGeladenOrTimeOut(ordner, start)) {
        fw::Pause(WartePauseMs);
        ordner = Aufloesen(pfad);
    }
    return ordner;
}

// The settings when sharing runs here: outside the store edition, and on.
std::optional<Einstellungen> Teilen()
{
    if (GlobaleDaten::StoreVersion)
        return std::nullopt;
    Einstellungen w;
    if (!LeseSemaPref(w.semaOrdner, w.serverDBOrdner, w.mountBefehl, w.ejectBefehl, w.letztenZeigen, w.userName))
        return std::nullopt;
    return w;
}

// Mounts the share and waits for the semaphore folder.
QString Einhaengen(const Einstellungen& w)
{
    StarteApp(w.mountBefehl);
    return WarteAufSemaOrdner(w.semaOrdner);
}

bool GleicheMaschine(const QString& andere)
{
    const QString eigene = GetMacAdress();
    return !eigene.isEmpty() && eigene.compare(andere, Qt::CaseInsensitive) == 0;
}

QString EigeneMaschinenID()
{
    const QList<QNetworkInterface> alle = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : alle) {
        if (i.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString adresse = i.hardwareAddress();
        if (!adresse.isEmpty() && adresse != QLatin1String("00:00:00:00:00:00"))
            return adresse;
    }
    if (const std::optional<QByteArray> id = LeseBytes(QStringLiteral("/etc/machine-id"), 256)) {
        const QString text = QString::fromLatin1(id->trimmed());
        if (!text.isEmpty())
            return text;
    }
    return QSysInfo::machineHostName();
}

} // namespace

// ---- settings file

QByteArray KodiereEinstellungen(const Einstellungen& w)
{
    const QStringList zeilen{
        w.an ? QStringLiteral("1") : QStringLiteral("0"),
        w.semaOrdner,
        w.serverDBOrdner,
        w.mountBefehl,
        w.ejectBefehl,
        w.letztenZeigen ? QStringLiteral("1") : QStringLiteral("0"),
        w.userName,
    };
    for (const QString& z : zeilen) {
        if (HatZeilenEnde(z))
            return QByteArray();
    }
    return ZeilenText(zeilen);
}

Einstellungen DekodiereEinstellungen(const QByteArray& bytes)
{
    const QStringList z = Zeilen(bytes, 7);
    Einstellungen w;
    w.an = z[0] == QLatin1String("1");
    w.semaOrdner = z[1];
    w.serverDBOrdner = z[2];
    w.mountBefehl = z[3];
    w.ejectBefehl = z[4];
    w.letztenZeigen = z[5] == QLatin1String("1");
    w.userName = z[6];
    return w;
}

QString SemaDateiPfad()
{
    if (GlobaleDaten::PrefOrdner.isEmpty())
        return QString();
    return QDir(GlobaleDaten::PrefOrdner).filePath(StringUtils::ErsetzeText(GlobaleDaten::SemaDateiName()));
}

std::optional<Einstellungen> LeseSemaDatei(QString* bedenken)
{
    const QString pfad = SemaDateiPfad();
    if (pfad.isEmpty() || !QFileInfo(pfad).isFile())
        return std::nullopt;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (bedenken)
        *bedenken = Bedenken(f);
    return DekodiereEinstellungen(f.read(MaxTextBytes));
}

bool SchreibeSemaDatei(const Einstellungen& werte)
{
    const QString pfad = SemaDateiPfad();
    const QByteArray bytes = KodiereEinstellungen(werte);
    if (pfad.isEmpty() || bytes.isEmpty())
        return false;
    return bool(fw::WriteFileWhole(
        pfad,
        [&](QIODevice& datei) {
            return datei.write(bytes) == bytes.size() && !(g_unterbrechung && g_unterbrechung(pfad, bytes.size()));
        },
        fw::FileAccess::OwnerOnly));
}

bool LeseSemaPref(QString& semaOrdner, QString& serverDBOrdner, QString& mountBefehl, QString& ejectBefehl,
                  bool& letztenZeigen, QString& userName)
{
    QString bedenken;
    const std::optional<Einstellungen> w = LeseSemaDatei(&bedenken);
    if (!w)
        return false;
    if (!bedenken.isEmpty()) {
        Debug::SchreibeDebug(QStringLiteral("Semaphoren-Preference nicht verwendet: ") + bedenken);
        return false;
    }
    semaOrdner = w->semaOrdner;
    serverDBOrdner = w->serverDBOrdner;
    mountBefehl = w->mountBefehl;
    ejectBefehl = w->ejectBefehl;
    letztenZeigen = w->letztenZeigen;
    userName = w->userName;
    Debug::SchreibeDebug(QStringLiteral("Semaphoren-Preference gelesen"));
    return w->an;
}

// ---- semaphore file

QByteArray KodiereSemaphor(const QDateTime& moment, const QString& maschine, bool inBenutzung, const QString& userName)
{
    const QLocale locale;
    QStringList zeilen{
        QString::number(std::llround(double(moment.toMSecsSinceEpoch()) / 1000.0)),
        maschine,
        inBenutzung ? QStringLiteral("1") : QStringLiteral("0"),
        userName,
        locale.toString(moment.time(), QLocale::ShortFormat),
        locale.toString(moment.date(), QLocale::ShortFormat),
    };
    // A line end in a value would shift the lines after it.
    for (QString& z : zeilen)
        z.replace(QRegularExpression(QStringLiteral("[\r\n]+")), QStringLiteral(" "));
    return ZeilenText(zeilen);
}

Semaphor DekodiereSemaphor(const QByteArray& bytes)
{
    const QStringList z = Zeilen(bytes, 6);
    Semaphor s;
    s.zeit = LenienteZahl(z[0]);
    s.maschine = z[1];
    s.inBenutzung = z[2];
    s.userName = z[3];
    s.uhrzeitText = z[4];
    s.datumText = z[5];
    return s;
}

fw::FileWritten SchreibeDaten(const QString& datei, bool inBenutzung, const QString& userName)
{
    const QDateTime moment = Hilfsroutinen::GetDatumHeute();
    QByteArray bytes = KodiereSemaphor(moment, GetMacAdress(), inBenutzung, userName);
    QBuffer puffer(&bytes);
    puffer.open(QIODevice::ReadOnly);
    // In small pieces, so that a write cut off midway leaves part of the file
    // in the temporary file, never in the target.
    const fw::FileWritten geschrieben = SchreibeAtomar(datei, puffer, 16);
    if (!geschrieben)
        Debug::SchreibeDebug(QStringLiteral("Semaphoren-Datei nicht geschrieben: ") + datei);
    return geschrieben;
}

void KorrigiereSemaDatei(const QString& ordner)
{
    if (ordner.isEmpty())
        return;
    const QDir dir(ordner);
    const QString alt = dir.filePath(StringUtils::ErsetzeText(GlobaleDaten::SemaDateiName()));
    const QString neu = SemaphorPfad(ordner);
    const bool altDa = QFileInfo::exists(alt);
    const bool neuDa = QFileInfo::exists(neu);
    if (altDa && !neuDa)
        QFile::rename(alt, neu);
    else if (altDa && neuDa)
        QFile::remove(alt);
}

// ---- machine and local database file

QString GetMacAdress()
{
    return g_maschinenID ? g_maschinenID() : EigeneMaschinenID();
}

void SetMaschinenIDQuelle(MaschinenIDQuelle quelle)
{
    g_maschinenID = std::move(quelle);
}

QString GetDBItem()
{
    if (GlobaleDaten::PrefOrdner.isEmpty())
        return QString();
    const QString pfad =
        QDir(GlobaleDaten::PrefOrdner).filePath(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName()));
    const std::optional<QByteArray> bytes = LeseBytes(pfad, 4096);
    if (!bytes)
        return QString();
    const PrefDatei::Gelesen gelesen = PrefDatei::Dekodiere(*bytes);
    return gelesen.pfad ? Aufloesen(*gelesen.pfad) : QString();
}

double GetDBZeit()
{
    const QString pfad = GetDBItem();
    if (!pfad.isEmpty() && QFileInfo(pfad).isFile())
        return double(ZeitMs(pfad)) / 1000.0;
    return double(fw::Now().toMSecsSinceEpoch()) / 1000.0;
}

// Paths are stored plain and absolute (the form the preferences window
// writes); a relative path would depend on the folder the program started in.
QString Aufloesen(const QString& pfad)
{
    if (pfad.isEmpty() || pfad.contains(QChar(0)) || !QDir::isAbsolutePath(pfad))
        return QString();
    return QDir::cleanPath(pfad);
}

// ---- start and quit

void StarteApp(const QString& befehl)
{
    if (befehl.isEmpty())
        return;
    // The user's own command line is the job here: it runs as written, and
    // the program puts no value of its own into it.
    fw::Seam().RunShell(befehl, BefehlTimeoutMs);
    Debug::SchreibeDebug(QStringLiteral("App ") + OhneZugangsdaten(befehl) + QStringLiteral(" gestartet"));
}

QString OhneZugangsdaten(const QString& befehl)
{
    static const QRegularExpression userInfo(QStringLiteral(R"(([^\s:/@'"]+):(?!//)[^\s@'"]+@)"));
    static const QRegularExpression option(QStringLiteral(R"(\b(password|passwd|pass)=('[^']*'|"[^"]*"|[^,\s]*))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString text = befehl;
    text.replace(userInfo, QStringLiteral("\\1:****@"));
    text.replace(option, QStringLiteral("\\1=****"));
    return text;
}

bool IsGeladenOrTimeOut(const QString& ordner, const QDateTime& start)
{
    if (start.msecsTo(fw::Now()) > WarteMs)
        return true;
    return !ordner.isEmpty() && QFileInfo(ordner).isDir();
}

void SetSchreibUnterbrechung(SchreibUnterbrechung unterbrechung)
{
    g_unterbrechung = std::move(unterbrechung);
}

void DBAktualisieren(const QString& serverDBOrdner)
{
    if (serverDBOrdner.isEmpty())
        return;
    bool ok = false;
    {
        fw::ProgressScope fortschritt(ResAktualisiereDB());
        const QString ordner = Aufloesen(serverDBOrdner);
        const QString lokal = GetDBItem();
        const QString kopie = QDir(ordner).filePath(QFileInfo(lokal).fileName());
        ok = !ordner.isEmpty() && !lokal.isEmpty() && QFileInfo(ordner).isDir() && QFileInfo(kopie).isFile();
        // A local file that is missing has nothing to lose: the copy is fetched.
        const bool neuer = !QFileInfo(lokal).isFile() || ZeitMs(kopie) > ZeitMs(lokal) + NeuerMs;
        if (ok && neuer && !fw::SameFile(kopie, lokal)) {
            ok = bool(KopiereDatei(kopie, lokal));
            if (ok) {
                fw::RemoveDatabaseCompanions(lokal);
                Debug::SchreibeDebug(QStringLiteral("Datenbank von Server geladen"));
            }
        }
    }
    if (!ok && !Starten(StringUtils::ErsetzeText(ResFehlerDBDateiNichtAufServer())))
        Beende();
}

void DBSichern(const QString& serverDBOrdner)
{
    if (serverDBOrdner.isEmpty())
        return;
    bool ok = false;
    QString ursache;
    {
        fw::ProgressScope fortschritt(ResSichereDB());
        const QString ordner = Aufloesen(serverDBOrdner);
        const QString lokal = GetDBItem();
        const QString kopie = QDir(ordner).filePath(QFileInfo(lokal).fileName());
        // Without a local file there is nothing to store, and the shared copy stays.
        ok = !ordner.isEmpty() && QFileInfo(lokal).isFile();
        if (ok && !fw::SameFile(lokal, kopie)) {
            std::optional<fw::DatabaseError> fehler;
            const fw::FileWritten kopiert = KopiereDatenbank(lokal, kopie, fehler);
            ok = bool(kopiert);
            if (fehler) {
                Debug::SchreibeDebug(QStringLiteral("Datenbank nicht auf Server geladen: ") + fehler->Message());
                ursache = fw::Cause(*fehler);
            } else if (kopiert.error != 0) {
                ursache = fw::SystemWords(kopiert.error);
            }
            if (ok)
                Debug::SchreibeDebug(QStringLiteral("Datenbank auf Server geladen"));
        }
    }
    if (!ok)
        fw::Seam().MessageBox(fw::WithCause(StringUtils::ErsetzeText(ResFehlerDBDateiNichtServer()), ursache));
}

void TesteSemaphore()
{
    const std::optional<Einstellungen> w = Teilen();
    if (!w)
        return;
    // The local file this start may fetch anew is this instance's before
    // anything is mounted, copied, written or ejected: when another instance
    // has it open, the start ends here with the file, the semaphore and the
    // share as they were.
    if (const QString lokal = GetDBItem(); !lokal.isEmpty() && !QFileInfo(lokal).isDir())
        GlobaleDaten::DateiSperre = ::DBAktualisieren::SperreDatei(lokal);
    const QString ordner = Einhaengen(*w);
    QString semaDatei;
    if (!ordner.isEmpty()) {
        KorrigiereSemaDatei(ordner);
        semaDatei = SemaphorPfad(ordner);
    }
    if (semaDatei.isEmpty() || !QFileInfo::exists(semaDatei)) {
        if (!Starten(StringUtils::ErsetzeText(ResFehlerSema())))
            Beende();
        return;
    }

    DBAktualisieren(w->serverDBOrdner);

    // A semaphore file that cannot be read counts as free.
    if (const std::optional<QByteArray> bytes = LeseBytes(semaDatei)) {
        const Semaphor s = DekodiereSemaphor(*bytes);
        // The machine's own file: it had the database last, whatever the times.
        if (!GleicheMaschine(s.maschine)) {
            if (w->letztenZeigen &&
                !Starten(StringUtils::ErsetzeText(ResLetztText(), s.datumText, s.uhrzeitText, s.userName)))
                Beende();
            const bool veraltet = s.zeit > GetDBZeit() + double(NeuerMs) / 1000.0;
            if (veraltet || s.inBenutzung == QLatin1String("1")) {
                // The text with the name only when there is a name to show.
                const QString text = s.userName.isEmpty() ? StringUtils::ErsetzeText(ResFehlerAndereOhne())
                                                          : StringUtils::ErsetzeText(ResFehlerAndereMit(), s.userName);
                fw::Seam().MessageBox(text);
                Beende();
            }
        }
    }

    // Unmarked, the database would look free to every other machine, which
    // could then take it at the same time: the user decides.
    if (const fw::FileWritten gesetzt = SchreibeDaten(semaDatei, true, w->userName); !gesetzt) {
        const QString text = StringUtils::ErsetzeText(ResFehlerInBenutzung(), QDir::toNativeSeparators(semaDatei));
        if (!Starten(fw::WithCause(text, gesetzt.error != 0 ? fw::SystemWords(gesetzt.error) : QString())))
            Beende();
    }
    StarteApp(w->ejectBefehl);
}

void SchreibeSemaphore()
{
    const std::optional<Einstellungen> w = Teilen();
    if (!w)
        return;
    const QString ordner = Einhaengen(*w);
    if (!ordner.isEmpty()) {
        DBSichern(w->serverDBOrdner);
        if (SchreibeDaten(SemaphorPfad(ordner), false, w->userName))
            Debug::SchreibeDebug(QStringLiteral("Semaphoren-Preference geschrieben"));
    } else {
        fw::Seam().MessageBox(StringUtils::ErsetzeText(ResSchreibeFehler(), w->semaOrdner));
    }
    StarteApp(w->ejectBefehl);
}

// ---- texts

ZOLVO_TEXT(ServerSemaphore, ResFehlerSema, "It is not shure if the database is acutal. Start ^P nevertheless?")
ZOLVO_TEXT(ServerSemaphore, ResStarten, "Start")
ZOLVO_TEXT(ServerSemaphore, ResLetztText,
           "The database was last used on ^1 ^2 by ^3.\n\nIf this is not correct, you can end ^P now.")
ZOLVO_TEXT(ServerSemaphore, ResFehlerAndereMit,
           "Die Datenbank wurde zuletzt von ^1 genutzt. Sie ist entweder noch durch ^1 in Benutztung oder wurde auf "
           "diesem Rechner noch nicht aktualisiert.\n\nBitte schließen bzw. aktualisieren Sie diese zuerst.  Danach "
           "können Sie ^P nochmals starten.")
ZOLVO_TEXT(ServerSemaphore, ResFehlerAndereOhne,
           "Die Datenbank wurde zuletzt auf einem anderen Rechner genutzt. Sie ist entweder noch in Benutztung oder "
           "wurde auf diesem Rechner noch nicht aktualisiert.\n\nBitte schließen bzw. aktualisieren Sie diese "
           "zuerst.  Danach können Sie ^P nochmals starten.")
ZOLVO_TEXT(ServerSemaphore, ResAktualisiereDB, "Update database file...")
ZOLVO_TEXT(ServerSemaphore, ResFehlerDBDateiNichtAufServer, "The database is not available on the server.")
ZOLVO_TEXT(ServerSemaphore, ResSichereDB, "Save database file...")
ZOLVO_TEXT(ServerSemaphore, ResFehlerDBDateiNichtServer, "It was not possible to copy the database file to the server.")
ZOLVO_TEXT(ServerSemaphore, ResSchreibeFehler, "The semaphore file  ^1  could not be created.")
ZOLVO_TEXT(ServerSemaphore, ResFehlerInBenutzung,
           "The database could not be marked as in use: the semaphore file ^1 could not be written. Another "
           "computer may take the database for free and use it at the same time.\n\nStart ^P nevertheless?")

} // namespace ServerSemaphore
