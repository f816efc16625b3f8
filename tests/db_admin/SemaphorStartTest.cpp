// The shared database file at start and at quit: two installations, one
// share, a fixed clock and the scripted seam.

#include "SemaphorFixture.h"

#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/application/Clock.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/SystemCause.h"
#include "support/DateiGrenze.h"
#include "support/Installationen.h"
#include "support/OeffnenFixture.h"
#include "ui_common/Fortschritt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <cerrno>

using fw::CautionAnswer;
using ServerSemaphore::Einstellungen;
using namespace semaphortest;

namespace {

QString Caution(const QString& text)
{
    return QStringLiteral("caution: ") + StringUtils::ErsetzeText(text);
}

QString Message(const QString& text)
{
    return QStringLiteral("message: ") + text;
}

const QString Mount = QStringLiteral("shell: mount /share");
const QString Eject = QStringLiteral("shell: umount /share");

QStringList Dateien(const QString& ordner)
{
    return QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class SemaphorStartTest : public SemaphorTest {
protected:
    // The semaphore file as it was read back: machine, in use, user name.
    QStringList Semaphor() const
    {
        const ServerSemaphore::Semaphor s = ServerSemaphore::DekodiereSemaphor(Bytes(SemaDatei()));
        return {s.maschine, s.inBenutzung, s.userName};
    }
    qint64 DBZeit() const { return Sekunden(start_) - 3600; }
};

TEST_F(SemaphorStartTest, SharingOffTouchesNothing)
{
    enum class Aus { Zeile1, KeineDatei, Store };
    const std::vector<std::pair<const char*, Aus>> faelle = {
        {"line 1 is 0", Aus::Zeile1},
        {"no settings file", Aus::KeineDatei},
        {"store edition", Aus::Store},
    };
    for (const auto& [name, aus] : faelle) {
        SCOPED_TRACE(name);
        Einstellungen w = Standard(a_);
        w.an = aus != Aus::Zeile1;
        SchreibeEinstellungen(w);
        if (aus == Aus::KeineDatei)
            QFile::remove(ServerSemaphore::SemaDateiPfad());
        GlobaleDaten::StoreVersion = aus == Aus::Store;
        // Another machine has the database, and a newer shared copy waits.
        SchreibeSemaphor(Sekunden(start_), b_.maschine, QStringLiteral("1"));
        DatenbankMitEintrag(Kopie());
        SetzeZeit(Kopie(), start_);
        const QByteArray sema = Bytes(SemaDatei()), kopie = Bytes(Kopie()), lokal = Bytes(a_.datenbank);

        EXPECT_FALSE(Starte());
        Beende();
        EXPECT_TRUE(Seam().shown.isEmpty()) << Seam().shown.join(" | ").toStdString();
        EXPECT_EQ(Bytes(SemaDatei()), sema);
        EXPECT_EQ(Bytes(Kopie()), kopie);
        EXPECT_EQ(Bytes(a_.datenbank), lokal);
        EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
    }
}

TEST_F(SemaphorStartTest, MountFirstEjectLastWithCredentialsMaskedInTheLog)
{
    Einstellungen w = Standard(a_);
    w.serverDBOrdner.clear(); // no copies in this case
    w.mountBefehl = QStringLiteral("mount -t cifs //srv/share /share -o user=anna,password=geheim");
    w.ejectBefehl = QStringLiteral("gio mount -u smb://anna:geheim@srv/share");
    SchreibeEinstellungen(w);
    SchreibeSemaphor(Sekunden(start_), a_.maschine, QStringLiteral("0"));

    const QString mountLog =
        QStringLiteral("App mount -t cifs //srv/share /share -o user=anna,password=**** gestartet");
    const QString ejectLog = QStringLiteral("App gio mount -u smb://anna:****@srv/share gestartet");
    ASSERT_FALSE(Starte());
    Beende();
    // The commands run as the user wrote them.
    EXPECT_EQ(Seam().shown,
              QStringList({QStringLiteral("shell: ") + w.mountBefehl, QStringLiteral("shell: ") + w.ejectBefehl,
                           QStringLiteral("shell: ") + w.mountBefehl, QStringLiteral("shell: ") + w.ejectBefehl}));
    EXPECT_EQ(Log(), QStringList({QStringLiteral("Semaphoren-Preference gelesen"), mountLog, ejectLog,
                                  QStringLiteral("Semaphoren-Preference gelesen"), mountLog,
                                  QStringLiteral("Semaphoren-Preference geschrieben"), ejectLog}));

    // Empty commands are skipped without a log line.
    w.mountBefehl.clear();
    w.ejectBefehl.clear();
    SchreibeEinstellungen(w);
    NaechsterFall();
    ASSERT_FALSE(Starte());
    Beende();
    EXPECT_TRUE(Seam().shown.isEmpty());
    EXPECT_EQ(Log(), QStringList({QStringLiteral("Semaphoren-Preference gelesen"),
                                  QStringLiteral("Semaphoren-Preference gelesen"),
                                  QStringLiteral("Semaphoren-Preference geschrieben")}));
}

TEST_F(SemaphorStartTest, WithoutSemaphoreFileTheUserDecides)
{
    struct Fall {
        const char* name;
        QString semaOrdner;
        CautionAnswer antwort;
        qint64 gewartetMin, gewartetMax; // milliseconds on the clock
    };
    const std::vector<Fall> faelle = {
        {"folder without the file, Start", SemaOrdner(), CautionAnswer::Action, 0, 0},
        {"folder without the file, Quit", SemaOrdner(), CautionAnswer::Cancel, 0, 0},
        {"no folder line", QString(), CautionAnswer::Action, 0, 0},
        {"a folder that does not come", Pfad(QStringLiteral("share/fehlt")), CautionAnswer::Action, 10001, 10200},
        {"a relative path", QStringLiteral("share/sema"), CautionAnswer::Cancel, 10001, 10200},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Einstellungen w = Standard(a_);
        w.semaOrdner = fall.semaOrdner;
        SchreibeEinstellungen(w);
        DatenbankMitEintrag(Kopie());
        SetzeZeit(Kopie(), start_);
        const QByteArray lokal = Bytes(a_.datenbank);
        fw::SetFixedNow(start_);
        NaechsterFall();
        Seam().cautionAnswers << fall.antwort;

        const bool beendet = Starte();
        EXPECT_EQ(beendet, fall.antwort == CautionAnswer::Cancel);
        const qint64 gewartet = start_.msecsTo(fw::Now());
        EXPECT_GE(gewartet, fall.gewartetMin);
        EXPECT_LE(gewartet, fall.gewartetMax);
        EXPECT_EQ(Seam().shown, QStringList({Mount, Caution(ServerSemaphore::ResFehlerSema())}));
        EXPECT_EQ(Seam().cautions.last().actionCaption, QStringLiteral("Start"));
        EXPECT_EQ(Seam().cautions.last().cancelCaption, QStringLiteral("Quit"));
        // Nothing fetched, nothing written, and the share is not released.
        EXPECT_EQ(Bytes(a_.datenbank), lokal);
        EXPECT_TRUE(Dateien(SemaOrdner()).isEmpty());
    }
}

TEST_F(SemaphorStartTest, AnotherMachinesUseRefusesTheStart)
{
    const QString mit = StringUtils::ErsetzeText(ServerSemaphore::ResFehlerAndereMit(), QStringLiteral("Bert"));
    const QString ohne = StringUtils::ErsetzeText(ServerSemaphore::ResFehlerAndereOhne());
    struct Fall {
        const char* name;
        qint64 nachDB; // semaphore time after the local file's time
        QString maschine;
        QString inBenutzung;
        QString user;
        QString verweigert; // the refusal, empty: the start passes
    };
    const QString bert = QStringLiteral("Bert");
    const std::vector<Fall> faelle = {
        {"free, written 120 s after the local file", 120, b_.maschine, "0", bert, {}},
        {"free, written 121 s after the local file", 121, b_.maschine, "0", bert, mit},
        {"in use, written long before", -5000, b_.maschine, "1", bert, mit},
        {"in use, without a user name", -5000, b_.maschine, "1", QString(), ohne},
        {"in use is only an exact 1", -5000, b_.maschine, " 1", bert, {}},
        {"this machine's own, in use, later", 5000, a_.maschine.toUpper(), "1", bert, {}},
        {"no machine at all", -5000, QString(), "1", bert, mit},
    };
    Einstellungen w = Standard(a_);
    w.serverDBOrdner.clear();
    SchreibeEinstellungen(w);
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        SchreibeSemaphor(DBZeit() + fall.nachDB, fall.maschine, fall.inBenutzung, fall.user);
        const QByteArray vorher = Bytes(SemaDatei());
        NaechsterFall();

        const bool beendet = Starte();
        if (fall.verweigert.isEmpty()) {
            EXPECT_FALSE(beendet);
            EXPECT_EQ(Seam().shown, QStringList({Mount, Eject}));
            EXPECT_EQ(Semaphor(), QStringList({a_.maschine, "1", a_.name}));
        } else {
            EXPECT_TRUE(beendet);
            EXPECT_EQ(Seam().shown, QStringList({Mount, Message(fall.verweigert)}));
            EXPECT_EQ(Bytes(SemaDatei()), vorher);
        }
    }
}

TEST_F(SemaphorStartTest, NoticeOfTheLastUser)
{
    const QString notiz = Caution(StringUtils::ErsetzeText(ServerSemaphore::ResLetztText(), QStringLiteral("06.05.24"),
                                                           QStringLiteral("10:00"), QStringLiteral("Bert")));
    struct Fall {
        const char* name;
        bool zeigen;
        QString maschine;
        QString inBenutzung;
        QList<CautionAnswer> antworten;
        QStringList gezeigt; // after the mount
        bool beendet;
    };
    const QString verweigert =
        Message(StringUtils::ErsetzeText(ServerSemaphore::ResFehlerAndereMit(), QStringLiteral("Bert")));
    const std::vector<Fall> faelle = {
        {"Start", true, b_.maschine, "0", {CautionAnswer::Action}, {notiz, Eject}, false},
        {"Quit", true, b_.maschine, "0", {CautionAnswer::Cancel}, {notiz}, true},
        {"then refused", true, b_.maschine, "1", {CautionAnswer::Action}, {notiz, verweigert}, true},
        {"switched off", false, b_.maschine, "0", {}, {Eject}, false},
        {"this machine's own file", true, a_.maschine, "0", {}, {Eject}, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Einstellungen w = Standard(a_);
        w.serverDBOrdner.clear();
        w.letztenZeigen = fall.zeigen;
        SchreibeEinstellungen(w);
        SchreibeSemaphor(DBZeit(), fall.maschine, fall.inBenutzung);
        NaechsterFall();
        Seam().cautionAnswers.append(fall.antworten);

        EXPECT_EQ(Starte(), fall.beendet);
        EXPECT_EQ(Seam().shown, QStringList{Mount} + fall.gezeigt);
    }
}

TEST_F(SemaphorStartTest, SharedCopyIsFetchedWhenItIsNewer)
{
    const QString nichtDa = Caution(ServerSemaphore::ResFehlerDBDateiNichtAufServer());
    struct Fall {
        const char* name;
        qint64 neuer;   // shared copy's time after the local file's, or
        bool kopieDa;   // the shared copy exists
        QString server; // server database folder
        bool lokalDa;   // the local file exists
        QList<CautionAnswer> antworten;
        bool geholt;
        bool beendet;
    };
    const std::vector<Fall> faelle = {
        {"120 s newer", 120, true, ServerOrdner(), true, {}, false, false},
        {"121 s newer", 121, true, ServerOrdner(), true, {}, true, false},
        {"older", -5000, true, ServerOrdner(), true, {}, false, false},
        {"no local file", -5000, true, ServerOrdner(), false, {}, true, false},
        {"no shared copy, Start", 0, false, ServerOrdner(), true, {CautionAnswer::Action}, false, false},
        {"no shared copy, Quit", 0, false, ServerOrdner(), true, {CautionAnswer::Cancel}, false, true},
        {"no server folder", 121, true, Pfad("share/fehlt"), true, {CautionAnswer::Action}, false, false},
        {"the local folder itself", 5000, false, Pfad("a"), true, {}, false, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Einstellungen w = Standard(a_);
        w.serverDBOrdner = fall.server;
        SchreibeEinstellungen(w);
        SchreibeSemaphor(DBZeit(), a_.maschine, QStringLiteral("0"));
        NeueDatenbank(a_.datenbank);
        SetzeZeit(a_.datenbank, start_.addSecs(-3600));
        QFile::remove(Kopie());
        if (fall.kopieDa) {
            DatenbankMitEintrag(Kopie());
            SetzeZeit(Kopie(), start_.addSecs(-3600 + fall.neuer));
        }
        if (!fall.lokalDa)
            QFile::remove(a_.datenbank);
        // A journal the local file left would be played back into the copy.
        const QString journal = a_.datenbank + QStringLiteral("-journal");
        SchreibeBytes(journal, "alt");
        const QByteArray lokal = Bytes(a_.datenbank), kopie = Bytes(Kopie());
        NaechsterFall();
        Seam().cautionAnswers.append(fall.antworten);

        EXPECT_EQ(Starte(), fall.beendet);
        EXPECT_EQ(Bytes(a_.datenbank), fall.geholt ? kopie : lokal);
        EXPECT_EQ(Bytes(Kopie()), kopie);
        EXPECT_EQ(Log().contains(QStringLiteral("Datenbank von Server geladen")), fall.geholt);
        EXPECT_EQ(QFile::exists(journal), !fall.geholt);
        EXPECT_EQ(Seam().shown.contains(nichtDa), !fall.antworten.isEmpty());
        EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
        if (fall.geholt) {
            // The fetched file is this machine's now: the start goes on.
            EXPECT_EQ(QFileInfo(a_.datenbank).lastModified(), start_);
            EXPECT_EQ(Titel(a_), QStringList{"Eintrag der Vorlage"});
        }
    }
}

// The "in use" mark cannot be written at start (the share is full): the user
// is told so, with the cause, and decides; Quit ends the start as a refusal
// does, Start goes on knowing it. The file there before stays whole.
TEST_F(SemaphorStartTest, AMarkThatCannotBeWrittenIsToldAndTheUserDecides)
{
    Einstellungen w = Standard(a_);
    w.serverDBOrdner.clear();
    SchreibeEinstellungen(w);
    const QString text = fw::WithCause(
        StringUtils::ErsetzeText(ServerSemaphore::ResFehlerInBenutzung(), QDir::toNativeSeparators(SemaDatei())),
        fw::SystemWords(EFBIG));
    for (const CautionAnswer antwort : {CautionAnswer::Action, CautionAnswer::Cancel}) {
        SCOPED_TRACE(antwort == CautionAnswer::Action ? "Start" : "Quit");
        SchreibeSemaphor(Sekunden(start_), a_.maschine, QStringLiteral("0"), QStringLiteral("vorher"));
        const QByteArray vorher = Bytes(SemaDatei());
        NaechsterFall();
        Seam().cautionAnswers << antwort;
        bool beendet = false;
        {
            testsupport::DateiGrenze grenze(16);
            beendet = Starte();
        }
        EXPECT_EQ(beendet, antwort == CautionAnswer::Cancel);
        EXPECT_EQ(Seam().shown, antwort == CautionAnswer::Action ? QStringList({Mount, Caution(text), Eject})
                                                                 : QStringList({Mount, Caution(text)}));
        ASSERT_FALSE(Seam().cautions.isEmpty());
        EXPECT_EQ(Seam().cautions.last().actionCaption, QStringLiteral("Start"));
        EXPECT_EQ(Bytes(SemaDatei()), vorher);
        EXPECT_EQ(Dateien(SemaOrdner()), QStringList{"Zolvo.sem"});
    }
}

TEST_F(SemaphorStartTest, QuitStoresTheLocalFileAndMarksTheDatabaseFree)
{
    // The shared copy is replaced whatever its time.
    DatenbankMitEintrag(Kopie());
    SetzeZeit(Kopie(), start_.addSecs(5000));
    Arbeite(a_, QStringLiteral("von Anna"));
    Spaeter(60);

    Beende();
    EXPECT_EQ(Seam().shown, QStringList({Mount, Eject}));
    // Read through SQLite, which counts the copy as a change of its own.
    EXPECT_EQ(oeffnentest::OhneZaehler(Bytes(Kopie())), oeffnentest::OhneZaehler(Bytes(a_.datenbank)));
    EXPECT_EQ(QFileInfo(Kopie()).lastModified(), fw::Now());
    EXPECT_EQ(Semaphor(), QStringList({a_.maschine, "0", a_.name}));
    EXPECT_EQ(Log(),
              QStringList({QStringLiteral("Semaphoren-Preference gelesen"),
                           QStringLiteral("App mount /share gestartet"), QStringLiteral("Datenbank auf Server geladen"),
                           QStringLiteral("Semaphoren-Preference geschrieben"),
                           QStringLiteral("App umount /share gestartet")}));
    EXPECT_EQ(Dateien(ServerOrdner()), QStringList{"Projects.rsd"});
    EXPECT_EQ(Dateien(SemaOrdner()), QStringList{"Zolvo.sem"});
}

TEST_F(SemaphorStartTest, QuitThatCannotReachTheShare)
{
    const QString nichtServer = Message(ServerSemaphore::ResFehlerDBDateiNichtServer());
    struct Fall {
        const char* name;
        QString semaOrdner;
        QString server;
        QStringList gezeigt;
        bool gespeichert; // the local file is stored
        bool semaphor;    // the semaphore file is written
    };
    const std::vector<Fall> faelle = {
        {"empty semaphore folder line",
         QString(),
         ServerOrdner(),
         {Mount, QStringLiteral("message: The semaphore file    could not be created."), Eject},
         false,
         false},
        {"semaphore folder that does not come", Pfad("share/fehlt"), ServerOrdner(), {Mount, Eject}, true, false},
        {"server folder that is no path",
         SemaOrdner(),
         QStringLiteral("share/db"),
         {Mount, nichtServer, Eject},
         false,
         true},
        {"server folder missing",
         SemaOrdner(),
         Pfad("share/fehlt"),
         {Mount, Message(fw::WithCause(ServerSemaphore::ResFehlerDBDateiNichtServer(), fw::SystemWords(ENOENT))),
          Eject},
         false,
         true},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Einstellungen w = Standard(a_);
        w.semaOrdner = fall.semaOrdner;
        w.serverDBOrdner = fall.server;
        SchreibeEinstellungen(w);
        QFile::remove(SemaDatei());
        QFile::remove(Kopie());
        NaechsterFall();

        Beende();
        EXPECT_EQ(Seam().shown, fall.gezeigt);
        EXPECT_EQ(QFile::exists(Kopie()), fall.gespeichert);
        EXPECT_EQ(QFile::exists(SemaDatei()), fall.semaphor);
    }
}

// A runs, quits, B fetches A's work, adds its own and quits, A sees both.
TEST_F(SemaphorStartTest, NoLostUpdate)
{
    // The first start finds no semaphore file and asks.
    Seam().cautionAnswers << CautionAnswer::Action;
    ASSERT_FALSE(Starte());
    Arbeite(a_, QStringLiteral("von Anna"));
    Spaeter(600);
    Beende();

    Spaeter(3600);
    Werde(b_);
    ASSERT_FALSE(Starte());
    EXPECT_EQ(Titel(b_), QStringList{"von Anna"});
    Arbeite(b_, QStringLiteral("von Bert"));
    Spaeter(600);
    Beende();

    Spaeter(3600);
    Werde(a_);
    ASSERT_FALSE(Starte());
    EXPECT_EQ(Titel(a_), QStringList({"von Anna", "von Bert"}));
    EXPECT_EQ(Semaphor(), QStringList({a_.maschine, "1", a_.name}));
    EXPECT_EQ(Seam().cautions.size(), 1);
    EXPECT_TRUE(Seam().messages.isEmpty()) << Seam().messages.join(" | ").toStdString();
}

TEST_F(SemaphorStartTest, StartWhileTheOtherHasTheDatabaseIsRefusedAndTheShareUntouched)
{
    // The application's quit handling: without the force-quit flag it writes.
    int schreibt = 0;
    fw::Application::SetQuitHandler([&] {
        if (!GlobaleDaten::ForceQuit) {
            ++schreibt;
            ServerSemaphore::SchreibeSemaphore();
        }
    });
    DatenbankMitEintrag(Kopie());
    SetzeZeit(Kopie(), start_.addSecs(-7200));
    SchreibeSemaphor(Sekunden(start_), a_.maschine, QStringLiteral("0"));
    ASSERT_FALSE(Starte());
    Arbeite(a_, QStringLiteral("von Anna"));
    const QByteArray sema = Bytes(SemaDatei()), kopie = Bytes(Kopie()), lokalB = Bytes(b_.datenbank);

    Spaeter(600);
    Werde(b_);
    Seam().shown.clear();
    EXPECT_TRUE(Starte());
    EXPECT_EQ(Seam().shown,
              QStringList({Mount, Message(StringUtils::ErsetzeText(ServerSemaphore::ResFehlerAndereMit(), "Anna"))}));
    EXPECT_EQ(schreibt, 0);
    EXPECT_EQ(Bytes(SemaDatei()), sema);
    EXPECT_EQ(Bytes(Kopie()), kopie);
    EXPECT_EQ(Bytes(b_.datenbank), lokalB);
}

// Another instance has the local file open (a process of its own) while a
// newer shared copy waits: this start ends before it mounts, copies, writes
// or ejects anything. The file keeps its bytes, its inode and its journal;
// the semaphore and the share stay as they were.
TEST_F(SemaphorStartTest, AStartOnAFileAnotherInstanceHasOpenTouchesNothing)
{
    DatenbankMitEintrag(Kopie());
    SetzeZeit(Kopie(), start_);
    SchreibeSemaphor(Sekunden(start_) - 600, a_.maschine, QStringLiteral("0"));
    const QString journal = a_.datenbank + QStringLiteral("-journal");
    SchreibeBytes(journal, "the other instance's journal");
    testsupport::Installation andere(testsupport::HaeltDatei(a_.datenbank), [](std::string&) {});
    ASSERT_TRUE(andere.Bereit());
    const QByteArray sema = Bytes(SemaDatei()), kopie = Bytes(Kopie()), lokal = Bytes(a_.datenbank);
    const std::optional<fw::FileId> datei = fw::IdOf(a_.datenbank);

    EXPECT_TRUE(Starte());
    EXPECT_EQ(Seam().shown, QStringList{Message(StringUtils::ErsetzeText(Debug::ResDBLocked()))});
    EXPECT_EQ(Bytes(a_.datenbank), lokal);
    EXPECT_EQ(fw::IdOf(a_.datenbank), datei);
    EXPECT_EQ(Bytes(journal), "the other instance's journal");
    EXPECT_EQ(Bytes(SemaDatei()), sema);
    EXPECT_EQ(Bytes(Kopie()), kopie);
}

TEST_F(SemaphorStartTest, InterruptedCopiesLoseNothing)
{
    struct Fall {
        const char* name;
        bool start;          // at start (fetch) or at quit (store)
        QString ziel;        // the write that is cut off
        QString fortschritt; // the progress window's text meanwhile
        QStringList gezeigt;
    };
    const std::vector<Fall> faelle = {
        {"fetch",
         true,
         a_.datenbank,
         ServerSemaphore::ResAktualisiereDB(),
         {Mount, Caution(ServerSemaphore::ResFehlerDBDateiNichtAufServer()), Eject}},
        {"store",
         false,
         Kopie(),
         ServerSemaphore::ResSichereDB(),
         {Mount, Message(ServerSemaphore::ResFehlerDBDateiNichtServer()), Eject}},
        {"semaphore write at start",
         true,
         SemaDatei(),
         QString(),
         {Mount,
          Caution(
              StringUtils::ErsetzeText(ServerSemaphore::ResFehlerInBenutzung(), QDir::toNativeSeparators(SemaDatei()))),
          Eject}},
        {"semaphore write at quit", false, SemaDatei(), QString(), {Mount, Eject}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // A cut-off semaphore write is tried without copies.
        Einstellungen w = Standard(a_);
        if (fall.ziel == SemaDatei())
            w.serverDBOrdner.clear();
        SchreibeEinstellungen(w);
        Arbeite(a_, fall.name);
        DatenbankMitEintrag(Kopie());
        SetzeZeit(Kopie(), fw::Now().addSecs(fall.start ? 600 : -600));
        SchreibeSemaphor(Sekunden(start_), a_.maschine, QStringLiteral("1"), QStringLiteral("vorher"));
        const QByteArray lokal = Bytes(a_.datenbank), kopie = Bytes(Kopie()), sema = Bytes(SemaDatei());
        const qint64 groesse = fall.ziel == SemaDatei() ? 40 : QFileInfo(fall.start ? Kopie() : a_.datenbank).size();

        qint64 geschnitten = -1;
        QString fortschritt;
        ServerSemaphore::SetSchreibUnterbrechung([&](const QString& ziel, qint64 geschrieben) {
            if (ziel != fall.ziel)
                return false;
            geschnitten = geschrieben;
            if (Fortschritt* offen = Fortschritt::IfOpen())
                fortschritt = offen->Hinweis()->text();
            return true;
        });
        NaechsterFall();
        Seam().cautionAnswers << CautionAnswer::Action;
        if (fall.start)
            EXPECT_FALSE(Starte());
        else
            Beende();
        Seam().cautionAnswers.clear();
        ServerSemaphore::SetSchreibUnterbrechung({});

        EXPECT_GT(geschnitten, 0);
        EXPECT_LT(geschnitten, groesse) << "cut off after the whole file";
        EXPECT_EQ(fortschritt, fall.fortschritt);
        EXPECT_EQ(Seam().shown, fall.gezeigt);
        EXPECT_EQ(Bytes(a_.datenbank), lokal);
        EXPECT_EQ(Bytes(Kopie()), kopie);
        if (fall.ziel == SemaDatei()) {
            EXPECT_EQ(Bytes(SemaDatei()), sema);
            EXPECT_EQ(Semaphor(), QStringList({a_.maschine, "1", "vorher"}));
        }
        EXPECT_EQ(Dateien(ServerOrdner()), QStringList{"Projects.rsd"});
        EXPECT_EQ(Dateien(SemaOrdner()), QStringList{"Zolvo.sem"});
        EXPECT_EQ(Dateien(Pfad("a")), QStringList{"Projects.rsd"});
        EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
    }
}
