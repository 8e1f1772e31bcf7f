/*
 * Runs the background picture dialog: it shows two folders as thumbnails, reports the picked one
 * through a signal, and adds or deletes files in the user's folder. A loader thread lists and
 * scans the files and emits a signal for each picture; Qt queues it to the dialog's thread, where
 * the slot builds the widgets. Pictures added by hand reach the same slot by a direct call. The
 * path, stored on both the list item and the thumbnail, ties the two together on deletion.
 */
#include "SkinManageDlg.h"

#include "util/UserImages.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "AppConfig.h"
#include "AppData.h"
#include "ClassroomServices.h"
#include "buttons/ZUVSkinButton.h"
#include "dialogs/CustomMessageBox.h"
#include "platform/system/PathForms.h"
#include "util/Singleton.h"
#include "util/Utils.h"

namespace {

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

}  // namespace

SkinFolders SkinFolders::standard()
{
    SkinFolders f;
    // cleanPath folds the ".." as text: /A/Contents/MacOS/../Resources/skins becomes
    // /A/Contents/Resources/skins.
    f.builtIn = QDir::cleanPath(Singleton<AppData>::instance()->applicationDirPath() + "/../Resources/skins");
    f.user = QDir::cleanPath(ClassroomServices::instance()->configFilePath() + "/skins");
    f.current = Singleton<AppConfig>::instance()->backgroundImage();
    return f;
}

const QStringList& SkinManageDlg::nameFilters()
{
    // One list for the listing and for the add dialog, so an added picture is always listed.
    static const QStringList filters{"*.png", "*.jpg", "*.bmp", "*.gif", "*.jpeg"};
    return filters;
}

QString SkinManageDlg::fileDialogFilter()
{
    return tr("Images (%1)").arg(nameFilters().join(' '));
}

// Symbolic links are left out, and the name filters ignore case, so A.PNG is listed too. The paths
// come back absolute and cleaned, the form in which they are later compared as text. A missing
// folder gives an empty list.
QStringList SkinManageDlg::imageFiles(const QString& folder)
{
    QDir dir(folder);
    QStringList out;
    const QFileInfoList files =
        dir.entryInfoList(nameFilters(), QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files) out << cleanAbsolute(f.filePath());
    return out;
}

bool SkinManageDlg::acceptableSize(const QSize& size)
{
    return userImageSizeAccepted(size);
}

bool SkinManageDlg::isRemovable(const QString& file, const QString& builtInFolder)
{
    // A user folder whose path merely contains the built-in one's is still the user's; a built-in
    // picture named through a link to its folder is still built in.
    return !zuv::platform::isSamePath(QFileInfo(file).absolutePath(), builtInFolder);
}

QString SkinManageDlg::copyTarget(const QString& userFolder, const QString& fileName, const QDateTime& now)
{
    return userImageCopyTarget(userFolder, fileName, now);
}

SkinManageDlg::SkinManageDlg(QWidget* parent) : SkinManageDlg(parent, SkinFolders::standard()) {}

SkinManageDlg::SkinManageDlg(QWidget* parent, const SkinFolders& folders)
    : ZUVDialogExt(parent), m_folders(folders)
{
    setObjectName("SkinManageDlg");
    setWindowTitle(tr("SkinManageDlg"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout_2");
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_title = new QWidget(this);
    m_title->setObjectName("skinTitleWidget");
    auto* titleRow = new QHBoxLayout(m_title);
    auto* titleLabel = new QLabel(tr("Skin change"), m_title);
    titleLabel->setObjectName("labelTitle");
    auto* close = new QToolButton(m_title);
    close->setObjectName("toolButtonClose");
    titleRow->addWidget(titleLabel);
    titleRow->addStretch();
    titleRow->addWidget(close);
    connect(close, &QToolButton::clicked, this, &SkinManageDlg::on_toolButtonClose_clicked);
    outer->addWidget(m_title);
    auto* body = new QVBoxLayout;
    body->setObjectName("verticalLayout");
    body->setSpacing(6);
    body->setContentsMargins(2, 0, 2, 2);
    m_list = new QListWidget(this);
    m_list->setObjectName("listWidget");
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_list->setDropIndicatorShown(false);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setViewMode(QListView::IconMode);
    body->addWidget(m_list);
    outer->addLayout(body);

    chooseFile = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(parent, tr("Open Image"), QString(), fileDialogFilter());
    };
    refuse = [](QWidget* dialog) {
        CustomMessageBox(dialog->window(), dialog->window()->windowTitle(), tr("Fail to add skin image"),
                         QMessageBox::Ok, QMessageBox::NoIcon, 400, 200, true);
    };

    // Must come before loadBackgrounImage, which puts m_add into a cell, and before any picture
    // arrives, since onAddSkinItem needs m_group.
    initListWidget();
    m_title->hide();
    // Connected before the loader starts, since a signal emitted with no connection is lost and
    // its picture would never be listed.
    connect(this, &SkinManageDlg::itemAdded, this, &SkinManageDlg::onAddSkinItem);
    loadBackgrounImage();
    setFixedSize(760, 510);
    m_title->hide();
    handleDPIChanged(this, 1);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

SkinManageDlg::~SkinManageDlg()
{
    // The loader reaches the dialog through its signal: it must be done before the dialog goes.
    m_stopLoader = true;
    // Destroying a std::thread that is still joinable terminates the program. The flag is read
    // only between pictures, so the join may wait for a folder listing or for the scan of one
    // picture.
    if (m_loader.joinable()) m_loader.join();
}

namespace {
// A thumbnail, and the add button beside them. The list shows an item's widget only on a cell of
// some size: an item without a size hint has none, and its widget stays hidden.
constexpr QSize kThumbnail(160, 90);
constexpr QSize kCell(kThumbnail.width() + 4, kThumbnail.height() + 4);  // the container's margins
}  // namespace

void SkinManageDlg::initListWidget()
{
    m_list->setSpacing(10);
    m_add = new QPushButton(QStringLiteral("+"), m_list);
    m_add->setObjectName("skinAddButton");
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setFixedSize(kThumbnail);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
}

// Meant to run once per dialog: assigning to m_loader while it is joinable would terminate the
// program, and a second connect would open the file chooser twice for each click.
void SkinManageDlg::loadBackgrounImage()
{
    m_list->clear();
    auto* addItem = new QListWidgetItem(m_list);
    addItem->setSizeHint(kCell);
    m_list->setItemWidget(addItem, m_add);
    const SkinFolders folders = m_folders;
    m_loader = std::thread([this, folders] {
        QStringList files;
        if (QDir(folders.builtIn).exists()) files = imageFiles(folders.builtIn);
        // Built-in pictures come first, then the user's. A missing user folder is created here,
        // because addSkinFile copies into it and QFile::copy makes no folders.
        if (QDir(folders.user).exists())
            files += imageFiles(folders.user);
        else
            QDir().mkpath(folders.user);
        for (int i = 0; i < files.size() && !m_stopLoader; ++i) {
            const QString& f = files[i];
            // The all-white scan runs here to keep it off the main thread. The current background
            // is matched by its path as text, ignoring case, so another spelling of the same file
            // selects nothing.
            emit itemAdded(i, f, isRemovable(f, folders.builtIn),
                           f.compare(folders.current, Qt::CaseInsensitive) == 0, IsImageAllWhite(f));
        }
    });
    connect(m_add, &QPushButton::clicked, this, &SkinManageDlg::onAddClicked);
}

void SkinManageDlg::onAddSkinItem(int index, QString file, bool removable, bool select, bool allWhite)
{
    auto* container = new QWidget;
    auto* layout = new QVBoxLayout(container);
    // These margins must agree with kCell: 160 + 2 + 2 = 164 wide and 90 + 2 + 2 = 94 high.
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    auto* thumb = new ZUVSkinButton(container);
    thumb->setObjectName("skinItemButton");
    thumb->setProperty("image", file);
    thumb->setProperty("allwhite", allWhite);
    thumb->setBackgroundImage(file);
    thumb->setBorder(allWhite);
    thumb->setCheckedImage(":/res/skin/big_pic_sel_state.png");
    if (removable) thumb->setCloseImage(":/res/common/DeleteN.png");
    thumb->setChecked(select);
    thumb->setFixedSize(kThumbnail);
    layout->addWidget(thumb);
    auto* item = new QListWidgetItem;
    item->setSizeHint(kCell);
    item->setData(Qt::UserRole, file);
    // The add button's cell stays last: with five pictures the count is 6, so the new item goes to
    // row 5, just before it. The item must be in the list before it can be given a widget.
    m_list->insertItem(m_list->count() - 1, item);
    m_list->setItemWidget(item, container);
    m_group->addButton(thumb, index);
    connect(thumb, &ZUVSkinButton::clicked, this, [this, thumb] {
        emit selected(thumb->property("image").toString(), thumb->property("allwhite").toBool());
    });
    connect(thumb, &ZUVSkinButton::closed, this, &SkinManageDlg::deleteSkin);
    ++m_count;
}

ZUVSkinButton* SkinManageDlg::thumbnail(const QString& path) const
{
    for (QAbstractButton* b : m_group->buttons())
        if (b->property("image").toString() == path) return qobject_cast<ZUVSkinButton*>(b);
    return nullptr;
}

// Ignores a path that has no thumbnail and the picture that is checked at the moment. m_count is
// not lowered, so after a deletion count() still includes the deleted picture and its number is
// not handed out again.
void SkinManageDlg::deleteSkin(const QString& path)
{
    ZUVSkinButton* thumb = thumbnail(path);
    if (!thumb || thumb->isChecked()) return;
    // Built-in pictures carry no delete corner; refuse them here as well.
    if (!isRemovable(path, m_folders.builtIn)) return;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        if (item->data(Qt::UserRole).toString() != path) continue;
        m_group->removeButton(thumb);
        m_list->removeItemWidget(item);
        // takeItem hands the item over to the caller, so it is deleted here. The rows below move
        // up, which is why the loop ends at once.
        delete m_list->takeItem(i);
        break;
    }
    QFile::remove(path);
}

void SkinManageDlg::onAddClicked()
{
    // An empty result, as from a cancelled file dialog or an unset chooseFile, adds nothing and
    // shows no message.
    const QString file = chooseFile ? chooseFile(this) : QString();
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    addSkinFile(file);
}

bool SkinManageDlg::addSkinFile(const QString& file)
{
    const QFileInfo info(file);
    if (!info.isFile()) return false;
    ClassroomServices::instance()->log(2,
                                       QStringLiteral("%1, file size:%2").arg("operator()").arg(info.size()));
    // The picture is decoded in full, so a file with an image's name but other content is refused.
    // Only this check calls refuse; a missing file or a failed copy just returns false.
    const QImage image(file);
    if (image.isNull() || !acceptableSize(image.size())) {
        if (refuse) refuse(this);
        return false;
    }
    const QString target = copyTarget(m_folders.user, info.fileName(), QDateTime::currentDateTime());
    // QFile::copy does not overwrite: if the target already exists it fails, and nothing is
    // listed.
    if (!QFile::copy(file, target)) return false;
    // The copy lies in the user's folder, so it is passed as removable. It is listed unchecked,
    // and selected is emitted only once the user clicks it.
    onAddSkinItem(m_count, target, true, false, IsImageAllWhite(target));
    return true;
}

void SkinManageDlg::on_toolButtonClose_clicked()
{
    // Only hides the dialog, so the thumbnails are kept and a running loader carries on.
    hide();
}
