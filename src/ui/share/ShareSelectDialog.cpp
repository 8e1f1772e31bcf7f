/*
 * Fills a list with the screens, windows and whiteboard that can be shared, and stores the
 * confirmed row in the application data. A refresh clears the list, adds the screens and the
 * whiteboard at once, then starts a worker thread that captures the windows and sends them back
 * through a queued signal, so their rows are built on the dialog's thread. Rows carry their data
 * in item roles, which confirming reads back into shareSource before it emits sgnShareBegined. The
 * numbered screen markers close on sgnClose. The worker is reused between refreshes and must have
 * finished before the dialog is destroyed.
 */
#include "ShareSelectDialog.h"

#include <QEvent>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "AppData.h"
#include "ConferenceManager.h"
#include "analytics/SensorsDataInMeeting.h"
#include "labels/AutoElideLabel.h"
#include "native/MacWindowPicker.h"
#include "util/Singleton.h"
#include "window/TranslucentWindow.h"
#include "util/Utils.h"

// --- worker -------------------------------------------------------------------------------------

void WindowSourceThread::run()
{
    ShareSelectDialog* dialog = m_dialog;
    std::vector<MacAppWindowSource> sources;
    MacWindowPicker::enumerateApp(sources);
    // Interruption is tested between windows, not inside the listing or a capture, so whoever
    // waits for the thread may wait for one whole step to end.
    for (const auto& s : sources) {
        // The dialog waits for this thread when it goes away and asks it to stop first.
        if (isInterruptionRequested()) return;
        const QString thumbnail = MacWindowPicker::getThumbForWindow(s.windowId);
        const QString icon = MacWindowPicker::getAppIconForPid(s.pid);
        // This QRect constructor takes the bottom-right corner as part of the rectangle, hence the
        // -1: x 100 with width 800 gives a right edge of 899 and width() 800 again.
        const QRect rect(QPoint(int(s.bounds[0]), int(s.bounds[1])),
                         QPoint(int(s.bounds[0]) + int(s.bounds[2]) - 1, int(s.bounds[1]) + int(s.bounds[3]) - 1));
        // Type 1 marks a window. The signal belongs to the dialog but is emitted on the worker
        // thread, so this code must not touch the dialog's widgets itself.
        emit dialog->sgnAddSourceItem(1, s.windowId, QString::fromStdString(s.name), QString(), rect, thumbnail, icon);
    }
}

// --- list item ----------------------------------------------------------------------------------

ShareListItem::ShareListItem(QWidget* parent) : QWidget(parent)
{
    setObjectName("ShareListItem");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bgFrame = new QFrame(this);
    bgFrame->setObjectName("bgFrame");
    outer->addWidget(bgFrame);
    auto* column = new QVBoxLayout(bgFrame);
    column->setObjectName("verticalLayout_3");
    column->setContentsMargins(10, 10, 10, 10);
    lbThumbnail = new QLabel(bgFrame);
    lbThumbnail->setObjectName("lbThumbnail");
    lbThumbnail->setAlignment(Qt::AlignCenter);
    lbThumbnail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without an explicit minimum a label asks for at least its picture's size, and the cell's
    // layout could not shrink it below the last scaled thumbnail.
    lbThumbnail->setMinimumSize(1, 1);
    // The picture fills the label once the layout has given it its size.
    lbThumbnail->installEventFilter(this);
    auto* thumbnailColumn = new QVBoxLayout;
    thumbnailColumn->setObjectName("verticalLayout_2");
    thumbnailColumn->addWidget(lbThumbnail);
    column->addLayout(thumbnailColumn, 1);
    auto* row = new QHBoxLayout;
    row->setObjectName("horizontalLayout");
    lbName = new AutoElideLabel(bgFrame);
    lbName->setObjectName("lbName");
    lbName->setAlignment(Qt::AlignCenter);
    row->addWidget(lbName, 1);
    auto* lbIcon = new QLabel(bgFrame);
    lbIcon->setObjectName("lbIcon");
    row->addWidget(lbIcon);
    column->addLayout(row);
    // The icon sits outside the layout, fixed to the cell's top-left corner, so it can overlap the
    // thumbnail.
    iconOverlay = new QLabel(this);
    iconOverlay->setGeometry(0, 0, 32, 32);
    iconOverlay->setScaledContents(true);
    zuv::platform::makeTranslucentWindow(iconOverlay);
    // The dialog takes this size as the row's size hint; in the 204 by 170 grid it leaves 24
    // pixels each way.
    resize(180, 146);
}

void ShareListItem::SetItemText(const QString& text)
{
    lbName->setText(text);
    lbName->setToolTip(PlainToolTip(text));
}

// Keeps the path, not the picture, so that a later resize can load and scale it again. A null icon
// leaves the overlay as it was.
void ShareListItem::SetItemIcon(const QString& thumbnail, const QPixmap& icon)
{
    m_thumbnail = thumbnail;
    updateThumbnail();
    if (!icon.isNull()) {
        iconOverlay->setPixmap(icon);
        // The overlay and bgFrame are siblings; raising it keeps the icon on top of the thumbnail.
        iconOverlay->raise();
    }
}

// Scales from the stored file instead of the pixmap on show, so repeated resizes do not blur it.
// The aspect ratio is kept: 1920x1080 in a 160x100 label becomes 160x90. An empty path or an
// unreadable file leaves the present picture in place.
void ShareListItem::updateThumbnail()
{
    if (m_thumbnail.isEmpty()) return;
    const QPixmap pixmap(QDir::cleanPath(m_thumbnail));
    if (pixmap.isNull()) return;
    lbThumbnail->setPixmap(pixmap.scaled(lbThumbnail->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The layout may resize the label after the cell's own resizeEvent has run, so the label's resize
// is watched as well. The event is passed on and still reaches the label.
bool ShareListItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbThumbnail && event->type() == QEvent::Resize) updateThumbnail();
    return QWidget::eventFilter(watched, event);
}

// sgnScreenThumbnail reaches every connected screen row, and each takes just the picture whose
// index equals its itemId. For screens that is the zero-based index.
void ShareListItem::onUpdateImage(int screenIndex, const QString& path)
{
    if (screenIndex != itemId) return;
    m_thumbnail = path;
    updateThumbnail();
}

void ShareListItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateThumbnail();
}

// The list places item widgets through its delegate as if they were editors. The base class would
// fit them to the item's text area, which is next to nothing for items without text.
void CListWidgetDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                               const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

// --- screen marker ------------------------------------------------------------------------------

namespace {
// Shared by the window's translucent shape and the painted box, so that their corners match.
constexpr int kMarkerRadius = 6;
}

ScreenMarkDlg::ScreenMarkDlg(const QString& text, QWidget* parent) : QDialog(parent)
{
    // Not the window manager's to place: a manager may put a dialog anywhere, and the marker must
    // stand at its screen's corner.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_DeleteOnClose);
    zuv::platform::makeTranslucentWindow(this, kMarkerRadius);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    auto* label = new QLabel(text, this);
    label->setObjectName("lbCtlText");
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(0);
    row->addWidget(label);
    // The marker closes itself after 10 seconds and is deleted by that close. With the marker as
    // the timer's context, a marker closed earlier through sgnClose takes the pending call with
    // it.
    QTimer::singleShot(10000, Qt::CoarseTimer, this, &QDialog::close);
}

void ScreenMarkDlg::showEvent(QShowEvent* event)
{
    const int side = Singleton<AppData>::instance()->Scale(100, this);
    setFixedSize(side, side);
    QDialog::showEvent(event);
}

void ScreenMarkDlg::paintEvent(QPaintEvent*)
{
    // A translucent window gets no background from Qt, and under a compositor none from the
    // translucent look either: the marker paints its box itself, or only the digit would show.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(QRectF(rect()), kMarkerRadius, kMarkerRadius);
}

// --- dialog -------------------------------------------------------------------------------------

ShareSelectDialog::ShareSelectDialog(QWidget* parent) : ZUVDialogExt(parent)
{
    setObjectName("ShareSelectDialog");
    // Closing leaves the dialog alive, so updateItemList can fill the same object again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(tr("Select a window that you want to share"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName("frame_share_source");
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setObjectName("verticalLayout");
    column->setContentsMargins(0, 14, 0, 14);
    auto* inner = new QVBoxLayout;
    inner->setObjectName("verticalLayout_3");
    inner->setContentsMargins(20, 0, 20, 8);
    listWidget = new QListWidget(frame);
    listWidget->setObjectName("listWidget");
    listWidget->setFrameShape(QFrame::StyledPanel);
    listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listWidget->setDragDropMode(QAbstractItemView::NoDragDrop);
    listWidget->setDragEnabled(false);
    listWidget->setMovement(QListView::Static);
    listWidget->setResizeMode(QListView::Adjust);
    listWidget->setSpacing(12);
    listWidget->setViewMode(QListView::IconMode);
    listWidget->setGridSize(QSize(204, 170));
    listWidget->setItemDelegate(new CListWidgetDelegate(listWidget));
    inner->addWidget(listWidget);
    column->addLayout(inner);
    auto* line = new QLabel(frame);
    line->setObjectName("HLine");
    line->setMaximumHeight(1);
    column->addWidget(line);
    auto* bottom = new QHBoxLayout;
    bottom->setObjectName("horizontalLayout_3");
    bottom->setContentsMargins(0, 0, 20, 0);
    auto* left = new QHBoxLayout;
    left->setObjectName("horizontalLayout");
    left->setContentsMargins(20, 0, 0, 0);
    checkBoxSharePCSound = new QCheckBox(tr("Share PC audio at the same time"), frame);
    checkBoxSharePCSound->setObjectName("checkBoxSharePCSound");
    left->addWidget(checkBoxSharePCSound);
    left->addStretch();
    bottom->addLayout(left);
    btnShareSelected = new QPushButton(tr("Start Share"), frame);
    btnShareSelected->setObjectName("btnShareSelected");
    btnShareSelected->setProperty("role", "confirm");
    bottom->addWidget(btnShareSelected);
    bottom->addStretch();
    column->addLayout(bottom);
    setFixedSize(720, 500);
    // The signal comes from the worker, and widgets may be touched only on the GUI thread. Being
    // queued, windows can still arrive after the worker was told to stop; onSourceItemAdd copes
    // with that.
    connect(this, &ShareSelectDialog::sgnAddSourceItem, this, &ShareSelectDialog::onSourceItemAdd,
            Qt::QueuedConnection);
    // Connects the on_<object name>_<signal> slots, so it must follow the creation and naming of
    // the children. Renaming listWidget or btnShareSelected here would cut off its slot.
    QMetaObject::connectSlotsByName(this);
}

ShareSelectDialog::~ShareSelectDialog()
{
    // The worker emits into this dialog: it must be finished before the dialog goes.
    if (m_worker) {
        m_worker->requestInterruption();
        m_worker->wait();
        // Deleting a QThread that still runs crashes the program, so wait() has to return first.
        // The thread was created without a parent, which leaves its deletion to this destructor.
        delete m_worker.data();
    }
    clearItems();
}

// takeItem hands the row over to the caller, so it is deleted here. The cell widget goes by
// deleteLater, in case one of its events is still being handled.
void ShareSelectDialog::clearItems()
{
    while (listWidget->count() > 0) {
        QListWidgetItem* item = listWidget->item(0);
        if (QWidget* w = listWidget->itemWidget(item)) {
            listWidget->removeItemWidget(item);
            w->deleteLater();
        }
        delete listWidget->takeItem(0);
    }
    listWidget->clear();
}

void ShareSelectDialog::updateItemList()
{
    // A new selection starts unconfirmed; otherwise closing it would keep its captures because of
    // an earlier confirmation.
    m_confirmed = false;
    clearItems();
    initSourceList();
    const bool windows = ConferenceManager::getInstance()->canShareApplication();
    ConferenceManager::getInstance()->outputLog(
        3, QStringLiteral("[%1]: update list, window share enabled(%2).")
               .arg(QStringLiteral("updateItemList"))
               .arg(windows ? 1 : 0));
    if (!windows) return;
    if (!m_worker) {
        m_worker = new WindowSourceThread(this);
        // A rebuild asked while the worker ran: the windows it had handed over went with the old list.
        connect(m_worker, &QThread::finished, this, [this] {
            if (!m_rerunWorker || !m_worker) return;
            m_rerunWorker = false;
            // Starting the thread again clears its interruption request, so the second run is not
            // cut short by the one that ended the first.
            m_worker->start(QThread::InheritPriority);
        });
    }
    if (!m_worker->isRunning()) {
        m_worker->start(QThread::InheritPriority);
        return;
    }
    // start() does nothing on a running thread. The old run is asked to end early, and the flag
    // makes the finished handler start a fresh one.
    m_worker->requestInterruption();
    m_rerunWorker = true;
}

void ShareSelectDialog::initSourceList()
{
    addScreensItem();
    addWhiteboardItem();
}

QString ShareSelectDialog::captureThumb(int screenIndex)
{
    return MacWindowPicker::getScreenCapture(screenIndex);
}

void ShareSelectDialog::addScreensItem()
{
    const auto screens = QGuiApplication::screens();
    // Markers tell screens apart; a lone screen's would only cover the meeting's title for 10 s.
    const bool markScreens = screens.size() > 1;
    for (int i = 0; i < screens.size(); ++i) {
        const QRect g = screens[i]->geometry();
        ConferenceManager::getInstance()->outputLog(
            3, QString::asprintf("[%s]QRect:x=%d,y=%d,wid=%d,hei=%d.", "addScreensItem", g.x(), g.y(), g.width(),
                                 g.height()));
        // The translation carries the number's place; without one the number follows the word.
        QString label = QCoreApplication::translate("QApplication", "screen");
        if (!label.contains(QLatin1String("%1"))) label += QStringLiteral(" %1");
        // The label counts from 1 while the stored id counts from 0: the first screen has id 0
        // and, untranslated, reads "screen 1".
        label = label.arg(i + 1);
        onSourceItemAdd(2, quint64(i), label, screens[i]->name(), g, captureThumb(i), QString());
        if (!markScreens) continue;
        auto* marker = new ScreenMarkDlg(QString::number(i + 1), this);
        connect(this, &ShareSelectDialog::sgnClose, marker, &QDialog::close);
        marker->move(g.topLeft() + QPoint(15, 15));
        marker->show();
    }
}

void ShareSelectDialog::addWhiteboardItem()
{
    if (!ConferenceManager::getInstance()->isMeetingModuleValid(7)) return;
    auto* widget = new ShareListItem(this);
    widget->SetItemText(QCoreApplication::translate("QApplication", "Whiteboard"));
    widget->SetItemIcon(QStringLiteral(":/Resources/theme1/image/bg_whiteboard.png"), QPixmap());
    auto* item = new QListWidgetItem(listWidget);
    // The type is the one role set here. Confirming this row therefore reads id 0, an empty
    // rectangle and empty strings from the others.
    item->setData(Qt::UserRole, 3);
    item->setSizeHint(widget->size());
    listWidget->setItemWidget(item, widget);
    if (listWidget->count() == 1) listWidget->setCurrentItem(item);
}

// Called directly for screens and through the queued signal for windows. Sources without a name
// are dropped, and the first row added becomes the current one, so there is a choice from the
// start.
void ShareSelectDialog::onSourceItemAdd(int type, quint64 id, const QString& name, const QString& screenName,
                                        const QRect& rect, const QString& thumbnail, const QString& icon)
{
    if (name.isEmpty()) return;
    // A run stopped for a rebuild may still have windows on their way: each is listed once.
    if (type == 1)
        for (int i = 0; i < listWidget->count(); ++i) {
            // Ids are compared among windows alone, because a screen's id is an index and could
            // equal a window's number.
            const QListWidgetItem* row = listWidget->item(i);
            if (row->data(Qt::UserRole).toInt() == 1 && row->data(Qt::UserRole + 1).toULongLong() == id) return;
        }
    auto* widget = new ShareListItem(this);
    QPixmap pixmap;
    if (type == 2)
        connect(this, &ShareSelectDialog::sgnScreenThumbnail, widget, &ShareListItem::onUpdateImage);
    else if (type == 1)
        pixmap = QPixmap(icon);
    widget->itemId = qint64(id);
    widget->SetItemText(name);
    widget->SetItemIcon(thumbnail, pixmap);
    auto* item = new QListWidgetItem(listWidget);
    // The role offsets are a contract with on_btnShareSelected_clicked: type, then id at +1,
    // rectangle at +2, screen name at +3 and icon path at +4. Change both places together.
    item->setData(Qt::UserRole, type);
    item->setData(Qt::UserRole + 1, QVariant::fromValue(id));
    // A window's bounds come from the worker in the X server's pixels; the frame that marks the
    // share places a widget with them. Screens come in Qt's pixels already.
    item->setData(Qt::UserRole + 2, type == 1 ? MacWindowPicker::toWidgetGeometry(rect) : rect);
    item->setData(Qt::UserRole + 3, screenName);
    item->setData(Qt::UserRole + 4, icon);
    // The cell takes the item's own size: an item of no text and no icon has next to none, and
    // the widget that fills it would not show.
    item->setSizeHint(widget->size());
    listWidget->setItemWidget(item, widget);
    if (listWidget->count() == 1) listWidget->setCurrentItem(item);
}

void ShareSelectDialog::on_btnShareSelected_clicked()
{
    // Hiding a visible dialog already emits sgnClose through hideEvent, so its receivers hear it
    // more than once for one confirmation.
    hide();
    emit sgnClose();
    QListWidgetItem* item = listWidget->currentItem();
    // Without a current row nothing is written or announced, and shareSource keeps its earlier
    // content.
    if (!item) return;
    m_confirmed = true;
    // The whole record has to be filled before sgnShareBegined, since the receivers of that signal
    // take the choice from it.
    ShareSourceInfo& info = Singleton<AppData>::instance()->shareSource;
    info.type = item->data(Qt::UserRole).toInt();
    info.id = item->data(Qt::UserRole + 1).toULongLong();
    info.rect = item->data(Qt::UserRole + 2).toRect();
    info.systemName = item->data(Qt::UserRole + 3).toString();
    info.appIconPath = item->data(Qt::UserRole + 4).toString();
    info.shareComputerSound = checkBoxSharePCSound->isChecked();
    if (info.type == 1) MacWindowPicker::bringWidToFront(std::uint32_t(info.id));
    emit sgnShareBegined();
    SensorsDataInMeeting::addEventValue2("com_meeting_change_share_screen_status", "content_type",
                                         info.type == 1 ? "window" : "desktop", "status", 1);
}

// The first press of the double click has already made the row current, so the item passed in is
// not needed.
void ShareSelectDialog::on_listWidget_itemDoubleClicked(QListWidgetItem*)
{
    on_btnShareSelected_clicked();
}

void ShareSelectDialog::closeEvent(QCloseEvent* event)
{
    emit sgnClose();
    // Closed without a share: the captures of this selection are not kept.
    if (!m_confirmed) MacWindowPicker::clearCaptureFolder();
    ZUVDialogExt::closeEvent(event);
}

// Confirming hides the dialog without a closeEvent, so the markers need this second path to be
// closed.
void ShareSelectDialog::hideEvent(QHideEvent* event)
{
    emit sgnClose();
    ZUVDialogExt::hideEvent(event);
}
