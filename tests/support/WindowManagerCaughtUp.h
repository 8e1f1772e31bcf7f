#pragma once

// Waits for the window manager to have handled every request this program made before: its moves,
// resizes, raises and maps. The manager takes events in the order they were made, so a request for
// the frame extents of a window of our own, never mapped, comes after the earlier ones; it answers
// by setting them on that window. Its reports of our windows' places come before that answer, and
// the program has handled them when this returns. Qt's own X connection carries the request, so it
// follows Qt's requests.

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zuv::test {

inline xcb_atom_t internedAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

inline bool windowManagerCaughtUp(int ms = 20000)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return false;
    xcb_connection_t* c = x11->connection();
    struct Answer : QAbstractNativeEventFilter {
        xcb_window_t window = 0;
        xcb_atom_t extents = XCB_ATOM_NONE;
        bool seen = false;
        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
        {
            if (type != "xcb_generic_event_t") return false;
            auto* event = static_cast<xcb_generic_event_t*>(message);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (change->window == window && change->atom == extents) seen = true;
            }
            return false;
        }
    } answer;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    answer.window = xcb_generate_id(c);
    answer.extents = internedAtom(c, "_NET_FRAME_EXTENTS");
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, answer.window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    qApp->installNativeEventFilter(&answer);
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = answer.window;
    ask.type = internedAtom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, false, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    for (QDeadlineTimer until(ms); !answer.seen && !until.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    qApp->removeNativeEventFilter(&answer);
    xcb_destroy_window(c, answer.window);
    xcb_flush(c);
    QCoreApplication::processEvents();
    return answer.seen;
}

}  // namespace zuv::test
