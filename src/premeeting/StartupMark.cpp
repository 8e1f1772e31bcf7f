#include "StartupMark.h"

#include <QDateTime>
#include <QEvent>
#include <QFile>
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
    QFile out(markFile());
    if (out.open(QIODevice::Append))
        out.write(QByteArray(name) + ' ' + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '\n');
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
    target->update();
}

}  // namespace StartupMark
