#include "WebPaneCore.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cmath>
#include <utility>

#include "IToolPlugin.h"
#include "ZUVWebWidget.h"

const char* const PROPERTY_URL = "wnd_url";
const char* const PROPERTY_TITLE = "wnd_title";
const char* const PROPERTY_TOUCH_MODE = "wnd_touch_mode";
const char* const PROPERTY_CHANGE_ON_READY = "change_on_ready";

namespace {

QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
QString propertyText(const QWidget* w, const char* name) { return w->property(name).toString(); }

// The change cache; anything but an array reads as empty.
QJsonArray cacheOf(const QWidget* w)
{
    const QVariant v = w->property(PROPERTY_CHANGE_ON_READY);
    return v.typeId() == QMetaType::QJsonArray ? v.toJsonArray() : QJsonArray();
}

float numberOr(const QJsonObject& o, const char* key)
{
    return o.contains(QLatin1String(key)) ? float(o.value(QLatin1String(key)).toDouble()) : -1.0f;
}

int flagOr(const QJsonObject& o, const char* key)
{
    return o.contains(QLatin1String(key)) ? (o.value(QLatin1String(key)).toBool() ? 1 : 0) : -1;
}

int sizeOf(double fraction, int parent, int frame)
{
    const double v = fraction * parent - frame;
    return v < 0 ? 0 : int(std::trunc(v));
}

// The start text as an object; empty when it does not parse or is no object.
QJsonObject startObject(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    return (error.error == QJsonParseError::NoError && doc.isObject()) ? doc.object() : QJsonObject();
}

// A non-empty "title" retitles the window, a non-empty "touchMode" is kept; both are returned.
std::pair<QString, QString> takeTitleAndTouchMode(QWidget* widget, const QJsonObject& json)
{
    const QString title = json.value(QLatin1String("title")).toString();
    if (!title.isEmpty()) {
        widget->setWindowTitle(title);
        widget->setProperty(PROPERTY_TITLE, title);
    }
    const QString touchMode = json.value(QLatin1String("touchMode")).toString();
    if (!touchMode.isEmpty()) widget->setProperty(PROPERTY_TOUCH_MODE, touchMode);
    return {title, touchMode};
}

}  // namespace

namespace webpane {


bool isLoadableAddress(const QString& url)
{
    if (url.startsWith(QLatin1Char('/'))) return !url.startsWith(QLatin1String("//"));
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

QSize startSize(const QString& text, bool* osr)
{
    const QJsonObject o = startObject(text);
    if (osr) *osr = !(o.contains(QLatin1String("PluginId")) &&
                      o.value(QLatin1String("PluginId")).toString() == QLatin1String("cloud_drive_id"));
    if (o.isEmpty()) return QSize(0, 0);
    return QSize(sizeOf(o.value(QLatin1String("width")).toDouble(), o.value(QLatin1String("parentWidth")).toInt(), 9),
                 sizeOf(o.value(QLatin1String("height")).toDouble(), o.value(QLatin1String("parentHeight")).toInt(), 38));
}

QVariantMap startArguments(const QString& text)
{
    bool osr = true;
    const QSize size = startSize(text, &osr);
    return {{QStringLiteral("size"), size}, {QStringLiteral("osr"), osr}};
}

QWidget* start(IToolPlugin* plugin, const QString* pstrCmd, const std::function<void(QWidget*, QString&)>& applyUrl)
{
    if (!pstrCmd) {
        QWidget* w = plugin->createWidget(QSize(0, 0), true);
        emit plugin->widgetShowed(w);
        emit plugin->started(w);
        return w;
    }
    const QJsonObject o = startObject(*pstrCmd);
    bool osr = true;
    const QSize size = startSize(*pstrCmd, &osr);
    QWidget* w = plugin->createWidget(size, osr);
    if (!w) return nullptr;
    if (!o.isEmpty()) {
        QString url = o.value(QLatin1String("url")).toString();
        w->setProperty(PROPERTY_URL, url);
        w->setProperty("local", o.value(QLatin1String("local")).toBool());
        w->setProperty("PluginId", o.value(QLatin1String("PluginId")).toString());
        w->setProperty("singletonId", o.value(QLatin1String("singletonId")).toString());
        auto copyFlag = [&](const char* key, const char* property) {
            if (o.contains(QLatin1String(key))) w->setProperty(property, o.value(QLatin1String(key)).toBool());
        };
        copyFlag("minimizable", "minimizable");
        copyFlag("maximizable", "maximizable");
        if (o.contains(QLatin1String("id"))) w->setProperty("webCtrlId", o.value(QLatin1String("id")).toString());
        copyFlag("isWindow", "isWindow");
        copyFlag("isCloseByH5", "closeByH5");
        if (o.contains(QLatin1String("option")))
            w->setProperty("pluginConfig", compact(o.value(QLatin1String("option")).toObject()));
        if (o.contains(QLatin1String("component_name")))
            w->setProperty("componentName", o.value(QLatin1String("component_name")).toString());
        if (!url.isEmpty()) {
            applyUrl(w, url);
        }
        emit plugin->widgetShowed(w);
        sendParentWidgetAttrChanged(plugin, w, o);
    }
    emit plugin->started(w);
    return w;
}

QJsonObject data(const QWidget* pWidget)
{
    if (!pWidget) return {};
    return {{QStringLiteral("title"), propertyText(pWidget, PROPERTY_TITLE)},
            {QStringLiteral("touchMode"), propertyText(pWidget, PROPERTY_TOUCH_MODE)},
            {QStringLiteral("url"), propertyText(pWidget, PROPERTY_URL)}};
}

void sendParentWidgetAttrChanged(IToolPlugin* plugin, QWidget* widget, const QJsonObject& json)
{
    const auto [title, touchMode] = takeTitleAndTouchMode(widget, json);
    emit plugin->parentWidgetAttrChanged(widget, title, touchMode, numberOr(json, "x"), numberOr(json, "y"),
                                         numberOr(json, "width"), numberOr(json, "height"),
                                         flagOr(json, "resizable"), flagOr(json, "minimizable"),
                                         flagOr(json, "maximizable"), flagOr(json, "reloadable"),
                                         flagOr(json, "minimized"));
}

void onReady(IToolPlugin* plugin, QWidget* tool, const QJsonObject& state)
{
    const QJsonArray cache = cacheOf(tool);
    if (cache.isEmpty()) {
        QJsonObject obj = state;
        obj.insert(QStringLiteral("cmd"), QStringLiteral("onSomethingAdded"));
        emit plugin->dataRequested(tool, obj);
    } else {
        for (const QJsonValue& message : cache) {
            QJsonObject obj = message.toObject();
            obj.insert(QStringLiteral("cmd"), QStringLiteral("onSomethingAdded"));
            emit plugin->dataRequested(tool, obj);
        }
    }
    tool->setProperty("web_ready", true);
}

void onJsCalled(IToolPlugin* plugin, QWidget* tool, ZUVWebWidget* page, const QString& method,
                const QJsonObject& data, const QString& callbackId)
{
    qDebug() << "jsonMethodInfo: " << compact(data).left(512);
    if (method != QLatin1String("onSomethingChanged")) {
        if (plugin->m_pEventHandler) plugin->m_pEventHandler->onHandleCommonBridge(method, data, callbackId, QPointer<QWidget>(page));
        return;
    }
    QJsonObject out = data;
    if (data.contains(QLatin1String("title")))
        sendParentWidgetAttrChanged(plugin, tool, out);
    else
        out.insert(QStringLiteral("title"), propertyText(tool, PROPERTY_TITLE));
    if (!data.contains(QLatin1String("url"))) out.insert(QStringLiteral("url"), propertyText(tool, PROPERTY_URL));
    if (!data.contains(QLatin1String("touchMode")))
        out.insert(QStringLiteral("touchMode"), propertyText(tool, PROPERTY_TOUCH_MODE));
    tool->setProperty(PROPERTY_CHANGE_ON_READY, compact(data));
    emit plugin->dataSended(tool, out);
}

void recvData(IToolPlugin* plugin, QWidget* pWidget, ZUVWebWidget* page, const QJsonObject& objData)
{
    qInfo() << "recvData" << ",json:" << compact(objData).left(512);
    if (!pWidget || !page) return;
    if (objData.contains(QLatin1String("action"))) {
        const QString action = objData.value(QLatin1String("action")).toString();
        if (action.compare(QLatin1String("freelayout"), Qt::CaseInsensitive) == 0) {
            page->invokeJavaScript(QStringLiteral("onMessage"), compact(objData.value(QLatin1String("data")).toObject()));
        } else if (action.compare(QLatin1String("syncData"), Qt::CaseInsensitive) == 0) {
            emit plugin->dataSended(pWidget, data(pWidget));
        } else if (action.compare(QLatin1String("onSomethingLayoutChanged"), Qt::CaseInsensitive) == 0) {
            if (objData.contains(QLatin1String("layout")))
                page->invokeJavaScript(QStringLiteral("onSomethingLayoutChanged"),
                                       compact(objData.value(QLatin1String("layout")).toObject()));
        } else {
            page->handleReceivedData(objData);
        }
        return;
    }
    const QString type = objData.value(QLatin1String("type")).toString();
    for (const char* participant : {"join", "offline", "update"}) {
        if (type.compare(QLatin1String(participant), Qt::CaseInsensitive) == 0) {
            page->handleReceivedData(objData);
            return;
        }
    }
    if (!objData.contains(QLatin1String("data"))) return;
    const QJsonObject d = objData.value(QLatin1String("data")).toObject();

    const QString url = d.value(QLatin1String("url")).toString();
    const QString last = propertyText(pWidget, PROPERTY_URL);
    if (!url.isEmpty() && url != last) {
        // Another participant's address reaches a page that has the bridge: web and bundle pages only.
        if (isLoadableAddress(url)) {
            qInfo() << "recvData" << ",strUrlLast:" << QUrl(last).host() << ",strUrl:" << QUrl(url).host();
            page->setUrl(url);
            pWidget->setProperty(PROPERTY_URL, url);
        } else {
            qWarning() << "recvData" << "address refused, scheme" << QUrl(url).scheme().left(32);
        }
    }
    if (pWidget->property("web_ready").toBool()) {
        qInfo() << "recvData" << ",call onSomethingChanged, methodParam:" << compact(d).left(512);
        page->invokeJavaScript(QStringLiteral("onSomethingChanged"), compact(d));
    }
    QJsonArray cache = cacheOf(pWidget);
    if (d.value(QLatin1String("changeMode")).toString().compare(QLatin1String("replace"), Qt::CaseInsensitive) == 0) {
        qInfo() << "recvData" << " clear cache data";
        cache = QJsonArray();
    }
    cache.append(objData);
    pWidget->setProperty(PROPERTY_CHANGE_ON_READY, cache);

    if (!objData.contains(QLatin1String("layout"))) {
        sendParentWidgetAttrChanged(plugin, pWidget, d);
        return;
    }
    // A layout of the message places the frame; its other attributes stay.
    const auto [title, touchMode] = takeTitleAndTouchMode(pWidget, d);
    const QJsonObject l = objData.value(QLatin1String("layout")).toObject();
    emit plugin->parentWidgetAttrChanged(pWidget, title, touchMode, numberOr(l, "left"), numberOr(l, "top"),
                                         numberOr(l, "width"), numberOr(l, "height"), -1, -1, -1, -1, -1);
}

}  // namespace webpane
