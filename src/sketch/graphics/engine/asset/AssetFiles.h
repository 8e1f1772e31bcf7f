#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/rkit/rkit.h"
#include "icore/AssetIO.h"

namespace asset {

// The kit-side reader over the platform's installed reader (shared).
class BridgeFileReader {
public:
    explicit BridgeFileReader(std::shared_ptr<FileReaderI> reader) : m_reader(std::move(reader)) {}
    bool open(const std::string& path, Error* err);
    void close() { m_reader->close(); }
    int32_t read(void* data, int32_t size, Error* err);
    // Origins other than 0-2 seek from the beginning.
    int64_t seek(int64_t offset, int whence);
    // The size, leaving the position where it was.
    int64_t getSize();

private:
    std::shared_ptr<FileReaderI> m_reader;
};

class BridgeFileWriter {
public:
    explicit BridgeFileWriter(std::shared_ptr<FileWriterI> writer) : m_writer(std::move(writer)) {}
    bool open(const std::string& path, bool append, Error* err);
    void close() { m_writer->close(); }
    int32_t write(const void* data, int32_t size, Error* err);
    int64_t seek(int64_t offset, int whence);

private:
    std::shared_ptr<FileWriterI> m_writer;
};

// Files above this are refused by the loaders.
constexpr uint64_t kMaxFileSize = 256ull * 1024 * 1024;

// Built on the installed reader (writer) and built anew when another one is installed; a caller's
// share keeps its bridge alive through a replacement.
std::shared_ptr<BridgeFileReader> getFileReader();
std::shared_ptr<BridgeFileWriter> getFileWriter();
void setFileReader(std::shared_ptr<FileReaderI> reader);
void setFileWriter(std::shared_ptr<FileWriterI> writer);
// The whole file followed by one zero byte; null when it does not open, is too large or reads short.
const rkit::Memory* loadMem(const std::string& path);
// The whole file in a buffer for unload; null as loadMem.
void* load(const std::string& path, uint32_t* size = nullptr);
void unload(void* buffer);
bool makeDir(const std::string& path);

}  // namespace asset
