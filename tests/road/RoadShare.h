#pragma once

// Sharing on the road: a client shares his screen from his bar's Share and the picker, and uses
// the share toolbar that stands in for his meeting window; a window of one colour on the test's
// screen gives a share something to recognise. A step that does not come names what it awaited
// and what it saw, and puts the screen and both windows in the artifacts as `failed-<step>`.
// Compiled into each road test that shares (it reports through GoogleTest).

#include "RoadDriver.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <functional>
#include <string>

namespace zuv::road {

// A JSON object on one line, for a failure's message.
std::string compact(const QJsonObject& o);

// The whole screen and both windows go to the artifacts, and the failure says what was awaited
// and what was seen instead.
::testing::AssertionResult missed(Pair& m, Artifacts& artifacts, const QString& step, const std::string& awaited,
                                  const std::string& seen);

// Waits until `done` holds, else `missed` with what `seen` shows then.
::testing::AssertionResult awaits(Pair& m, Artifacts& artifacts, const QString& step, const std::string& awaited,
                                  const std::function<bool()>& done, const std::function<std::string()>& seen,
                                  int ms = 60000);

// The status of the screen or window shared in the room ("active", "inactive"); "" while nobody
// shares.
QString screenStatus(const Pair& m);

// `who` presses Share on his bar, picks the item named `item` in the picker (his screen, "screen
// 1", or a window by its title) and Start Share; success once the room has what he shares.
::testing::AssertionResult shareFromPicker(Pair& m, Client& who, Artifacts& artifacts,
                                           const QString& item = QStringLiteral("screen 1"));
// The picker's part of it, once it is up: the item picked and Start Share, until the picker goes.
::testing::AssertionResult shareInPicker(Pair& m, Client& who, Artifacts& artifacts,
                                         const QString& item = QStringLiteral("screen 1"));

// Clicks a button of the share toolbar of `who`, which shows its buttons while the pointer is on
// it, as a person reaches for them.
::testing::AssertionResult clickOnToolbar(Pair& m, Client& who, Artifacts& artifacts, const QString& button);

// The part (0 to 1) of a picture in `colour`, each channel within 24; every other pixel of every
// other row is looked at.
double partIn(const QImage& look, const QColor& colour);

// A window of its own on the test's screen (the share tests' helper program `program`), of one
// colour ("2e8b57") with a noisy strip at its foot; it goes with this object.
class TestWindow {
public:
    TestWindow(const QString& program, const QString& title, const QString& rgb, int width, int height);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    bool ready() const { return m_ready; }
    qint64 pid() const { return m_process.processId(); }
    // Moves its window, once the window manager lists it, to (x, y) on the screen; true once its
    // colour covers most of it there (false at once when the program did not start).
    bool placeAt(Desk& desk, int x, int y);

private:
    QProcess m_process;
    QColor m_colour;
    bool m_ready = false;
};

}  // namespace zuv::road
