/*
 * Builds a frameless browser window by hand: setupUi creates the title bar and an empty frame,
 * then the constructor puts the page widget into that frame and wires the two together. Clicks and
 * the address line drive the page, while the page's address and load signals flow back to the
 * address line and the history buttons. Clicks reach their slots through connectSlotsByName, so
 * the object names are part of the wiring. The share button reports its toggles by signal, and a
 * state pushed in from outside is applied with signals blocked.
 */
#include "BrowserDialog.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include "ZUVWebWidget.h"

namespace {

// The name given here is what connectSlotsByName looks up later: toolButtonLeft is tied to
// on_toolButtonLeft_clicked, so renaming one without the other drops the click. With focus false,
// a click leaves the keyboard focus where it was.
QToolButton* toolButton(QWidget* parent, const char* name, bool focus = true)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    if (!focus) b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Turns the button off without a toggled signal. The share button's toggled is forwarded as
// sigShareBtnEvent, so an unblocked change would be reported like a click by the user.
void uncheckQuietly(QToolButton* button)
{
    // The previous blocking state is put back instead of plain false, so a caller that had already
    // blocked the button keeps it blocked.
    const bool blocked = button->blockSignals(true);
    button->setChecked(false);
    button->blockSignals(blocked);
}

// The form gives the title-bar buttons neither text nor picture: these are the pane's own.
void dressTitleBar(Ui_BrowserDialogClass* ui)
{
    const auto picture = [](const char* name) { return QIcon(QStringLiteral(":/browserpane/") + QLatin1String(name)); };
    ui->toolButtonLeft->setIcon(picture("back.svg"));
    ui->toolButtonRight->setIcon(picture("forward.svg"));
    ui->toolButtonReflesh->setIcon(picture("reload.svg"));
    ui->toolButtonHost->setIcon(picture("home.svg"));
    // One icon holds both pictures: a checked button draws the On one, so no code has to swap them
    // when the share state changes.
    QIcon share;
    share.addFile(QStringLiteral(":/browserpane/share-off.svg"), QSize(32, 16), QIcon::Normal, QIcon::Off);
    share.addFile(QStringLiteral(":/browserpane/share-on.svg"), QSize(32, 16), QIcon::Normal, QIcon::On);
    ui->toolButtonShare->setIcon(share);
}

}  // namespace

void Ui_BrowserDialogClass::setupUi(QDialog* dialog)
{
    // The style sheet below selects this name; a dialog that already has a name keeps it and is
    // not matched by that rule.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("BrowserDialogClass"));
    dialog->resize(718, 418);
    dialog->setStyleSheet(QStringLiteral("#BrowserDialogClass{background-color: rgb(255, 255, 255);}\n"));
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    titleBarWidget = new QWidget(dialog);
    titleBarWidget->setObjectName(QStringLiteral("titleBarWidget"));
    // Fixed in height, so that extra window height goes to the web frame.
    titleBarWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titleBarWidget->setStyleSheet(QStringLiteral("#titleBarWidget{background-color: rgb(249, 249, 249);}"));
    horizontalLayout_2 = new QHBoxLayout(titleBarWidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(10);
    horizontalLayout_2->setContentsMargins(2, 0, 0, 0);

    horizontalLayout_left = new QHBoxLayout();
    horizontalLayout_left->setObjectName(QStringLiteral("horizontalLayout_left"));
    horizontalLayout_left->setSpacing(10);
    horizontalLayout_left->setContentsMargins(5, 0, 10, 0);
    toolButtonLeft = toolButton(titleBarWidget, "toolButtonLeft");
    toolButtonRight = toolButton(titleBarWidget, "toolButtonRight");
    toolButtonReflesh = toolButton(titleBarWidget, "toolButtonReflesh", false);
    toolButtonHost = toolButton(titleBarWidget, "toolButtonHost", false);
    toolButtonHost->setCheckable(true);
    for (QToolButton* b : {toolButtonLeft, toolButtonRight, toolButtonReflesh, toolButtonHost})
        horizontalLayout_left->addWidget(b);
    horizontalLayout_2->addLayout(horizontalLayout_left);

    lineEditUrl = new QLineEdit(titleBarWidget);
    lineEditUrl->setObjectName(QStringLiteral("lineEditUrl"));
    lineEditUrl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // However narrow the window, the address keeps room for a host name or so: the window's
    // minimum follows from it.
    lineEditUrl->setMinimumWidth(lineEditUrl->fontMetrics().averageCharWidth() * 24);
    // With stretch 1 against the spacer's 0, the address line takes the spare width.
    horizontalLayout_2->addWidget(lineEditUrl, 1);
    horizontalLayout_2->addItem(new QSpacerItem(1, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(7);
    // A side of -1 is left unset, which counts as zero in a layout nested inside another.
    horizontalLayout->setContentsMargins(10, -1, -1, -1);
    toolButtonShare = toolButton(titleBarWidget, "toolButtonShare", false);
    toolButtonShare->setIconSize(QSize(32, 16));
    toolButtonShare->setCheckable(true);
    toolButtonShare->setPopupMode(QToolButton::DelayedPopup);
    toolButtonShare->setToolButtonStyle(Qt::ToolButtonIconOnly);
    labelShare = new QLabel(titleBarWidget);
    labelShare->setObjectName(QStringLiteral("labelShare"));
    share_line = new QFrame(titleBarWidget);
    share_line->setObjectName(QStringLiteral("share_line"));
    share_line->setMaximumHeight(18);
    share_line->setFrameShape(QFrame::VLine);
    share_line->setFrameShadow(QFrame::Raised);
    toolButtonRestore = toolButton(titleBarWidget, "toolButtonRestore", false);
    toolButtonMaximize = toolButton(titleBarWidget, "toolButtonMaximize", false);
    toolButtonClose = toolButton(titleBarWidget, "toolButtonClose", false);
    for (QWidget* w : {static_cast<QWidget*>(toolButtonShare), static_cast<QWidget*>(labelShare),
                       static_cast<QWidget*>(share_line), static_cast<QWidget*>(toolButtonRestore),
                       static_cast<QWidget*>(toolButtonMaximize)})
        horizontalLayout->addWidget(w, 0, Qt::AlignRight);
    horizontalLayout->addWidget(toolButtonClose);
    horizontalLayout_2->addLayout(horizontalLayout);
    verticalLayout->addWidget(titleBarWidget);

    webFrame = new QFrame(dialog);
    webFrame->setObjectName(QStringLiteral("webFrame"));
    webFrame->setFrameShape(QFrame::StyledPanel);
    webFrame->setFrameShadow(QFrame::Raised);
    horizontalLayout_3 = new QHBoxLayout(webFrame);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    verticalLayout->addWidget(webFrame);

    retranslateUi(dialog);
    // Comes last because it connects only children that already exist and have their names. The
    // slots are looked up on the dialog's actual class, so setupUi has to run once BrowserDialog's
    // own constructor has begun.
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_BrowserDialogClass::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("BrowserDialogClass", "BrowserDialog"));
    labelShare->setText(QCoreApplication::translate("BrowserDialogClass", "Share Window"));
}

// The url serves three times: as the home address, as the page's first address and as the text of
// the address line.
BrowserDialog::BrowserDialog(QString& url, QWidget* parent)
    : QDialog(parent), m_ui(new Ui_BrowserDialogClass), m_homeUrl(url)
{
    m_ui->setupUi(this);
    // Closing the window also destroys it, so whoever keeps a pointer to the dialog needs a
    // guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    m_ui->toolButtonRestore->hide();
    // Changing the flags of a window already on screen hides it, so this is done before the first
    // show.
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    m_ui->titleBarWidget->setMouseTracking(true);

    m_pWebWidget = new ZUVWebWidget(m_ui->webFrame, url, QStringLiteral("QCefBridge"), QSize(0, 0));
    m_pWebWidget->setOpenInCurrentPage(true);
    m_pWebWidget->enableLoading(false);
    m_ui->lineEditUrl->setText(url);
    m_ui->horizontalLayout_3->addWidget(m_pWebWidget);
    m_ui->webFrame->setAttribute(Qt::WA_StyledBackground);
    m_ui->webFrame->setStyleSheet(QStringLiteral("background-color:white"));

    QLineEdit* line = m_ui->lineEditUrl;
    // Replaces whatever is being typed when the page moves to another address. Setting the text
    // from code does not emit returnPressed, so this cannot start a load of its own.
    connect(m_pWebWidget, &ZUVWebWidget::sigUrlChanged, m_pWebWidget, [line](const QUrl& changed) {
        line->end(false);
        line->setText(changed.toString());
        line->clearFocus();
    }, Qt::DirectConnection);
    // The result is ignored: a failed load refreshes the history buttons too.
    connect(m_pWebWidget, &ZUVWebWidget::sigLoadFinished, m_pWebWidget, [this](bool) {
        m_ui->toolButtonLeft->setEnabled(m_pWebWidget->CanGoBack());
        m_ui->toolButtonRight->setEnabled(m_pWebWidget->CanGoForward());
    }, Qt::DirectConnection);
    m_ui->labelShare->setText(QApplication::translate("QApplication", "Share Window"));
    // Passes on each toggle, whether it came from a click or from setChecked; changes that must
    // not be reported go through uncheckQuietly.
    connect(m_ui->toolButtonShare, &QToolButton::toggled, this, &BrowserDialog::sigShareBtnEvent);
    line->setPlaceholderText(QApplication::translate("QApplication", "Please enter the url"));
    connect(line, &QLineEdit::returnPressed, this, [this, line] {
        line->clearFocus();
        m_pWebWidget->loadUrl(line->text(), QString());
    });
    // Lets an outsider push the share state in by emitting the dialog's own signal; being direct,
    // the slot has run by the time the emit returns.
    connect(this, &BrowserDialog::sigShareStatus, this, &BrowserDialog::onUpdateShareStatus, Qt::DirectConnection);
    m_ui->toolButtonClose->hide();
    m_ui->toolButtonMaximize->hide();
    m_ui->toolButtonRestore->hide();
    dressTitleBar(m_ui);
}

// Frees only the struct of pointers; the widgets are the dialog's children and are deleted by Qt.
BrowserDialog::~BrowserDialog() { delete m_ui; }

// Sets a new home as well as the current page. Browsing on from there does not change m_homeUrl,
// so the home button still leads back to this address.
void BrowserDialog::setUrl(QString& url)
{
    m_homeUrl = url;
    if (!m_pWebWidget) return;
    m_ui->lineEditUrl->setText(m_homeUrl);
    m_pWebWidget->setUrl(url);
}

void BrowserDialog::setShareBtnClosed() { uncheckQuietly(m_ui->toolButtonShare); }

// Acts on a stop only; true leaves the button as it stands. With the button checked, false
// unchecks it and no sigShareBtnEvent(false) follows.
void BrowserDialog::onUpdateShareStatus(bool bOpen)
{
    if (!bOpen) uncheckQuietly(m_ui->toolButtonShare);
}

// The signal goes out first, while the dialog still exists, since closing schedules its deletion.
void BrowserDialog::on_toolButtonClose_clicked()
{
    emit closed();
    window()->close();
}

void BrowserDialog::onSlotSetTitleText(QString text) { setWindowTitle(text); }

void BrowserDialog::on_toolButtonReload_clicked() { emit Reload(); }

void BrowserDialog::on_toolButtonMaximize_clicked()
{
    // The top-level window is the target, so a pane embedded in another window acts on that one.
    QWidget* top = window();
    if (!top || !top->isWindow()) return;
    m_ui->toolButtonMaximize->hide();
    m_ui->toolButtonRestore->show();
    // The flag is added to the present state, which keeps other bits such as full screen.
    top->setWindowState(top->windowState() | Qt::WindowMaximized);
}

void BrowserDialog::on_toolButtonRestore_clicked()
{
    QWidget* top = window();
    if (!top || !top->isWindow()) return;
    m_ui->toolButtonMaximize->show();
    m_ui->toolButtonRestore->hide();
}

void BrowserDialog::on_toolButtonLeft_clicked()
{
    if (m_pWebWidget) m_pWebWidget->goBack();
}

void BrowserDialog::on_toolButtonRight_clicked()
{
    if (m_pWebWidget) m_pWebWidget->GoForward();
}

void BrowserDialog::on_toolButtonReflesh_clicked()
{
    if (m_pWebWidget) m_pWebWidget->reload();
}

// Returns to the address last given to the constructor or to setUrl, and shows it at once without
// waiting for the page to report it.
void BrowserDialog::on_toolButtonHost_clicked()
{
    if (!m_pWebWidget) return;
    m_ui->lineEditUrl->setText(m_homeUrl);
    m_pWebWidget->loadUrl(m_homeUrl, QString());
}

// QDialog rejects itself on Escape in its key handler; the key has to be caught here, before that
// handler is reached.
bool BrowserDialog::event(QEvent* e)
{
    // Escape never closes the browser window.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        e->ignore();
        return true;
    }
    return QDialog::event(e);
}
