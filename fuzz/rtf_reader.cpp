// libFuzzer target for the RTF reader. Besides not crashing, every input must
// give RTF of our own that is one line of ASCII and that reads back to the
// same text (NUL characters are not written) and writes again to the same
// bytes.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZOLVO_FUZZ=ON -DZOLVO_TESTS=OFF -DZOLVO_BENCH=OFF
//   cmake --build build-fuzz --target fuzz_rtf_reader
//   build-fuzz/fuzz_rtf_reader -max_total_time=300 -max_len=65536 corpus/ tests/fixtures/rtf/

#include "platform/text/Rtf.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "rtf_reader: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf_reader";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // fonts need it; lives for the whole run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));

    QTextDocument document;
    fw::RtfToDocument(input, &document);
    const QString ours = fw::DocumentToRtf(&document);
    for (const QChar c : ours)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            Fail("our RTF holds a line end or a character outside ASCII");

    QTextDocument again;
    fw::RtfToDocument(ours, &again);
    if (again.toPlainText() != document.toPlainText().remove(QChar(0)))
        Fail("our RTF reads back to another text");
    if (fw::DocumentToRtf(&again) != ours)
        Fail("our RTF is not stable");

    // The same input handed over as stored text.
    QTextDocument stored;
    fw::RtfToDocument(QString::fromUtf8(input), &stored);
    fw::DocumentToRtf(&stored);
    return 0;
}
