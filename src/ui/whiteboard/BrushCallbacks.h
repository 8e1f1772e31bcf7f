#pragma once

// The host's answers to the whiteboard library's delegates: process-wide, made on first use,
// never destroyed, installed again by every board.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>

#include "QBrushHelper.h"
#include "sdk/BrushV2Log.h"
#include "sdk/BrushV2NetHelper.h"
#include "sdk/BrushV2View.h"
#include "sdk/BrushV2Window.h"

// Carries the library's notifications to the boards; lives on the main thread, so the boards
// receive them queued there.
class QBrushEventCallbackBridge : public QObject {
    Q_OBJECT
signals:
    void modeChanged(QBrushHelper::Mode mode);
    void colorChanged(QBrushHelper::Mode mode, int color);
    void widthChanged(QBrushHelper::Mode mode, float width);
    void historySyncFinished();
    void hideAuthorLabel(const QString& userId);
    void updateAuthorLabel(const QString& userId, int x, int y);
    void updateMovedAuthorLabel(const QString& userId, float x, float y);
};

// Tool state, colours, widths, pointers of remote authors and the history replay; render thread.
class QBrushEventCallback : public BrushV2EventDelegate {
public:
    static std::shared_ptr<QBrushEventCallback> shareInstance();
    QBrushEventCallbackBridge* getCallbackBridge() const { return m_bridge; }

    // The mode a local tool state stands for; false when none does.
    static bool modeOfState(uint64_t eventType, int intData1, QBrushHelper::Mode* mode);
    static QBrushHelper::Mode modeOfColorKey(int key);
    static QBrushHelper::Mode modeOfWidthKey(int key);

    void onStateChanged(const std::string& name, uint64_t eventType, int intData1, int intData2, float, float,
                        bool remote) override;
    void onColorChanged(const std::string&, int name, int handle, int color, bool remote) override;
    void onWidthChanged(const std::string&, int name, int handle, float width, bool remote) override;
    void onMotionEventChanged(const BrushMotionEvent& event, uint64_t currentState, bool remote) override;
    void onSyncHistoryState(bool begins) override;
    void onRecvNetData() override {}

private:
    QBrushEventCallback();
    QBrushEventCallbackBridge* m_bridge;
};

// The shape the local user selected last, for deleting it.
class QBrushShapeCallback : public BrushV2ShapeDelegate {
public:
    static std::shared_ptr<QBrushShapeCallback> shareInstance();
    QString selectedShapeId() const;
    void setSelectedShapeId(const QString& id);
    void onShapeChanged(const BrushV2ShapeInfo& info, bool remote) override;
    void onSelectNothing() override { setSelectedShapeId(QString()); }

private:
    QBrushShapeCallback() = default;
    mutable std::mutex m_lock;
    QString m_selected;
};

// The board's outgoing packets to QSketchSdk::dataSended; io worker.
class QBrushNetCallback : public BrushV2NetDelegate {
public:
    static std::shared_ptr<QBrushNetCallback> shareInstance();
    void setSketchSDK(QSketchSdk* sdk) { m_sdk.store(sdk); }
    void send(const char* clientId, const char* data, int size, int eventType) override;

private:
    QBrushNetCallback() = default;
    std::atomic<QSketchSdk*> m_sdk{nullptr};
};

// Mouse and touch input reach the board only while drawing is allowed; main thread.
class QBrushTouchDelegate : public BrushV2TouchesDelegate {
public:
    static std::shared_ptr<QBrushTouchDelegate> shareInstance();
    bool isTouchAllowed() const { return m_allowed.load(); }
    void setIsTouchAllowed(bool allowed) { m_allowed.store(allowed); }
    bool mouseDown(QMouseEvent*) override { return !isTouchAllowed(); }
    bool mouseUp(QMouseEvent*) override { return !isTouchAllowed(); }
    bool mouseMoved(QMouseEvent*) override { return !isTouchAllowed(); }
    bool touched(QTouchEvent*) override { return !isTouchAllowed(); }

private:
    QBrushTouchDelegate() = default;
    std::atomic<bool> m_allowed{false};
};

// The library's log into the category "zuv.whiteboard"; any thread.
class QBrushLogDelegate : public BrushV2LogDelegate {
public:
    static constexpr size_t kMaxLine = 511;
    static std::shared_ptr<QBrushLogDelegate> shareInstance();
    void print(int level, const char* tag, const char* fmt, va_list args) override;
    // The whole message formatted, then cut to at most 511 bytes without splitting a character.
    static std::string formatLine(const char* fmt, va_list args);

private:
    QBrushLogDelegate() = default;
};
