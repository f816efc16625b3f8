// The program's start on the 100,000-entry file (ListenDatei.h), timed from
// outside: from the process start to the main window drawn with its list
// built (the program's switch ZOLVO_QUIT_AFTER_START writes a line then, with
// the number of entries in the list), in a home of its own whose preference
// file names the file. Beside it in the same run, in alternating order, the
// sqlite3 shell opening the same file and running the list's select: the
// fourteen texts and the ID of every entry, joined with its creator and its
// category rows, the dates formatted as the list shows them, written to
// /dev/null. Before the clock runs, the list the program builds and the
// shell's rows are compared byte for byte.
//
// Where the wall time goes: each side reports, besides its wall time, the
// seconds its threads ran on a CPU (cpu_s), waited runnable for a CPU
// (runqueue_s), and the rest, which it spent blocked (blocked_s: reading the
// file from the disk, page faults, the display), with its major page faults
// (majflt), from the kernel's per-thread accounting; the megabytes it read
// from the disk rather than the page cache (disk_MB); the program's most
// resident memory up to its line (rss_MB); and the share of the machine's
// CPU time that its host gave to others meanwhile (steal_pct), which shows
// up in no thread's figures but in its blocked seconds.
//
//   build/bench_start_up --benchmark_repetitions=5
//   ZOLVO_BENCH_PROGRAM=/other/build/zolvo build/bench_start_up
//
// The program runs on the offscreen platform unless the caller gives it a
// display (QT_QPA_PLATFORM or DISPLAY set: xvfb-run -a build/bench_start_up).
#include "ListenDatei.h"
#include "Verhaeltnis.h"

#include "db/DBSchema.h"
#include "db/PrefDatei.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

// One process run, from its start to the line (the program) or to its end
// (the shell).
struct Lauf {
    double wand = 0;
    double cpu = 0;
    double warteschlange = 0;
    double seitenfehler = 0;
    double speicherMB = 0; // the most resident memory so far, while it runs
    double gelesenMB = 0;  // read from the disk, not from the page cache
    double gestohlen = 0;  // the share of the machine's CPU time its host kept
    QByteArray ausgabe;
};

// The seconds on a CPU and waiting for one, summed over the process's
// threads; the major page faults of the process.
void Zaehle(pid_t pid, Lauf& lauf)
{
    const QString task = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(task + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> felder = f.readAll().simplified().split(' ');
        if (felder.size() >= 2) {
            lauf.cpu += felder[0].toDouble() / 1e9;
            lauf.warteschlange += felder[1].toDouble() / 1e9;
        }
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // The fields after the command name, which may hold blanks: state is
        // field 3, majflt field 12.
        const QByteArray s = stat.readAll();
        const QList<QByteArray> felder = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (felder.size() > 9)
            lauf.seitenfehler = felder[9].toDouble();
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& zeile : status.readAll().split('\n'))
            if (zeile.startsWith("VmHWM:"))
                lauf.speicherMB = zeile.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (io.open(QIODevice::ReadOnly)) {
        for (const QByteArray& zeile : io.readAll().split('\n'))
            if (zeile.startsWith("read_bytes:"))
                lauf.gelesenMB = zeile.mid(11).trimmed().toDouble() / (1024.0 * 1024.0);
    }
}

// The machine's CPU time since its start in clock ticks, all of it and the
// part its host gave to others (steal): a thread on a CPU whose time is
// stolen neither runs nor waits in the run queue, so its wall time grows
// beyond both.
struct Rechenzeit {
    double alles = 0;
    double gestohlen = 0;
};

Rechenzeit LiesRechenzeit()
{
    Rechenzeit zeit;
    QFile f(QStringLiteral("/proc/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return zeit;
    // "cpu user nice system idle iowait irq softirq steal ...": steal is the
    // eighth number.
    const QList<QByteArray> felder = f.readLine().simplified().split(' ');
    for (qsizetype i = 1; i < felder.size() && i <= 8; ++i)
        zeit.alles += felder[i].toDouble();
    zeit.gestohlen = felder.value(8).toDouble();
    return zeit;
}

double GestohlenerAnteil(const Rechenzeit& vorher)
{
    const Rechenzeit nachher = LiesRechenzeit();
    const double alles = nachher.alles - vorher.alles;
    return alles > 0 ? (nachher.gestohlen - vorher.gestohlen) / alles : 0;
}

struct Umgebung {
    QTemporaryDir dir;
    QString datei;
    QString home;
    QString laufzeit;
    std::vector<std::string> programmUmgebung;
    std::vector<std::string> shellUmgebung;

    Umgebung()
    {
        datei = dir.filePath(QStringLiteral("Projects.rsd"));
        listendatei::Anlegen(datei);
        home = dir.filePath(QStringLiteral("home"));
        // The platform's folder of the session, which only its user may enter.
        laufzeit = dir.filePath(QStringLiteral("laufzeit"));
        QDir().mkpath(laufzeit);
        QFile::setPermissions(laufzeit, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString prefOrdner = home + QStringLiteral("/.config");
        QDir().mkpath(prefOrdner);
        PrefDatei::Inhalt pref;
        pref.typ = DBSchema::TypLokal;
        pref.pfad = datei;
        QFile f(QDir(prefOrdner).filePath(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName())));
        if (!f.open(QIODevice::WriteOnly) || f.write(PrefDatei::Kodiere(pref)) <= 0) {
            std::fprintf(stderr, "cannot write the preference file\n");
            std::exit(1);
        }
    }
};

Umgebung& U()
{
    static Umgebung u;
    return u;
}

// The caller's environment with the home replaced and the program's own
// switches.
std::vector<std::string> ProgrammUmgebung(const std::vector<std::string>& aufrufer, bool offscreen)
{
    std::vector<std::string> env;
    for (const std::string& v : aufrufer) {
        if (v.rfind("HOME=", 0) == 0 || v.rfind("XDG_CONFIG_HOME=", 0) == 0 || v.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("HOME=" + U().home.toStdString());
    env.push_back("XDG_RUNTIME_DIR=" + U().laufzeit.toStdString());
    env.push_back("ZOLVO_QUIT_AFTER_START=1");
    if (offscreen)
        env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

// Starts a process with its standard output into `ausgabe` (a pipe's write
// end, or /dev/null); stderr stays the benchmark's.
pid_t Starte(const std::vector<std::string>& argumente, const std::vector<std::string>& umgebung, int ausgabe)
{
    std::vector<char*> argv, envp;
    for (const std::string& a : argumente)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : umgebung)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_adddup2(&aktionen, ausgabe, STDOUT_FILENO);
    pid_t pid = 0;
    const int fehler = posix_spawnp(&pid, argv[0], &aktionen, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&aktionen);
    if (fehler != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(fehler));
        std::exit(1);
    }
    return pid;
}

double Sekunden(std::chrono::steady_clock::time_point von)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - von).count();
}

bool Beendet(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program of this build, or another build's (ZOLVO_BENCH_PROGRAM), to
// compare two builds on the same file.
const std::string& Programmdatei()
{
    static const std::string pfad =
        qEnvironmentVariable("ZOLVO_BENCH_PROGRAM", QStringLiteral(ZOLVO_PROGRAM)).toStdString();
    return pfad;
}

// The program up to its line; then it quits on its own, off the clock.
Lauf Programm()
{
    int rohr[2];
    if (pipe2(rohr, O_CLOEXEC) != 0)
        std::exit(1);
    Lauf lauf;
    const Rechenzeit rechenzeit = LiesRechenzeit();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Starte({Programmdatei()}, U().programmUmgebung, rohr[1]);
    close(rohr[1]);
    char puffer[256];
    ssize_t n = 0;
    while (!lauf.ausgabe.contains('\n') && (n = read(rohr[0], puffer, sizeof puffer)) > 0)
        lauf.ausgabe.append(puffer, n);
    lauf.wand = Sekunden(start);
    lauf.gestohlen = GestohlenerAnteil(rechenzeit);
    Zaehle(pid, lauf);
    while (read(rohr[0], puffer, sizeof puffer) > 0) {
    }
    close(rohr[0]);
    if (!Beendet(pid))
        lauf.ausgabe += "\nthe program did not end cleanly";
    return lauf;
}

const std::string& Abfrage()
{
    static const std::string sql = listendatei::ListenAbfrage(true).toStdString();
    return sql;
}

// The shell to its end; its output into `ausgabe`.
Lauf Shell(int ausgabe)
{
    Lauf lauf;
    const Rechenzeit rechenzeit = LiesRechenzeit();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Starte({"sqlite3", "-tabs", U().datei.toStdString(), Abfrage()}, U().shellUmgebung, ausgabe);
    // Ended but not yet reaped, so that its threads can still be counted.
    siginfo_t info;
    waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT);
    lauf.wand = Sekunden(start);
    lauf.gestohlen = GestohlenerAnteil(rechenzeit);
    Zaehle(pid, lauf);
    if (!Beendet(pid))
        lauf.ausgabe = "sqlite3 failed";
    return lauf;
}

void Melde(benchmark::State& state, const Lauf& lauf)
{
    state.SetIterationTime(lauf.wand);
    state.counters["cpu_s"] = lauf.cpu;
    state.counters["runqueue_s"] = lauf.warteschlange;
    state.counters["blocked_s"] = std::max(0.0, lauf.wand - lauf.cpu - lauf.warteschlange);
    state.counters["majflt"] = lauf.seitenfehler;
    state.counters["disk_MB"] = lauf.gelesenMB;
    state.counters["steal_pct"] = 100 * lauf.gestohlen;
    // An ended process has no memory left to read: the shell's stays 0.
    state.counters["rss_MB"] = lauf.speicherMB;
}

const QByteArray Gezeigt = "shown: " + QByteArray::number(listendatei::Rows) + " entries\n";

void StartUp(benchmark::State& state)
{
    for (auto _ : state) {
        const Lauf lauf = Programm();
        if (lauf.ausgabe != Gezeigt) {
            state.SkipWithError(lauf.ausgabe.constData());
            break;
        }
        Melde(state, lauf);
    }
}

void Sqlite3ListSelect(benchmark::State& state)
{
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (auto _ : state) {
        const Lauf lauf = Shell(null);
        if (!lauf.ausgabe.isEmpty()) {
            state.SkipWithError(lauf.ausgabe.constData());
            break;
        }
        Melde(state, lauf);
    }
    close(null);
}

BENCHMARK(StartUp)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(Sqlite3ListSelect)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The list as the program builds it on the file, every row's fourteen texts
// and ID joined by tabs, in this process, the window closed again after.
QByteArray ListeDesProgramms()
{
    const auto vorEin = listendatei::Oeffne(U().datei);
    QByteArray text;
    {
        Projekte& fenster = Projekte::Instance();
        const fw::ListBox& liste = *fenster.Hauptliste();
        for (int z = 0; z < liste.ListCount(); ++z) {
            for (int s = 0; s <= Projekte::IDSpalte; ++s) {
                if (s > 0)
                    text += '\t';
                text += liste.Cell(z, s).toUtf8();
            }
            text += '\n';
        }
        fenster.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    GlobaleDaten::VorEin = nullptr;
    GlobaleDaten::Datenbank.reset();
    return text;
}

// Both sides give the same list, or their times mean nothing.
bool GleichesErgebnis()
{
    QTemporaryDir dir;
    const QString pfad = dir.filePath(QStringLiteral("shell.txt"));
    const int ausgabe = open(QFile::encodeName(pfad).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const Lauf shell = Shell(ausgabe);
    close(ausgabe);
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    if (!shell.ausgabe.isEmpty() || f.readAll() != ListeDesProgramms()) {
        std::fprintf(stderr, "the program's list and the sqlite3 rows differ\n");
        return false;
    }
    const Lauf programm = Programm();
    if (programm.ausgabe != Gezeigt) {
        std::fprintf(stderr, "the program said \"%s\", not \"%s\"\n", programm.ausgabe.constData(),
                     Gezeigt.constData());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> aufrufer;
    for (char** e = environ; *e; ++e)
        aufrufer.emplace_back(*e);
    const bool offscreen = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY");
    // This process builds the list once for the comparison, off the screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    fw::Application app(argc, argv);
    U().programmUmgebung = ProgrammUmgebung(aufrufer, offscreen);
    U().shellUmgebung = aufrufer;
    if (!GleichesErgebnis())
        return 1;
    return verhaeltnis::Laufe(argc, argv, {{"StartUp", "Sqlite3ListSelect", 2.0, false}});
}
