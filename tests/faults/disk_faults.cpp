/*
 * Registers a SQLite file layer as the process's default, which hands file calls on to the
 * system's layer but can refuse writes. A FailingDisk holds no state of its own: its methods set
 * the variables below, and admitWrite() consults them for each write. The count runs over all
 * wrapped files together, so the nth write is the nth of the process, whichever connection makes
 * it.
 */
#include "disk_faults.h"

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>

namespace dravik::test {

namespace {

// The store writes from its own thread.
std::atomic<int> writes = 0;
// Compared with a count that has already been raised to at least 1, so 0 matches no write.
std::atomic<int> failAt = 0;
std::atomic<bool> writeFailed = false;
std::atomic<bool> failEvery = false;

bool admitWrite()
{
    // With failAt at 3, the third write is refused and the fourth passes, since a refused write is
    // counted too.
    const int count = ++writes;
    if (!failEvery && count != failAt)
        return true;
    writeFailed = true;
    return false;
}

// Our file, followed in the same allocation by the system layer's file that it wraps.
struct LayerFile {
    // Has to stay first: SQLite knows the file by a pointer to this part, and real() casts that
    // pointer back to the whole.
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *real(sqlite3_file *file)
{
    return reinterpret_cast<LayerFile *>(file)->real;
}

int closeFile(sqlite3_file *file)
{
    return real(file)->pMethods->xClose(real(file));
}

int readFile(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

// Only this call can fail on demand. A refused write leaves the system's file untouched, while
// truncating, syncing and the shared memory calls are passed on uncounted.
int writeFile(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    if (!admitWrite())
        return SQLITE_IOERR_WRITE;
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int truncateFile(sqlite3_file *file, sqlite3_int64 size)
{
    return real(file)->pMethods->xTruncate(real(file), size);
}

int syncFile(sqlite3_file *file, int flags)
{
    return real(file)->pMethods->xSync(real(file), flags);
}

int fileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int lockFile(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}

int unlockFile(sqlite3_file *file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}

int checkReservedLock(sqlite3_file *file, int *reserved)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), reserved);
}

int fileControl(sqlite3_file *file, int operation, void *argument)
{
    return real(file)->pMethods->xFileControl(real(file), operation, argument);
}

int sectorSize(sqlite3_file *file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int deviceCharacteristics(sqlite3_file *file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

int shmMap(sqlite3_file *file, int region, int size, int extend, void volatile **address)
{
    return real(file)->pMethods->xShmMap(real(file), region, size, extend, address);
}

int shmLock(sqlite3_file *file, int offset, int count, int flags)
{
    return real(file)->pMethods->xShmLock(real(file), offset, count, flags);
}

void shmBarrier(sqlite3_file *file)
{
    real(file)->pMethods->xShmBarrier(real(file));
}

int shmUnmap(sqlite3_file *file, int deleteFlag)
{
    return real(file)->pMethods->xShmUnmap(real(file), deleteFlag);
}

int fetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pointer)
{
    return real(file)->pMethods->xFetch(real(file), offset, amount, pointer);
}

int unfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    return real(file)->pMethods->xUnfetch(real(file), offset, pointer);
}

// The entries go by position. Version 3 of the table is the one that has fetch and unfetch at its
// end.
const sqlite3_io_methods kMethods = {
    3,
    closeFile,
    readFile,
    writeFile,
    truncateFile,
    syncFile,
    fileSize,
    lockFile,
    unlockFile,
    checkReservedLock,
    fileControl,
    sectorSize,
    deviceCharacteristics,
    shmMap,
    shmLock,
    shmBarrier,
    shmUnmap,
    fetch,
    unfetch,
};

struct Layer {
    // Has to stay first, as openFile() casts the pointer SQLite gives it back to a Layer.
    sqlite3_vfs vfs;
    sqlite3_vfs *system;
};

int openFile(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    const auto *layer = reinterpret_cast<Layer *>(vfs);
    auto *wrapped = reinterpret_cast<LayerFile *>(file);
    // SQLite allocates szOsFile bytes for a file, which install() sets to the size of both parts,
    // so the system's part begins right after ours.
    wrapped->real = reinterpret_cast<sqlite3_file *>(reinterpret_cast<std::byte *>(file) + sizeof(LayerFile));
    const int result = layer->system->xOpen(layer->system, name, wrapped->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even when opening it failed.
    wrapped->base.pMethods = wrapped->real->pMethods ? &kMethods : nullptr;
    return result;
}

// Made once, on first use, and never taken away: open connections keep pointers to it.
void install()
{
    // If this throws, the static stays unset and the next call tries again. A false result is
    // kept, and each later call throws below.
    static const bool installed = [] {
        sqlite3_vfs *system = sqlite3_initialize() == SQLITE_OK ? sqlite3_vfs_find(nullptr) : nullptr;
        if (!system)
            throw std::runtime_error("SQLite has no file layer");
        // Starts as a copy of the system's layer, so deleting files, checking access and the like
        // keep the system's functions; opening is what gets replaced.
        auto *layer = new Layer{*system, system};
        layer->vfs.szOsFile = int(sizeof(LayerFile)) + system->szOsFile;
        layer->vfs.zName = "failing-disk";
        layer->vfs.pNext = nullptr;
        layer->vfs.xOpen = openFile;
        // The 1 makes this the default layer, which connections get when they name none.
        return sqlite3_vfs_register(&layer->vfs, 1) == SQLITE_OK;
    }();
    if (!installed)
        throw std::runtime_error("the failing disk could not be put in place");
}

} // namespace

FailingDisk::FailingDisk()
{
    install();
}

FailingDisk::~FailingDisk()
{
    failWrite(0);
}

void FailingDisk::failWrite(int nth)
{
    // Faults go off before the count restarts, and the new choice comes last. Otherwise a write
    // from the store's thread could meet the new count with the old choice and be refused.
    failEvery = false;
    failAt = 0;
    writes = 0;
    writeFailed = false;
    failAt = nth;
}

void FailingDisk::failAllWrites()
{
    // Clears the count and the failed mark first, and sets failEvery to false, so it has to come
    // before the next line.
    failWrite(0);
    failEvery = true;
}

bool FailingDisk::failed() const
{
    return writeFailed;
}

} // namespace dravik::test
