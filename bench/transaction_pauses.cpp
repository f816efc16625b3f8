// The longest pause inside one of the program's transactions, at 100,000
// entries, for each of its units of work on a server, under several paths:
// plain (loopback), every core busy (as many busy-looping processes as
// cores), a 50 ms path (25 ms each way) and a 1 Mbit/s path (125,000 bytes/s
// each way); and, with one entry carrying a 12 MB text, the units that touch
// that entry, plain and through the 1 Mbit/s path.
//
// A pause is what the server's time-out on a transaction left idle counts
// (the program sets it to 60 s): from its answer that it is ready, inside a
// transaction, to the last byte of the program's next whole message. The
// relay of the tests (tests/support/PgProxy) stands between the program's
// open database and the server and measures it there, the answer's way down
// and the message's way up included. Each row gives that longest pause, the
// unit's wall time (what the user waits for, the refresh after stored work
// included) and whether the unit stored its work.
//
// A measurement, not a ratio: no baseline, and no Google Benchmark loop. It
// needs the PostgreSQL server of scripts/test (ZOLVO_PG_HOST, _PORT, _USER,
// _PASSWORD, _DATABASE) and takes its parts as arguments, each on databases
// of its own, so that the slow paths can run side by side in processes of
// their own while the plain ones run alone:
//
//   build/bench_transaction_pauses plain busy large-plain      (about 5 minutes)
//   build/bench_transaction_pauses 50ms                        (about 8 minutes)
//   build/bench_transaction_pauses 1mbit                       (about 6 minutes)
//   build/bench_transaction_pauses large-1mbit                 (about 20 minutes)
//   build/bench_transaction_pauses slow-file                   (about 5 minutes)
//
// The part slow-file measures the copy of the file to the server alone, from
// the file read at 2 MB/s (a page of 4 KB every 2 ms: a USB stick, a share
// over a VPN), plain on loopback: the server's transaction must not wait
// for the disk.
//
// The main list is open, as in the program, and shows the entries of the
// creator the work is done on (a filter), so that its refresh after each
// unit stays small on a slow path; the phone's last command, which builds
// the list again, is measured on that list and on all entries, and Set
// status of every entry (all selected) on the list of all entries.
// ZOLVO_BENCH_ROWS changes the number of entries (a quick look: 1000);
// ZOLVO_BENCH_ONLY measures only the units whose name holds its text.
#include "Umgebung.h"

#include "db/DBAktualisieren.h"
#include "db/DBSchema.h"
#include "db_admin/KopiereDBServer.h"
#include "db_admin/TabellenKopie.h"
#include "documents/DateiVerweis.h"
#include "documents/DokuControl.h"
#include "editor/ProjektBearbeiten.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/StyledTextArea.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "support/OeffnenFixture.h"
#include "support/OffeneHauptliste.h"
#include "support/PgProxy.h"
#include "support/ProgramScope.h"
#include "support/TestZeilen.h"
#include "support/VollerTempOrdner.h"
#include "support/VorschauImport.h"
#include "support/Werkzeuge.h"
#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/Fortschritt.h"
#include "ui_common/PopupFueller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace {

using benchumgebung::Admin;
using benchumgebung::Fail;
using testsupport::PgProxy;

// ---- the paths

struct Weg {
    const char* name;
    PgProxy::Weg form;
    bool beschaeftigt = false;
};

const Weg Schlicht{"plain (loopback)", {}};
const Weg Beschaeftigt{"every core busy", {}, true};
const Weg Verzoegert{"50 ms path", {.verzoegerungMs = 25}};
const Weg Schmal{"1 Mbit/s path", {.bytesProSekunde = 125000}};
const Weg LangsamGelesen{"file read at 2 MB/s", {}};

// For its scope a busy loop in a child process on every core, as a build or
// a virus scan beside the program keeps them.
class AlleKerneBeschaeftigt {
public:
    AlleKerneBeschaeftigt()
    {
        const unsigned kerne = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < kerne; ++i) {
            const pid_t kind = fork();
            if (kind == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long n = 0;
                for (;;)
                    n = n + 1;
            }
            if (kind > 0)
                kinder_.push_back(kind);
        }
    }
    ~AlleKerneBeschaeftigt()
    {
        for (const pid_t kind : kinder_)
            kill(kind, SIGKILL);
        for (const pid_t kind : kinder_)
            waitpid(kind, nullptr, 0);
    }
    AlleKerneBeschaeftigt(const AlleKerneBeschaeftigt&) = delete;
    AlleKerneBeschaeftigt& operator=(const AlleKerneBeschaeftigt&) = delete;

private:
    std::vector<pid_t> kinder_;
};

double Last()
{
    QFile datei(QStringLiteral("/proc/loadavg"));
    if (!datei.open(QIODevice::ReadOnly))
        return -1;
    return datei.readAll().split(' ').value(0).toDouble();
}

// ---- the rows: 100,000 entries of an error tracker

const char* const Produkte[] = {"Server", "Client",   "Mobile app", "Reports", "Import",
                                "Export", "Printing", "Sync",       "Setup",   "Help"};
const char* const Teile[] = {"Login",    "Lists", "Editor",  "Search",   "Charts",
                             "Settings", "Files", "Network", "Database", "Windows"};
const char* const Arten[] = {"Crash", "Wrong result", "Slow", "Layout", "Text"};
const char* const Vornamen[] = {"Anna", "Jörg", "Maria", "Paul", "Sofie", "Lukas", "Emma", "Ben", "Lea", "Tim"};
const char* const Nachnamen[] = {"Berger", "Müller", "Schmidt", "Weiß", "Hoffmann"};
constexpr int Personen = 50;

// A category's number and record ID: its place on each level ("K3.7.1").
QString Nummer(std::initializer_list<int> stellen)
{
    QStringList teile;
    for (const int stelle : stellen)
        teile << QString::number(stelle);
    return QLatin1Char('K') + teile.join(QLatin1Char('.'));
}

QString Person(int p)
{
    return QString::fromUtf8(Vornamen[p % 10]) + QLatin1Char(' ') + QString::fromUtf8(Nachnamen[p / 10]);
}

QString ErstellerID(int p)
{
    return QString::number(3600000001LL + p);
}

// The creators of the work below: the main list shows only their entries,
// as a user filters it, so that its refreshes stay small on a slow path.
const QString Pruefer = QStringLiteral("3600000099");
const QString Sammler = QStringLiteral("3600000098");

const char* const Subjekte[] = {"The list",   "The editor",  "Saving",
                                "The chart",  "The import",  "Die Suche",
                                "Der Export", "Das Drucken", "The sync with the phone",
                                "Der Anhang"};
const char* const Befunde[] = {"stops responding after the second sort by date",
                               "shows the wrong creator when the filter is changed",
                               "verliert die Umlaute ä, ö und ü beim Speichern",
                               "takes several seconds with many documents attached",
                               "bricht mit einer Fehlermeldung ab, wenn der Server nicht erreichbar ist",
                               "cuts the last line of a long text",
                               "puts the dates of the second entry into the first",
                               "ignores the category chosen in the filter bar"};
const char* const Schritte[] = {
    "Steps: open the main list, sort by date, sort again.",  "Schritte: Eintrag öffnen, Text einfügen, OK drücken.",
    "It happens on every second try, also after a restart.", "Expected: the list keeps its order; seen: it goes blank.",
    "Seen on version 5.2 and on the current build.",         "Workaround: close the window and open it again."};

QString Titel(std::mt19937& z)
{
    return QString::fromUtf8(Subjekte[z() % std::size(Subjekte)]) + QLatin1Char(' ') +
           QString::fromUtf8(Befunde[z() % std::size(Befunde)]);
}

// A report of 200 to 2,000 characters.
QString Text(std::mt19937& z)
{
    const std::size_t ziel = 200 + z() % 1800;
    QString text;
    while (std::size_t(text.size()) < ziel) {
        text += Titel(z) + QStringLiteral(". ") + QString::fromUtf8(Schritte[z() % std::size(Schritte)]);
        text += z() % 3 ? QStringLiteral(" ") : QStringLiteral("\n");
    }
    return text;
}

// The styled text the editor keeps beside the plain one.
QString Rtf(const QString& text)
{
    QString rumpf = text;
    rumpf.replace(QStringLiteral("ä"), QStringLiteral("\\'e4"))
        .replace(QStringLiteral("ö"), QStringLiteral("\\'f6"))
        .replace(QStringLiteral("ü"), QStringLiteral("\\'fc"))
        .replace(QStringLiteral("\n"), QStringLiteral("\\par\n"));
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs24 ") + rumpf +
           QLatin1Char('}');
}

QDateTime Tag(int tage)
{
    return QDateTime(QDate(2015, 1, 1).addDays(tage), QTime(0, 0));
}

// Entry i: one in three a feature request, its place in the category tree,
// one of fifty creators, dates along its life, one in three with a styled
// text.
testzeilen::Eintrag Eintrag(int i, std::mt19937& z)
{
    const QDateTime kein = testzeilen::KeinDatum();
    const QDateTime erstellt = Tag(i / 30);
    const int stufe = int(z() % 5);
    const int a = i % 10, b = (i / 10) % 10, c = (i / 100) % 5;
    QStringList pfad = {Nummer({a}), Nummer({a, b})};
    if (i % 4)
        pfad << Nummer({a, b, c});
    const QString text = Text(z);
    return testzeilen::Eintrag{.id = QString::number(3800000000LL + i),
                               .art = i % 3 ? 1 : 2,
                               .ersteller = ErstellerID(i % Personen),
                               .erstellt = erstellt,
                               .implementiert = stufe >= 1 ? erstellt.addDays(7) : kein,
                               .dokumentiert = stufe >= 2 ? erstellt.addDays(9) : kein,
                               .getestet = stufe >= 3 ? erstellt.addDays(12) : kein,
                               .freigegeben = stufe >= 4 ? erstellt.addDays(20) : kein,
                               .kategorie = testzeilen::Pfad(pfad),
                               .titel = Titel(z),
                               .textfeld = text,
                               .textStyled = i % 3 == 0 ? Rtf(text) : QString(),
                               .geaendert = erstellt.addDays(stufe * 5),
                               .eingearbeitet = kein};
}

// The folder the file documents lay in before they moved: it is gone.
const QString AlterOrdner = QStringLiteral("/home/anna/Projekte/Berichte alt/");

testzeilen::Dokument DateiDokument(const QString& id, const QString& mutter, const QString& pfad)
{
    const DateiVerweis datei = DateiVerweis::AusPfad(pfad);
    return testzeilen::Dokument{.id = id,
                                .art = 2,
                                .motherID = mutter,
                                .titel = datei.Name,
                                .dateiPfadAbs = pfad,
                                .dateiPfadShell = datei.ShellPfad,
                                .textfeld = pfad};
}

// How many documents lie in the old folder: one entry in a hundred has one.
int OrdnerDokumente(int zeilen)
{
    return (zeilen + 99) / 100;
}

// The categories, creators, entries and documents; every fifth entry has a
// web address, every fiftieth a note, every hundredth a file in the old
// folder.
void Fuelle(fw::Connection& db, int zeilen)
{
    fw::Transaction t(db);
    for (int a = 0; a < 10; ++a) {
        testzeilen::Schreibe(db, testzeilen::Kategorie{.id = Nummer({a}),
                                                       .nummer = Nummer({a}),
                                                       .motherNummer = QStringLiteral("Top"),
                                                       .ebene = 1,
                                                       .wert = QString::fromUtf8(Produkte[a])});
        for (int b = 0; b < 10; ++b) {
            testzeilen::Schreibe(db, testzeilen::Kategorie{.id = Nummer({a, b}),
                                                           .nummer = Nummer({a, b}),
                                                           .motherNummer = Nummer({a}),
                                                           .ebene = 2,
                                                           .wert = QString::fromUtf8(Teile[b])});
            for (int c = 0; c < 5; ++c)
                testzeilen::Schreibe(db, testzeilen::Kategorie{.id = Nummer({a, b, c}),
                                                               .nummer = Nummer({a, b, c}),
                                                               .motherNummer = Nummer({a, b}),
                                                               .ebene = 3,
                                                               .wert = QString::fromUtf8(Arten[c])});
        }
    }
    for (int p = 0; p < Personen; ++p)
        testzeilen::Schreibe(db, testzeilen::Ersteller{.id = ErstellerID(p), .name = Person(p)});
    testzeilen::Schreibe(db, testzeilen::Ersteller{.id = Pruefer, .name = QStringLiteral("QA Team")});
    testzeilen::Schreibe(db, testzeilen::Ersteller{.id = Sammler, .name = QStringLiteral("Support Logs")});
    std::mt19937 z(20240615);
    for (int i = 0; i < zeilen; ++i) {
        const testzeilen::Eintrag e = Eintrag(i, z);
        testzeilen::Schreibe(db, e);
        const QString mutter = e.id.toString();
        if (i % 5 == 0)
            testzeilen::Schreibe(db,
                                 testzeilen::Dokument{.id = QStringLiteral("41%1").arg(i, 8, 10, QLatin1Char('0')),
                                                      .art = 1,
                                                      .motherID = mutter,
                                                      .titel = QStringLiteral("Forum thread"),
                                                      .url = QStringLiteral("https://forum.example.com/t/%1").arg(i)});
        if (i % 50 == 0)
            testzeilen::Schreibe(db, testzeilen::Dokument{.id = QStringLiteral("42%1").arg(i, 8, 10, QLatin1Char('0')),
                                                          .art = 3,
                                                          .motherID = mutter,
                                                          .titel = QStringLiteral("Note"),
                                                          .textfeld = Text(z)});
        if (i % 100 == 0)
            testzeilen::Schreibe(db, DateiDokument(QStringLiteral("43%1").arg(i, 8, 10, QLatin1Char('0')), mutter,
                                                   AlterOrdner + QStringLiteral("Bericht %1.pdf").arg(i)));
    }
    t.Commit();
}

// The 12 MB text: a log pasted into an entry.
QString Gross(char variante)
{
    constexpr qsizetype Laenge = 12 * 1000 * 1000;
    QString log;
    log.reserve(Laenge + 200);
    for (int n = 0; log.size() < Laenge; ++n)
        log += QStringLiteral("2024-06-15 10:%1:%2.%3 [worker-%4] INFO request %5 finished in %6 ms: GET "
                              "/api/v1/items?page=%7 %8\n")
                   .arg(n / 60000 % 60, 2, 10, QLatin1Char('0'))
                   .arg(n / 1000 % 60, 2, 10, QLatin1Char('0'))
                   .arg(n % 1000, 3, 10, QLatin1Char('0'))
                   .arg(n % 8)
                   .arg(n)
                   .arg(n * 7 % 500)
                   .arg(n % 40)
                   .arg(QLatin1Char(variante));
    log.truncate(Laenge);
    return log;
}

// ---- one measurement

struct Zeile {
    QString einheit;
    QString weg;
    qint64 pauseMs = -1;
    qint64 wandMs = -1;
    QString ausgang;
    double last = -1;
};

std::vector<Zeile> g_zeilen;
// What the phone was answered to a command that failed.
QStringList g_antworten;

void Gib(const Zeile& z)
{
    g_zeilen.push_back(z);
    if (z.pauseMs < 0)
        std::printf("%-58s %-18s %10s %10s  %s\n", qPrintable(z.einheit), qPrintable(z.weg), "-", "-",
                    qPrintable(z.ausgang));
    else
        std::printf("%-58s %-18s %10lld %10lld  %s (load %.1f)\n", qPrintable(z.einheit), qPrintable(z.weg),
                    static_cast<long long>(z.pauseMs), static_cast<long long>(z.wandMs), qPrintable(z.ausgang), z.last);
    std::fflush(stdout);
}

void LassAus(const QString& einheit, const Weg& weg, const QString& grund)
{
    Gib({einheit, QString::fromLatin1(weg.name), -1, -1, QStringLiteral("left out: ") + grund});
}

// A unit of work: what is done before (the window opened, the rows laid
// down, on the program's own connection), the user's command, made through
// the relay as the event loop runs it, and whether it stored its work.
struct Einheit {
    QString name;
    std::function<void()> vorbereiten;
    std::function<void()> arbeit;
    std::function<bool()> gespeichert;
};

class Messung {
public:
    explicit Messung(testsupport::ProgramScope& programm) : programm_(programm) {}

    void Miss(const Einheit& e, const Weg& weg)
    {
        static const QString nur = qEnvironmentVariable("ZOLVO_BENCH_ONLY");
        if (!e.name.contains(nur))
            return;
        testsupport::ScriptedSeam& seam = programm_.Seam();
        seam.messages.clear();
        if (e.vorbereiten)
            e.vorbereiten();
        testsupport::UnbehandelteFehler fehler;
        Zeile zeile{e.name, QString::fromLatin1(weg.name)};
        zeile.last = Last();
        {
            std::optional<AlleKerneBeschaeftigt> last;
            if (weg.beschaeftigt)
                last.emplace();
            testsupport::ProgrammUeberRelais relais;
            relais.Relais().Forme(weg.form);
            relais.Relais().PausenZuruecksetzen();
            QElapsedTimer uhr;
            uhr.start();
            testsupport::ImProgramm(e.arbeit);
            zeile.wandMs = uhr.elapsed();
            zeile.pauseMs = relais.Relais().LaengstePause().count();
        }
        QStringList gesagt = seam.messages + fehler.meldungen;
        bool gespeichert = false;
        try {
            gespeichert = e.gespeichert();
        } catch (const fw::DatabaseError& f) {
            gesagt << f.Message();
        }
        gesagt << g_antworten;
        g_antworten.clear();
        zeile.ausgang = gespeichert ? QStringLiteral("stored") : QStringLiteral("NOT stored");
        if (!gesagt.isEmpty())
            zeile.ausgang += QStringLiteral("; told: ") + gesagt.join(QStringLiteral(" / ")).simplified().left(160);
        // Whatever the unit left open (a window, an answer not asked for)
        // must not reach the next one.
        seam.cautionAnswers.clear();
        seam.fileAnswers.clear();
        Gib(zeile);
    }

private:
    testsupport::ProgramScope& programm_;
};

// ---- the program's database and its windows

fw::Connection& Db()
{
    return *GlobaleDaten::Datenbank;
}

qint64 Zahl(const QString& select, const fw::Params& werte = {})
{
    return Db().SQLSelect(select, werte).Value(0).toLongLong();
}

// For its scope another server database is the program's open one, of
// this type and file: the copy's target, an old database to upgrade.
class AndereDatenbank {
public:
    AndereDatenbank(std::unique_ptr<fw::Connection> db, qint64 typ, const QString& pfad = QString())
        : vorher_(std::move(GlobaleDaten::Datenbank)), typ_(GlobaleDaten::DatenbankTyp),
          pfad_(GlobaleDaten::DatenbankPfad)
    {
        GlobaleDaten::Datenbank = std::move(db);
        GlobaleDaten::DatenbankTyp = typ;
        GlobaleDaten::DatenbankPfad = pfad;
    }
    ~AndereDatenbank()
    {
        GlobaleDaten::Datenbank = std::move(vorher_);
        GlobaleDaten::DatenbankTyp = typ_;
        GlobaleDaten::DatenbankPfad = pfad_;
    }
    AndereDatenbank(const AndereDatenbank&) = delete;
    AndereDatenbank& operator=(const AndereDatenbank&) = delete;

private:
    std::unique_ptr<fw::Connection> vorher_;
    qint64 typ_;
    QString pfad_;
};

fw::ServerParams Namens(const QString& datenbank)
{
    fw::ServerParams p = benchumgebung::PgMaintenanceParams();
    p.database = datenbank;
    return p;
}

std::unique_ptr<fw::Connection> Verbinde(const QString& datenbank)
{
    auto c = std::make_unique<fw::PostgreSQLConnection>(Namens(datenbank));
    if (!c->Connect())
        Fail(QStringLiteral("cannot reach the database ") + datenbank);
    return c;
}

// Everything a run works on: the file of 100,000 entries, the program's
// server database filled from it (with the main list open on it), the
// complete exchange file of it, and an old database of the same entries
// kept as a template of the upgrade's runs.
class Bestand {
public:
    explicit Bestand(testsupport::ProgramScope& programm) : programm_(programm)
    {
        zeilen_ = benchumgebung::Rows();
        datei_ = ordner_.filePath(QStringLiteral("Eintraege.rsd"));
        QElapsedTimer uhr;
        uhr.start();
        if (!DBSchema::DBAnlegen(datei_, DBSchema::TypLokal))
            Fail(QStringLiteral("cannot create ") + datei_);
        {
            fw::SQLiteConnection c(datei_);
            c.Connect();
            for (const char* tabelle : {"Kategorien", "Ersteller"})
                c.SQLExecute(QStringLiteral("delete from ") + QLatin1String(tabelle));
            Fuelle(c, zeilen_);
            for (const QString& tabelle : {QStringLiteral("Kategorien"), QStringLiteral("Ersteller"),
                                           QStringLiteral("Projekte"), QStringLiteral("Dokumente")}) {
                TabellenKopie kopie(c, Db());
                kopie.KopiereTabelle(tabelle);
                if (!kopie.Abgelehnt().isEmpty())
                    Fail(QStringLiteral("the server refused rows of ") + tabelle);
            }
        }
        std::printf("%d entries, %lld documents: a file of %.0f MB, on the server in %.0f s\n", zeilen_,
                    static_cast<long long>(Zahl(QStringLiteral("select count(*) from Dokumente"))),
                    double(QFileInfo(datei_).size()) / 1e6, double(uhr.elapsed()) / 1000);
        std::fflush(stdout);
    }
    ~Bestand()
    {
        if (!vorlage_.isEmpty())
            Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(vorlage_));
    }
    Bestand(const Bestand&) = delete;
    Bestand& operator=(const Bestand&) = delete;

    int Zeilen() const { return zeilen_; }
    const QString& Datei() const { return datei_; }
    QString Pfad(const QString& name) const { return ordner_.filePath(name); }
    testsupport::ScriptedSeam& Seam() { return programm_.Seam(); }

    // The complete exchange file of the entries, made once.
    const QString& Austausch()
    {
        if (austausch_.isEmpty()) {
            austausch_ = Pfad(QStringLiteral("Komplett.zvx"));
            Seam().fileAnswers << austausch_;
            Synchronisieren::SyncExport(true);
            if (!QFileInfo::exists(austausch_))
                Fail(QStringLiteral("the complete export wrote no file"));
        }
        return austausch_;
    }

    // A database of the schema before the current one, with the entries,
    // made from the template (made once): the upgrade's work.
    QString AlteDatenbank()
    {
        if (vorlage_.isEmpty()) {
            vorlage_ = QStringLiteral("zolvo_pausen_alt_%1").arg(getpid());
            Admin(QStringLiteral("CREATE DATABASE %1").arg(vorlage_));
            auto alt = Verbinde(vorlage_);
            oeffnentest::Schema9Anlegen(*alt);
            fw::SQLiteConnection c(datei_);
            c.Connect();
            for (const QString& tabelle :
                 {QStringLiteral("Kategorien"), QStringLiteral("Ersteller"), QStringLiteral("Projekte")}) {
                TabellenKopie kopie(c, *alt);
                kopie.KopiereTabelle(tabelle);
            }
        }
        const QString name = QStringLiteral("%1_%2").arg(vorlage_).arg(++alte_);
        Admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, vorlage_));
        return name;
    }

private:
    testsupport::ProgramScope& programm_;
    QTemporaryDir ordner_;
    int zeilen_ = 0;
    QString datei_;
    QString austausch_;
    QString vorlage_;
    int alte_ = 0;
};

// Work entries of the QA team (the main list's filter): short reports as
// the others are, no status date set.
int g_arbeit = 0;
QString Arbeitseintrag(const QString& titel, const QString& ersteller = Pruefer, const QString& text = QString())
{
    static std::mt19937 z(7);
    testzeilen::Eintrag e = Eintrag(0, z);
    e.id = QString::number(3900000000LL + ++g_arbeit);
    e.ersteller = ersteller;
    e.titel = titel;
    e.implementiert = e.dokumentiert = e.getestet = e.freigegeben = testzeilen::KeinDatum();
    if (!text.isNull()) {
        e.textfeld = text;
        e.textStyled = QVariant();
    }
    testzeilen::Schreibe(Db(), e);
    return e.id.toString();
}

// The main list showing the entries of one creator (none: all of them),
// built again.
void Filtere(const QString& ersteller)
{
    Projekte& liste = Projekte::Instance();
    Hilfsroutinen::SetzeErstellerPop(liste.Ersteller(), ersteller);
    liste.Aktualisiere();
}

// A command of the phone through the sync dispatcher; its answer.
QString Telefon(const QString& befehl, const QString& zeilen)
{
    const QString antwort = Synchronisieren::intern::Synchronisiere(
        (QLatin1Char('<') + befehl + QLatin1Char('>') + zeilen + QStringLiteral("</") + befehl + QLatin1Char('>'))
            .toUtf8());
    if (!antwort.contains(befehl + QStringLiteral("OK")))
        g_antworten << QStringLiteral("the phone's answer ") + antwort.left(80);
    return antwort;
}

// An entry as the phone sends it.
QString TelefonZeile(const QString& id, const QString& titel, const QString& text, const QString& ersteller = Pruefer)
{
    return QStringList({id, "1", ersteller, "2024-03-05 10:11:12 +0000", "1970-01-01 00:00:00 +0000",
                        "1970-01-01 00:00:00 +0000", "1970-01-01 00:00:00 +0000", "1970-01-01 00:00:00 +0000", "K1",
                        "K1.2", "", "", "", text, titel, "2024-06-15 10:11:12 +0000"})
        .join(QStringLiteral("<Spalte>"));
}

// The editor open on the stored entry, as a double click in the main list
// opens it.
ProjektBearbeiten& EditorAuf(const QString& id)
{
    static QStringList liste;
    liste = {id};
    ProjektBearbeiten::Hooks().ListAnzahl = [] { return int(liste.size()); };
    ProjektBearbeiten::Hooks().ListID = [](int zeile) { return liste.at(zeile); };
    ProjektBearbeiten::Aendern(id, 0);
    ProjektBearbeiten* e = ProjektBearbeiten::IfOpen();
    if (!e)
        Fail(QStringLiteral("the editor did not open"));
    return *e;
}

void SchliesseEditor()
{
    if (ProjektBearbeiten* e = ProjektBearbeiten::IfOpen())
        e->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Whether the editor closed on its entry stored under this title.
std::function<bool()> UnterTitel(const QString& titel)
{
    return [titel] {
        return !ProjektBearbeiten::IfOpen() &&
               Zahl(QStringLiteral("select count(*) from Projekte where Titel = ?"), {titel}) == 1;
    };
}

// The editor's new entry of this title and text, saved by OK.
Einheit EditorNeu(const QString& name, const QString& titel, std::function<QString()> text)
{
    return Einheit{name,
                   [titel, text] {
                       ProjektBearbeiten::Einfuegen({0, 0, 0, 0, 0, 0, 0});
                       ProjektBearbeiten* e = ProjektBearbeiten::IfOpen();
                       if (!e)
                           Fail(QStringLiteral("the editor did not open"));
                       e->Titel()->setText(titel);
                       e->TextFeld()->SetText(text());
                   },
                   [] { ProjektBearbeiten::IfOpen()->OK()->click(); }, UnterTitel(titel)};
}

// The editor on a stored entry, given this title and text, saved by OK.
Einheit EditorAendern(const QString& name, std::function<QString()> id, const QString& titel,
                      std::function<QString()> text)
{
    return Einheit{name,
                   [id, titel, text] {
                       ProjektBearbeiten& e = EditorAuf(id());
                       e.Titel()->setText(titel);
                       e.TextFeld()->SetText(text());
                   },
                   [] { ProjektBearbeiten::IfOpen()->OK()->click(); }, UnterTitel(titel)};
}

// Whether the entry reached the last stage (released), as Set status's
// fifth row brings it there.
QString Stufe4()
{
    return QStringLiteral("select count(*) from Projekte where ID = ? and Freigegeben > '2000-01-01'");
}

// ---- the parts

// The copy of the file to the server, into a database of its own.
void KopieInDenServer(Messung& messung, Bestand& bestand, const Weg& weg)
{
    testsupport::PgTestDatabase ziel;
    DBSchema::DBAnlegen(*ziel.Connect(), DBSchema::TypServer);
    AndereDatenbank offen(ziel.Connect(), DBSchema::TypLokal, bestand.Datei());
    messung.Miss({QStringLiteral("the copy of a %1-entry file to the server").arg(bestand.Zeilen()),
                  {},
                  [] { KopiereDBServer::Instance().OK()->click(); },
                  [&] { return Zahl(QStringLiteral("select count(*) from Projekte")) == bestand.Zeilen(); }},
                 weg);
}

// The same from the file read at 2 MB/s.
void TeilLangsameDatei(Messung& messung, Bestand& bestand)
{
    testsupport::LangsameDatei langsam(bestand.Datei(), std::chrono::milliseconds(2));
    if (!langsam.Gesetzt())
        Fail(QStringLiteral("the file cannot be slowed"));
    KopieInDenServer(messung, bestand, LangsamGelesen);
    std::printf("(%d reads of the file, %.0f s of them at 2 ms each)\n", testsupport::LangsameDatei::Gelesen(),
                testsupport::LangsameDatei::Gelesen() * 0.002);
}

// The units of the paths: the copy of the file and the exchange file's
// import and export only where they run in minutes.
void Teil(Messung& messung, Bestand& bestand, const Weg& weg)
{
    const bool langsam = weg.form.verzoegerungMs > 0 || weg.form.bytesProSekunde > 0;
    const QString w = QString::fromLatin1(weg.name);
    const QString zeilen = QString::number(bestand.Zeilen());
    Filtere(Pruefer);
    // Why a whole file's work is left out of a slow path: a file of that
    // size, a round trip or more per row.
    const auto zuLangsam = [&](const QString& datei, const char* richtung = "up") {
        const double mb = double(QFileInfo(datei).size()) / 1e6;
        return weg.form.bytesProSekunde > 0
                   ? QStringLiteral("%1 MB %2 at 125,000 bytes/s take %3 min at the least")
                         .arg(mb, 0, 'f', 0)
                         .arg(QLatin1String(richtung))
                         .arg(mb * 1e6 / double(weg.form.bytesProSekunde) / 60, 0, 'f', 0)
                   : QStringLiteral("a round trip or more per row: %1 rows at 50 ms take %2 min at the least")
                         .arg(zeilen)
                         .arg(bestand.Zeilen() * 0.05 / 60, 0, 'f', 0);
    };

    // The copy of the file to the server, into a database of its own.
    const QString kopie = QStringLiteral("the copy of a %1-entry file to the server").arg(zeilen);
    if (langsam)
        LassAus(kopie, weg, zuLangsam(bestand.Datei()));
    else
        KopieInDenServer(messung, bestand, weg);

    // The complete exchange file of the same entries, read in.
    const QString zvx = QStringLiteral("the import of a complete exchange file (%1 entries)").arg(zeilen);
    if (langsam) {
        LassAus(zvx, weg, zuLangsam(bestand.Austausch()));
    } else {
        const QString datei = bestand.Austausch();
        messung.Miss({zvx, [&] { bestand.Seam().cautionAnswers << fw::CautionAnswer::Action; },
                      [datei] { Synchronisieren::SyncImport(datei); },
                      [&] { return Zahl(QStringLiteral("select count(*) from Projekte")) >= bestand.Zeilen(); }},
                     weg);
    }

    // The complete exchange file written from the server: its tables read
    // at one moment, in a read-only transaction, before the file is written.
    const QString ausfuhr = QStringLiteral("the complete export to an exchange file (%1 entries)").arg(zeilen);
    if (weg.form.bytesProSekunde > 0) {
        LassAus(ausfuhr, weg, zuLangsam(bestand.Austausch(), "down"));
    } else {
        const QString datei = bestand.Pfad(QStringLiteral("Ausfuhr %1.zvx").arg(w));
        messung.Miss({ausfuhr, [&bestand, datei] { bestand.Seam().fileAnswers << datei; },
                      [] { Synchronisieren::SyncExport(true); }, [datei] { return QFileInfo::exists(datei); }},
                     weg);
    }

    // 1,000 rows of a text file, as its preview holds them.
    {
        const QString kennung = QStringLiteral("Imported via %1, row ").arg(w);
        std::unique_ptr<testsupport::VorschauImport> import;
        messung.Miss({QStringLiteral("the import of 1,000 rows"),
                      [&] {
                          import = std::make_unique<testsupport::VorschauImport>();
                          import->SetzeProjekte(import->Liste());
                          std::mt19937 z(3);
                          for (int i = 0; i < 1000; ++i) {
                              QStringList zeile(14);
                              zeile[0] = QString::fromUtf8(Produkte[i % 10]);
                              zeile[1] = QString::fromUtf8(Teile[i / 10 % 10]);
                              zeile[2] = QString::fromUtf8(Arten[i / 100 % 5]);
                              zeile[5] = i % 3 ? QStringLiteral("Error") : QStringLiteral("Function");
                              zeile[6] = Person(i % Personen);
                              zeile[12] = kennung + QString::number(i);
                              zeile[13] = Text(z).left(1000);
                              import->Liste().AddRow(zeile);
                          }
                          if (!import->PruefeVorschau())
                              Fail(QStringLiteral("the import's checks refused a row"));
                      },
                      [&] { import->ImportiereVorschau(); },
                      [&] {
                          return Zahl(QStringLiteral("select count(*) from Projekte where Titel like ?"),
                                      {kennung + QLatin1Char('%')}) == 1000;
                      }},
                     weg);
    }

    // The main list's commands on entries of the QA team.
    QStringList status;
    messung.Miss({QStringLiteral("the main list's Set status of 3 entries"),
                  [&] {
                      for (int i = 1; i <= 3; ++i)
                          status << Arbeitseintrag(QStringLiteral("Status %1").arg(i));
                      Projekte::Instance().Aktualisiere();
                      testsupport::OffeneHauptliste::Waehle(status);
                  },
                  [] { Projekte::Instance().DatumSetzen()->ChooseMenuRow(4); },
                  [&] {
                      int n = 0;
                      for (const QString& id : status)
                          n += int(Zahl(Stufe4(), {id}));
                      return n == 3;
                  }},
                 weg);
    QString quelle;
    messung.Miss({QStringLiteral("the main list's Copy of an entry with 3 documents"),
                  [&] {
                      quelle = Arbeitseintrag(QStringLiteral("Copied on the ") + w);
                      for (int i = 1; i <= 3; ++i)
                          testzeilen::Schreibe(Db(), DateiDokument(QStringLiteral("%1-%2").arg(quelle).arg(i), quelle,
                                                                   QStringLiteral("/srv/share/Anhang %1.pdf").arg(i)));
                      Projekte::Instance().Aktualisiere();
                      testsupport::OffeneHauptliste::Waehle({quelle});
                  },
                  [] { Projekte::Instance().Kopieren()->click(); },
                  [&] {
                      return Zahl(QStringLiteral("select count(*) from Projekte where Titel = ?"),
                                  {QStringLiteral("Copied on the ") + w}) == 2;
                  }},
                 weg);
    QStringList weg3;
    messung.Miss({QStringLiteral("the main list's Delete of 3 entries with a document each"),
                  [&] {
                      for (int i = 1; i <= 3; ++i) {
                          weg3 << Arbeitseintrag(QStringLiteral("Deleted %1").arg(i));
                          testzeilen::Schreibe(Db(), DateiDokument(weg3.last() + QStringLiteral("-1"), weg3.last(),
                                                                   QStringLiteral("/srv/share/Log %1.txt").arg(i)));
                      }
                      Projekte::Instance().Aktualisiere();
                      testsupport::OffeneHauptliste::Waehle(weg3);
                      bestand.Seam().cautionAnswers << fw::CautionAnswer::Action;
                  },
                  [] { Projekte::Instance().Loeschen()->click(); },
                  [&] {
                      int n = 0;
                      for (const QString& id : weg3)
                          n += int(Zahl(QStringLiteral("select count(*) from Projekte where ID = ?"), {id}));
                      return n == 0;
                  }},
                 weg);

    // The editor's save, of a new entry and of a change.
    static std::mt19937 z(11);
    const QString text = Text(z);
    messung.Miss(EditorNeu(QStringLiteral("the editor's save of a new entry"),
                           QStringLiteral("Written in the editor on the ") + w, [text] { return text; }),
                 weg);
    QString geaendert;
    messung.Miss(EditorAendern(
                     QStringLiteral("the editor's save of a change"),
                     [&] { return geaendert = Arbeitseintrag(QStringLiteral("To be changed")); },
                     QStringLiteral("Changed in the editor on the ") + w,
                     [text] { return text + QStringLiteral("!"); }),
                 weg);

    // The phone's entries.
    const QString neu = QString::number(3950000000LL + ++g_arbeit);
    QString antwort;
    messung.Miss({QStringLiteral("a phone's SetProjekte of a new entry"),
                  {},
                  [&] {
                      antwort = Telefon(QStringLiteral("SetProjekte"),
                                        TelefonZeile(neu, QStringLiteral("From the phone"), text));
                  },
                  [&] {
                      return antwort == QLatin1String("<ZVX><SetProjekteOK></ZVX>") &&
                             Zahl(QStringLiteral("select count(*) from Projekte where ID = ?"), {neu}) == 1;
                  }},
                 weg);
    QString vomTelefon;
    messung.Miss({QStringLiteral("a phone's SetProjekte of a changed entry"),
                  [&] { vomTelefon = Arbeitseintrag(QStringLiteral("To be changed on the phone")); },
                  [&] {
                      antwort = Telefon(QStringLiteral("SetProjekte"),
                                        TelefonZeile(vomTelefon, QStringLiteral("Changed on the phone"), text));
                  },
                  [&] {
                      return antwort == QLatin1String("<ZVX><SetProjekteOK></ZVX>") &&
                             Zahl(QStringLiteral("select count(*) from Projekte where ID = ? and Titel = ?"),
                                  {vomTelefon, QStringLiteral("Changed on the phone")}) == 1;
                  }},
                 weg);

    // The phone's last command of a synchronisation, which builds the main
    // list again: on the list of the QA team, and on all entries.
    const auto aktualisieren = [&](const QString& name, const QString& ersteller) {
        return Einheit{name, [ersteller] { Filtere(ersteller); },
                       [&] { antwort = Telefon(QStringLiteral("SetAktualisieren"), QString()); },
                       [&] { return antwort == QLatin1String("<ZVX><SetAktualisierenOK></ZVX>"); }};
    };
    messung.Miss(aktualisieren(QStringLiteral("a phone's SetAktualisieren, the main list filtered"), Pruefer), weg);
    messung.Miss(
        aktualisieren(QStringLiteral("a phone's SetAktualisieren, the main list showing all entries"), QString()), weg);
    Filtere(Pruefer);

    // The documents' folder change carried over to every entry's files: the
    // file of an entry moved, relinked in the editor.
    const int dokumente = OrdnerDokumente(bestand.Zeilen()) + 1;
    QTemporaryDir neuerOrdner;
    messung.Miss(
        {QStringLiteral("the documents' folder change (%1 files)").arg(dokumente),
         [&] {
             // Every run moves the same documents from the old folder.
             for (int i = 0; i < bestand.Zeilen(); i += 100) {
                 const testzeilen::Dokument d =
                     DateiDokument({}, {}, AlterOrdner + QStringLiteral("Bericht %1.pdf").arg(i));
                 Db().SQLExecute(
                     QStringLiteral("update Dokumente set DateiPfadAbs = ?, DateiPfadShell = ? where ID = ?"),
                     {d.dateiPfadAbs, d.dateiPfadShell, QStringLiteral("43%1").arg(i, 8, 10, QLatin1Char('0'))});
             }
             const QString mutter = Arbeitseintrag(QStringLiteral("With a moved file"));
             testzeilen::Schreibe(Db(), DateiDokument(mutter + QStringLiteral("-1"), mutter,
                                                      AlterOrdner + QStringLiteral("Protokoll.pdf")));
             QFile datei(QDir(neuerOrdner.path()).filePath(QStringLiteral("Protokoll.pdf")));
             if (!datei.open(QIODevice::WriteOnly))
                 Fail(QStringLiteral("cannot write ") + datei.fileName());
             datei.close();
             ProjektBearbeiten& e = EditorAuf(mutter);
             e.Dokumente()->HauptListe()->SetListIndex(0);
             bestand.Seam().cautionAnswers << fw::CautionAnswer::Action << fw::CautionAnswer::Action;
             bestand.Seam().fileAnswers << datei.fileName();
         },
         [] { ProjektBearbeiten::IfOpen()->Dokumente()->Oeffnen()->click(); },
         [&] {
             SchliesseEditor();
             return Zahl(QStringLiteral("select count(*) from Dokumente where DateiPfadAbs like ?"),
                         {QDir(neuerOrdner.path()).absolutePath() + QStringLiteral("/%")}) == dokumente;
         }},
        weg);

    // The upgrade of a database of the schema before, with the entries.
    QString alt;
    std::optional<AndereDatenbank> offen;
    messung.Miss({QStringLiteral("the schema upgrade (%1 entries)").arg(zeilen),
                  [&] {
                      alt = bestand.AlteDatenbank();
                      offen.emplace(Verbinde(alt), DBSchema::TypServer);
                  },
                  [] { DBAktualisieren::AktualisiereDB(Db(), DBSchema::TypServer); },
                  [&] { return DBAktualisieren::GetDBSchema(Db()) == 10; }},
                 weg);
    offen.reset();
    if (!alt.isEmpty())
        Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(alt));

    // Set status of every entry the main list shows (Select all): the
    // selection's order of the row locks is made before the transaction.
    // Last, so that the other units find the entries as they were.
    const QString alle = QStringLiteral("the main list's Set status of all %1 entries").arg(zeilen);
    if (langsam) {
        LassAus(alle, weg, QStringLiteral("two round trips per entry"));
    } else {
        messung.Miss({alle,
                      [] {
                          Filtere(QString());
                          fw::ListBox* liste = Projekte::Instance().Hauptliste();
                          liste->selectAll();
                          if (liste->SelCount() != liste->ListCount())
                              Fail(QStringLiteral("the main list did not select every entry"));
                      },
                      [] { Projekte::Instance().DatumSetzen()->ChooseMenuRow(4); },
                      [] {
                          const QString anzahl = QStringLiteral("select count(*) from Projekte");
                          return Zahl(anzahl + QStringLiteral(" where Freigegeben > '2000-01-01'")) == Zahl(anzahl);
                      }},
                     weg);
        Filtere(Pruefer);
    }
}

// The units that touch the entry of the 12 MB text.
void TeilGross(Messung& messung, const Weg& weg)
{
    const QString w = QString::fromLatin1(weg.name);
    const QString gross = Gross('a');
    // The entry as a log collector stores it, alone in the main list of its
    // creator; a run's work on it is undone before the next.
    const QString id = Arbeitseintrag(QStringLiteral("Server log of the ") + w, Sammler, gross);
    const auto laenge = [](const QString& id) {
        return Zahl(QStringLiteral("select length(Textfeld) from Projekte where ID = ?"), {id});
    };
    const qint64 grossLaenge = gross.size();

    Filtere(Sammler);
    messung.Miss({QStringLiteral("12 MB: the main list's Copy of it"),
                  [&] { testsupport::OffeneHauptliste::Waehle({id}); },
                  [] { Projekte::Instance().Kopieren()->click(); },
                  [&] {
                      return Zahl(QStringLiteral("select count(*) from Projekte where Ersteller = ? and "
                                                 "length(Textfeld) = ?"),
                                  {Sammler, grossLaenge}) == 2;
                  }},
                 weg);
    Db().SQLExecute(QStringLiteral("delete from Projekte where Ersteller = ? and ID <> ?"), {Sammler, id});
    messung.Miss({QStringLiteral("12 MB: the main list's Set status of it"),
                  [&] {
                      Projekte::Instance().Aktualisiere();
                      testsupport::OffeneHauptliste::Waehle({id});
                  },
                  [] { Projekte::Instance().DatumSetzen()->ChooseMenuRow(4); },
                  [&] { return Zahl(Stufe4(), {id}) == 1; }},
                 weg);
    Filtere(Pruefer);

    QString antwort;
    const auto telefon = [&](const QString& name, const QString& ziel, char variante) {
        return Einheit{name,
                       {},
                       [&antwort, ziel, variante] {
                           antwort = Telefon(
                               QStringLiteral("SetProjekte"),
                               TelefonZeile(ziel, QStringLiteral("Log from the phone"), Gross(variante), Sammler));
                       },
                       [&antwort, ziel, laenge, grossLaenge] {
                           return antwort == QLatin1String("<ZVX><SetProjekteOK></ZVX>") && laenge(ziel) == grossLaenge;
                       }};
    };
    messung.Miss(telefon(QStringLiteral("12 MB: a phone's SetProjekte of it changed"), id, 'b'), weg);
    messung.Miss(telefon(QStringLiteral("12 MB: a phone's SetProjekte of it as a new entry"),
                         QString::number(3960000000LL + ++g_arbeit), 'c'),
                 weg);

    messung.Miss(EditorNeu(QStringLiteral("12 MB: the editor's save of it as a new entry"),
                           QStringLiteral("Log pasted in the editor on the ") + w, [] { return Gross('d'); }),
                 weg);
    messung.Miss(EditorAendern(
                     QStringLiteral("12 MB: the editor's save of it changed"), [id] { return id; },
                     QStringLiteral("Log changed in the editor on the ") + w, [] { return Gross('e'); }),
                 weg);
}

void Tabelle()
{
    std::printf("\n| unit of work | path | longest pause (ms) | wall time (ms) | outcome | load before |\n"
                "|---|---|--:|--:|---|--:|\n");
    for (const Zeile& z : g_zeilen) {
        const auto zahl = [](qint64 n) { return n < 0 ? QStringLiteral("-") : QString::number(n); };
        std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(z.einheit), qPrintable(z.weg),
                    qPrintable(zahl(z.pauseMs)), qPrintable(zahl(z.wandMs)), qPrintable(z.ausgang),
                    z.last < 0 ? "-" : qPrintable(QString::number(z.last, 'f', 1)));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Never the user's own home, settings or documents.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!benchumgebung::PgAvailable())
        Fail(QStringLiteral("no PostgreSQL server: run with the variables scripts/test exports"));
    QStringList teile;
    for (int i = 1; i < argc; ++i)
        teile << QString::fromLocal8Bit(argv[i]);
    const QStringList bekannt = {"plain", "busy", "50ms", "1mbit", "large-plain", "large-1mbit", "slow-file"};
    if (teile.isEmpty())
        teile = bekannt;
    for (const QString& teil : teile)
        if (!bekannt.contains(teil))
            Fail(QStringLiteral("unknown part %1; the parts: %2").arg(teil, bekannt.join(QLatin1Char(' '))));

    fw::Application app(argc, argv);
    // The hooks the program installs at its start.
    FensterRoutinen::InstalliereFensterZustand();
    Fortschritt::InstalliereAnzeige();
    {
        testsupport::ProgramScope programm(testsupport::Datenbank::Angelegt, testsupport::Engine::PostgreSQL);
        FileTypes::_Initialize();
        std::printf("%u cores, load %.1f at the start\n", std::thread::hardware_concurrency(), Last());
        Bestand bestand(programm);
        Messung messung(programm);
        // The windows are refreshed after stored work, as the application
        // refreshes them.
        Aktualisierung::Abo abo = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [] {
            if (Projekte* liste = Projekte::IfOpen())
                liste->Aktualisiere();
        });
        testsupport::OffeneHauptliste hauptliste;
        const std::pair<const char*, const Weg*> wege[] = {
            {"plain", &Schlicht}, {"busy", &Beschaeftigt}, {"50ms", &Verzoegert}, {"1mbit", &Schmal}};
        for (const auto& [teil, weg] : wege)
            if (teile.contains(QLatin1String(teil)))
                Teil(messung, bestand, *weg);
        if (teile.contains(QStringLiteral("large-plain")))
            TeilGross(messung, Schlicht);
        if (teile.contains(QStringLiteral("large-1mbit")))
            TeilGross(messung, Schmal);
        if (teile.contains(QStringLiteral("slow-file")))
            TeilLangsameDatei(messung, bestand);
        SchliesseEditor();
        Tabelle();
    }
    return 0;
}
