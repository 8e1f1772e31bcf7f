#include "WebPaneTool.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cmath>

#include "BrowserDialog.h"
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

// The page of a tool widget: the widget itself or the browser window's page.
ZUVWebWidget* pageOf(QWidget* w)
{
    if (auto* page = qobject_cast<ZUVWebWidget*>(w)) return page;
    if (auto* dialog = qobject_cast<BrowserDialog*>(w)) return dialog->webWidget();
    return nullptr;
}

}  // namespace

bool WebPaneTool::init() { return true; }
void WebPaneTool::unInit() {}
void WebPaneTool::stop() {}
void WebPaneTool::setLocale(const QLocale&) {}

bool WebPaneTool::isLoadableAddress(const QString& url)
{
    if (url.startsWith(QLatin1Char('/'))) return !url.startsWith(QLatin1String("//"));
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !parsed.host().isEmpty();
}

QSize WebPaneTool::startSize(const QString& text, bool* osr) const
{
    const QJsonObject o = startObject(text);
    if (osr) *osr = !(o.contains(QLatin1String("PluginId")) &&
                      o.value(QLatin1String("PluginId")).toString() == QLatin1String("cloud_drive_id"));
    if (o.isEmpty()) return QSize(0, 0);
    return QSize(sizeOf(o.value(QLatin1String("width")).toDouble(), o.value(QLatin1String("parentWidth")).toInt(), 9),
                 sizeOf(o.value(QLatin1String("height")).toDouble(), o.value(QLatin1String("parentHeight")).toInt(), 38));
}

QVariantMap WebPaneTool::startArguments(const QString& text) const
{
    bool osr = true;
    const QSize size = startSize(text, &osr);
    return {{QStringLiteral("size"), size}, {QStringLiteral("osr"), osr}};
}

QWidget* WebPaneTool::start(const QString* pstrCmd)
{
    if (!pstrCmd) {
        QWidget* w = createWidget(QSize(0, 0), true);
        emit widgetShowed(w);
        emit started(w);
        return w;
    }
    const QJsonObject o = startObject(*pstrCmd);
    bool osr = true;
    const QSize size = startSize(*pstrCmd, &osr);
    QWidget* w = createWidget(size, osr);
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
            if (auto* dialog = qobject_cast<BrowserDialog*>(w)) dialog->setUrl(url);
        }
        emit widgetShowed(w);
        sendParentWidgetAttrChanged(w, o);
    }
    emit started(w);
    return w;
}

QWidget* WebPaneTool::createWidget(QSize, bool)
{
    QString none;
    auto* window = new BrowserDialog(none, nullptr);
    window->setAttribute(Qt::WA_MouseTracking);
    ZUVWebWidget* page = window->webWidget();
    page->setBridgeMethodType(1);
    page->setReopenEnable(true);
    page->setWebCtrlComponent(QStringLiteral("h5"));
    page->m_pEventHandler = m_pEventHandler;
    window->setProperty("web_ready", false);
    QPointer<BrowserDialog> guarded(window);
    connect(window, &BrowserDialog::sigShareBtnEvent, this,
            [this, guarded](bool checked) { emit sigShareBtnEvent(guarded, checked); });
    connect(page, &ZUVWebWidget::sigReady, this, [this, guarded](const QJsonObject&) {
        if (guarded) onReady(guarded);
    });
    connect(page, &ZUVWebWidget::sigJsCalled, this,
            [this, guarded](const QString& method, const QJsonObject& data, const QString& callbackId) {
                if (guarded) onJsCalled(guarded, guarded->webWidget(), method, data, callbackId);
            });
    return window;
}

QJsonObject WebPaneTool::data(QWidget* pWidget)
{
    if (!pWidget) return {};
    return {{QStringLiteral("title"), propertyText(pWidget, PROPERTY_TITLE)},
            {QStringLiteral("touchMode"), propertyText(pWidget, PROPERTY_TOUCH_MODE)},
            {QStringLiteral("url"), propertyText(pWidget, PROPERTY_URL)}};
}

void WebPaneTool::closeWidget(QWidget* pWidget)
{
    if (ZUVWebWidget* page = pageOf(pWidget)) page->invokeRemovedJS();
}

void WebPaneTool::sendParentWidgetAttrChanged(QWidget* widget, const QJsonObject& json)
{
    const QString title = json.value(QLatin1String("title")).toString();
    if (!title.isEmpty()) {
        widget->setWindowTitle(title);
        widget->setProperty(PROPERTY_TITLE, title);
    }
    const QString touchMode = json.value(QLatin1String("touchMode")).toString();
    if (!touchMode.isEmpty()) widget->setProperty(PROPERTY_TOUCH_MODE, touchMode);
    emit parentWidgetAttrChanged(widget, title, touchMode, numberOr(json, "x"), numberOr(json, "y"),
                                 numberOr(json, "width"), numberOr(json, "height"), flagOr(json, "resizable"),
                                 flagOr(json, "minimizable"), flagOr(json, "maximizable"),
                                 flagOr(json, "reloadable"), flagOr(json, "minimized"));
}

void WebPaneTool::onReady(QWidget* tool)
{
    const QJsonArray cache = cacheOf(tool);
    if (cache.isEmpty()) {
        QJsonObject obj = data(tool);
        obj.insert(QStringLiteral("cmd"), QStringLiteral("onSomethingAdded"));
        emit dataRequested(tool, obj);
    } else {
        for (const QJsonValue& message : cache) {
            QJsonObject obj = message.toObject();
            obj.insert(QStringLiteral("cmd"), QStringLiteral("onSomethingAdded"));
            emit dataRequested(tool, obj);
        }
    }
    tool->setProperty("web_ready", true);
}

void WebPaneTool::onJsCalled(QWidget* tool, ZUVWebWidget* page, const QString& method, const QJsonObject& data,
                             const QString& callbackId)
{
    qDebug() << "jsonMethodInfo: " << compact(data).left(512);
    if (method != QLatin1String("onSomethingChanged")) {
        if (m_pEventHandler) m_pEventHandler->onHandleCommonBridge(method, data, callbackId, QPointer<QWidget>(page));
        return;
    }
    QJsonObject out = data;
    if (data.contains(QLatin1String("title")))
        sendParentWidgetAttrChanged(tool, out);
    else
        out.insert(QStringLiteral("title"), propertyText(tool, PROPERTY_TITLE));
    if (!data.contains(QLatin1String("url"))) out.insert(QStringLiteral("url"), propertyText(tool, PROPERTY_URL));
    if (!data.contains(QLatin1String("touchMode")))
        out.insert(QStringLiteral("touchMode"), propertyText(tool, PROPERTY_TOUCH_MODE));
    tool->setProperty(PROPERTY_CHANGE_ON_READY, compact(data));
    emit dataSended(tool, out);
}

void WebPaneTool::recvData(QWidget* pWidget, const QJsonObject& objData)
{
    qInfo() << "recvData" << ",json:" << compact(objData).left(512);
    // The browser window passes events on to its page; its own properties stay on the window.
    ZUVWebWidget* page = pageOf(pWidget);
    if (!page) return;
    if (objData.contains(QLatin1String("action"))) {
        const QString action = objData.value(QLatin1String("action")).toString();
        if (action.compare(QLatin1String("freelayout"), Qt::CaseInsensitive) == 0) {
            page->invokeJavaScript(QStringLiteral("onMessage"), compact(objData.value(QLatin1String("data")).toObject()));
        } else if (action.compare(QLatin1String("syncData"), Qt::CaseInsensitive) == 0) {
            emit dataSended(pWidget, data(pWidget));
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

    const QString title = d.value(QLatin1String("title")).toString();
    if (!title.isEmpty()) {
        pWidget->setWindowTitle(title);
        pWidget->setProperty(PROPERTY_TITLE, title);
    }
    const QString touchMode = d.value(QLatin1String("touchMode")).toString();
    if (!touchMode.isEmpty()) pWidget->setProperty(PROPERTY_TOUCH_MODE, touchMode);
    if (objData.contains(QLatin1String("layout"))) {
        const QJsonObject l = objData.value(QLatin1String("layout")).toObject();
        emit parentWidgetAttrChanged(pWidget, title, touchMode, numberOr(l, "left"), numberOr(l, "top"),
                                     numberOr(l, "width"), numberOr(l, "height"), -1, -1, -1, -1, -1);
    } else {
        emit parentWidgetAttrChanged(pWidget, title, touchMode, numberOr(d, "x"), numberOr(d, "y"),
                                     numberOr(d, "width"), numberOr(d, "height"), flagOr(d, "resizable"),
                                     flagOr(d, "minimizable"), flagOr(d, "maximizable"), flagOr(d, "reloadable"),
                                     flagOr(d, "minimized"));
    }
}
