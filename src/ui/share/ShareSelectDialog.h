#pragma once

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QStyledItemDelegate>
#include <QThread>
#include <QWidget>

#include "base/ZUVDialogExt.h"

class AutoElideLabel;
class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class ShareSelectDialog;

// Finds the shareable windows off the main thread and hands each to its dialog.
class WindowSourceThread : public QThread {
    Q_OBJECT
public:
    explicit WindowSourceThread(ShareSelectDialog* dialog) : m_dialog(dialog) {}

protected:
    void run() override;

private:
    ShareSelectDialog* m_dialog;
};

// One cell of the share list: thumbnail, name and the application's icon over the thumbnail.
class ShareListItem : public QWidget {
    Q_OBJECT
public:
    explicit ShareListItem(QWidget* parent = nullptr);
    void SetItemText(const QString& text);
    void SetItemIcon(const QString& thumbnail, const QPixmap& icon);
    void updateThumbnail();
    qint64 itemId = -1;
    QLabel* lbThumbnail = nullptr;
    AutoElideLabel* lbName = nullptr;
    QLabel* iconOverlay = nullptr;

public slots:
    void onUpdateImage(int screenIndex, const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_thumbnail;
};

// Gives each item widget the item's whole cell.
class CListWidgetDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};

// The number shown at a screen's top-left corner while the selection is open.
class ScreenMarkDlg : public QDialog {
    Q_OBJECT
public:
    ScreenMarkDlg(const QString& text, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The share selection: screens at once, windows as the worker finds them, the whiteboard where
// enabled, and the computer-sound box. Confirming writes the choice into the application data and
// emits sgnShareBegined; the share manager starts the share.
class ShareSelectDialog : public ZUVDialogExt {
    Q_OBJECT
public:
    explicit ShareSelectDialog(QWidget* parent = nullptr);
    ~ShareSelectDialog() override;

    // Reached by name from the share manager, which knows the dialog only as a widget.
    Q_INVOKABLE void updateItemList();
    void clearItems();
    void initSourceList();
    void addScreensItem();
    void addWhiteboardItem();
    QString captureThumb(int screenIndex);
    WindowSourceThread* worker() const { return m_worker; }

    QListWidget* listWidget = nullptr;
    QCheckBox* checkBoxSharePCSound = nullptr;
    QPushButton* btnShareSelected = nullptr;

signals:
    void sgnClose();
    void sgnAddSourceItem(int type, quint64 id, const QString& name, const QString& screenName, const QRect& rect,
                          const QString& thumbnail, const QString& icon);
    void sgnShareBegined();
    void sgnScreenThumbnail(int screenIndex, const QString& path);

public slots:
    void onSourceItemAdd(int type, quint64 id, const QString& name, const QString& screenName, const QRect& rect,
                         const QString& thumbnail, const QString& icon);
    void on_btnShareSelected_clicked();
    void on_listWidget_itemDoubleClicked(QListWidgetItem* item);

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<WindowSourceThread> m_worker;
    bool m_confirmed = false;
    // The worker runs again when it finishes (a rebuild came while it ran).
    bool m_rerunWorker = false;
};
