/*
 * Parses a selection's text on a worker thread and signals the outcome once; the callback name and
 * widget are only carried through, so the receiver can tell where the result belongs.
 */
#include "UserSelectThread.h"

#include <QJsonDocument>
#include <QJsonObject>

UserSelectThread::UserSelectThread(QObject* parent, QString text, QString callback, QPointer<QWidget> widget)
    : QThread(parent), m_text(std::move(text)), m_callback(std::move(callback)), m_widget(std::move(widget))
{
}

UserSelectThread::~UserSelectThread()
{
    // A thread object destroyed while it runs ends the whole program.
    wait();
}

bool UserSelectThread::readUsers(const QString& text, QJsonArray& users)
{
    if (text.isEmpty()) return false;
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    if (o.isEmpty()) return false;
    const QJsonValue v = o.value(QLatin1String("users"));
    if (v.isArray())
        users = v.toArray();
    else if (v.isString())
        users = QJsonDocument::fromJson(v.toString().toUtf8()).array();
    // A missing "users" still counts as read: {"a":1} gives true and no users, while {} gives
    // false.
    return true;
}

void UserSelectThread::run()
{
    QJsonArray users;
    const bool ok = readUsers(m_text, users);
    emit usersRead(ok, users, m_callback, m_widget);
}
