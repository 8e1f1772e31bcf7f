#include "TileCameraTool.h"

QJsonObject TileCameraTool::data(QWidget* widget)
{
    return m_shown.value(widget);
}

void TileCameraTool::recvData(QWidget* widget, const QJsonObject& data)
{
    if (!widget) return;
    // Every open tool hears who joins, leaves or changes; that user's "uid" names no video here.
    const QString type = data.value(QLatin1String("type")).toString();
    for (const char* participantEvent : {"join", "offline", "update"})
        if (type == QLatin1String(participantEvent)) return;
    const QJsonObject source = data.contains(QLatin1String("uid")) ? data : data.value(QLatin1String("data")).toObject();
    QJsonObject shown;
    for (const char* key : {"uid", "no", "did"})
        if (source.contains(QLatin1String(key))) shown.insert(QLatin1String(key), source.value(QLatin1String(key)));
    if (shown.isEmpty()) return;
    // A tile can go without its window's close reaching here (a student's window, a removal
    // from the host): what it showed goes with it, and a later tile at its address starts empty.
    if (!m_shown.contains(widget))
        connect(widget, &QObject::destroyed, this, [this, widget] { m_shown.remove(widget); });
    m_shown.insert(widget, shown);
}
