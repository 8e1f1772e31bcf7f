#include "automation/AutomationProbe.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QTabBar>
#include <QProgressBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

namespace {

// A request line longer than this is no request of a test driver.
constexpr qsizetype kMaxRequest = 4096;

QString shownText(const QWidget* w)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (w->isWindow()) return w->windowTitle();
    return {};
}

QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

bool partMatches(const QString& part, const QString& name, const QString& accessible, const QString& text)
{
    if (part.startsWith(QLatin1Char('@'))) {
        const QString wanted = part.mid(1);
        return !wanted.isEmpty() && (accessible == wanted || withoutMnemonic(text) == wanted);
    }
    // "name@text": a widget of that name that also shows or is called so (one tile of many).
    if (const qsizetype at = part.indexOf(QLatin1Char('@')); at > 0)
        return name == part.left(at) && partMatches(part.mid(at), name, accessible, text);
    return !part.isEmpty() && name == part;
}

bool widgetMatches(const QString& part, const QWidget* w)
{
    return partMatches(part, w->objectName(), w->accessibleName(), shownText(w));
}

// `above` are the parts before the target, outermost first; each must name a widget on the way
// up from `from` (inclusive), in that order.
bool ancestorsMatch(const QStringList& above, const QWidget* from)
{
    qsizetype i = above.size() - 1;
    for (const QWidget* up = from; up && i >= 0; up = up->parentWidget()) {
        if (widgetMatches(above[i], up)) --i;
    }
    return i < 0;
}

QJsonObject describeRect(const QWidget* owner, const QRect& globalRect)
{
    const QWidget* window = owner->window();
    const qreal dpr = window->windowHandle() ? window->windowHandle()->devicePixelRatio() : 1.0;
    QJsonObject o;
    o["x"] = globalRect.x();
    o["y"] = globalRect.y();
    o["width"] = globalRect.width();
    o["height"] = globalRect.height();
    o["window"] = QString::number(window->effectiveWinId());
    // Where the program has put its window and whether the window system shows it yet (a window
    // just shown or moved may not be there yet), for a driver to tell why a click went astray.
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    o["windowX"] = origin.x();
    o["windowY"] = origin.y();
    o["exposed"] = window->windowHandle() && window->windowHandle()->isExposed();
    o["windowTitle"] = window->windowTitle();
    o["dpr"] = dpr;
    // Pop-ups and tool tips lie above every window and take no activation.
    const Qt::WindowType type = window->windowType();
    o["popup"] = type == Qt::Popup || type == Qt::ToolTip;
    return o;
}

QJsonObject describe(const QWidget* w)
{
    QJsonObject o = describeRect(w, QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    o["name"] = w->objectName();
    o["class"] = QString::fromLatin1(w->metaObject()->className());
    o["text"] = shownText(w);
    o["accessibleName"] = w->accessibleName();
    o["visible"] = w->isVisible();
    // Hidden itself, whatever its parents: a mark a hidden bar keeps for what draws it elsewhere.
    o["hidden"] = w->isHidden();
    o["enabled"] = w->isEnabled();
    // Where the keys go: the focus widget of the window that has the keyboard.
    o["focus"] = w->hasFocus();
    // The same for it or a widget inside it: an editor's frame whose text view has no name.
    const QWidget* focused = QApplication::focusWidget();
    o["focusWithin"] = w->hasFocus() || (focused && w->isAncestorOf(focused));
    const auto* b = qobject_cast<const QAbstractButton*>(w);
    o["checkable"] = b && b->isCheckable();
    o["checked"] = b && b->isChecked();
    o["icon"] = b && !b->icon().isNull();
    // Whether a label draws its text as markup (bold, a picture) rather than as the characters it holds.
    if (auto* l = qobject_cast<const QLabel*>(w))
        o["richText"] = l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    // A meter's or a slider's place, which no text shows.
    if (auto* bar = qobject_cast<const QProgressBar*>(w)) {
        o["value"] = bar->value();
        o["maximum"] = bar->maximum();
    } else if (auto* range = qobject_cast<const QAbstractSlider*>(w)) {
        o["value"] = range->value();
        o["maximum"] = range->maximum();
    }
    // A list's entries, which show only while it is open.
    if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        QJsonArray items;
        for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
        o["items"] = items;
    }
    // The states a style sheet draws (a bar button's "mute", say), which no text shows.
    QJsonObject properties;
    for (const QByteArray& name : w->dynamicPropertyNames()) {
        const QVariant v = w->property(name.constData());
        if (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::QString)
            properties[QString::fromLatin1(name)] = QJsonValue::fromVariant(v);
    }
    if (!properties.isEmpty()) o["properties"] = properties;
    return o;
}

QJsonObject describe(const QMenu* menu, const QAction* a)
{
    const QRect local = menu->actionGeometry(const_cast<QAction*>(a));
    QJsonObject o = describeRect(menu, QRect(menu->mapToGlobal(local.topLeft()), local.size()));
    o["name"] = a->objectName();
    o["class"] = QStringLiteral("QAction");
    o["text"] = withoutMnemonic(a->text());
    o["accessibleName"] = QString();
    o["visible"] = a->isVisible();
    o["enabled"] = a->isEnabled();
    o["checkable"] = a->isCheckable();
    o["checked"] = a->isChecked();
    o["icon"] = !a->icon().isNull();
    return o;
}

// A tab of a tab bar, which is no widget either: the bar stands as its parent; "checked" is the
// current tab.
QJsonObject describe(const QTabBar* bar, int index)
{
    const QRect local = bar->tabRect(index);
    QJsonObject o = describeRect(bar, QRect(bar->mapToGlobal(local.topLeft()), local.size()));
    o["name"] = QString();
    o["class"] = QStringLiteral("QTabBar::tab");
    o["text"] = withoutMnemonic(bar->tabText(index));
    o["accessibleName"] = QString();
    o["visible"] = bar->isTabVisible(index);
    o["enabled"] = bar->isTabEnabled(index);
    o["checkable"] = true;
    o["checked"] = bar->currentIndex() == index;
    return o;
}

QJsonArray find(const QString& selector, bool hiddenToo)
{
    QJsonArray found;
    QStringList parts = selector.split(QLatin1Char('/'));
    const QString last = parts.takeLast();
    if (last.isEmpty()) return found;
    for (QWidget* w : QApplication::allWidgets()) {
        if (!hiddenToo && !w->isVisible()) continue;
        if (widgetMatches(last, w) && ancestorsMatch(parts, w->parentWidget())) found.append(describe(w));
        if (auto* bar = qobject_cast<QTabBar*>(w); bar && bar->isVisible() && ancestorsMatch(parts, bar)) {
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i) && partMatches(last, QString(), QString(), bar->tabText(i)))
                    found.append(describe(bar, i));
        }
        // The items of a shown menu are actions, not widgets: the menu stands as their parent.
        auto* menu = qobject_cast<QMenu*>(w);
        if (!menu || !menu->isVisible() || !ancestorsMatch(parts, menu)) continue;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            if (partMatches(last, a->objectName(), QString(), a->text())) found.append(describe(menu, a));
        }
    }
    return found;
}

QJsonArray listNamed()
{
    QJsonArray all;
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->isVisible() && (!w->objectName().isEmpty() || !w->accessibleName().isEmpty())) all.append(describe(w));
    }
    return all;
}

QJsonArray shownMenus()
{
    QJsonArray all;
    for (QWidget* w : QApplication::allWidgets())
        if (qobject_cast<QMenu*>(w) && w->isVisible()) all.append(describe(w));
    return all;
}

// Every live widget counted by its class, and the top-level windows, shown or not: what a driver
// compares across meetings to see that none of them outlives its own.
QJsonObject census()
{
    QHash<QString, int> counted;
    for (const QWidget* w : QApplication::allWidgets()) ++counted[QString::fromLatin1(w->metaObject()->className())];
    QJsonObject classes;
    for (auto it = counted.cbegin(); it != counted.cend(); ++it) classes[it.key()] = it.value();
    QJsonArray windows;
    for (const QWidget* w : QApplication::topLevelWidgets())
        windows.append(QJsonObject{{"class", QString::fromLatin1(w->metaObject()->className())},
                                   {"name", w->objectName()},
                                   {"visible", w->isVisible()}});
    return QJsonObject{{"classes", classes}, {"windows", windows}};
}

}  // namespace

AutomationProbe::AutomationProbe(QObject* parent) : QObject(parent) {}

AutomationProbe* AutomationProbe::startFromEnvironment(QObject* parent, const QString& program)
{
    QString path = qEnvironmentVariable("ZUV_AUTOMATION_SOCKET");
    if (path.isEmpty()) return nullptr;
    if (!program.isEmpty()) path += QLatin1Char('.') + program;
    auto* probe = new AutomationProbe(parent);
    if (!probe->listen(path)) {
        delete probe;
        return nullptr;
    }
    return probe;
}

bool AutomationProbe::listen(const QString& path)
{
    m_server = new QLocalServer(this);
    // Only this user may ask; the path lies in the test's own folder.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QFile::remove(path);
    if (!m_server->listen(path)) {
        qWarning("automation probe: cannot listen on %s: %s", qPrintable(path), qPrintable(m_server->errorString()));
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &AutomationProbe::onConnection);
    return true;
}

void AutomationProbe::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadable(socket); });
    }
}

void AutomationProbe::onReadable(QLocalSocket* socket)
{
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMaxRequest + 1);
        socket->write(answer(line.trimmed()));
        socket->write("\n");
    }
    if (socket->bytesAvailable() > kMaxRequest) {
        socket->write("{\"error\":\"request too long\"}\n");
        socket->disconnectFromServer();
    }
}

QByteArray AutomationProbe::answer(const QByteArray& requestLine)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(requestLine, &error);
    QJsonObject reply;
    if (!doc.isObject()) {
        reply["error"] = QStringLiteral("not a JSON object");
    } else if (doc.object().value("list").toBool()) {
        reply["widgets"] = listNamed();
    } else if (doc.object().value("menus").toBool()) {
        reply["widgets"] = shownMenus();
    } else if (doc.object().value("census").toBool()) {
        reply["census"] = census();
    } else if (doc.object().value("find").isString()) {
        reply["widgets"] = find(doc.object().value("find").toString(), doc.object().value("all").toBool());
    } else {
        reply["error"] = QStringLiteral("expected \"find\", \"list\", \"menus\" or \"census\"");
    }
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}
