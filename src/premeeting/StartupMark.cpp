#include "StartupMark.h"

#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QWidget>

namespace StartupMark {

namespace {

class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QString file) : path(std::move(file)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            QFile out(path);
            if (out.open(QIODevice::Append))
                out.write("home-page-painted\n");
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QString path;
};

}  // namespace

void homePageLoaded(QWidget* view)
{
    static bool done = false;
    const QString path = qEnvironmentVariable("ZUV_STARTUP_MARK");
    if (done || path.isEmpty() || !view)
        return;
    done = true;
    // The web engine paints through its render widget, the view's focus proxy.
    QWidget* target = view->focusProxy() ? view->focusProxy() : view;
    target->installEventFilter(new FirstPaint(path));
    target->update();
}

}  // namespace StartupMark
