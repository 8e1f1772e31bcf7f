/*
 * Keeps the probe's last answer in m_running and emits changed only when a new answer differs from
 * it; without a probe the answer stays true.
 */
#include "CompositorWatch.h"

#include <QCoreApplication>
#include <QPointer>

namespace zuv::platform {

CompositorWatch* CompositorWatch::instance()
{
    // The application object owns the watch; the QPointer turns null once that deletes it.
    static QPointer<CompositorWatch> watch;
    if (!watch) watch = new CompositorWatch(makeX11CompositorProbe(), QCoreApplication::instance());
    return watch;
}

CompositorWatch::CompositorWatch(std::unique_ptr<CompositorProbe> probe, QObject* parent)
    : QObject(parent), m_probe(std::move(probe))
{
    // Without a probe (no X display) the window system composites by itself.
    if (!m_probe) return;
    m_running = m_probe->running();
    m_probe->follow([this](bool running) {
        if (running == m_running) return;
        m_running = running;
        emit changed(running);
    });
}

CompositorWatch::~CompositorWatch() = default;

}  // namespace zuv::platform
