// libFuzzer target for what the documents list reads from outside: the data
// of a drop (URL lists and texts, as file managers and browsers send them)
// and the shell paths stored in a shared database. Besides not crashing:
// a drop gives a web address only for text that is one, files only as
// non-empty local paths; a stored shell path resolves only to an absolute
// path whose folder and name parts add up, and the shell form of any path
// reads back to the path.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZOLVO_FUZZ=ON -DZOLVO_TESTS=OFF -DZOLVO_BENCH=OFF
//   cmake --build build-fuzz --target fuzz_doku_ablage
//   build-fuzz/fuzz_doku_ablage -max_total_time=300 -max_len=4096 corpus/

#include "documents/DateiVerweis.h"
#include "documents/DokuAblage.h"

#include <QCoreApplication>
#include <QDir>
#include <QMimeData>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "doku_ablage: %s\n", what);
    std::abort();
}

void PruefeAblage(const QByteArray& uriList, const QByteArray& text, bool mitBild)
{
    QMimeData daten;
    if (!uriList.isNull())
        daten.setData(QStringLiteral("text/uri-list"), uriList);
    if (!text.isNull())
        daten.setData(QStringLiteral("text/plain"), text);
    if (mitBild)
        daten.setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    const DokuAblage ablage = DokuAblage::Lies(daten);
    switch (ablage.art) {
    case DokuAblage::Art::Adresse:
        if (!DokuAblage::IstAdresse(ablage.Text))
            Fail("a text that is no web address became one");
        break;
    case DokuAblage::Art::Notiz:
        if (ablage.Text.isEmpty() || DokuAblage::IstAdresse(ablage.Text))
            Fail("a note from an empty text or a web address");
        break;
    case DokuAblage::Art::Dateien:
        if (ablage.Dateien.isEmpty())
            Fail("a file drop without files");
        for (const QString& pfad : ablage.Dateien)
            if (pfad.isEmpty())
                Fail("an empty path among the dropped files");
        break;
    case DokuAblage::Art::Nichts:
        if (!ablage.Text.isEmpty() || !ablage.Dateien.isEmpty())
            Fail("nothing to insert, yet something read");
        break;
    }
}

void PruefePfad(const QString& pfad)
{
    if (AusShellForm(ShellForm(pfad)) != pfad)
        Fail("the shell form does not read back to the path");
    const std::optional<DateiVerweis> datei = DateiVerweis::AusShellPfad(pfad);
    if (!datei)
        return;
    if (!QDir::isAbsolutePath(datei->NativerPfad))
        Fail("a relative path resolved");
    if (datei->OrdnerNativ() + datei->Name != datei->NativerPfad)
        Fail("folder and name do not make the native path");
    if (datei->OrdnerShell() + ShellForm(datei->Name) != datei->ShellPfad)
        Fail("folder and name do not make the shell path");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz_doku_ablage";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the formats; the rest up to the first NUL is the
    // URL list, the rest after it the text.
    const uint8_t art = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype trenner = rest.indexOf('\0');
    const QByteArray erster = trenner < 0 ? rest : rest.left(trenner);
    const QByteArray zweiter = trenner < 0 ? QByteArray("") : rest.mid(trenner + 1);
    PruefeAblage((art & 1) ? erster : QByteArray(), (art & 2) ? zweiter : QByteArray(), art & 4);
    PruefePfad(QString::fromUtf8(rest));
    return 0;
}
