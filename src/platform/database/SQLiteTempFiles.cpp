#include "platform/database/SQLiteTempFiles.h"

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fw::noting {
namespace {

// This thread's count and the system's number of its last error. A thread's
// own, so neither needs a lock nor hears of another thread's files.
thread_local quint64 t_temporaryErrors = 0;
thread_local int t_temporarySystemError = 0;

sqlite3_vfs* Below(sqlite3_vfs* vfs)
{
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// A temporary file: the file of the layer below follows this header.
struct File {
    sqlite3_file base;
    sqlite3_file* below;
};

sqlite3_file* Below(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file)->below;
}

template <auto Method, bool Note = false> struct FileCall;
template <typename R, typename... A, R (*sqlite3_io_methods::*Method)(sqlite3_file*, A...), bool Note>
struct FileCall<Method, Note> {
    static R Call(sqlite3_file* file, A... a)
    {
        sqlite3_file* below = Below(file);
        if constexpr (!Note) {
            return (below->pMethods->*Method)(below, a...);
        } else {
            const R rc = (below->pMethods->*Method)(below, a...);
            if ((rc & 0xff) == SQLITE_IOERR) {
                // The number is the failed call's, before anything else runs.
                t_temporarySystemError = errno;
                ++t_temporaryErrors;
            }
            return rc;
        }
    }
};

template <auto Method> struct VfsCall;
template <typename R, typename... A, R (*sqlite3_vfs::*Method)(sqlite3_vfs*, A...)> struct VfsCall<Method> {
    static R Call(sqlite3_vfs* vfs, A... a) { return (Below(vfs)->*Method)(Below(vfs), a...); }
    static void Forward(sqlite3_vfs& layer)
    {
        if (layer.*Method)
            layer.*Method = Call;
    }
};

// The calls of a temporary file, of the version the file below has (a
// temporary file needs no shared memory, but may map its pages).
constexpr sqlite3_io_methods Methods(int version)
{
    using M = sqlite3_io_methods;
    return {version,
            FileCall<&M::xClose>::Call,
            FileCall<&M::xRead, true>::Call,
            FileCall<&M::xWrite, true>::Call,
            FileCall<&M::xTruncate, true>::Call,
            FileCall<&M::xSync, true>::Call,
            FileCall<&M::xFileSize, true>::Call,
            FileCall<&M::xLock>::Call,
            FileCall<&M::xUnlock>::Call,
            FileCall<&M::xCheckReservedLock>::Call,
            FileCall<&M::xFileControl>::Call,
            FileCall<&M::xSectorSize>::Call,
            FileCall<&M::xDeviceCharacteristics>::Call,
            version >= 3 ? FileCall<&M::xShmMap>::Call : nullptr,
            version >= 3 ? FileCall<&M::xShmLock>::Call : nullptr,
            version >= 3 ? FileCall<&M::xShmBarrier>::Call : nullptr,
            version >= 3 ? FileCall<&M::xShmUnmap>::Call : nullptr,
            version >= 3 ? FileCall<&M::xFetch, true>::Call : nullptr,
            version >= 3 ? FileCall<&M::xUnfetch>::Call : nullptr};
}
constexpr sqlite3_io_methods MethodsV1 = Methods(1);
constexpr sqlite3_io_methods MethodsV3 = Methods(3);

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    sqlite3_vfs* below = Below(vfs);
    if ((flags & TemporaryFiles) == 0)
        return below->xOpen(below, name, file, flags, outFlags);
    auto* temporary = reinterpret_cast<File*>(file);
    temporary->below = reinterpret_cast<sqlite3_file*>(temporary + 1);
    temporary->base.pMethods = nullptr;
    const int rc = below->xOpen(below, name, temporary->below, flags, outFlags);
    if (const sqlite3_io_methods* methods = temporary->below->pMethods)
        temporary->base.pMethods = methods->iVersion >= 3 ? &MethodsV3 : &MethodsV1;
    return rc;
}

} // namespace

const char* Layer()
{
    struct Made {
        sqlite3_vfs vfs;
        std::string name;
    };
    // Connections made on several threads at once look for the layer, and
    // make it, one after the other: two threads that both found none would
    // make and register one each, into the same list.
    static std::mutex mutex;
    static auto* made = new std::vector<std::unique_ptr<Made>>;
    const std::lock_guard<std::mutex> lock(mutex);
    sqlite3_vfs* below = sqlite3_vfs_find(nullptr);
    if (!below)
        return nullptr;
    for (const auto& m : *made)
        if (m->vfs.pAppData == below)
            return m->name.c_str();
    auto m = std::make_unique<Made>();
    m->name = "zolvo-temporary-files-" + std::to_string(made->size());
    sqlite3_vfs& layer = m->vfs;
    layer = *below;
    layer.szOsFile = int(sizeof(File)) + below->szOsFile;
    layer.pNext = nullptr;
    layer.zName = m->name.c_str();
    layer.pAppData = below;
    layer.xOpen = Open;
    using V = sqlite3_vfs;
    VfsCall<&V::xDelete>::Forward(layer);
    VfsCall<&V::xAccess>::Forward(layer);
    VfsCall<&V::xFullPathname>::Forward(layer);
    VfsCall<&V::xDlOpen>::Forward(layer);
    VfsCall<&V::xDlError>::Forward(layer);
    VfsCall<&V::xDlSym>::Forward(layer);
    VfsCall<&V::xDlClose>::Forward(layer);
    VfsCall<&V::xRandomness>::Forward(layer);
    VfsCall<&V::xSleep>::Forward(layer);
    VfsCall<&V::xCurrentTime>::Forward(layer);
    VfsCall<&V::xGetLastError>::Forward(layer);
    if (below->iVersion >= 2)
        VfsCall<&V::xCurrentTimeInt64>::Forward(layer);
    if (below->iVersion >= 3) {
        VfsCall<&V::xSetSystemCall>::Forward(layer);
        VfsCall<&V::xGetSystemCall>::Forward(layer);
        VfsCall<&V::xNextSystemCall>::Forward(layer);
    }
    if (sqlite3_vfs_register(&layer, 0) != SQLITE_OK)
        return nullptr;
    made->push_back(std::move(m));
    return made->back()->name.c_str();
}

quint64 TemporaryErrors()
{
    return t_temporaryErrors;
}

int LastTemporarySystemError()
{
    return t_temporarySystemError;
}

} // namespace fw::noting
