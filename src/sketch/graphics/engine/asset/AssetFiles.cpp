/*
 * Gives the asset code file access through the platform's installed reader and writer, and loads
 * whole files on top of it. Two shared slots hold one bridge for reading and one for writing, and
 * the get and set functions touch them under one mutex. A load takes its own share of the reader
 * bridge, opens the path, measures the file, asks the caller for a buffer of that size, fills it
 * and closes. Directories are made through the standard file system, not through the bridges.
 */
#include "graphics/engine/asset/AssetFiles.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "icore/BrushLog.h"

namespace asset {

namespace {

std::mutex g_bridgeMutex;
// A bridge built lazily follows the installed platform object: a later install (the library started
// again with another reader) gets a new bridge, never a read through the one it replaced. A bridge set
// directly stays until the next set. A loader holds its own share, so a rebuild never pulls the bridge
// from under a read.
template <typename Bridge, typename Platform>
struct BridgeSlot {
    std::shared_ptr<Bridge> bridge;
    std::shared_ptr<Platform> builtOn;  // the installed object the bridge wraps; empty when set directly

    std::shared_ptr<Bridge> current(std::shared_ptr<Platform> installed)
    {
        // A bridge set directly has no builtOn and so is never stale. With nothing installed the
        // old bridge stays as well: only a different, non-null object replaces it.
        const bool stale = bridge && builtOn && installed && installed != builtOn;
        if ((!bridge || stale) && installed) {
            bridge = std::make_shared<Bridge>(installed);
            builtOn = std::move(installed);
        }
        return bridge;
    }
    // Null empties the slot, and the next current() then builds a bridge on whatever is installed.
    void set(std::shared_ptr<Platform> platform)
    {
        bridge = platform ? std::make_shared<Bridge>(std::move(platform)) : nullptr;
        builtOn.reset();
    }
};
BridgeSlot<BridgeFileReader, FileReaderI> g_reader;
BridgeSlot<BridgeFileWriter, FileWriterI> g_writer;


Whence::Enum toWhence(int whence)
{
    switch (whence) {
    case 1: return Whence::Current;
    case 2: return Whence::End;
    default: return Whence::Begin;
    }
}

void copyError(const Error& from, Error* to)
{
    if (to) to->setError(from.get(), from.getMessage());
}

// Opens the path and reads it whole into `into(size)`; false for a failure of any kind.
template <typename Alloc>
bool readWhole(const std::string& path, Alloc&& into)
{
    const std::shared_ptr<BridgeFileReader> reader = getFileReader();
    if (!reader) return false;
    Error err;
    if (!reader->open(path, &err)) return false;
    const int64_t size = reader->getSize();
    // A negative size from a failed seek is refused here too. The upper bound keeps the casts
    // below exact: 268435456 bytes fit int32_t for read() and leave room for the size + 1 in
    // loadMem.
    if (size < 0 || static_cast<uint64_t>(size) > kMaxFileSize) {
        Brush2::BrushLog::e("asset", "load %s: size %lld refused", path.c_str(), static_cast<long long>(size));
        reader->close();
        return false;
    }
    uint8_t* data = into(static_cast<uint32_t>(size));
    int64_t done = 0;
    // A read may give less than asked, so the next one goes on behind it: of 100 bytes, a first
    // read of 60 leaves 40 to ask for at data + 60. Zero or a negative count ends the loop, and
    // the size test below makes that a failure.
    while (data && done < size) {
        Error readErr;
        const int32_t n = reader->read(data + done, static_cast<int32_t>(size - done), &readErr);
        if (n <= 0) break;
        done += n;
    }
    reader->close();
    if (done != size) {
        Brush2::BrushLog::e("asset", "load %s: read %lld of %lld bytes", path.c_str(), static_cast<long long>(done),
                            static_cast<long long>(size));
        return false;
    }
    return data != nullptr;
}

}  // namespace

// The platform fills a local error that is passed on only on failure, so success leaves err
// untouched, and err may be null.
bool BridgeFileReader::open(const std::string& path, Error* err)
{
    Error platform;
    const bool ok = m_reader->open(path.c_str(), &platform);
    if (!ok) copyError(platform, err);
    return ok;
}

int32_t BridgeFileReader::read(void* data, int32_t size, Error* err)
{
    Error platform;
    const int32_t n = m_reader->read(data, size, &platform);
    if (n <= 0) copyError(platform, err);
    return n;
}

int64_t BridgeFileReader::seek(int64_t offset, int whence)
{
    return m_reader->seek(offset, toWhence(whence));
}

int64_t BridgeFileReader::getSize()
{
    // Moving by 0 from the current position changes nothing and returns the position to go back
    // to.
    const int64_t position = seek(0, 1);
    const int64_t size = seek(0, 2);
    seek(position, 0);
    return size;
}

bool BridgeFileWriter::open(const std::string& path, bool append, Error* err)
{
    Error platform;
    const bool ok = m_writer->open(path.c_str(), append, &platform);
    if (!ok) copyError(platform, err);
    return ok;
}

int32_t BridgeFileWriter::write(const void* data, int32_t size, Error* err)
{
    Error platform;
    const int32_t n = m_writer->write(data, size, &platform);
    if (n <= 0) copyError(platform, err);
    return n;
}

int64_t BridgeFileWriter::seek(int64_t offset, int whence)
{
    return m_writer->seek(offset, toWhence(whence));
}

std::shared_ptr<BridgeFileReader> getFileReader()
{
    std::shared_ptr<FileReaderI> installed = getGlobalFileReader();
    std::lock_guard lock(g_bridgeMutex);
    return g_reader.current(std::move(installed));
}

std::shared_ptr<BridgeFileWriter> getFileWriter()
{
    std::shared_ptr<FileWriterI> installed = getGlobalFileWriter();
    std::lock_guard lock(g_bridgeMutex);
    return g_writer.current(std::move(installed));
}

void setFileReader(std::shared_ptr<FileReaderI> reader)
{
    std::lock_guard lock(g_bridgeMutex);
    g_reader.set(std::move(reader));
}

void setFileWriter(std::shared_ptr<FileWriterI> writer)
{
    std::lock_guard lock(g_bridgeMutex);
    g_writer.set(std::move(writer));
}

const rkit::Memory* loadMem(const std::string& path)
{
    const rkit::Memory* mem = nullptr;
    const bool ok = readWhole(path, [&mem](uint32_t size) {
        mem = rkit::alloc(size + 1);
        // The cast gives both returns the type uint8_t*, which the lambda's deduced return type
        // requires.
        if (!mem) return static_cast<uint8_t*>(nullptr);
        mem->data[size] = 0;
        return mem->data;
    });
    if (!ok) {
        rkit::release(mem);
        return nullptr;
    }
    return mem;
}

void* load(const std::string& path, uint32_t* size)
{
    uint8_t* buffer = nullptr;
    uint32_t got = 0;
    const bool ok = readWhole(path, [&](uint32_t n) {
        got = n;
        // malloc(0) may return null, which readWhole would take for a failure, so an empty file
        // gets one byte.
        buffer = static_cast<uint8_t*>(std::malloc(n ? n : 1));
        return buffer;
    });
    if (!ok) {
        // readWhole can fail after the buffer was made, on a short read for instance, so it is
        // freed here.
        std::free(buffer);
        return nullptr;
    }
    if (size) *size = got;
    return buffer;
}

void unload(void* buffer)
{
    std::free(buffer);
}

bool makeDir(const std::string& path)
{
    std::error_code error;
    // The error_code overload reports failure without throwing; a directory that already exists is
    // no error.
    std::filesystem::create_directories(path, error);
    return !error;
}

}  // namespace asset
