// The board's content for the road tests and benchmarks, which read the program's time marks:
// a moment after the board changed (a packet drawn, received or a snapshot loaded), the page's
// free lines as the library reads them back are marked as "board-lines <lines> <points>". While
// the text tool is in use, "board-lines-held" says the read-back waits for it to end. Beside it,
// "board-particles <n>" counts the particles alive on the board (a laser's trail) then,
// "board-texts <texts> <characters> <glyphs> <hash>" tells its visible texts as drawing lays them
// out (the glyphs that get their place in the glyph atlas; a hash of the UTF-16 text), and
// "board-shapes <shapes>" tells its shapes other than lines and its selected lines
// (BrushV2View::describeShapes; "-" for none): how each is turned, where it lies, whether it is
// selected and where its turn handle is then. And every
// second while a board is up, "board-frames <n>" counts the frames drawn so far: a count that stands
// still says drawing rests.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <string>

#include "QBrushHelper.h"
#include "platform/system/TimeMarks.h"
#include "sdk/BrushEvent.h"
#include "sdk/BrushV2View.h"
#include "sdk/SketchSdk.h"

namespace {

constexpr int kSettleMs = 500;  // a stroke's packets come in a burst: one read-back after it

void markLines(const BrushResultValue& answer)
{
    const QJsonArray lines =
        QJsonDocument::fromJson(QByteArray::fromStdString(answer.str)).object().value("data").toArray();
    qsizetype points = 0;
    for (const QJsonValue& line : lines) points += line.toArray().size() / 2;
    zuv::platform::timeMark("board-lines", std::to_string(lines.size()) + " " + std::to_string(points));
}

}  // namespace

void QSketchSdk::noteBoardChanged()
{
    if (!zuv::platform::timeMarksOn() || m_linesMarkPending.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            QTimer::singleShot(kSettleMs, this, [this] {
                m_linesMarkPending = false;
                // While a text is open the read-back waits for the tool to change (noteMode): the
                // text's lines are read once it is done. (The library answers this query beside
                // its current state, so the read-back no longer ends a text either.)
                if (m_textTool) {
                    zuv::platform::timeMark("board-lines-held", "text");
                    return;
                }
                std::shared_ptr<BrushV2View> view;
                {
                    std::lock_guard<std::mutex> lock(m_lock);
                    if (m_current) view = m_current->view();
                }
                // The data query (1022) stays on this board; its answer comes on the render thread.
                if (!view) return;
                view->postToolEvent(BrushToolEvent(1022), {}, markLines);
                view->countLiveParticles(
                    [](uint32_t n) { zuv::platform::timeMark("board-particles", std::to_string(n)); });
                view->describeTexts([](const std::string& texts) { zuv::platform::timeMark("board-texts", texts); });
                view->describeShapes([](const std::string& shapes) {
                    zuv::platform::timeMark("board-shapes", shapes.empty() ? std::string("-") : shapes);
                });
            });
        },
        Qt::QueuedConnection);
}

void QSketchSdk::startFramesMark()
{
    if (!zuv::platform::timeMarksOn() || m_framesMark) return;
    m_framesMark = new QTimer(this);
    // Read without waking the render thread, so the reading never draws a frame itself.
    connect(m_framesMark, &QTimer::timeout, this, [this] {
        if (hasBoard()) zuv::platform::timeMark("board-frames", std::to_string(SketchSdk::framesDrawn()));
    });
    m_framesMark->start(1000);
}

void QSketchSdk::noteMode(QBrushHelper::Mode mode)
{
    const bool wasText = m_textTool;
    m_textTool = mode == QBrushHelper::Text;
    if (wasText && !m_textTool) noteBoardChanged();
}
