#pragma once

// The browser pane tool: one web page in a browser window. All state of an open tool lives in
// properties of its window; the plug-in serves every window of the tool.

#include "IToolPlugin.h"

extern const char* const PROPERTY_URL;
extern const char* const PROPERTY_TITLE;
extern const char* const PROPERTY_TOUCH_MODE;
extern const char* const PROPERTY_CHANGE_ON_READY;

class ZUVWebWidget;

class WebPaneTool : public IToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZUVTavora_IToolPlugin_IID)
    Q_INTERFACES(IToolPlugin)
public:
    using IToolPlugin::IToolPlugin;

    // An address a received change may load: http, https or a bundle page ("/name").
    static bool isLoadableAddress(const QString& url);
    // The size and off-screen flag `start` hands to `createWidget` for a start text.
    QSize startSize(const QString& text, bool* osr) const;
    // The same as {"size": QSize, "osr": bool}, for whoever holds only the plug-in's object.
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

private:
    void sendParentWidgetAttrChanged(QWidget* widget, const QJsonObject& json);
    void onReady(QWidget* tool);
    void onJsCalled(QWidget* tool, ZUVWebWidget* page, const QString& method, const QJsonObject& data,
                    const QString& callbackId);
};
