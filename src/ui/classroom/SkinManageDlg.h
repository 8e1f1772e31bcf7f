#pragma once

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <thread>

#include "base/ZUVDialogExt.h"

class QButtonGroup;
class QListWidget;
class QPushButton;
class ZUVSkinButton;

// The folders the background dialog reads.
struct SkinFolders {
    QString builtIn;  // the bundle's skins folder
    QString user;     // the user's skins folder
    QString current;  // the current background image

    static SkinFolders standard();
};

// Chooses the meeting window's background image from the built-in and the user's own pictures;
// adds copies into the user's folder and deletes the user's pictures. The folders are read on a
// loader thread; the thumbnails are built on the main thread.
class SkinManageDlg : public ZUVDialogExt {
    Q_OBJECT
public:
    explicit SkinManageDlg(QWidget* parent);
    SkinManageDlg(QWidget* parent, const SkinFolders& folders);
    ~SkinManageDlg() override;

    // The image files of a folder that the dialog lists, sorted by name without regard to case.
    static QStringList imageFiles(const QString& folder);
    static const QStringList& nameFilters();
    // The open-file dialog's filter, built from the same list.
    static QString fileDialogFilter();
    static bool acceptableSize(const QSize& size);
    static bool isRemovable(const QString& file, const QString& builtInFolder);
    // Where an added picture is copied: its own name, or the time stamp and a hyphen before it.
    static QString copyTarget(const QString& userFolder, const QString& fileName, const QDateTime& now);

    // Copies a picture into the user's folder and lists it; false when refused or not copied.
    bool addSkinFile(const QString& file);
    int count() const { return m_count; }
    QListWidget* listWidget() const { return m_list; }
    QButtonGroup* buttonGroup() const { return m_group; }
    QPushButton* addButton() const { return m_add; }
    ZUVSkinButton* thumbnail(const QString& path) const;
    void deleteSkin(const QString& path);

    // Picks the picture to add (an open-file dialog by default).
    std::function<QString(QWidget*)> chooseFile;
    // Tells the user that a picture was refused (a message box by default).
    std::function<void(QWidget*)> refuse;

signals:
    void selected(QString path, bool allWhite);
    void itemAdded(int index, QString file, bool removable, bool select, bool allWhite);

protected slots:
    void onAddSkinItem(int index, QString file, bool removable, bool selected, bool allWhite);
    void on_toolButtonClose_clicked();

protected:
    void resizeEvent(QResizeEvent*) override {}

private:
    void initListWidget();
    void loadBackgrounImage();
    void onAddClicked();

    SkinFolders m_folders;
    QWidget* m_title = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QButtonGroup* m_group = nullptr;
    int m_count = 0;
    std::thread m_loader;
    std::atomic<bool> m_stopLoader{false};
};
