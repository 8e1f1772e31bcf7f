#pragma once

// Lets a test driver outside the process find widgets by name: when ZUV_AUTOMATION_SOCKET names a
// path, the program listens there and answers, a line of JSON for a line of JSON, where the shown
// widgets (and the items of shown menus) that match a selector lie on the screen. Nothing is
// changed through it; clicks and keys still come through the X server as a person's do.
//
// Request: {"find": "<selector>"} (add "all": true for hidden widgets too) or {"list": true}.
// A selector is a chain of parts separated by "/", each an object name or "@" and an accessible
// name or shown text (a combo box's current entry); a part matches an ancestor (not only the
// parent) of the next one.
// Answer: {"widgets": [{"name", "class", "text", "accessibleName", "x", "y", "width", "height",
// "visible", "hidden" (itself, whatever its parents), "enabled", "focus" (the keys go to it),
// "focusWithin" (to it or a widget inside it), "checked", "checkable", "icon" (a button or menu item with a
// picture), "window", "windowTitle", "popup", "dpr"}, ...]}.
// {"census": true}: {"census": {"classes": {"<class name>": <live widgets of it>, ...},
// "windows": [{"class", "name", "visible"}, ...] (every top-level widget, shown or not)}}.

#include <QObject>

class QLocalServer;
class QLocalSocket;

class AutomationProbe : public QObject {
    Q_OBJECT
public:
    // Starts listening when the environment asks for it; nullptr otherwise or on failure (logged).
    // A helper program that the main one starts (it inherits the variable) gives its own name and
    // listens beside it, at "<path>.<program>", so the two never take each other's socket.
    static AutomationProbe* startFromEnvironment(QObject* parent, const QString& program = QString());

    // The answer to one request line (exposed for its test).
    static QByteArray answer(const QByteArray& requestLine);

private:
    explicit AutomationProbe(QObject* parent);
    bool listen(const QString& path);
    void onConnection();
    void onReadable(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
};
