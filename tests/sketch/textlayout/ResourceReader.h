/*
 * Reads through one stdio handle at a time: open() replaces the current file, and read() and
 * seek() give -1 while none is open.
 */
#pragma once

// Files under the build's resource tree, where the build puts the text font.
#include <cstdio>
#include <string>

#include "icore/AssetIO.h"

namespace test {

class ResourceReader : public asset::FileReaderI {
public:
    bool open(const char* path, asset::Error*) override
    {
        close();
        m_file = std::fopen((std::string(ZUV_BINARY_DIR "/Resources/sketchsdk_runtime/") + path).c_str(), "rb");
        return m_file != nullptr;
    }
    void close() override
    {
        if (m_file) std::fclose(m_file);
        // Cleared so that the destructor or the next open() does not close it twice.
        m_file = nullptr;
    }
    int read(void* data, int size, asset::Error*) override
    {
        return m_file ? static_cast<int>(std::fread(data, 1, static_cast<size_t>(size), m_file)) : -1;
    }
    long long seek(long long offset, asset::Whence::Enum whence) override
    {
        if (!m_file) return -1;
        std::fseek(m_file, static_cast<long>(offset),
                   whence == asset::Whence::End ? SEEK_END : whence == asset::Whence::Current ? SEEK_CUR : SEEK_SET);
        // The new offset from the start, so seeking 0 from End gives the file's size.
        return std::ftell(m_file);
    }
    ~ResourceReader() override { close(); }

private:
    std::FILE* m_file = nullptr;
};

}  // namespace test
