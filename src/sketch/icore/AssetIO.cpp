#include "icore/AssetIO.h"

#include <atomic>
#include <mutex>

namespace asset {
namespace {
std::atomic<ITaskHandler*> s_taskHandler{nullptr};
// The slots are written at start-up; the mutex keeps a late replacement from tearing a shared_ptr copy.
std::mutex s_slotMutex;
std::shared_ptr<FileReaderI> s_reader;
std::shared_ptr<FileWriterI> s_writer;
}  // namespace

void setGlobalTaskHandle(ITaskHandler* handler) { s_taskHandler.store(handler); }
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

void post(std::function<void()> task) {
    if (ITaskHandler* handler = s_taskHandler.load()) handler->post(std::move(task));
}

}  // namespace asset
