/*
 * Declares the form, a struct of widget pointers, and the dialog that fills and drives it. A
 * caller reaches the page through webWidget() and learns of the user's actions from the signals; a
 * share state goes back in through a slot or by emitting sigShareStatus. The dialog deletes itself
 * when closed.
 */
#pragma once

// The browser pane's window: a title bar with history buttons, home, the address line and the
// share button over the page widget. It knows nothing of the meeting.

#include <QDialog>
#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class ZUVWebWidget;

// Owns nothing: the widgets belong to the dialog passed to setupUi, and the pointers are null
// until that call.
struct Ui_BrowserDialogClass {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* titleBarWidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout_left = nullptr;
    QToolButton* toolButtonLeft = nullptr;
    QToolButton* toolButtonRight = nullptr;
    QToolButton* toolButtonReflesh = nullptr;
    QToolButton* toolButtonHost = nullptr;
    QLineEdit* lineEditUrl = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* toolButtonShare = nullptr;
    QLabel* labelShare = nullptr;
    QFrame* share_line = nullptr;
    QToolButton* toolButtonRestore = nullptr;
    QToolButton* toolButtonMaximize = nullptr;
    QToolButton* toolButtonClose = nullptr;
    QFrame* webFrame = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class BrowserDialog : public QDialog {
    Q_OBJECT
public:
    // Takes a non-const reference, as setUrl does, so a caller needs a named string even for an
    // empty address.
    BrowserDialog(QString& url, QWidget* parent);
    ~BrowserDialog() override;

    void setUrl(QString& url);
    void setShareBtnClosed();
    ZUVWebWidget* webWidget() const { return m_pWebWidget; }
    Ui_BrowserDialogClass* form() const { return m_ui; }

signals:
    void closed();
    void Reload();
    void visibleChanged(bool);
    void sigShareBtnEvent(bool bCheck);
    void sigShareStatus(bool bOpen);

public slots:
    void onUpdateShareStatus(bool bOpen);
    void on_toolButtonClose_clicked();
    void onSlotSetTitleText(QString text);
    void on_toolButtonReload_clicked();
    void on_toolButtonMaximize_clicked();
    void on_toolButtonRestore_clicked();
    void on_toolButtonLeft_clicked();
    void on_toolButtonRight_clicked();
    void on_toolButtonReflesh_clicked();
    void on_toolButtonHost_clicked();

protected:
    bool event(QEvent* e) override;

private:
    Ui_BrowserDialogClass* m_ui;
    ZUVWebWidget* m_pWebWidget = nullptr;
    // Where the home button leads; changed by setUrl, not by browsing.
    QString m_homeUrl;
};
