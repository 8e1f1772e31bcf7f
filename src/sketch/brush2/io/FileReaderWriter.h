#pragma once

#include <cstdio>
#include <string>

#include "icore/AssetIO.h"

namespace Brush2 {

// The desktop file reader: "file:" paths and absolute paths open as they stand (the host's own
// resources; paths from peers are confined before they get here), others below the resource root.
class iOSFileReaderImpl : public asset::FileReaderI {
public:
    explicit iOSFileReaderImpl(std::string rootDir);
    ~iOSFileReaderImpl() override;

    bool open(const char* path, asset::Error* err) override;
    void close() override;
    int read(void* data, int size, asset::Error* err) override;
    long long seek(long long offset, asset::Whence::Enum whence) override;
    // The path open() tries for a given path.
    std::string resolve(const char* path) const;

private:
    FILE* m_file = nullptr;
    std::string m_root;
};

// The desktop file writer over C streams, replacing or appending.
class iOSFileWriterImpl : public asset::FileWriterI {
public:
    iOSFileWriterImpl() = default;
    ~iOSFileWriterImpl() override;

    bool open(const char* path, bool append, asset::Error* err) override;
    void close() override;
    int write(const void* data, int size, asset::Error* err) override;
    long long seek(long long offset, asset::Whence::Enum whence) override;

private:
    FILE* m_file = nullptr;
};

}  // namespace Brush2
