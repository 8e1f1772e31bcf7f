#include "ChatOverlayView.h"

#include <QApplication>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegion>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "ChatMsgItem.h"
#include "ChatTooltip.h"
#include "ReloadStyleSheet.h"

namespace {
QString text(const char* source) { return QApplication::translate("QApplication", source); }

// The width a bar button takes once laid out: its current width can still be the one from
// before the style sheet or the language changed, which would cut its text.
int buttonWidth(QWidget* button)
{
    button->ensurePolished();
    return qBound(button->minimumWidth(), button->sizeHint().width(), button->maximumWidth());
}

// The width the input needs to show `text` whole, with its frame, margins and style-sheet padding.
int inputWidthFor(QLineEdit* edit, const QString& text)
{
    edit->ensurePolished();
    QStyle* style = edit->style();
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins(), contents = edit->contentsMargins();
    // 2 px on each side is the line edit's own inner margin; 1 more for the cursor.
    const int inner = edit->fontMetrics().horizontalAdvance(text) + 2 * 2 + 1 + margins.left() + margins.right() +
                      contents.left() + contents.right();
    return style->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, edit->height()), edit).width();
}
}  // namespace

void ChatOverlayViewClass::setupUi(QWidget* bar)
{
    if (bar->objectName().isEmpty()) bar->setObjectName(QStringLiteral("ChatOverlayViewClass"));
    bar->resize(383, 30);
    verticalLayout = new QVBoxLayout(bar);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    frameInput = new QFrame(bar);
    frameInput->setObjectName(QStringLiteral("frameInput"));
    frameInput->setProperty("isMac", true);
    horizontalLayout = new QHBoxLayout(frameInput);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->setSizeConstraint(QLayout::SetFixedSize);
    toolButtonHide = new QToolButton(frameInput);
    toolButtonHide->setObjectName(QStringLiteral("toolButtonHide"));
    toolButtonHide->setCheckable(true);
    toolButtonHide->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    toolButtonHide->setCursor(Qt::PointingHandCursor);
    toolButtonHide->setProperty("hidden", false);
    horizontalLayout->addWidget(toolButtonHide);
    lineEdit = new QLineEdit(frameInput);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lineEdit->setMaxLength(500);
    lineEdit->setFixedWidth(80);
    horizontalLayout->addWidget(lineEdit, 1);
    line = new QLabel(frameInput);
    line->setObjectName(QStringLiteral("line"));
    horizontalLayout->addWidget(line);
    toolButtonSend = new QToolButton(frameInput);
    toolButtonSend->setObjectName(QStringLiteral("toolButtonSend"));
    toolButtonSend->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    horizontalLayout->addWidget(toolButtonSend);
    verticalLayout->addWidget(frameInput);
    toolButtonSend->setText(text("Send"));
    lineEdit->setPlaceholderText(text("Say something..."));
    QMetaObject::connectSlotsByName(bar);
}

ChatOverlayView::ChatOverlayView(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
    setFixedSize(340, 32);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_StyledBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAttribute(Qt::WA_MacAlwaysShowToolWindow, true);
    ui.toolButtonSend->setText(text("Send"));
    ui.lineEdit->setPlaceholderText(text("Say something..."));
    fitInput(ui.lineEdit->hasFocus());
    ui.lineEdit->installEventFilter(this);
    m_tip = new ChatTooltip(this);
    m_tip->setTipText(text("No more than 500 characters"));
    m_tip->installEventFilter(this);
    m_tip->hide();
    ui.toolButtonHide->setCursor(Qt::PointingHandCursor);
    ui.toolButtonHide->setProperty("hidden", false);
    setProperty("isMac", true);
    ui.frameInput->setProperty("isMac", true);
    m_repositionTimer.setInterval(1000);
    connect(&m_repositionTimer, &QTimer::timeout, this, &ChatOverlayView::p_repositionMessages);
    m_repositionTimer.start();
}

ChatOverlayView::~ChatOverlayView()
{
    if (m_tip) m_tip->hide();
    m_repositionTimer.stop();
    // The bubbles are windows of their own: they go with the bar.
    qDeleteAll(m_messages);
}

void ChatOverlayView::handleReceivedData(const QJsonObject& event)
{
    if (event.contains(QLatin1String("messages"))) {
        for (const QJsonValue& v : event.value(QLatin1String("messages")).toArray()) {
            const QJsonObject m = v.toObject();
            if (m.isEmpty()) continue;
            showChatMsg(m.value(QLatin1String("time")).toString(),
                        m.value(QLatin1String("sender")).toObject().value(QLatin1String("name")).toString(),
                        m.value(QLatin1String("content")).toString());
        }
        return;
    }
    if (!event.contains(QLatin1String("chatMute"))) return;
    const bool muted = event.value(QLatin1String("chatMute")).toBool();
    ui.lineEdit->setEnabled(!muted);
    ui.toolButtonSend->setEnabled(!muted);
    // What the user was typing stays, greyed, to be sent once he may write again.
    if (muted) {
        ui.lineEdit->setPlaceholderText(text("You have been muted"));
    } else {
        ui.lineEdit->setPlaceholderText(text("Say something..."));
    }
    fitInput(ui.lineEdit->hasFocus());
    p_updateRect();
}

int ChatOverlayView::focusedInputWidth() const
{
    return 310 - buttonWidth(ui.toolButtonHide) - buttonWidth(ui.toolButtonSend);
}

void ChatOverlayView::fitInput(bool hasFocus)
{
    // Focused, the input takes the bar's whole width; else it is as wide as its hint needs (at
    // least 80): a hint cut to "You have ..." would not tell a muted user why he cannot write.
    const int focused = focusedInputWidth();
    const int width = hasFocus
                          ? focused
                          : qBound(80, inputWidthFor(ui.lineEdit, ui.lineEdit->placeholderText()), focused);
    ui.lineEdit->setFixedWidth(width);
}

void ChatOverlayView::showChatMsg(const QString& key, const QString& name, const QString& content)
{
    // Chat content is a participant's own: the log names the key and the size.
    qInfo() << "showChatMsg" << "strId:" << key << ",text:" << content.size() << "characters";
    ChatMsgItem* item = nullptr;
    for (ChatMsgItem* m : std::as_const(m_messages)) {
        if (m->getMsgId() == key) {
            item = m;
            break;
        }
    }
    if (!item) {
        if (m_messages.size() >= 6) {
            ChatMsgItem* oldest = m_messages.takeFirst();
            oldest->close();
            delete oldest;
        }
        item = new ChatMsgItem(nullptr);
        item->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        item->showOnlyTheText();
        item->setAttribute(Qt::WA_ShowWithoutActivating);
        ReloadStyleSheet(item, QStringLiteral(":/resource/ChatMsgItem.qss"));
        m_messages.append(item);
        connect(item, &ChatMsgItem::closed, this, [this, item] {
            if (m_messages.removeOne(item)) item->deleteLater();
        });
    }
    const int width = bubbleWidth(m_dpi);
    item->setMaxWidth(width);
    item->setFixedWidth(width);
    item->setMsg(key, name, content);
}

void ChatOverlayView::on_toolButtonHide_clicked(bool checked)
{
    ui.toolButtonHide->setProperty("hidden", checked);
    ui.toolButtonHide->style()->unpolish(ui.toolButtonHide);
    ui.toolButtonHide->style()->polish(ui.toolButtonHide);
    ui.toolButtonHide->repaint();
    ui.line->setVisible(!checked);
    ui.lineEdit->setVisible(!checked);
    ui.toolButtonSend->setVisible(!checked);
    p_updateRect();
}

void ChatOverlayView::on_toolButtonSend_clicked()
{
    const QString typed = ui.lineEdit->text();
    if (typed.trimmed().isEmpty()) return;
    emit SgnSendMsg(QString(), QString(), typed);
    ui.lineEdit->clear();
}

void ChatOverlayView::on_lineEdit_textChanged(const QString& typed)
{
    if (!m_tip) return;
    m_tip->setVisible(typed.size() >= 500);
    placeTip();
}

void ChatOverlayView::placeTip()
{
    if (!m_tip) return;
    const QRect bar(mapToGlobal(QPoint(0, 0)), size());
    const int buttonHeight = ui.toolButtonHide->height();
    m_tip->move(bar.right() + 1 - m_tip->width(), bar.top() + bar.height() - buttonHeight - m_tip->height());
}

void ChatOverlayView::p_updateRect()
{
    // The toggle hides the input; the bar itself may not be shown yet.
    const int w = ui.lineEdit->isHidden() ? buttonWidth(ui.toolButtonHide)
                                          : ui.lineEdit->width() + buttonWidth(ui.toolButtonSend) +
                                                buttonWidth(ui.toolButtonHide) + 24;
    setFixedSize(w, 32);
    const int h = 32;
    QRegion mask(4, 0, w - 8, h);
    mask = mask.united(QRegion(0, 4, w, h - 8));
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - 8, 0), QPoint(0, h - 8), QPoint(w - 8, h - 8)})
        mask = mask.united(QRegion(corner.x(), corner.y(), 8, 8, QRegion::Ellipse));
    clearMask();
    setMask(mask);
}

void ChatOverlayView::p_repositionMessages()
{
    if (ui.lineEdit->isHidden() || !isVisible() || m_messages.isEmpty()) return;
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    int y = topLeft.y();
    const int x = topLeft.x();
    for (auto it = m_messages.crbegin(); it != m_messages.crend(); ++it) {
        ChatMsgItem* item = *it;
        y = y - item->height() - 8;
        item->move(x, y);
        item->show();
    }
}

bool ChatOverlayView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui.lineEdit) {
        switch (event->type()) {
        case QEvent::FocusOut:
        case QEvent::FocusIn:
            fitInput(event->type() == QEvent::FocusIn);
            p_updateRect();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (ui.toolButtonSend->isEnabled()) on_toolButtonSend_clicked();
                return true;
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == m_tip && event->type() == QEvent::Resize) {
        placeTip();
    } else if (watched == windowHandle() && (event->type() == QEvent::Expose || event->type() == QEvent::Resize) &&
               windowHandle()->size() != size()) {
        // A resize asked while the window was being mapped can be answered with the size from before.
        // The window's place may be as stale as its size (the place it was first shown at, before
        // the host moved it): the bar's whole geometry is asked again, not the size at that place.
        windowHandle()->setGeometry(geometry());
    }
    if (watched == windowHandle() && event->type() == QEvent::Expose && m_placeToHold) {
        // On screen now, placed by the window manager: a place reported before differs from
        // the one asked for, and asking again makes it report the place it really gave.
        if (windowHandle()->isExposed()) {
            const QPoint given = *m_placeToHold;
            m_placeToHold.reset();
            if (pos() != given) move(given);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatOverlayView::onScreenChanged()
{
    QTimer::singleShot(500, this, qOverload<>(&QWidget::update));
}

void ChatOverlayView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // The host moved the bar (its window moved) before it was on screen: that place is the one to
    // hold, not the first; the window manager's reports come as spontaneous events.
    if (m_placeToHold && !event->spontaneous()) m_placeToHold = pos();
}

void ChatOverlayView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The host may give the bar a new parent, and with it a new window: the shown one is followed.
    if (QWindow* window = windowHandle())
        connect(window, &QWindow::screenChanged, this, &ChatOverlayView::onScreenChanged, Qt::UniqueConnection);
    if (m_firstShow) {
        QScreen* screen = windowHandle() ? windowHandle()->screen() : nullptr;
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            m_dpi = int(screen->logicalDotsPerInch());
            ReloadStyleSheet(this, QStringLiteral(":/resource/ChatPlugin.qss"));
        }
    }
    m_firstShow = false;
    fitInput(ui.lineEdit->hasFocus());
    p_updateRect();
    // A window manager may report a new window's place before it has placed it (openbox: its
    // frame still at the screen's origin), and Qt keeps that report; the bubbles, placed from
    // the bar's place, would then stand off the screen. The place given is asked again once the
    // bar is on screen.
    if (QWindow* window = windowHandle()) {
        m_placeToHold = pos();
        window->installEventFilter(this);
    }
}
