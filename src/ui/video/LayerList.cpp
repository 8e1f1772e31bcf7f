/*
 * Keeps the layered windows in insertion order in one list that every method scans from the start.
 * Local requests ask acceptLocal first and then insert; received ones go through insertReceived,
 * which makes its own checks. The two free functions join and split the widget ids that serve as
 * keys.
 */
#include "LayerList.h"

// Checks for duplicates but not for kLimit, so a local caller has to ask acceptLocal beforehand.
bool LayerList::insertLayerItem(const LayerView& view)
{
    trace(2, QStringLiteral("[%1], widgetId:%2. ").arg(QStringLiteral("insertLayerItem"), view.widgetId));
    for (const LayerView& v : m_list)
        if (v.widgetId == view.widgetId) return false;
    trace(2, QStringLiteral("[%1],no found, push to list,widgetId:%2. ").arg(QStringLiteral("insertLayerItem"), view.widgetId));
    m_list.append(view);
    return true;
}

void LayerList::removeLayerItemById(const QString& widgetId)
{
    trace(2, QStringLiteral("[%1], widgetId:%2. ").arg(QStringLiteral("removeLayerItemById"), widgetId));
    for (auto it = m_list.begin(); it != m_list.end();) {
        if (it->widgetId == widgetId) {
            trace(2, QStringLiteral("[%1], find widgetId:%2 in layer list. ").arg(QStringLiteral("removeLayerItemById"), widgetId));
            it = m_list.erase(it);
        } else {
            ++it;
        }
    }
}

// Returns the user's earliest inserted window when there are several; without a match `out` keeps
// its old content.
bool LayerList::isInLayerList(const QString& uid, LayerView& out) const
{
    for (const LayerView& v : m_list) {
        if (v.uid == uid) {
            out = v;
            return true;
        }
    }
    return false;
}

bool LayerList::isInLayerList(const QString& uid, const QString& deviceId) const
{
    for (const LayerView& v : m_list)
        if (v.uid.compare(uid, Qt::CaseInsensitive) == 0 && v.deviceId.compare(deviceId, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void LayerList::updateLayout(const QString& widgetId, const LayerLayout& layout)
{
    if (widgetId.isEmpty()) return;
    for (LayerView& v : m_list) {
        if (v.widgetId.compare(widgetId, Qt::CaseInsensitive) == 0) {
            v.layout = layout;
            return;
        }
    }
}

bool LayerList::acceptLocal(qint64 nowMs, bool& notify)
{
    notify = false;
    if (m_list.size() < kLimit) return true;
    // A suppressed refusal leaves the time stamp alone: after a notice at 5000 ms, a refusal at
    // 5600 stays quiet and one at 6001 notifies again.
    if (nowMs - m_lastLimitNotice > kNoticeSpacingMs) {
        notify = true;
        m_lastLimitNotice = nowMs;
    }
    return false;
}

bool LayerList::insertReceived(const LayerView& view, bool fromHost)
{
    if (!fromHost) {
        trace(2, QStringLiteral("[%1], not from the host, widgetId:%2. ").arg(QStringLiteral("insertReceived"), view.widgetId));
        return false;
    }
    // Tested before the limit, so a repeated announcement to a full list is not logged as "layer
    // full".
    for (const LayerView& v : m_list)
        if (v.widgetId == view.widgetId) return false;
    if (m_list.size() >= kLimit) {
        trace(2, QStringLiteral("[%1], layer full, widgetId:%2. ").arg(QStringLiteral("insertReceived"), view.widgetId));
        return false;
    }
    return insertLayerItem(view);
}

QString layerWidgetId(const QString& uid, const QString& deviceId)
{
    return uid + QLatin1Char('_') + deviceId;
}

bool splitLayerWidgetId(const QString& widgetId, const QStringList& knownUids, QString& uid, QString& deviceId)
{
    // `best` is the length of the longest matching user id. For "a_b_cam_1" with "a" and "a_b"
    // known it goes from 1 to 3, giving "a_b" and "cam_1"; with no known id the last "_" gives
    // "a_b_cam" and "1".
    int best = -1;
    for (const QString& known : knownUids) {
        if (known.isEmpty() || known.size() <= best) continue;
        if (widgetId.size() > known.size() && widgetId.startsWith(known) && widgetId.at(known.size()) == QLatin1Char('_'))
            best = known.size();
    }
    if (best < 0) best = widgetId.lastIndexOf(QLatin1Char('_'));
    if (best < 0) return false;
    uid = widgetId.left(best);
    deviceId = widgetId.mid(best + 1);
    return true;
}
