// libFuzzer target for the page setup's text, which is read from the
// settings of a database: any text must give a setup or none without
// crashing, and a setup read must write a text that reads back to itself.
//
//   build-fuzz/fuzz_page_setup -max_total_time=300 build-fuzz/page fuzz/corpus/page_setup

#include "platform/windows/PageSetup.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<fw::PageSetup> setup = fw::ReadPageSetup(text);
    if (!setup)
        return 0;
    if (!setup->layout.isValid())
        abort();
    const QString geschrieben = fw::WritePageSetup(*setup);
    const std::optional<fw::PageSetup> wieder = fw::ReadPageSetup(geschrieben);
    if (!wieder || fw::WritePageSetup(*wieder) != geschrieben)
        abort();
    return 0;
}
