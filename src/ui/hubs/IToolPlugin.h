#pragma once

// A loaded tool plug-in as the meeting UI uses it: it makes the tool's widgets, takes events from
// the host and sends its widgets' requests back. The tool host loads them.

#include <QJsonObject>
#include <QObject>
#include <QSize>

class QWidget;

class IToolPlugin : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~IToolPlugin() override = default;

    virtual QWidget* createWidget(QSize size, bool embedded) = 0;
    virtual void recvData(QWidget* widget, const QJsonObject& event) = 0;
    virtual QJsonObject data(QWidget*) { return {}; }

signals:
    void dataRequested(QWidget* widget, const QJsonObject& request);
};
