#include "support/VollerTempOrdner.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

namespace testsupport {
namespace {

// SQLite's own temporary files, by the flags it opens them with.
constexpr int TempDateien =
    SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_SUBJOURNAL;

std::atomic<bool> g_voll{false};
// The folder of a VollerOrdner, while one lives, with a separator at its end.
std::atomic<bool> g_ordnerVoll{false};
std::string g_ordner;
std::atomic<int> g_ordnerAbgewiesen{0};
std::atomic<VollerTempOrdner::Fehler> g_ordnerFehler{VollerTempOrdner::Fehler::KeinPlatz};
std::atomic<VollerTempOrdner::Fehler> g_fehler{VollerTempOrdner::Fehler::KeinPlatz};
std::atomic<int> g_abgewiesen{0};
sqlite3_vfs* g_echt = nullptr;
sqlite3_vfs g_huelle{};

// While SQLite reads one of its temporary files on this thread: the
// system's reads the thread makes meanwhile are that file's. (Another
// thread reads its own files meanwhile.)
thread_local bool g_liestTemp = false;

// The file of a DateiLesefehler, while one lives: its device and inode and
// the first byte whose read fails.
std::atomic<bool> g_dateiFehler{false};
dev_t g_dateiGeraet = 0;
ino_t g_dateiKnoten = 0;
off_t g_dateiAb = 0;
std::atomic<int> g_dateiAbgewiesen{0};

bool DateiLesenScheitert(int fd, off_t wo)
{
    if (!g_dateiFehler || wo < g_dateiAb)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_dev != g_dateiGeraet || st.st_ino != g_dateiKnoten)
        return false;
    ++g_dateiAbgewiesen;
    return true;
}

// The file of a LangsameDatei, while one lives, and how long each read of
// it takes.
std::atomic<bool> g_langsam{false};
dev_t g_langsamGeraet = 0;
ino_t g_langsamKnoten = 0;
std::atomic<int> g_langsamMs{0};
std::atomic<int> g_langsamGelesen{0};

void Verlangsame(int fd)
{
    if (!g_langsam)
        return;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_dev != g_langsamGeraet || st.st_ino != g_langsamKnoten)
        return;
    ++g_langsamGelesen;
    std::this_thread::sleep_for(std::chrono::milliseconds(g_langsamMs.load()));
}

bool LesenScheitert(int fd, off_t wo)
{
    Verlangsame(fd);
    const bool temp = g_liestTemp && g_voll && g_fehler == VollerTempOrdner::Fehler::EAZurueckLesen;
    if (temp)
        ++g_abgewiesen;
    if (!temp && !DateiLesenScheitert(fd, wo))
        return false;
    errno = EIO;
    return true;
}

// The system's reads, replaced in SQLite's file layer of the system (by the
// names it gives them), so that a temporary file's read fails in the system
// and that layer answers the EIO as it answers it for every file. What they
// were before:
using Pread = ssize_t (*)(int, void*, size_t, off_t);
using Lies = ssize_t (*)(int, void*, size_t);
sqlite3_syscall_ptr g_pread = nullptr, g_pread64 = nullptr, g_lies = nullptr;

ssize_t PreadTemp(int fd, void* puffer, size_t n, off_t wo)
{
    return LesenScheitert(fd, wo) ? -1 : reinterpret_cast<Pread>(g_pread)(fd, puffer, n, wo);
}
ssize_t Pread64Temp(int fd, void* puffer, size_t n, off_t wo)
{
    return LesenScheitert(fd, wo) ? -1 : reinterpret_cast<Pread>(g_pread64)(fd, puffer, n, wo);
}
ssize_t LiesTemp(int fd, void* puffer, size_t n)
{
    return LesenScheitert(fd, lseek(fd, 0, SEEK_CUR)) ? -1 : reinterpret_cast<Lies>(g_lies)(fd, puffer, n);
}

struct Systemaufruf {
    const char* name;
    sqlite3_syscall_ptr* vorher;
    sqlite3_syscall_ptr ersatz;
};
const Systemaufruf Lesen[] = {
    {"pread", &g_pread, reinterpret_cast<sqlite3_syscall_ptr>(PreadTemp)},
    {"pread64", &g_pread64, reinterpret_cast<sqlite3_syscall_ptr>(Pread64Temp)},
    {"read", &g_lies, reinterpret_cast<sqlite3_syscall_ptr>(LiesTemp)},
};

// A temporary file, or a file below a VollerOrdner: the system's file
// behind it, whose writes fail while the folder is full.
struct TempDatei {
    sqlite3_file basis;
    sqlite3_file* echt;
    bool imOrdner; // below a VollerOrdner's folder
};

sqlite3_file* Echt(sqlite3_file* f)
{
    return reinterpret_cast<TempDatei*>(f)->echt;
}

int Close(sqlite3_file* f)
{
    return Echt(f)->pMethods->xClose(Echt(f));
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 o)
{
    g_liestTemp = true;
    const int rc = Echt(f)->pMethods->xRead(Echt(f), p, n, o);
    g_liestTemp = false;
    return rc;
}
// A write that fails: as the unix file layer answers one that met EIO (the
// number stays in errno, which its xGetLastError hands SQLite when the
// statement fails), or as SQLite answers one that met ENOSPC.
int Scheitert(VollerTempOrdner::Fehler fehler)
{
    if (fehler == VollerTempOrdner::Fehler::EA) {
        errno = EIO;
        return SQLITE_IOERR_WRITE;
    }
    return SQLITE_FULL;
}

int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o)
{
    if (reinterpret_cast<TempDatei*>(f)->imOrdner) {
        if (!g_ordnerVoll)
            return Echt(f)->pMethods->xWrite(Echt(f), p, n, o);
        ++g_ordnerAbgewiesen;
        return Scheitert(g_ordnerFehler);
    }
    if (g_voll && g_fehler != VollerTempOrdner::Fehler::EAZurueckLesen) {
        ++g_abgewiesen;
        return Scheitert(g_fehler);
    }
    return Echt(f)->pMethods->xWrite(Echt(f), p, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 n)
{
    return Echt(f)->pMethods->xTruncate(Echt(f), n);
}
int Sync(sqlite3_file* f, int flags)
{
    return Echt(f)->pMethods->xSync(Echt(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* n)
{
    return Echt(f)->pMethods->xFileSize(Echt(f), n);
}
int Lock(sqlite3_file* f, int l)
{
    return Echt(f)->pMethods->xLock(Echt(f), l);
}
int Unlock(sqlite3_file* f, int l)
{
    return Echt(f)->pMethods->xUnlock(Echt(f), l);
}
int CheckReservedLock(sqlite3_file* f, int* r)
{
    return Echt(f)->pMethods->xCheckReservedLock(Echt(f), r);
}
int FileControl(sqlite3_file* f, int op, void* arg)
{
    return Echt(f)->pMethods->xFileControl(Echt(f), op, arg);
}
int SectorSize(sqlite3_file* f)
{
    return Echt(f)->pMethods->xSectorSize(Echt(f));
}
int DeviceCharacteristics(sqlite3_file* f)
{
    return Echt(f)->pMethods->xDeviceCharacteristics(Echt(f));
}

const sqlite3_io_methods TempMethoden = {
    1,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    // The database files and their journals are the system's files as they
    // are, without a wrapper, but below a full folder.
    const bool imOrdner = g_ordnerVoll && name && std::string(name).rfind(g_ordner, 0) == 0;
    if ((flags & TempDateien) == 0 && !imOrdner)
        return g_echt->xOpen(g_echt, name, f, flags, outFlags);
    auto* datei = reinterpret_cast<TempDatei*>(f);
    datei->imOrdner = imOrdner;
    datei->echt = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(TempDatei));
    datei->basis.pMethods = nullptr;
    const int rc = g_echt->xOpen(g_echt, name, datei->echt, flags, outFlags);
    if (rc == SQLITE_OK && datei->echt->pMethods)
        datei->basis.pMethods = &TempMethoden;
    return rc;
}

// The system's file layer, and the wrapper over it, found once: the layer
// SQLite takes before any of these objects puts its own in front.
void Finde()
{
    if (g_echt)
        return;
    g_echt = sqlite3_vfs_find(nullptr);
    g_huelle = *g_echt;
    g_huelle.zName = "zolvo-voller-temp-ordner";
    g_huelle.pNext = nullptr;
    g_huelle.szOsFile = int(sizeof(TempDatei)) + g_echt->szOsFile;
    g_huelle.xOpen = Open;
    if (g_echt->iVersion >= 3)
        for (const Systemaufruf& aufruf : Lesen)
            *aufruf.vorher = g_echt->xGetSystemCall(g_echt, aufruf.name);
}

// The system's file layer reads through the replaced reads (those it has)
// while one of the objects lives.
int g_ersetzt = 0;
std::mutex g_ersetztSperre;

void LesenErsetzen()
{
    const std::lock_guard<std::mutex> sperre(g_ersetztSperre);
    Finde();
    if (g_ersetzt++ == 0)
        for (const Systemaufruf& aufruf : Lesen)
            if (*aufruf.vorher)
                g_echt->xSetSystemCall(g_echt, aufruf.name, aufruf.ersatz);
}

void LesenZurueck()
{
    const std::lock_guard<std::mutex> sperre(g_ersetztSperre);
    if (--g_ersetzt == 0)
        for (const Systemaufruf& aufruf : Lesen)
            if (*aufruf.vorher)
                g_echt->xSetSystemCall(g_echt, aufruf.name, nullptr);
}

} // namespace

VollerTempOrdner::VollerTempOrdner(Fehler fehler)
{
    LesenErsetzen();
    sqlite3_vfs_register(&g_huelle, 1);
    g_abgewiesen = 0;
    g_fehler = fehler;
    g_voll = true;
}

VollerTempOrdner::~VollerTempOrdner()
{
    g_voll = false;
    LesenZurueck();
    // Connections opened meanwhile keep the wrapper, which writes as usual
    // from now on; new ones take the system's files again.
    sqlite3_vfs_register(g_echt, 1);
}

int VollerTempOrdner::Abgewiesen()
{
    return g_abgewiesen;
}

VollerOrdner::VollerOrdner(const QString& ordner, VollerTempOrdner::Fehler fehler)
{
    const std::lock_guard<std::mutex> sperre(g_ersetztSperre);
    Finde();
    g_ordner = QFile::encodeName(QDir(ordner).absolutePath() + QLatin1Char('/')).toStdString();
    g_ordnerAbgewiesen = 0;
    g_ordnerFehler = fehler;
    g_ordnerVoll = true;
    sqlite3_vfs_register(&g_huelle, 1);
}

VollerOrdner::~VollerOrdner()
{
    g_ordnerVoll = false;
    // Files opened meanwhile keep the wrapper, which writes as usual from
    // now on.
    sqlite3_vfs_register(g_echt, 1);
}

int VollerOrdner::Abgewiesen()
{
    return g_ordnerAbgewiesen;
}

DateiLesefehler::DateiLesefehler(const QString& pfad, qint64 ab)
{
    struct stat st {};
    if (stat(QFile::encodeName(pfad).constData(), &st) != 0)
        return;
    LesenErsetzen();
    g_dateiGeraet = st.st_dev;
    g_dateiKnoten = st.st_ino;
    g_dateiAb = off_t(ab);
    g_dateiAbgewiesen = 0;
    g_dateiFehler = true;
    gesetzt_ = true;
}

DateiLesefehler::~DateiLesefehler()
{
    if (!gesetzt_)
        return;
    g_dateiFehler = false;
    LesenZurueck();
}

int DateiLesefehler::Abgewiesen()
{
    return g_dateiAbgewiesen;
}

LangsameDatei::LangsameDatei(const QString& pfad, std::chrono::milliseconds proLesen)
{
    struct stat st {};
    if (stat(QFile::encodeName(pfad).constData(), &st) != 0)
        return;
    LesenErsetzen();
    g_langsamGeraet = st.st_dev;
    g_langsamKnoten = st.st_ino;
    g_langsamMs = int(proLesen.count());
    g_langsamGelesen = 0;
    g_langsam = true;
    gesetzt_ = true;
}

LangsameDatei::~LangsameDatei()
{
    if (!gesetzt_)
        return;
    g_langsam = false;
    LesenZurueck();
}

int LangsameDatei::Gelesen()
{
    return g_langsamGelesen;
}

} // namespace testsupport
