#pragma once

// What the three classroom tools on a web application share (exercise, roll call, buzzer): the
// teacher's copy opens the application's teacher page, announces the tool with one business item
// and sends the page's changes; every other copy opens the student page with the lesson code the
// announcement carried. Each widget keeps its state in properties; the flags describe the widget
// made last. Compiled into each of those plug-ins.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include "IToolPlugin.h"

extern const char* const PROPERTY_LESSONCODE;
extern const char* const PROPERTY_MESSAGE_DATA;

class ZUVWebWidget;

class PortalTool : public IToolPlugin {
    Q_OBJECT
public:
    // How one tool of the family differs from the others.
    struct Flavour {
        const char* settingsGroup;  // in MeetConfig.ini; null: the page is on the meeting-tools server
        const char* itemsProperty;
        const char* eventName;
        int bridgeMethodType;
        bool closableOnStart;
        bool historySync;  // a replayed announcement is told apart from a new one
        bool infoLog;      // the page's calls and the host's messages logged at info level
    };

    explicit PortalTool(const Flavour& flavour, QObject* parent = nullptr);

    QString teacherPreUrl, studentPreUrl, teacherProUrl, studentProUrl;
    QString teacherUrl, studentUrl;
    bool isHost = false;
    bool loadReady = false;

    // The address's own encoding of a value: every UTF-8 byte outside RFC 3986's unreserved
    // characters as "%XX" with upper-case digits.
    Q_INVOKABLE static QString encoded(const QString& value);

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
    // Works out the widget's page address and loads it.
    void getToken(QWidget* pWidget);

private:
    void portalAddress(ZUVWebWidget* page);
    void meetingToolsAddress(ZUVWebWidget* page);
    void onReady(ZUVWebWidget* page, const QJsonObject& data);
    void onJsCalled(ZUVWebWidget* page, const QString& method, const QJsonObject& data, const QString& callbackId);
    QJsonArray items(const QWidget* w) const;
    void setItems(QWidget* w, const QJsonArray& items) const;
    void clearItems(QWidget* w) const;
    void appendItems(QWidget* w, const QJsonArray& more) const;
    QJsonObject layoutObject() const;
    void takeLesson(QWidget* w, const QJsonObject& message) const;

    Flavour m_flavour;
};
