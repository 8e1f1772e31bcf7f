/*
 * Hands tasks to the thread that owns the Qt application object and compares callers with it; an
 * empty task is refused before Qt sees it.
 */
#include "MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace zuv::platform {

bool MainQueue::post(std::function<void()> task)
{
    auto* app = QCoreApplication::instance();
    if (!app || !task) return false;
    return QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

bool MainQueue::isMainThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace zuv::platform
