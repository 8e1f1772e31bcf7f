/*
 * Turns the whiteboard library's callbacks into Qt signals, a remembered selection, outgoing
 * packets and log lines. Tool, colour and width notices pass on for local changes, pointer motion
 * for remote authors; each leaves through the bridge object that QBrushHelper connects to. The
 * selected shape id is shared between the library's callbacks and QBrushHelper::del, so a mutex
 * guards it. Packets are dropped until setSketchSDK has supplied the object that emits them.
 */
#include "BrushCallbacks.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <cmath>
#include <cstdio>
#include <vector>

Q_LOGGING_CATEGORY(lcWhiteboard, "zuv.whiteboard")

std::shared_ptr<QBrushEventCallback> QBrushEventCallback::shareInstance()
{
    static const std::shared_ptr<QBrushEventCallback> instance(new QBrushEventCallback());
    return instance;
}

// Made by the first board, on the main thread: the bridge lives there.
QBrushEventCallback::QBrushEventCallback() : m_bridge(new QBrushEventCallbackBridge) {}

bool QBrushEventCallback::modeOfState(uint64_t eventType, int intData1, QBrushHelper::Mode* mode)
{
    // On false, *mode is left unwritten, so onStateChanged reads its uninitialised variable only
    // after true.
    switch (eventType) {
        case 1056: *mode = QBrushHelper::Text; return true;
        case 1002: *mode = QBrushHelper::Curve; return true;
        case 1003: *mode = QBrushHelper::Line; return true;
        // Here intData1 is the template index that setSVGFile sends: 3 is the circle and 4 the
        // rectangle in templateEntries. Other templates, such as 0 (arrow), have no mode and give
        // no signal.
        case 1010:
            if (intData1 == 3) *mode = QBrushHelper::Ellipse;
            else if (intData1 == 4) *mode = QBrushHelper::Rectangle;
            else return false;
            return true;
        case 1064: *mode = QBrushHelper::Mouse; return true;
        case 1001: *mode = QBrushHelper::Selection; return true;
        case 1037:
        case 1038:
        case 1039: *mode = QBrushHelper::Laser; return true;
        case 1009: *mode = QBrushHelper::Eraser; return true;
        default: return false;
    }
}

QBrushHelper::Mode QBrushEventCallback::modeOfColorKey(int key)
{
    // The same three keys that setPenColor posts; keep both lists in step. An unlisted key still
    // produces a signal, with mode Other.
    if (key == 2001 || key == 2009 || key == 2011) return QBrushHelper::Curve;
    if (key == 4001) return QBrushHelper::Text;
    return QBrushHelper::Other;
}

QBrushHelper::Mode QBrushEventCallback::modeOfWidthKey(int key)
{
    if (key == 1001 || key == 1012 || key == 1014) return QBrushHelper::Curve;
    if (key == 1006) return QBrushHelper::Eraser;
    if (key == 4004) return QBrushHelper::Text;
    return QBrushHelper::Other;
}

void QBrushEventCallback::onStateChanged(const std::string&, uint64_t eventType, int intData1, int, float, float,
                                         bool remote)
{
    QBrushHelper::Mode mode;
    if (!remote && modeOfState(eventType, intData1, &mode)) emit m_bridge->modeChanged(mode);
}

void QBrushEventCallback::onColorChanged(const std::string&, int name, int, int color, bool remote)
{
    if (!remote) emit m_bridge->colorChanged(modeOfColorKey(name), color);
}

void QBrushEventCallback::onWidthChanged(const std::string&, int name, int, float width, bool remote)
{
    if (!remote) emit m_bridge->widthChanged(modeOfWidthKey(name), width);
}

void QBrushEventCallback::onMotionEventChanged(const BrushMotionEvent& event, uint64_t currentState, bool remote)
{
    // The filter is the reverse of the ones above: the local user's own pointer gets no label.
    if (!remote) return;
    // A selecting or typing author shows no label.
    if (currentState == 1001 || currentState == 1056) return;
    const QString author = QString::fromStdString(event.uuid);
    if (event.eventType == 2003)
        emit m_bridge->hideAuthorLabel(author);
    else
        emit m_bridge->updateAuthorLabel(author, int(std::trunc(event.x + 5)), int(std::trunc(event.y)));
}

void QBrushEventCallback::onSyncHistoryState(bool begins)
{
    if (!begins) emit m_bridge->historySyncFinished();
}

std::shared_ptr<QBrushShapeCallback> QBrushShapeCallback::shareInstance()
{
    static const std::shared_ptr<QBrushShapeCallback> instance(new QBrushShapeCallback());
    return instance;
}

QString QBrushShapeCallback::selectedShapeId() const
{
    // Returns a copy made under the lock, so the caller's id stays unchanged when a later
    // selection replaces m_selected.
    std::lock_guard<std::mutex> lock(m_lock);
    return m_selected;
}

void QBrushShapeCallback::setSelectedShapeId(const QString& id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_selected = id;
}

void QBrushShapeCallback::onShapeChanged(const BrushV2ShapeInfo& info, bool remote)
{
    // setSelectedShapeId takes m_lock itself. The mutex is not recursive, so this branch must not
    // hold it already.
    if (!remote && info.operationType == 3) {
        setSelectedShapeId(info.shapeId);
    } else if (info.operationType == 4 && info.own) {
        // Taken out of this user's selection, also by a peer's step (a peer's clear empties every
        // selection, and its undo brings the shapes back unselected): Delete must not reach it.
        std::lock_guard<std::mutex> lock(m_lock);
        // Clears on a matching id only: if A and then B was selected, a notice that A was taken
        // out leaves B remembered.
        if (m_selected == info.shapeId) m_selected.clear();
    }
}

std::shared_ptr<QBrushNetCallback> QBrushNetCallback::shareInstance()
{
    static const std::shared_ptr<QBrushNetCallback> instance(new QBrushNetCallback());
    return instance;
}

void QBrushNetCallback::send(const char* clientId, const char* data, int size, int)
{
    QSketchSdk* sdk = m_sdk.load();
    // QByteArray treats a negative length as "measure up to the terminating zero", which is wrong
    // for binary packets, hence the size check. Null data with size 0 passes as an empty packet.
    if (!sdk || size < 0 || (size > 0 && !data)) return;
    sdk->emitDataSended(clientId ? QString::fromUtf8(clientId) : QString(), QByteArray(data, size));
}

std::shared_ptr<QBrushTouchDelegate> QBrushTouchDelegate::shareInstance()
{
    static const std::shared_ptr<QBrushTouchDelegate> instance(new QBrushTouchDelegate());
    return instance;
}

std::shared_ptr<QBrushLogDelegate> QBrushLogDelegate::shareInstance()
{
    static const std::shared_ptr<QBrushLogDelegate> instance(new QBrushLogDelegate());
    return instance;
}

std::string QBrushLogDelegate::formatLine(const char* fmt, va_list args)
{
    if (!fmt) return {};
    // The whole message first: cutting the format could make a specifier read the wrong argument.
    va_list copy;
    // vsnprintf uses up the argument list it is given, so measuring works on a copy and args stays
    // fresh for the real formatting.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (needed <= 0) return {};
    std::vector<char> buffer(size_t(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
    std::string line(buffer.data(), size_t(needed));
    if (line.size() <= kMaxLine) return line;
    size_t cut = kMaxLine;
    // Step back over continuation bytes so the last character stays whole.
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    // With a three-byte character at bytes 510 to 512, cut starts at 511 on a continuation byte,
    // steps back to 510 and keeps bytes 0 to 509.
    line.resize(cut);
    return line;
}

void QBrushLogDelegate::print(int, const char*, const char* fmt, va_list args)
{
    const std::string line = formatLine(fmt, args);
    // The prefix is added after the cut, so the logged line can be longer than kMaxLine. The
    // library's level and tag are ignored: each message is logged as info.
    qCInfo(lcWhiteboard).noquote() << "Brush log:" << QString::fromUtf8(line.data(), qsizetype(line.size()));
}
