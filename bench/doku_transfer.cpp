// Carrying a folder change over to the attached files: 100,000 documents, of
// which 10,000 lie in the old folder (in three spellings of its letter case)
// and the rest beside it, in a sibling folder whose name begins like it, and
// elsewhere. The program's transfer (DokuPfade::UebertrageOrdner in one
// transaction) against one plain sqlite3 UPDATE that does the same prefix
// replacement, each on a fresh copy of the same file, in one run.
#include "db/DBSchema.h"
#include "documents/DokuPfade.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "support/TestZeilen.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int Rows = 100000;
const QString Alt = QStringLiteral("/home/user/Projects/old/");
const QString Neu = QStringLiteral("/srv/share/projects/new/");

// Every tenth document lies in the old folder, one in five of those spelt in
// other letters' case; the sibling folder's name begins like the old one.
QString Pfad(int i)
{
    const QString datei = QStringLiteral("sub%1/report %2.pdf").arg(i % 7).arg(i);
    if (i % 10 == 0)
        return (i % 50 == 0 ? QStringLiteral("/HOME/user/projects/Old/") : Alt) + datei;
    if (i % 10 == 1)
        return QStringLiteral("/home/user/Projects/older/") + datei;
    return QStringLiteral("/home/user/Documents/folder %1/").arg(i % 97) + datei;
}

struct Fixture {
    QTemporaryDir dir;
    QString vorlage;
    int qualifying = 0;
    Fixture()
    {
        vorlage = dir.filePath(QStringLiteral("Projects.rsd"));
        DBSchema::DBAnlegen(vorlage, DBSchema::TypLokal);
        fw::SQLiteConnection c(vorlage);
        c.Connect();
        fw::Transaction t(c);
        // Ten documents per entry.
        for (int i = 0; i < Rows; ++i) {
            const QString pfad = Pfad(i);
            qualifying += i % 10 == 0;
            testzeilen::Schreibe(
                c, testzeilen::Dokument{.id = QString::number(3900000000LL + i),
                                        .art = 2,
                                        .motherID = QString::number(3800000000LL + i / 10),
                                        .titel = QStringLiteral("report %1.pdf").arg(i),
                                        .url = QString(),
                                        .dateiPfadAbs = pfad,
                                        .dateiPfadShell = QString(pfad).replace(QLatin1Char(' '), QLatin1String("\\ ")),
                                        .textfeld = pfad,
                                        .textStyled = QString()});
        }
        t.Commit();
    }

    // A fresh copy for one run: each run changes the rows.
    QString Kopie() const
    {
        const QString ziel = dir.filePath(QStringLiteral("run.rsd"));
        QFile::remove(ziel);
        QFile::copy(vorlage, ziel);
        return ziel;
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

void Transfer(benchmark::State& state)
{
    int geaendert = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto c = std::make_unique<fw::SQLiteConnection>(Data().Kopie());
        c->Connect();
        GlobaleDaten::Datenbank = std::move(c);
        state.ResumeTiming();

        GlobaleDaten::Datenbank->Begin();
        geaendert = DokuPfade::UebertrageOrdner(Alt, Neu, Neu);
        GlobaleDaten::Datenbank->Commit();

        state.PauseTiming();
        GlobaleDaten::Datenbank.reset();
        state.ResumeTiming();
    }
    if (geaendert != Data().qualifying)
        state.SkipWithError("the transfer changed another number of documents");
    state.counters["changed"] = geaendert;
}

void PlainSqlite(benchmark::State& state)
{
    const QByteArray alt = Alt.toUtf8();
    const QByteArray neu = Neu.toUtf8();
    int geaendert = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* db = nullptr;
        sqlite3_open_v2(Data().Kopie().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        state.ResumeTiming();

        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "UPDATE Dokumente SET DateiPfadAbs = ?1 || substr(DateiPfadAbs, ?3), "
                           "DateiPfadShell = ?1 || substr(DateiPfadAbs, ?3) "
                           "WHERE lower(substr(DateiPfadAbs, 1, ?4)) = lower(?2)",
                           -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, neu.constData(), int(neu.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, alt.constData(), int(alt.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 3, int(Alt.size()) + 1);
        sqlite3_bind_int(stmt, 4, int(Alt.size()));
        sqlite3_step(stmt);
        geaendert = sqlite3_changes(db);
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

        state.PauseTiming();
        sqlite3_close(db);
        state.ResumeTiming();
    }
    if (geaendert != Data().qualifying)
        state.SkipWithError("the UPDATE changed another number of documents");
    state.counters["changed"] = geaendert;
}

BENCHMARK(PlainSqlite)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(Transfer)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

BENCHMARK_MAIN();
