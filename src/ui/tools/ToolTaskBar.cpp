// Minimised tool windows and the side task bar: counts, the menu, minimise and restore all, and the
// end of a window's life.
#include <QAction>
#include <QTextDocument>

#include "CustomMenu.h"
#include "MoreToolPanel.h"
#include "SideTaskbar.h"
#include "ToolPluginMgr.h"
#include "control/SkinManager.h"

namespace {

constexpr int kMenuTitleChars = 20;
// The tips plug-ins are known to show, for the translations.
[[maybe_unused]] const char* const kTips[] = {QT_TRANSLATE_NOOP("MoreToolPanel", "time up")};

bool keptOpen(const ToolFrame* frame)
{
    const QString id = frame->pluginId();
    return id == QLatin1String("camera") || id == QLatin1String("share");
}

QIcon skinIcon(const char* key)
{
    SkinManager* skins = SkinManager::Instance();
    Skin* skin = skins ? skins->GetSkin() : nullptr;
    return skin ? QIcon(skin->GetIcon(QLatin1String(key))) : QIcon();
}

}  // namespace

// A participant of a class sees only the windows that reach him as tips.
static bool seenBy(const MoreToolPanel* panel, const ToolFrame* frame)
{
    return panel->isHost() || panel->roomMode() != 2 || frame->isTipOpenType(panel->sceneName());
}

int MoreToolPanel::getMinimizedCount() const
{
    int n = 0;
    for (const auto& frame : m_toolWidgets)
        if (frame && frame->isMinimized()) ++n;
    return n;
}

int MoreToolPanel::getTipPluginCount() const
{
    int n = 0;
    for (const auto& frame : m_toolWidgets)
        if (frame && frame->isMinimized() && frame->isTipOpenType(sceneName())) ++n;
    return n;
}

void MoreToolPanel::updateTaskBarStatus()
{
    const int count = roomMode() == 2 && !isHost() ? getTipPluginCount() : getMinimizedCount();
    SideTaskbar* bar = sideTaskbar();
    if (!bar) return;
    QWidget* main = m_road.mainWindow ? m_road.mainWindow() : nullptr;
    bar->setVisible(main && !main->isHidden() && !main->isMinimized() && count > 0);
    bar->setTaskText(QString::number(count));
}

void MoreToolPanel::restoreToolWidgets(int)
{
    for (const auto& frame : m_toolWidgets)
        if (frame && frame->isMinimized() && seenBy(this, frame)) frame->activate();
    updateTaskBarStatus();
}

void MoreToolPanel::collapseAllToolWidgets()
{
    for (const auto& frame : m_toolWidgets)
        if (frame && !frame->isMinimized() && !keptOpen(frame)) frame->setMinimized();
    updateTaskBarStatus();
}

void MoreToolPanel::onShareToolWidgetMinimized()
{
    for (const auto& frame : m_toolWidgets)
        if (frame && frame->pluginId() == QLatin1String("share")) frame->triggerClicked(QStringLiteral("btnMinimize"));
}

QMenu* MoreToolPanel::makeTaskbarMenu()
{
    auto* menu = new CustomMenu(this, nullptr, -1);
    menu->setToolTipsVisible(true);
    bool anyWindow = false;
    for (auto it = m_toolWidgets.cbegin(); it != m_toolWidgets.cend(); ++it) {
        ToolFrame* frame = it->data();
        if (!frame) continue;
        anyWindow = true;
        if (!frame->isMinimized() || !seenBy(this, frame)) continue;
        const QString full = frame->windowTitle();
        const QString title = full.size() > kMenuTitleChars ? full.left(kMenuTitleChars) + QStringLiteral("...") : full;
        // A page names its own window: its "&" is no shortcut and its markup draws as typed.
        QAction* a = menu->addAction(QString(title).replace('&', QLatin1String("&&")));
        a->setProperty("id", frame->widgetId());
        a->setToolTip(Qt::convertFromPlainText(full, Qt::WhiteSpaceNormal));
    }
    menu->addSeparator();
    QAction* collapse = menu->addAction(skinIcon("IconCollapseAll"), tr("collapse all"));
    collapse->setProperty("id", QStringLiteral("collapse_all"));
    collapse->setToolTip(collapse->text());
    collapse->setEnabled(anyWindow);
    QAction* expand = menu->addAction(skinIcon("IconExpandAll"), tr("expand all"));
    expand->setProperty("id", QStringLiteral("expand_all"));
    expand->setToolTip(expand->text());
    connect(menu, &QMenu::triggered, this, &MoreToolPanel::onTaskbarMenuClicked);
    return menu;
}

void MoreToolPanel::showTaskbarMenu(const QPoint& pos)
{
    QMenu* menu = makeTaskbarMenu();
    const QSize s = menu->sizeHint();
    menu->popup(QPoint(pos.x() - s.width() - 5, pos.y() - s.height()));
}

void MoreToolPanel::onWidgetClosed(QWidget* widget)
{
    auto* frame = qobject_cast<ToolFrame*>(widget);
    if (!frame) return;
    log(2, QStringLiteral("[%1] widget id:%2").arg(QStringLiteral("onWidgetClosed"), frame->widgetId()));
    if (const auto plugin = m_registry->find(frame->pluginId()); plugin && frame->m_closeByH5 && isHost())
        plugin->closeWidget(frame->centerWidget());
    // Only this window's entry: another window may have taken its id since.
    const auto it = m_toolWidgets.find(frame->widgetId());
    if (it != m_toolWidgets.end() && it->data() == frame) m_toolWidgets.erase(it);
    updateTaskBarStatus();
    // A view its owner handed in (a camera tile, the share view) is the owner's still: closing the
    // window by its button gives it back instead of deleting it under the video area.
    if (frame->m_contentHandedIn) frame->removeCenterWidget();
    frame->deleteLater();
    openHeldBackTools();
}

void MoreToolPanel::openHeldBackTools()
{
    // A received tool held back at the HTML5 limit gets the window freed, minimised in the task
    // bar, as a received tool offered by a tip opens: its tip may have faded long since.
    while (!m_offeredPastLimit.isEmpty() && !htmlLimitReached()) {
        const auto held = m_offeredPastLimit.begin();
        const QJsonObject added = held->first;
        Layout layout = held->second;
        m_offeredPastLimit.erase(held);
        layout.minimized = true;
        if (ToolFrame* frame = openToolPlugin(added, layout))
            frame->setReloadable(frame->pluginConfig().layout.refreshable ? isHost() : false);
    }
    updateTaskBarStatus();
}

void MoreToolPanel::clearToolWidgets()
{
    log(2, QStringLiteral("[%1] in.").arg(QStringLiteral("clearToolWidgets")));
    // Held-back tools belong to the windows cleared; a tip left of one opens nothing.
    m_offeredPastLimit.clear();
    for (auto it = m_toolWidgets.begin(); it != m_toolWidgets.end();) {
        ToolFrame* frame = it->data();
        if (!frame) {
            it = m_toolWidgets.erase(it);
        } else if (!keptOpen(frame)) {
            frame->m_syncEnabled = false;
            frame->deleteLater();
            it = m_toolWidgets.erase(it);
        } else {
            ++it;
        }
    }
    updateTaskBarStatus();
    log(2, QStringLiteral("[%1] out.").arg(QStringLiteral("clearToolWidgets")));
}

void MoreToolPanel::onWidgetActived(QWidget* widget)
{
    log(3, QStringLiteral("[%1]:in.").arg(QStringLiteral("onWidgetActived")));
    if (!isHost()) return;
    for (const auto& frame : m_toolWidgets) {
        if (!frame || frame->centerWidget() != widget) continue;
        log(3, QStringLiteral("[%1]:widget id:%2").arg(QStringLiteral("onWidgetActived"), frame->widgetId()));
        frame->triggerClicked(QString());
        return;
    }
}

void MoreToolPanel::onTipsShowed(const QString& text)
{
    if (roomMode() != 2 || !m_road.toast) return;
    m_road.toast(tr(text.toUtf8().constData()));
}
