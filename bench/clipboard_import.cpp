// The clipboard import's preview of 100,000 lines of fourteen tab-separated
// fields (categories, type, creator, five dates, title, a text of about 300
// characters), side by side in one run with a plain loop doing the same work.
// The preview is the reading of the clipboard's text into the preview list,
// every column allocated, each row with its line number; the checks that
// follow it are the engine's and measured by the other import benchmarks.
// The plain loop cuts the same text as the clipboard import cuts it (lines
// at LF, fields at tabs, the data ending at the first empty line) into the
// same rows in memory as the preview's list holds them (a text per column,
// each distinct text of a column made once and shared, SchlichterImport.h),
// each with its line number. Before the timing both hold the same cells and
// line numbers.
//
//   build/bench_clipboard_import --benchmark_repetitions=5

#include "SchlichterImport.h"
#include "Umgebung.h"
#include "Verhaeltnis.h"

#include "import_dialogs/ImportDialogClipboard.h"
#include "platform/controls/ListBox.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Zeilen = 100000;

using benchumgebung::Fail;

const QString& Text()
{
    static const QString text = [] {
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
        return zeilen.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }();
    return text;
}

const QList<int>& JedeSpalte()
{
    static const QList<int> z = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    return z;
}

void Vorschau(fw::ListBox& liste)
{
    liste.DeleteAllRows();
    ImportDialogClipboard::LeseText(Text(), JedeSpalte(), liste);
}

// The lines up to the first empty one, each ended by LF (a CR stays in its
// line; an LF at the end starts no further line), cut at the tabs.
void PlainVorschau(schlicht::Vorschau& v)
{
    v.Leere();
    schlicht::Vorrat vorrat; // looks the texts up by the characters of the text
    const QStringView text = Text();
    qint64 nummer = 0;
    for (qsizetype von = 0; von < text.size();) {
        qsizetype bis = text.indexOf(u'\n', von);
        if (bis < 0)
            bis = text.size();
        if (bis == von)
            break;
        v.zeilen.push_back(schlicht::Felder(text.sliced(von, bis - von), u'\t', vorrat));
        v.nummern.push_back(++nummer);
        von = bis + 1;
    }
}

void BM_ClipboardPreview(benchmark::State& state)
{
    fw::ListBox liste;
    liste.SetColumnCount(14);
    for (auto _ : state) {
        Vorschau(liste);
        benchmark::DoNotOptimize(liste.ListCount());
    }
}

void BM_PlainPreview(benchmark::State& state)
{
    schlicht::Vorschau v;
    for (auto _ : state) {
        PlainVorschau(v);
        benchmark::DoNotOptimize(v.zeilen.data());
    }
}

BENCHMARK(BM_ClipboardPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both sides hold the same cells and line numbers.
void GleichesErgebnis()
{
    fw::ListBox liste;
    liste.SetColumnCount(14);
    Vorschau(liste);
    schlicht::Vorschau v;
    PlainVorschau(v);
    if (liste.ListCount() != Zeilen || v.zeilen.size() != size_t(Zeilen))
        Fail(QStringLiteral("rows read: preview %1, plain loop %2, expected %3")
                 .arg(liste.ListCount())
                 .arg(v.zeilen.size())
                 .arg(Zeilen));
    for (int r = 0; r < Zeilen; ++r) {
        for (int c = 0; c < 14; ++c)
            if (liste.Cell(r, c) != v.zeilen[size_t(r)][c])
                Fail(QStringLiteral("row %1, column %2: the preview and the plain loop differ").arg(r).arg(c));
        if (liste.RowTag(r).toLongLong() != v.nummern[size_t(r)])
            Fail(QStringLiteral("row %1: the preview names another line").arg(r));
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GleichesErgebnis();
    return verhaeltnis::Laufe(argc, argv, {{"BM_ClipboardPreview", "BM_PlainPreview", 2.0}});
}
