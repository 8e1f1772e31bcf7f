#pragma once

// The browser pane tool: one web page in a browser window. All state of an open tool lives in
// properties of its window; the plug-in serves every window of the tool.

#include "IToolPlugin.h"
#include "WebPaneCore.h"

class WebPaneTool : public IToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZUVTavora_IToolPlugin_IID)
    Q_INTERFACES(IToolPlugin)
public:
    using IToolPlugin::IToolPlugin;

    // The size and off-screen flag `start` hands to `createWidget`, as {"size": QSize, "osr": bool}.
    Q_INVOKABLE QVariantMap startArguments(const QString& text) const;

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
};
