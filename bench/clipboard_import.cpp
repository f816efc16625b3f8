// The clipboard import's preview of 100,000 lines of fourteen tab-separated
// fields (categories, type, creator, five dates, title, a text of about 300
// characters), side by side in one run with the sqlite3 shell importing the
// same text as a file (".mode tabs", ".import") into a table of fourteen text
// columns. The preview is the reading of the text into the preview list,
// every column allocated, each row with its line number; the checks that
// follow it are the engine's and not measured here.
//
//   build/bench_clipboard_import --benchmark_repetitions=5

#include "import_dialogs/ImportDialogClipboard.h"
#include "platform/ListBox.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Zeilen = 100000;

struct Fixture {
    QTemporaryDir dir;
    QString text;
    QString datei;

    Fixture()
    {
        const QString lang =
            QStringLiteral("A plain line of an entry's text, with umlauts äöü & a <tag>. ").repeated(5);
        QStringList zeilen;
        zeilen.reserve(Zeilen);
        for (int i = 0; i < Zeilen; ++i) {
            const QString tag = QStringLiteral("%1.%2.2024")
                                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'));
            zeilen << QStringList{QStringLiteral("Web"),
                                  QStringLiteral("Server"),
                                  i % 2 ? QStringLiteral("Login") : QString(),
                                  QString(),
                                  QString(),
                                  i % 2 ? QStringLiteral("Error") : QStringLiteral("Function"),
                                  QStringLiteral("Admin"),
                                  tag,
                                  i % 3 ? tag : QString(),
                                  QString(),
                                  i % 5 ? QString() : tag,
                                  QString(),
                                  QStringLiteral("Title of entry number %1").arg(i),
                                  QString::number(i) + QLatin1Char(' ') + lang}
                          .join(QLatin1Char('\t'));
        }
        text = zeilen.join(QLatin1Char('\n')) + QLatin1Char('\n');
        datei = dir.filePath(QStringLiteral("clipboard.txt"));
        QFile f(datei);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            std::abort();
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

const QList<int>& JedeSpalte()
{
    static const QList<int> z = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    return z;
}

int Vorschau(fw::ListBox& liste)
{
    liste.DeleteAllRows();
    ImportDialogClipboard::LeseText(Data().text, JedeSpalte(), liste);
    return liste.ListCount();
}

int SqliteImport()
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {QStringLiteral(":memory:"),
             QStringLiteral("create table t (c0 text, c1 text, c2 text, c3 text, c4 text, c5 text, c6 text, c7 text, "
                            "c8 text, c9 text, c10 text, c11 text, c12 text, c13 text)"),
             QStringLiteral(".mode tabs"), QStringLiteral(".import '%1' t").arg(Data().datei),
             QStringLiteral("select count(*) from t")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        std::abort();
    }
    return p.readAllStandardOutput().trimmed().toInt();
}

void BM_ClipboardPreview(benchmark::State& state)
{
    Data();
    fw::ListBox liste;
    liste.SetColumnCount(14);
    for (auto _ : state)
        benchmark::DoNotOptimize(Vorschau(liste));
}

void BM_SqliteImport(benchmark::State& state)
{
    Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(SqliteImport());
}

BENCHMARK(BM_ClipboardPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteImport)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Both sides read every line, or the comparison means nothing.
    fw::ListBox liste;
    liste.SetColumnCount(14);
    const int vorschau = Vorschau(liste);
    const int sqlite = SqliteImport();
    if (vorschau != Zeilen || sqlite != Zeilen) {
        std::fprintf(stderr, "rows read: preview %d, sqlite3 %d, expected %d\n", vorschau, sqlite, Zeilen);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
