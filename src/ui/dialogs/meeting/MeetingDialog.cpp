/*
 * Wraps one content widget in a frame with a title bar and keeps title, size and style in step
 * with it. A title change in the content passes through eventFilter() to the window title, whose
 * own change event then updates the label. Callers give sizes in logical units; resize() scales
 * them, and the first show corrects the scale for the actual screen. Closing merely hides the
 * window unless WA_DeleteOnClose is set. The content can be popped out as a window of its own, yet
 * the destructor still disposes of it.
 */
#include "MeetingDialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppData.h"
#include "ConferenceManager.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

std::function<int(QWidget*)>& dpiSource()
{
    // Created on the first call and returned by reference, so setDpiSource() can replace it for
    // all dialogs at once.
    static std::function<int(QWidget*)> source = [](QWidget* w) { return Singleton<AppData>::instance()->GetDPI(w); };
    return source;
}

void uiLog(const QString& text)
{
    ConferenceManager::getInstance()->outputLog(3, text);
}

QString sheetOf(QWidget* widget)
{
    // A content class named ChatPage gets ":/qss/ChatPage.qss". A class without Q_OBJECT reports
    // its nearest base that has it, and so takes that base's sheet.
    return QStringLiteral(":/qss/%1.qss").arg(QString::fromLatin1(widget->metaObject()->className()));
}

}  // namespace

void MeetingDialog::setDpiSource(std::function<int(QWidget*)> source)
{
    // An empty function restores the default source, so dpiSource() can be called without a check.
    dpiSource() = source ? std::move(source) : [](QWidget* w) { return Singleton<AppData>::instance()->GetDPI(w); };
}

MeetingDialog::MeetingDialog(QWidget* content, QString title, QWidget* parent, bool h5) : QDialog(parent)
{
    setObjectName("MeetingDialog");
    // Calls the base directly: the class's own resize() would record this starting size as the
    // logical size.
    QDialog::resize(520, 36);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    bgFrame = new QFrame(this);
    bgFrame->setObjectName("bgFrame");
    bgFrame->setFrameShape(QFrame::NoFrame);
    outer->addWidget(bgFrame);
    verticalLayout = new QVBoxLayout(bgFrame);
    verticalLayout->setObjectName("verticalLayout");
    verticalLayout->setSpacing(1);
    verticalLayout->setContentsMargins(1, 1, 1, 1);
    titleBarWidget = new QWidget(bgFrame);
    titleBarWidget->setObjectName("titleBarWidget");
    titleBarWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    verticalLayout->addWidget(titleBarWidget);
    auto* h2 = new QHBoxLayout(titleBarWidget);
    h2->setObjectName("horizontalLayout_2");
    QMargins m = h2->contentsMargins();
    h2->setContentsMargins(m.left(), 1, 6, 1);
    labTitle = new QLabel(titleBarWidget);
    labTitle->setObjectName("labTitle");
    h2->addWidget(labTitle);
    h2->addItem(new QSpacerItem(178, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto button = [&](const char* name, bool checkable) {
        auto* b = new QToolButton(titleBarWidget);
        b->setObjectName(name);
        b->setCheckable(checkable);
        // Keeps the keyboard focus in the content when a title bar button is clicked.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
        return b;
    };
    toolButtonChatMuteAll = button("toolButtonChatMuteAll", true);
    toolButtonMoveOutside = button("toolButtonMoveOutside", true);
    line = new QFrame(titleBarWidget);
    line->setObjectName("line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setMaximumHeight(18);
    buttons->addWidget(line);
    toolButtonReload = button("toolButtonReload", false);
    toolButtonMini = button("toolButtonMini", false);
    toolButtonRestore = button("toolButtonRestore", false);
    toolButtonMaximize = button("toolButtonMaximize", false);
    toolButtonClose = button("toolButtonClose", false);
    h2->addLayout(buttons);
    // Finds the buttons by the object names given above, so it has to run after they exist.
    QMetaObject::connectSlotsByName(this);

    m_reloadTimer.setInterval(2000);
    connect(&m_reloadTimer, &QTimer::timeout, this, [this] {
        // The timer repeats by default; stopping it here makes it fire once per reload.
        m_reloadTimer.stop();
        toolButtonReload->setEnabled(true);
    });
    // 96 DPI counts as scale 1, so 144 DPI gives 1.5. The parent may be null here, so a replaced
    // DPI source has to accept null.
    m_dpiScale = float(dpiSource()(parent)) / 96.0f;

    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    bgFrame->setProperty("h5Property", h5);
    updateStyle(bgFrame);
    // Optional parts start hidden; the opener turns on what it needs with setReloadable(),
    // setMaximizable() and the like.
    for (QWidget* w : std::initializer_list<QWidget*>{line, toolButtonChatMuteAll, toolButtonMoveOutside,
                                                      toolButtonReload, toolButtonMini, toolButtonMaximize,
                                                      toolButtonRestore})
        w->hide();
    if (content) {
        m_content = content;
        content->installEventFilter(this);
        verticalLayout->addWidget(content);
        const QMetaObject* meta = content->metaObject();
        // Lets the content end the dialog itself. These signals are optional, so each is looked up
        // first; a string-based connect to a missing signal would fail with a runtime warning.
        if (meta->indexOfSignal("sig_accept()") >= 0) connect(content, SIGNAL(sig_accept()), this, SLOT(accept()));
        if (meta->indexOfSignal("sig_reject()") >= 0) connect(content, SIGNAL(sig_reject()), this, SLOT(reject()));
        ReloadStyleSheet(content, sheetOf(content), dpiSource()(content));
    }
    titleBarWidget->setVisible(true);
    // Adding appends to the layout, so removing and adding the bar again moves it below the
    // content.
    verticalLayout->removeWidget(titleBarWidget);
    verticalLayout->addWidget(titleBarWidget);
    labTitle->hide();
    toolButtonClose->hide();
    labTitle->setText(title);
    setWindowTitle(title);
    for (QWidget* w : std::initializer_list<QWidget*>{toolButtonClose, toolButtonChatMuteAll, toolButtonReload})
        w->setCursor(Qt::PointingHandCursor);
    // The dialog filters its own events too: that is how a change of its window title reaches the
    // label.
    installEventFilter(this);
    // As the room stands, for a dialog made after the chat was muted.
    updateChatMuteTooltip(ConferenceManager::getInstance()->isChatroomAllMuted());
}

MeetingDialog::~MeetingDialog()
{
    // The QPointer turns null when the content was destroyed elsewhere, and then nothing is left
    // to do.
    if (!m_content) return;
    m_content->close();
    // Popped out, the content is a window of its own, no child of ours: it goes with us all the same.
    if (!m_content->parent()) delete m_content.data();
}

// Remembers the unscaled size so that showEvent() can apply another scale later. At scale 1.5, 400
// by 300 becomes 600 by 450; fractions are cut off.
void MeetingDialog::resize(int w, int h)
{
    m_logicalSize = QSize(w, h);
    QDialog::resize(int(float(w) * m_dpiScale), int(float(h) * m_dpiScale));
}

void MeetingDialog::setReloadable(bool on)
{
    toolButtonReload->setVisible(on);
}

void MeetingDialog::setMinimizable(bool on)
{
    toolButtonMini->setVisible(on);
}

void MeetingDialog::setMaximizable(bool on)
{
    toolButtonMaximize->setVisible(on);
    // Maximize and restore stand for opposite states, so at most one of them is shown.
    toolButtonRestore->hide();
}

void MeetingDialog::setChatWndStyle()
{
    titleBarWidget->hide();
}

void MeetingDialog::setCloudDriveWndStyle()
{
    toolButtonReload->show();
    toolButtonMaximize->show();
    toolButtonRestore->hide();
    toolButtonClose->setCursor(Qt::ArrowCursor);
}

void MeetingDialog::setResCenterWndStyle()
{
    setCloudDriveWndStyle();
    // Must follow the call above, which shows the reload button.
    toolButtonReload->hide();
}

void MeetingDialog::updateChatMuteTooltip(bool muted)
{
    // Ends the wait begun by on_toolButtonChatMuteAll_clicked(), which disables the button until a
    // new state arrives. The "mute" property set next is what that slot reads to choose its
    // action.
    toolButtonChatMuteAll->setEnabled(true);
    toolButtonChatMuteAll->setProperty("mute", muted ? QStringLiteral("1") : QStringLiteral("0"));
    toolButtonChatMuteAll->setToolTip(muted ? tr("unmute all chat") : tr("mute all chat"));
    updateStyle(toolButtonChatMuteAll);
}

void MeetingDialog::onExtendButtonShowed(bool show)
{
    line->setVisible(show);
    toolButtonChatMuteAll->setVisible(show);
}

void MeetingDialog::on_allMuteState_changed(bool muted)
{
    updateChatMuteTooltip(muted);
}

void MeetingDialog::onSlotSetTitleText(QString title)
{
    labTitle->setText(title);
    setWindowTitle(title);
}

void MeetingDialog::onSetAlwaysOnTop(bool onTop)
{
    uiLog(QStringLiteral("[%1] in, on top:%2.").arg(QStringLiteral("onSetAlwaysOnTop")).arg(onTop));
    if (!m_content) return;
    if (onTop) {
        verticalLayout->removeWidget(m_content);
        // Read before setParent(), which resets the window flags.
        const Qt::WindowFlags flags = m_content->windowFlags();
        m_content->setParent(nullptr);
        m_content->setWindowFlags(flags | Qt::Window | Qt::WindowStaysOnTopHint);
        // Puts the content where the dialog stands, before the dialog hides.
        m_content->setGeometry(geometry());
        hide();
    } else {
        show();
        // Adding it to the layout makes the content a child of bgFrame again, so it stops being a
        // separate window.
        verticalLayout->addWidget(m_content);
    }
    // Needed in both directions, because changing the parent or the window flags hides a widget.
    m_content->show();
}

void MeetingDialog::onDPIChanged(int dpi)
{
    // The content has a sheet of its own, named after its class, so it is reloaded apart from the
    // dialog.
    if (m_content) ReloadStyleSheet(m_content, sheetOf(m_content), dpi);
    handleDPIChanged(this, dpi);
}

void MeetingDialog::on_sig_toolButtonReload_clicked()
{
    // Passes a reload on at once, without the 2 s hold. No object created here has the name this
    // slot would need for automatic connection, so it must be connected explicitly.
    emit Reload();
}

void MeetingDialog::on_toolButtonClose_clicked()
{
    emit closed();
    close();
}

void MeetingDialog::on_toolButtonReload_clicked()
{
    // The button comes back when the timer fires after 2 s, whether or not the content has
    // finished reloading.
    toolButtonReload->setEnabled(false);
    emit Reload();
    m_reloadTimer.start();
}

void MeetingDialog::on_toolButtonMini_clicked()
{
    uiLog(QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonMini_clicked")));
    window()->showMinimized();
    toolButtonMini->update();
}

void MeetingDialog::on_toolButtonRestore_clicked()
{
    uiLog(QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonRestore_clicked")));
    window()->showNormal();
    toolButtonMaximize->show();
    toolButtonRestore->hide();
    toolButtonRestore->update();
}

void MeetingDialog::on_toolButtonMaximize_clicked()
{
    uiLog(QStringLiteral("[%1] in.").arg(QStringLiteral("on_toolButtonMaximize_clicked")));
    window()->showMaximized();
    toolButtonMaximize->hide();
    toolButtonRestore->show();
    toolButtonMaximize->update();
}

void MeetingDialog::on_toolButtonChatMuteAll_clicked()
{
    // Drops a repeated click within the 300 interval, so a double click does not send two
    // requests.
    if (isFastClick(toolButtonChatMuteAll, 300)) return;
    const bool muted = toolButtonChatMuteAll->property("mute").toString() == QLatin1String("1");
    uiLog(QStringLiteral("[%1] in, muted:%2.").arg(QStringLiteral("on_toolButtonChatMuteAll_clicked")).arg(int(muted)));
    if (muted)
        ConferenceManager::getInstance()->unmuteAllChat();
    else
        ConferenceManager::getInstance()->muteAllChat();
    // Disabled while the request is under way; the property is not changed here, so the look
    // follows the reported state, not the click.
    toolButtonChatMuteAll->setEnabled(false);
}

bool MeetingDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Other events go on to their targets untouched.
    if (event->type() != QEvent::WindowTitleChange) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return QDialog::eventFilter(watched, event);
    // If the content's title becomes "Chat", the second branch sets the window title; that raises
    // a change event on the dialog itself, and this branch then sets the label to "Chat". The
    // label raises no title event, so the chain ends.
    if (widget == this)
        labTitle->setText(windowTitle());
    else if (widget == m_content)
        setWindowTitle(widget->windowTitle());
    return true;
}

bool MeetingDialog::event(QEvent* event)
{
    if (event->type() == QEvent::Show) emit visibleChanged(true);
    if (event->type() == QEvent::Hide) emit visibleChanged(false);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape would otherwise make QDialog reject the dialog. Returning here keeps the window
        // open for both key combinations.
        if (key->key() == Qt::Key_Escape || (key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier))) {
            event->ignore();
            return true;
        }
    }
    // Dispatches to the virtual handlers, among them showEvent() and closeEvent() below.
    return QWidget::event(event);
}

void MeetingDialog::showEvent(QShowEvent* event)
{
    // The constructor took the scale from the parent; now the dialog's own screen counts. Built at
    // 96 DPI and first shown at 144, a logical 400 by 300 grows to 600 by 450. Both scales come
    // from the same formula, so equal DPI values compare equal.
    if (m_firstShow) {
        const int dpi = dpiSource()(this);
        const float scale = float(dpi) / 96.0f;
        onDPIChanged(dpi);
        if (scale != m_dpiScale) {
            m_dpiScale = scale;
            QDialog::resize(int(float(m_logicalSize.width()) * scale), int(float(m_logicalSize.height()) * scale));
        }
        m_firstShow = false;
    }
    QDialog::showEvent(event);
}

void MeetingDialog::closeEvent(QCloseEvent* event)
{
    const bool deleteOnClose = testAttribute(Qt::WA_DeleteOnClose);
    uiLog(QStringLiteral("[MeetingDialog::closeEvent],delete on close:%1.").arg(int(deleteOnClose)));
    if (deleteOnClose) {
        uiLog(QStringLiteral("should close"));
        event->accept();
        return;
    }
    uiLog(QStringLiteral("just hide"));
    // Refusing the close and hiding instead keeps the dialog and its content alive for the next
    // show.
    event->ignore();
    hide();
}
