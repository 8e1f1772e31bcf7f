// The call invitation's user selector: its page in a dialog, the page's result read on a worker,
// then on the main thread the member limit, the register of users being called and the invitation.
#include <QApplication>
#include <QJsonDocument>

#include "MeetingDialog.h"
#include "MoreToolPanel.h"
#include "UserSelectThread.h"
#include "ZUVWebWidget.h"
#include "util/Utils.h"

namespace {

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A chosen user's id: a positive whole number, or its decimal text (a page's number loses the
// digits of a large 64-bit id); 0 for anything else, which names nobody.
qint64 uidOf(const QJsonValue& user)
{
    // Text must parse as a whole: "42" gives 42, "42x" fails and ends as 0. A JSON number that is
    // not whole, such as 12.5, or a missing key falls back to 0 in toInteger.
    const QJsonValue v = user.toObject().value(QLatin1String("uid"));
    bool ok = false;
    const qint64 uid = v.isString() ? v.toString().toLongLong(&ok) : v.toInteger(0);
    return (v.isString() && !ok) || uid < 0 ? 0 : uid;
}

}  // namespace

void MoreToolPanel::showUserSelector()
{
    QWidget* main = m_road.mainWindow ? m_road.mainWindow() : nullptr;
    const QString warning = QApplication::translate("QApplication", "Warning");
    if (m_road.meetingLocked && m_road.meetingLocked()) {
        if (!isHost()) {
            if (m_road.ask) m_road.ask(main, warning, tr("IDS_ASK_HOST_UNLOCK_BEFORE_INVITE"), false);
            return;
        }
        // Without an ask function the host counts as having declined: the meeting stays locked and
        // no dialog opens.
        if (!m_road.ask || !m_road.ask(main, warning, tr("IDS_CONFIRM_UNLOCK_BEFORE_INVITE"), true)) return;
        if (m_road.unlockMeeting) m_road.unlockMeeting();
    }
    // A first check, before a page is loaded for nothing. inviteSelected counts again, since the
    // number chosen is known only then.
    if (m_road.memberFull && m_road.memberFull()) return;
    if (!m_userSelector) {
        auto* page = new ZUVWebWidget(nullptr, QString(), QString(), QSize(720, 640));
        page->setWebCtrlId(QStringLiteral("user_selector_id"));
        page->setWebCtrlComponent(QStringLiteral("user_selector"));
        page->loadUrl((m_road.marketServer ? m_road.marketServer() : QString()) + QStringLiteral("/#/user-selector"));
        auto* dialog = new MeetingDialog(page, tr("UserSelector"), main, true);
        m_userSelector = dialog;
        dialog->setCloudDriveWndStyle();
        // Closing the dialog deletes it; onUserSelectFinished reads this attribute so as not to
        // ask for the deletion a second time.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &MeetingDialog::Reload, page, &ZUVWebWidget::reload);
        // The connection's context is the panel, not the page, so the page is held weakly: the
        // lambda does nothing once it has been deleted.
        QPointer<ZUVWebWidget> guarded(page);
        connect(page, &ZUVWebWidget::sigJsCalled, this,
                [this, guarded](const QString& method, const QJsonObject& data, const QString& callbackId) {
                    if (!guarded) return;
                    if (method.compare(QLatin1String("postMessage"), Qt::CaseInsensitive) == 0) {
                        handleUserSelect(method, data, callbackId, guarded.data());
                    } else if (m_road.bridge) {
                        // The dispatcher answers what it cannot handle itself: one answer per call.
                        m_road.bridge(method, data, callbackId, guarded.data());
                    } else if (m_road.refusePage) {
                        m_road.refusePage(callbackId, guarded.data());
                    }
                });
        dialog->resize(QSize(720, 640));
    }
    m_userSelector->show();
    setDialogCenter(m_userSelector, main);
}

bool MoreToolPanel::handleUserSelect(const QString&, const QJsonObject& data, const QString& callback, QWidget* widget)
{
    // Ids and keys only: the result names people.
    qInfo() << "handleUserSelect" << ",keys:" << data.keys();
    const QString id = data.value(QLatin1String("id")).toString();
    if (id.compare(QLatin1String("user_selector"), Qt::CaseInsensitive) != 0) {
        log(2, QStringLiteral("[%1],not user_selector:%2.").arg(QStringLiteral("handleUserSelect"), id.left(64)));
        return false;
    }
    if (!data.contains(QLatin1String("data"))) {
        log(2, QStringLiteral("[%1],no data contains.").arg(QStringLiteral("handleUserSelect")));
        return false;
    }
    const QJsonObject result = data.value(QLatin1String("data")).toObject();
    const QString key = result.value(QLatin1String("key")).toString();
    if (key.compare(QLatin1String("@selector/confirm"), Qt::CaseInsensitive) != 0 &&
        key.compare(QLatin1String("@selector/cancel"), Qt::CaseInsensitive) != 0) {
        // Refused at once, yet the return is true: the message was meant for the selector, and no
        // worker is started that could answer it.
        if (m_road.refusePage) m_road.refusePage(callback, widget);
        return true;
    }
    auto* worker = new UserSelectThread(this, compact(result), callback, widget);
    // With the panel as context, a signal emitted on the worker's thread is queued to the panel's
    // own, so the invitation and the dialog are handled there. A failed read skips inviteSelected
    // and passes "error" on.
    connect(worker, &UserSelectThread::usersRead, this,
            [this](bool ok, const QJsonArray& users, const QString& cb, QPointer<QWidget> page) {
                onUserSelectFinished(ok ? inviteSelected(users) : QStringLiteral("error"), cb, page);
            });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    return true;
}

// Returns an empty string when done and "memberfull" when the limit would be passed. The first
// pass only collects and counts, the second registers, so a selection over the limit marks nobody
// as being called and sends no invitation.
QString MoreToolPanel::inviteSelected(const QJsonArray& users)
{
    const QString self = m_road.selfInviteeId ? m_road.selfInviteeId() : QString();
    const qint64 selfId = self.toLongLong();
    QList<qint64> list;
    int skipped = 0;
    for (const QJsonValue& u : users) {
        const qint64 uid = uidOf(u);
        if (uid == 0)
            ++skipped;
        else if (uid != selfId)
            list.append(uid);
    }
    if (skipped > 0)
        log(2, QStringLiteral("[%1],users without an id skipped:%2.").arg(QStringLiteral("run")).arg(skipped));
    auto count = [](const std::function<int()>& f, int otherwise) { return f ? f() : otherwise; };
    // Users still being called count as if they had joined. With 20 present, 5 being called and a
    // limit of 32, choosing 7 makes 32 and passes; choosing 8 makes 33 and is turned down.
    if (count(m_road.participantCount, 0) + count(m_road.callingCount, 0) + list.size() >
        count(m_road.maxMembers, 32))
        return QStringLiteral("memberfull");
    for (const QJsonValue& u : users) {
        const QJsonObject user = u.toObject();
        const qint64 uid = uidOf(u);
        if (uid == 0 || uid == selfId) continue;
        // Built from the parsed number, so 42 and "42" from a page give the same key.
        const QString key = QString::number(uid);
        if (m_road.isCalling && !m_road.isCalling(key) && m_road.addCalling)
            m_road.addCalling(key, user.value(QLatin1String("name")).toString(),
                              user.value(QLatin1String("avatarUrl")).toString());
    }
    // With only oneself chosen the list is empty: nothing is sent, yet the result counts as
    // success and the dialog closes.
    if (!list.isEmpty() && m_road.invite) m_road.invite(list);
    log(2, QStringLiteral("[%1],list size:%2.").arg(QStringLiteral("run")).arg(list.size()));
    return QString();
}

// The page is answered first, while it still exists. "memberfull" is not refused and keeps the
// dialog open, so the user can choose fewer; "error" is refused and the dialog closes all the
// same.
void MoreToolPanel::onUserSelectFinished(const QString& result, const QString& callback, QPointer<QWidget> widget)
{
    // A bad result is refused, not confirmed.
    if (m_road.answerPage) m_road.answerPage(callback, widget, result != QLatin1String("error"));
    log(2, QStringLiteral("[%1],result:%2.").arg(QStringLiteral("operator()"), result));
    if (result == QLatin1String("memberfull")) {
        const QString text = tr("MemberNumOverMax");
        if (m_road.ask) m_road.ask(m_userSelector, QApplication::translate("QApplication", "Warning"), text, false);
        return;
    }
    if (widget) {
        QWidget* top = widget->window();
        // Read before close(), which sets off the deletion of a window that has this attribute;
        // top is not touched after that.
        const bool deletes = top->testAttribute(Qt::WA_DeleteOnClose);
        top->close();
        if (!deletes) top->deleteLater();
    }
}
