#include "CustomMessageRouter.h"

CustomMessageRoute CustomMessageRouter::route(const QString& senderId, const QJsonObject& message) const
{
    using Target = CustomMessageRoute::Target;
    CustomMessageRoute r;
    if (senderId.isEmpty()) return r;
    const QString to = message.value(QStringLiteral("to")).toString();
    const QString action = message.value(QStringLiteral("action")).toString();
    QJsonObject data = message.value(QStringLiteral("data")).toObject();
    r.id = data.value(QStringLiteral("id")).toString();
    r.component = data.value(QStringLiteral("component")).toString();
    auto same = [](const QString& a, const char* b) {
        return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    // Pages and tools act on these messages; a sender who is not in the meeting has no say. A
    // reloaded question page is given the room's questions again, each from its asker: one who has
    // left since still asked it (the conference names him by the user id he had).
    const bool question = !same(action, "notification") && same(r.id, "qa_id") && same(r.component, "qa");
    if (!question && !isParticipant(senderId)) return r;
    if (to == QLatin1String("others") && senderId == selfUserId()) return r;
    // One addressed to another user came to all because he had gone when it was sent: not ours to act on.
    const bool toEveryone = to.isEmpty() || to.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0 ||
                            to.compare(QLatin1String("others"), Qt::CaseInsensitive) == 0;
    if (!toEveryone && to.compare(selfUserId(), Qt::CaseInsensitive) != 0) return r;

    QJsonObject whole = message;
    whole.insert(QStringLiteral("senderId"), senderId);
    data.insert(QStringLiteral("senderId"), senderId);
    if (same(action, "notification")) {
        r.target = Target::Notification;
        r.payload = whole;
    } else if (same(r.id, "qa_id")) {
        if (!same(r.component, "qa")) return r;
        r.target = Target::Question;
        r.payload = data;
    } else if (same(r.id, "chat_id")) {
        // The chat page's messages: for the chat page only, never a tool of that id.
        if (!same(r.component, "chat")) return r;
        r.target = Target::Chat;
        r.payload = data;
    } else if (same(r.id, "cloud_drive_id")) {
        r.target = Target::CloudDrive;
        r.payload = data;
    } else if (hasWebWindow(r.id)) {
        r.target = Target::WebWindow;
        r.payload = data;
    } else {
        r.target = Target::Tool;
        r.payload = whole;
    }
    return r;
}
