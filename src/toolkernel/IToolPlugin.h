#pragma once

// The contract between the meeting program and a tool plug-in: the tool's root object, its
// configuration record and the host callback. Plug-ins include only the kernel's headers.

#include <QJsonObject>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>
#include <QtPlugin>

#include "IToolEventHandler.h"

class QWidget;

class IToolPlugin : public QObject {
    Q_OBJECT
public:
    struct Config {
        // Positions and sizes are fractions of the tool area, not pixels.
        struct Layout {
            float left = 0;
            float top = 0;
            int z = 0;
            int margin = 0;
            float width = 0;
            float height = 0;
            float minWidth = 0;  // only with a positive minHeight
            float minHeight = 0;
            float maxWidth = 0;  // only with a positive maxHeight
            float maxHeight = 0;
            bool actionBarVisible = true;
            bool movable = false;
            bool scalable = false;
            bool closable = false;
            bool floatable = false;
            bool minimizable = false;
            bool maximizable = false;
            bool minimized = false;
            bool maximized = false;
            int optimalWidth = 0;
            int optimalHeight = 0;
            QString layer;
            bool refreshable = false;
            bool isCloseByH5 = false;
            int sort = 0;
        };
        // One open mode, by scene name.
        struct Mode {
            QString name;
            QString remoteOpenType;
            QString localOpenType;
            bool local = false;
        };
        struct BrowserBar {
            bool back = false;
            bool forward = false;
            bool reload = false;
            bool home = false;
            bool url = false;
            bool share = false;
            bool max = false;
        };

        int type = 1;
        int arouse = 0;
        Layout layout;
        bool enable = false;
        bool windowless = false;
        bool singleton = false;
        QString id;
        QString url;
        QString component;
        QString singletonId;
        QString description;
        QString title;
        QString icon;
        bool showInToolBox = true;
        QString dll;
        QString touchMode;
        bool local = false;
        bool h5 = false;
        QMap<QString, Mode> modes;
        QString visibleMode;
        QString category;
        QString changeMode = QStringLiteral("");  // empty, not null: it is compared and sent as text
        BrowserBar browserbar;
        QSet<QString> activeScenes;
        bool isNew = false;
    };

    using QObject::QObject;
    ~IToolPlugin() override = default;

    Config m_config;
    IToolEventHandler* m_pEventHandler = nullptr;  // not owned; the tool panel sets it
    bool m_bConnected = false;

    virtual bool init() = 0;
    virtual void unInit() = 0;
    virtual void stop() = 0;
    // The host follows the signals, not the returned widget.
    virtual QWidget* start(const QString* startJson) = 0;
    virtual QWidget* createWidget(QSize size, bool window) = 0;
    virtual QJsonObject data(QWidget* widget) = 0;
    virtual void closeWidget(QWidget* widget) = 0;
    virtual void setLocale(const QLocale& locale) = 0;
    virtual void recvData(QWidget* widget, const QJsonObject& data) = 0;

signals:
    void stoped();
    void started(QWidget* pWidget);
    void actived(QWidget* pWidget);
    void widgetShowed(QWidget* pWidget);
    void tipsShowed(const QString& strTips);
    void widgetVisibled(QWidget* pWidget, bool visiable);
    void dataSended(QWidget* pWidget, const QJsonObject& objData);
    void dataRequested(QWidget* pWidget, const QJsonObject& objData);
    // -1 in a number leaves that attribute as it is; an empty text too.
    void parentWidgetAttrChanged(QWidget* pWidget, const QString& strTitle, const QString& strTouchMode, float fX,
                                 float fY, float fWidth, float fHeight, int nResiable, int nMinimizable,
                                 int nMaximizable, int nReloadable, int nMinimized);
    void sigShareBtnEvent(QWidget* pWidget, bool bCheck);
};

#define ZUVTavora_IToolPlugin_IID "ZUVTavora_IToolPlugin_IID"
Q_DECLARE_INTERFACE(IToolPlugin, ZUVTavora_IToolPlugin_IID)
