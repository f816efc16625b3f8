// libFuzzer target for the two files of the shared database file: the
// settings file lies in a folder the user edits, "Zolvo.sem" on a share that
// other machines write. Any bytes must read without a crash or a hang, and
// the settings read must write back into a file that reads the same.
#include "db_admin/ServerSemaphore.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const ServerSemaphore::Einstellungen werte = ServerSemaphore::DekodiereEinstellungen(bytes);
    const QByteArray wieder = ServerSemaphore::KodiereEinstellungen(werte);
    if (wieder.isEmpty() || ServerSemaphore::DekodiereEinstellungen(wieder) != werte)
        abort();

    const ServerSemaphore::Semaphor semaphor = ServerSemaphore::DekodiereSemaphor(bytes);
    if (!std::isfinite(semaphor.zeit))
        abort();
    return 0;
}
