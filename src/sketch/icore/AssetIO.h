#pragma once

#include <functional>
#include <memory>

namespace asset {

// Error record the reader and writer fill: a static message and a negative code, 0 for none.
class Error {
public:
    Error() { reset(); }
    void reset() {
        m_code = 0;
        m_message = nullptr;
    }
    void setError(int code, const char* message) {
        m_code = code;
        m_message = message;
    }
    const char* getMessage() const { return m_message; }
    int get() const { return m_code; }

private:
    const char* m_message;
    int m_code;
};

struct Whence {
    enum Enum { Begin = 0, Current = 1, End = 2 };
};

class FileReaderI {
public:
    virtual ~FileReaderI() = default;
    virtual bool open(const char* path, Error* err) = 0;
    virtual void close() = 0;
    virtual int read(void* data, int size, Error* err) = 0;
    virtual long long seek(long long offset, Whence::Enum whence) = 0;
};

class FileWriterI {
public:
    virtual ~FileWriterI() = default;
    virtual bool open(const char* path, bool append, Error* err) = 0;
    virtual void close() = 0;
    virtual int write(const void* data, int size, Error* err) = 0;
    virtual long long seek(long long offset, Whence::Enum whence) = 0;
};

class ITaskHandler {
public:
    virtual ~ITaskHandler() = default;
    virtual void post(std::function<void()> task) = 0;
};

// Process-wide slots, filled once by the platform layer when the library starts.
void setGlobalTaskHandle(ITaskHandler* handler);
ITaskHandler* getGlobalTaskHandle();
void setGlobalFileReader(std::shared_ptr<FileReaderI> reader);
std::shared_ptr<FileReaderI> getGlobalFileReader();
void setGlobalFileWriter(std::shared_ptr<FileWriterI> writer);
std::shared_ptr<FileWriterI> getGlobalFileWriter();
// Hands the task to the installed handler; dropped without one (false).
bool post(std::function<void()> task);

}  // namespace asset
