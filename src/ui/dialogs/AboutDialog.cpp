/*
 * Builds the about box in code and answers its buttons. The constructor lays out the widgets, ties
 * them to the slots by object name, then hides some parts, fills in the name and version and
 * applies the style sheet. Showing the licences goes through two replaceable functions, openFolder
 * and showMessage, which the constructor sets and the licence button's slot calls, so either can
 * be swapped on a finished dialog without touching the slot.
 */
#include "AboutDialog.h"

#include "AppData.h"
#include "BundleInfo.h"
#include "dialogs/CustomMessageBox.h"
#include "platform/system/FileManager.h"
#include "util/Singleton.h"
#include "util/Utils.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutDialogClass");
    resize(500, 306);
    setWindowTitle(QCoreApplication::translate("AboutDialogClass", "AboutDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName("verticalLayout");
    outer->setSpacing(6);
    auto* frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* content = new QVBoxLayout(frame);
    content->setObjectName("verticalLayout_6");
    content->setSpacing(6);
    content->setContentsMargins(11, 11, 11, 11);

    auto* title = new QWidget(frame);
    title->setObjectName("title");
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setSpacing(6);
    titleRow->setContentsMargins(11, 11, 11, 11);
    auto* caption = new QLabel(QCoreApplication::translate("AboutDialogClass", "About"), title);
    caption->setObjectName("label_6");
    caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* close = new QToolButton(title);
    close->setObjectName("toolButtonClose");
    titleRow->addWidget(caption);
    titleRow->addWidget(close);
    content->addWidget(title);

    auto* middle = new QVBoxLayout();
    middle->setObjectName("verticalLayout_3");
    auto* lineBox = new QVBoxLayout();
    lineBox->setObjectName("verticalLayout_2");
    lineBox->setSpacing(10);
    auto* hline = new QLabel(frame);
    hline->setObjectName("HLine");
    hline->setMaximumHeight(1);
    lineBox->addWidget(hline);
    middle->addLayout(lineBox);
    middle->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* info = new QVBoxLayout();
    info->setObjectName("verticalLayout_4");
    info->setSpacing(25);
    info->setContentsMargins(20, 0, 0, 0);
    m_labelName = new QLabel(frame);
    m_labelName->setObjectName("labelName");
    m_labelVersion = new QLabel(frame);
    m_labelVersion->setObjectName("labelVersion");
    info->addWidget(m_labelName);
    info->addWidget(m_labelVersion);
    auto* viewRow = new QHBoxLayout();
    viewRow->setObjectName("horizontalLayout");
    auto* view = new QLabel(QCoreApplication::translate("AboutDialogClass", "View"), frame);
    view->setObjectName("labelView");
    // This local button hides the member of the same name, the folder path, for the rest of the
    // constructor.
    auto* licences =
        new QPushButton(QCoreApplication::translate("AboutDialogClass", "Third-party licences"), frame);
    licences->setObjectName("pushButton");
    licences->setFlat(true);
    viewRow->addWidget(view);
    viewRow->addWidget(licences);
    viewRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    info->addLayout(viewRow);
    middle->addLayout(info);
    middle->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    content->addLayout(middle);

    auto* bottom = new QVBoxLayout();
    bottom->setObjectName("verticalLayout_5");
    auto* hline2 = new QLabel(frame);
    hline2->setObjectName("HLine2");
    hline2->setMaximumHeight(1);
    bottom->addWidget(hline2);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName("horizontalLayout_3");
    buttons->setContentsMargins(20, 0, 0, 0);
    auto* aboutQt = new QPushButton(QCoreApplication::translate("AboutDialogClass", "About Qt"), frame);
    aboutQt->setObjectName("pushButtonAboutQt");
    aboutQt->setFlat(true);
    // Push buttons in a dialog are auto-default; turning that off keeps the Enter key from
    // pressing this one.
    aboutQt->setAutoDefault(false);
    auto* ok = new QPushButton(QCoreApplication::translate("AboutDialogClass", "OK"), frame);
    ok->setObjectName("pushButtonClose");
    buttons->addWidget(aboutQt);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(ok);
    bottom->addLayout(buttons);
    content->addLayout(bottom);
    // Links each slot named on_<object name>_clicked to the child of that name, so it has to run
    // after the children are created and named. Renaming pushButton, for one, would leave the
    // licence button without effect.
    QMetaObject::connectSlotsByName(this);

    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    outer->setContentsMargins(0, 0, 0, 0);
    // The window's own title bar stands in for this row and its line. The widgets still exist, so
    // toolButtonClose keeps its slot.
    title->hide();
    hline->hide();
    // Replaces the height of 306 set at the top; the width of 500 is not fixed.
    setFixedHeight(200);

    licences->setCursor(Qt::PointingHandCursor);
    aboutQt->setCursor(Qt::PointingHandCursor);
    const auto& hooks = AppData::hooks();
    // The hook may be unset or return an empty name; either way the window keeps the translated
    // default title.
    const QString appName = hooks.appName ? hooks.appName() : QString();
    if (!appName.isEmpty()) {
        setWindowTitle(appName);
        m_labelName->setText(appName);
    }
    // The name is shown in the window title, so the label stays hidden even when it has been given
    // text.
    m_labelName->hide();
    // No bundle carries a version file here: the version is the build's.
    m_labelVersion->setText(QCoreApplication::translate("AboutDialog", "version:") + BundleInfo::version());
    // Set before the style sheet is loaded: selectors on a property are matched when the sheet is
    // applied, and a later change would not restyle the button by itself.
    ok->setProperty("role", "confirm");
    // Where no file manager takes folders, the desktop's opener would hand it to a browser.
    openFolder = [](const QString& folder) {
        // A false from either test makes the licence slot fall back to a box that names the
        // folder.
        return zuv::platform::desktopHasFileManager() && QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    };
    showMessage = [](QWidget* parent, const QString& text) {
        // The overload without an id, run as modal, so the call returns only once the box is done.
        CustomMessageBox(parent, QCoreApplication::translate("QApplication", "hint"), text, QMessageBox::Ok,
                         QMessageBox::NoIcon, 400, 200, true);
    };
    ReloadStyleSheet(this, QString(":/qss/%1.qss").arg("AboutDialog"),
                     Singleton<AppData>::instance()->getDpiFromDeviceCaps());
}

AboutDialog::~AboutDialog() = default;

void AboutDialog::on_toolButtonClose_clicked() { accept(); }
void AboutDialog::on_pushButtonClose_clicked() { accept(); }
void AboutDialog::on_pushButtonAboutQt_clicked() { QApplication::aboutQt(); }

QString AboutDialog::licenceFolder()
{
    // cleanPath works on the text alone: /opt/app/bin/../Resources/Licenses becomes
    // /opt/app/Resources/Licenses, whether or not the folder exists.
    return QDir::cleanPath(Singleton<AppData>::instance()->applicationDirPath() + "/../Resources/Licenses");
}

void AboutDialog::on_pushButton_clicked()
{
    // A copy, so the check, the opener and the message all use the same path even if the public
    // member is changed while one of them runs.
    const QString folder = licences;
    if (!QDir(folder).exists()) {
        if (showMessage) showMessage(this, QCoreApplication::translate("QApplication", "FolderNotExist"));
        return;
    }
    if (openFolder && openFolder(folder)) return;
    // Reached when the folder exists but was not opened: the path goes on a line of its own, so
    // the user can find it by hand.
    if (showMessage)
        showMessage(this, QCoreApplication::translate("QApplication", "FolderIsHere") + QLatin1Char('\n') + folder);
}
