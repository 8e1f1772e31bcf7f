#pragma once

// What the two web-pane tools share: the start text, the window properties, the change cache that
// waits for the page's "ready", the page's own changes and the received events. The tool widget
// keeps every property; the page is the `ZUVWebWidget` inside it (or the widget itself).
// Compiled into each web-pane plug-in.

#include <QJsonObject>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <functional>

class IToolPlugin;
class QWidget;
class ZUVWebWidget;

extern const char* const PROPERTY_URL;
extern const char* const PROPERTY_TITLE;
extern const char* const PROPERTY_TOUCH_MODE;
extern const char* const PROPERTY_CHANGE_ON_READY;

namespace webpane {

// An address a received change may load: http, https or a bundle page ("/name").
bool isLoadableAddress(const QString& url);
// The size and off-screen flag `start` hands to `createWidget`.
QSize startSize(const QString& text, bool* osr);
// The same as {"size": QSize, "osr": bool}.
QVariantMap startArguments(const QString& text);
// Opens a tool from its start text; `applyUrl` loads the start address into the new widget.
QWidget* start(IToolPlugin* plugin, const QString* text, const std::function<void(QWidget*, QString&)>& applyUrl);
QJsonObject data(const QWidget* tool);
void sendParentWidgetAttrChanged(IToolPlugin* plugin, QWidget* tool, const QJsonObject& json);
// The page announced itself: the cached changes (or the state) go back to the host.
void onReady(IToolPlugin* plugin, QWidget* tool, const QJsonObject& state);
void onJsCalled(IToolPlugin* plugin, QWidget* tool, ZUVWebWidget* page, const QString& method,
                const QJsonObject& data, const QString& callbackId);
void recvData(IToolPlugin* plugin, QWidget* tool, ZUVWebWidget* page, const QJsonObject& message);

}  // namespace webpane
