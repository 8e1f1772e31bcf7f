#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "QBrushHelper.h"
#include "sdk/BrushEvent.h"

// Processes events until `done` holds or `ms` passed; whether it held. (Qt's QTRY macros report
// to a QTest run, which these gtest programs never see.)
inline bool waitFor(const std::function<bool()>& done, int ms)
{
    for (QDeadlineTimer deadline(ms); !done();) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// What the X server shows under the widget now: the root window's pixels, so a native window
// counts as it is drawn there, not as Qt would paint it into a picture.
inline QImage shownUnder(const QWidget* w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
}

// How many pixels of the picture are of the kind.
inline int pixelsWhere(const QImage& image, const std::function<bool(const QColor&)>& kind)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += kind(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

inline bool nearWhite(const QColor& c)
{
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

// A board that keeps what it posts, then lets the library have it.
class RecordingBoard : public QBrushHelper {
public:
    using QBrushHelper::QBrushHelper;
    std::vector<BrushToolEvent> posted;
    std::vector<BrushShape2dEvent> shapes;

protected:
    void post(const BrushToolEvent& event) override
    {
        posted.push_back(event);
        QBrushHelper::post(event);
    }
    void postShape(const BrushShape2dEvent& event) override
    {
        shapes.push_back(event);
        QBrushHelper::postShape(event);
    }
};

// A shown parent and a real board inside it.
class BoardFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = std::make_unique<QWidget>();
        parent->resize(1000, 500);
        parent->show();
        board = new RecordingBoard(parent.get());
        board->create("local-user", true, parent.get());
        board->posted.clear();
    }
    void TearDown() override
    {
        parent.reset();
        QApplication::processEvents();
    }
    std::unique_ptr<QWidget> parent;
    RecordingBoard* board = nullptr;
};
