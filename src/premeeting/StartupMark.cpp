/*
 * Writes start-up stages to the file the environment names; homePageLoaded() records the load,
 * then hangs a one-shot event filter on the painting widget to record its first paint.
 */
#include "StartupMark.h"

#include "platform/system/TimeMarks.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace StartupMark {

namespace {

QString markFile()
{
    static const QString path = qEnvironmentVariable("ZUV_STARTUP_MARK");
    return path;
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            stage("home-page-painted");
            // Removed at once because deleteLater() acts only later, and another paint before then
            // would write the stage again.
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

}  // namespace

void stage(const char* name)
{
    if (markFile().isEmpty()) return;
    zuv::platform::appendStageLine(markFile().toLocal8Bit().constData(), name);
}

void homePageLoaded(QWidget* view)
{
    static bool done = false;
    if (done || markFile().isEmpty() || !view) return;
    done = true;
    stage("home-page-loaded");
    // The web engine paints through its render widget, the view's focus proxy.
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    target->installEventFilter(new FirstPaint);
    // Asks for a paint, in case the page has already drawn its last one.
    target->update();
}

}  // namespace StartupMark
