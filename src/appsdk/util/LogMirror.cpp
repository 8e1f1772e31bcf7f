#include "LogMirror.h"

#include <memory>
#include <mutex>

namespace LogMirror {

namespace {

std::mutex g_lock;
// Never freed: threads still ending at exit log through it, and its end would free the sink
// under their copies.
std::shared_ptr<const Sink>& g_sink = *new std::shared_ptr<const Sink>;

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
