// The memory and the time of one copy of a whole database between a file and
// a server through the copy windows' driver (TabellenKopie::KopiereAlle),
// one copy a process, so that the process's peaks are the copy's: run it
// under /usr/bin/time -v, or read the figures it prints from the system's
// account of the process. A measurement, not a ratio: compare builds by
// running the same commands of each in turn.
//
//   build/bench_copy_memory make a|b|c|d FILE     a source file of one of the shapes below
//   build/bench_copy_memory to-server FILE [KEEP]  FILE into a new server database, dropped
//                                                  afterwards or kept under the name KEEP
//   build/bench_copy_memory to-file DATABASE FILE  the server database into a new file FILE
//   build/bench_copy_memory drop DATABASE          a kept server database
//
// The shapes: (a) 100,000 entries with a text of about 2 KB and its styled
// form, and 25,000 notes of 4 KB, the entries most of the file (about
// 540 MB); (b) the same entries with a note as large as its entry for each
// (about 900 MB); (c) as (b) with 200,000 entries (about 1.8 GB); (d) 2,000
// entries as in (a) and one more whose plain text is one value of 100 MB
// (100,000,000 characters), what one large value costs. A copy prints its
// outcome (stored, or the words the copy window shows), the rows of entries
// and documents on the target, the copy's wall time and the process's peak
// address space (VmPeak) and peak resident memory (VmHWM). Under a bound on
// the address space (ulimit -v) a copy that runs short of memory prints its
// words and the program goes on to print its figures.
//
// Needs the PostgreSQL server of scripts/test (ZOLVO_PG_HOST, _PORT, _USER,
// _PASSWORD, _DATABASE).
#include "Umgebung.h"

#include "db/DBSchema.h"
#include "db_admin/KopiereDBFenster.h"
#include "db_admin/TabellenKopie.h"
#include "foundation/StringUtils.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "support/TestZeilen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <random>

namespace {

using benchumgebung::Admin;
using benchumgebung::Fail;

const char* const Woerter[] = {"the",    "list",   "stops",  "after", "sorting", "by",      "date",     "when",
                               "Fehler", "beim",   "Öffnen", "der",   "Datei",   "window",  "shows",    "wrong",
                               "values", "Größe",  "Export", "takes", "several", "seconds", "category", "filter",
                               "import", "Zeilen", "fehlen", "after", "restart", "crash",   "report",   "über"};

// A text of about so many characters, of words.
QString Text(std::mt19937& z, int laenge)
{
    QString text;
    text.reserve(laenge + 16);
    while (text.size() < laenge) {
        text += QString::fromUtf8(Woerter[z() % std::size(Woerter)]);
        text += z() % 12 ? QLatin1Char(' ') : QLatin1Char('\n');
    }
    return text;
}

// The styled form the editor keeps beside the plain text (its letters
// beyond ASCII are not escaped here: the size is what counts).
QString Rtf(QString text)
{
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\fs24 ") +
           text.replace(QStringLiteral("\n"), QStringLiteral("\\par\n")) + QLatin1Char('}');
}

void Mache(const QString& form, const QString& datei)
{
    const bool eineGrosse = form == QLatin1String("d");
    const int eintraege = form == QLatin1String("c") ? 200000 : eineGrosse ? 2000 : 100000;
    const bool grosseNotizen = form == QLatin1String("b") || form == QLatin1String("c");
    if (QFileInfo::exists(datei) || !DBSchema::DBAnlegen(datei, DBSchema::TypLokal))
        Fail(QStringLiteral("cannot create ") + datei);
    fw::SQLiteConnection c(datei);
    if (!c.Connect())
        Fail(c.ErrorMessage());
    std::mt19937 z(20240615);
    const QDateTime tag(QDate(2024, 5, 17), QTime(0, 0));
    fw::Transaction t(c);
    for (int i = 0; i < eintraege; ++i) {
        const QString text = Text(z, 1800);
        const QString id = QString::number(3800000000LL + i);
        testzeilen::Schreibe(c, testzeilen::Eintrag{.id = id,
                                                    .art = i % 3 ? 1 : 2,
                                                    .ersteller = QStringLiteral("3600000001"),
                                                    .erstellt = tag.addDays(-(i % 3000)),
                                                    .kategorie = testzeilen::Pfad({QStringLiteral("K1")}),
                                                    .titel = QStringLiteral("Entry %1").arg(i),
                                                    .textfeld = text,
                                                    .textStyled = Rtf(text),
                                                    .geaendert = tag});
        if (grosseNotizen || i % 4 == 0)
            testzeilen::Schreibe(c, testzeilen::Dokument{.id = QString::number(4200000000LL + i),
                                                         .art = 3,
                                                         .motherID = id,
                                                         .titel = QStringLiteral("Note"),
                                                         .textfeld = Text(z, grosseNotizen ? 4200 : 4000)});
    }
    if (eineGrosse)
        testzeilen::Schreibe(c, testzeilen::Eintrag{.id = QStringLiteral("3899999999"),
                                                    .art = 1,
                                                    .ersteller = QStringLiteral("3600000001"),
                                                    .erstellt = tag,
                                                    .kategorie = testzeilen::Pfad({QStringLiteral("K1")}),
                                                    .titel = QStringLiteral("One large entry"),
                                                    .textfeld = Text(z, 100000000).left(100000000),
                                                    .textStyled = Rtf(QStringLiteral("One large entry")),
                                                    .geaendert = tag});
    t.Commit();
    std::printf("%s: %d entries, %s notes%s, %.0f MB\n", qPrintable(datei), eintraege,
                grosseNotizen ? "as many" : "a quarter as many",
                eineGrosse ? ", and one entry of 100,000,000 characters" : "", double(QFileInfo(datei).size()) / 1e6);
}

fw::ServerParams Server(const QString& datenbank)
{
    fw::ServerParams p = benchumgebung::PgMaintenanceParams();
    p.database = datenbank;
    return p;
}

// A peak of the process as the system keeps it ("VmPeak", "VmHWM"), in MiB.
double Spitze(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& zeile : status.readAll().split('\n'))
        if (zeile.startsWith(name + ':'))
            return zeile.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

qint64 Zahl(fw::Connection& db, const char* tabelle)
{
    return db.SQLSelect(QStringLiteral("select count(*) from ") + QLatin1String(tabelle)).Value(0).toLongLong();
}

// The copy, and its figures.
void Kopiere(fw::Connection& quelle, fw::Connection& ziel)
{
    QElapsedTimer uhr;
    uhr.start();
    TabellenKopie kopie(quelle, ziel);
    const Festschreibung::Ausgang ausgang = kopie.KopiereAlle();
    const qint64 ms = uhr.elapsed();
    const QString gesagt = ausgang.fehler ? StringUtils::ErsetzeText(KopiereDBFenster::ResKopierFehler(),
                                                                     TabellenKopie::MitUrsache(*ausgang.fehler))
                                          : QStringLiteral("stored");
    std::printf("outcome: %s\n", qPrintable(gesagt.simplified()));
    std::printf("entries %lld, documents %lld on the target; the copy %.1f s; peak address space %.0f MiB, "
                "peak resident %.0f MiB\n",
                Zahl(ziel, "Projekte"), Zahl(ziel, "Dokumente"), double(ms) / 1000, Spitze("VmPeak"), Spitze("VmHWM"));
}

} // namespace

int main(int argc, char** argv)
{
    // Never the user's own home, settings or log.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    const QString was = a.value(0);
    if (was == QLatin1String("make") && a.size() == 3) {
        Mache(a[1], a[2]);
    } else if (was == QLatin1String("to-server") && (a.size() == 2 || a.size() == 3)) {
        const QString name = a.size() == 3 ? a[2] : QStringLiteral("zolvo_copy_memory_%1").arg(getpid());
        Admin(QStringLiteral("CREATE DATABASE %1").arg(name));
        {
            fw::PostgreSQLConnection ziel(Server(name));
            fw::SQLiteConnection quelle(a[1]);
            if (!ziel.Connect() || !quelle.Connect() || !DBSchema::DBAnlegen(ziel, DBSchema::TypServer))
                Fail(QStringLiteral("no source or target"));
            Kopiere(quelle, ziel);
        }
        if (a.size() == 2)
            Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    } else if (was == QLatin1String("to-file") && a.size() == 3) {
        if (QFileInfo::exists(a[2]) || !DBSchema::DBAnlegen(a[2], DBSchema::TypLokal))
            Fail(QStringLiteral("cannot create ") + a[2]);
        fw::PostgreSQLConnection quelle(Server(a[1]));
        fw::SQLiteConnection ziel(a[2]);
        if (!quelle.Connect() || !ziel.Connect())
            Fail(QStringLiteral("no source or target"));
        Kopiere(quelle, ziel);
    } else if (was == QLatin1String("drop") && a.size() == 2) {
        Admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(a[1]));
    } else {
        Fail(QStringLiteral("usage: make a|b|c FILE | to-server FILE [KEEP] | to-file DATABASE FILE | drop DATABASE"));
    }
    return 0;
}
