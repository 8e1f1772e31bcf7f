#pragma once

// The chat overlay tool: makes chat bars, hands each the host's events for it, and turns a
// message typed into a bar into the host's send command.

#include "IToolPlugin.h"

class TalkLayerTool : public IToolPlugin {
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

protected slots:
    void onSendChatMessage(const QString& uid, const QString& type, const QString& content);
};
