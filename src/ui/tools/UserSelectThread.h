#pragma once

// Reads the user selector page's result off the main thread: the chosen users of a confirmed or
// cancelled selection. What it reads is handed back by `usersRead`; the member limit, the register
// of users being called and the invitation are the main thread's (the tool panel's).

#include <QJsonArray>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QWidget>

class UserSelectThread : public QThread {
    Q_OBJECT
public:
    UserSelectThread(QObject* parent, QString text, QString callback, QPointer<QWidget> widget);
    // Waits for a read still running: the panel that owns it may go first (the meeting ends).
    ~UserSelectThread() override;

    // The users of a result object's text ("users" as an array or as the text of one); false for
    // a text that is empty or no JSON object.
    static bool readUsers(const QString& text, QJsonArray& users);

signals:
    // ok false: the text was empty or no JSON object ("error").
    void usersRead(bool ok, QJsonArray users, QString callback, QPointer<QWidget> widget);

protected:
    void run() override;

private:
    QString m_text;
    QString m_callback;
    QPointer<QWidget> m_widget;
};
