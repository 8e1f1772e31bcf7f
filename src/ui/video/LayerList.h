#pragma once

// The teacher's layer of camera windows: which participant videos float in their own window, with
// each window's layout. Widget ids are unique; local requests stop at six windows, and windows
// announced by others are taken only from the host and within the same limit. Main thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A camera window's layout as fractions of the operate area; the tool host's layout record carries
// the same fields.
struct LayerLayout {
    float left = 0, top = 0, width = 0, height = 0;
    int z = 0;
    bool movable = false, scalable = false, hidden = false, actionBarVisible = true;
    QString layerName;
};

struct LayerView {
    LayerView() = default;
    LayerView(QString w, QString d, QString u, LayerLayout l)
        : widgetId(std::move(w)), deviceId(std::move(d)), uid(std::move(u)), layout(std::move(l))
    {
    }
    QString widgetId, deviceId, uid;
    LayerLayout layout;
};

class LayerList {
public:
    static constexpr int kLimit = 6;
    static constexpr qint64 kNoticeSpacingMs = 1000;

    std::function<void(int, const QString&)> log;

    // False when the widget id is already listed.
    bool insertLayerItem(const LayerView& view);
    void removeLayerItemById(const QString& widgetId);
    bool isInLayerList(const QString& uid, LayerView& out) const;
    bool isInLayerList(const QString& uid, const QString& deviceId) const;
    int getLayerItemCount() const { return m_list.size(); }
    void clear() { m_list.clear(); }
    const QList<LayerView>& items() const { return m_list; }
    void updateLayout(const QString& widgetId, const LayerLayout& layout);

    // A local layering request: refused at the limit; `notify` is true when the limit notice is due
    // (at most one a second).
    bool acceptLocal(qint64 nowMs, bool& notify);
    // A window announced by another participant: only the host decides the layer.
    bool insertReceived(const LayerView& view, bool fromHost);

private:
    void trace(int level, const QString& text) const
    {
        if (log) log(level, text);
    }
    QList<LayerView> m_list;
    qint64 m_lastLimitNotice = 0;
};

// The widget id of a camera window.
QString layerWidgetId(const QString& uid, const QString& deviceId);
// Splits a widget id into user id and device id by the participant ids known: the longest known
// id followed by "_" wins, so device ids with "_" come back whole. Without a match it splits at
// the last "_". False when there is no "_" at all.
bool splitLayerWidgetId(const QString& widgetId, const QStringList& knownUids, QString& uid, QString& deviceId);
