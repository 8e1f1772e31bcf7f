#pragma once

// The share tool: no widget of its own; it keeps the identity of the share its frame shows, the
// one received last, for every frame of the tool.

#include "IToolPlugin.h"

// The data object's keys, exported from the file like the entry points.
extern Q_DECL_EXPORT const char* const PROPERTY_NO;
extern Q_DECL_EXPORT const char* const PROPERTY_UID;
extern Q_DECL_EXPORT const char* const PROPERTY_DEVICE_ID;

class SendOutTool : public IToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZUVTavora_IToolPlugin_IID)
    Q_INTERFACES(IToolPlugin)
public:
    using IToolPlugin::IToolPlugin;

public slots:
    bool init() override;
    void unInit() override;
    void stop() override;
    QWidget* start(const QString* pstrCmd = nullptr) override;
    QWidget* createWidget(QSize size = QSize(0, 0), bool isOsrMode = true) override;
    QJsonObject data(QWidget* pWidget) override;
    void closeWidget(QWidget* pWidget) override;
    void setLocale(const QLocale& locale) override;
    void recvData(QWidget* pWidget, const QJsonObject& objData) override;

private:
    qint32 m_no = 0;
    QString m_uid;
    QString m_deviceId;
};
