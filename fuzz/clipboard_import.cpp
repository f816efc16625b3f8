// libFuzzer target for the clipboard import's reading: text from the
// clipboard (lines and tab-separated fields) through the text reader into the
// rows of the preview list. The first 14 bytes choose the allocation of the
// 14 columns (a field number, 0 for none), the rest is the text as UTF-8.
// Besides not crashing: the preview holds one row per line up to the first
// empty one, each allocated cell the field its popup names (empty where the
// line has fewer fields), each row its line number, as a plain split of the
// same text gives them.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZOLVO_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_clipboard_import
//   build-fuzz/fuzz_clipboard_import -max_total_time=300 -max_len=4096 fuzz/corpus/clipboard_import

#include "import_dialogs/ImportDialogClipboard.h"
#include "platform/controls/ListBox.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Spalten = 14;

void Fail(const char* what)
{
    std::fprintf(stderr, "clipboard_import: %s\n", what);
    std::abort();
}

fw::ListBox* g_liste = nullptr;

} // namespace

// The list makes Qt load the font database once; fontconfig keeps parts of
// its parsed configuration until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_clipboard_import";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives for the whole run, as the list does
    g_liste = new fw::ListBox;
    g_liste->SetColumnCount(Spalten);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < Spalten)
        return 0;
    QList<int> zuordnung;
    for (int c = 0; c < Spalten; ++c)
        zuordnung << int(data[c] % 18) - 1; // -1 .. 16: none, the empty row, fields beyond the line
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + Spalten), qsizetype(size - Spalten));

    fw::ListBox* liste = g_liste;
    liste->DeleteAllRows();
    ImportDialogClipboard::LeseText(text, zuordnung, *liste);

    QStringList zeilen = text.split(QLatin1Char('\n'));
    const qsizetype leer = zeilen.indexOf(QString());
    if (leer >= 0)
        zeilen = zeilen.mid(0, leer);
    if (liste->ListCount() != zeilen.size())
        Fail("not one row per line up to the first empty one");
    for (int r = 0; r < liste->ListCount(); ++r) {
        const QStringList felder = zeilen.at(r).split(QLatin1Char('\t'));
        for (int c = 0; c < Spalten; ++c) {
            const int k = zuordnung.at(c);
            const QString erwartet = k > 0 && k <= felder.size() ? felder.at(k - 1) : QString();
            if (liste->Cell(r, c) != erwartet)
                Fail("a cell does not hold the field its popup names");
        }
        if (liste->RowTag(r) != QVariant(qint64(r) + 1))
            Fail("a row lost its line number");
    }
    return 0;
}
