#include "TileCameraTool.h"

QJsonObject TileCameraTool::data(QWidget* widget)
{
    return m_shown.value(widget);
}

void TileCameraTool::recvData(QWidget* widget, const QJsonObject& data)
{
    if (!widget) return;
    const QJsonObject source = data.contains(QLatin1String("uid")) ? data : data.value(QLatin1String("data")).toObject();
    QJsonObject shown;
    for (const char* key : {"uid", "no", "did"})
        if (source.contains(QLatin1String(key))) shown.insert(QLatin1String(key), source.value(QLatin1String(key)));
    if (shown.isEmpty()) return;
    m_shown.insert(widget, shown);
}
