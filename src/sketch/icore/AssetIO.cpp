#include "icore/AssetIO.h"

#include <atomic>
#include <mutex>

namespace asset {
namespace {
std::atomic<ITaskHandler*> s_taskHandler{nullptr};
// Held across the read of the handler and the post to it: once the handler is replaced, no post
// into the old one is still running, and the one who replaced it may delete it.
std::mutex s_handlerMutex;
// The slots are written at start-up; the mutex keeps a late replacement from tearing a shared_ptr copy.
std::mutex s_slotMutex;
std::shared_ptr<FileReaderI> s_reader;
std::shared_ptr<FileWriterI> s_writer;
}  // namespace

void setGlobalTaskHandle(ITaskHandler* handler) {
    std::lock_guard lock(s_handlerMutex);
    s_taskHandler.store(handler);
}
ITaskHandler* getGlobalTaskHandle() { return s_taskHandler.load(); }

void setGlobalFileReader(std::shared_ptr<FileReaderI> reader) {
    std::lock_guard lock(s_slotMutex);
    s_reader.swap(reader);
}

std::shared_ptr<FileReaderI> getGlobalFileReader() {
    std::lock_guard lock(s_slotMutex);
    return s_reader;
}

void setGlobalFileWriter(std::shared_ptr<FileWriterI> writer) {
    std::lock_guard lock(s_slotMutex);
    s_writer.swap(writer);
}

std::shared_ptr<FileWriterI> getGlobalFileWriter() {
    std::lock_guard lock(s_slotMutex);
    return s_writer;
}

bool post(std::function<void()> task) {
    std::lock_guard lock(s_handlerMutex);
    ITaskHandler* handler = s_taskHandler.load();
    if (handler) handler->post(std::move(task));
    return handler != nullptr;
}

}  // namespace asset
