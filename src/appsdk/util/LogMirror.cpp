#include "LogMirror.h"

#include <memory>
#include <mutex>

namespace LogMirror {

namespace {

std::mutex g_lock;
std::shared_ptr<const Sink> g_sink;

}  // namespace

void setSink(Sink sink)
{
    auto next = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    std::lock_guard lock(g_lock);
    g_sink = std::move(next);
}

void write(unsigned flags, const std::string& text)
{
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard lock(g_lock);
        sink = g_sink;
    }
    if (sink) (*sink)(flags, text);
}

}  // namespace LogMirror
