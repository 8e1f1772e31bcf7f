#pragma once

#include <base/ZUVDialogExt.h>

#include <QJsonObject>
#include <QMultiMap>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

class ZUVWebWidget;
class QWebEngineProfile;

// What the breakout management page reaches in the meeting; by default the meeting's tool list,
// the conference manager and the breakout state answer.
struct BreakoutPageRoad {
    // The page address of the tool "group_discussion_id" when it is enabled, placeholders filled.
    std::function<std::optional<QString>()> pageUrl;
    std::function<QSet<QString>()> allowedOrigins;
    std::function<bool()> isMeHost;
    std::function<bool()> inBreakoutRoom;
    std::function<void(const QString& request)> listParticipant;
    std::function<void()> getBreakoutRooms;
    std::function<void(const QString& rooms)> updateBreakoutRooms;
    std::function<void(const QString& settings)> startBreakoutRoom;
    std::function<void()> finishBreakoutRoom;
    std::function<void(int delay)> delayBreakoutRoom;
    std::function<void(int gid)> joinBreakoutRoom;
    std::function<void()> leaveBreakoutRoom;
    std::function<void(const QString& gid, const QString& pid)> assignBreakoutRoom;
    std::function<void(const QString& text)> sendGroupMessage;
    // The shared dispatcher: true when it served (and answered) the call.
    std::function<bool(const QString& method, const QJsonObject& data, const QString& callbackId,
                       QWidget* page)>
        commonBridge;
    std::function<void(int level, const QString& text)> log;

    static BreakoutPageRoad conference();
};

// The host's breakout management window: hosts the breakout page and serves its bridge. Each call
// is held by its callback id until the breakout service reports the outcome; breakout events are
// raised on the page. Main thread.
class BreakoutRoom : public ZUVDialogExt {
    Q_OBJECT
public:
    explicit BreakoutRoom(QWidget* parent = nullptr, BreakoutPageRoad road = BreakoutPageRoad::conference(),
                          QObject* coordinator = nullptr, QObject* roster = nullptr,
                          QWebEngineProfile* profile = nullptr);
    ~BreakoutRoom() override;

    void handleBridge(const QString& method, const QJsonObject& data, const QString& callbackId,
                      QWidget* page);
    void saveJsCallback(const QString& key, const QString& callbackId);
    void sendResultToJs(bool success, const QString& key, const QString& data);
    void sendGroupInfo(bool updated, const QString& data);
    void sendGroupStatusToJs(int code, const QString& data);
    void sendSelfStatusToJs(const QString& type, const QString& data);
    void sendGroupMessage(const QString& text);

    ZUVWebWidget* webWidget() const { return m_web; }
    // Saved callback ids under a key, most recent first.
    QStringList saved(const QString& key) const { return m_callbacks.values(key); }

    // Shows the window (made on first use, kept until the coordinator closes it) whenever the
    // coordinator asks for it; the owner is its parent.
    static void install(QWidget* owner);
    static BreakoutRoom* shown();

    // The table's name of a method in any letter case, or nothing.
    static std::optional<QString> tableName(const QString& method);

public slots:
    void onHandleGroupInvited(int operation, int gid, const QString& name, const QString& pid);
    void onHandleGroupOperateResult(bool success, const QString& operation, const QString& data);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fail(const QString& callbackId, const QString& message);

    BreakoutPageRoad m_road;
    ZUVWebWidget* m_web = nullptr;
    QMultiMap<QString, QString> m_callbacks;
};
