/*
 * Declares a message dialog that its opener fills through setters and then shows, and that reports
 * the answer both as a dialog result and as a signal with the check box state.
 */
#pragma once

#include "base/ZUVDialogExt.h"

#include <QMessageBox>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The small centred question/notice window of the meeting UI. Main thread.
class CustomMessageDialog : public ZUVDialogExt {
    Q_OBJECT
public:
    explicit CustomMessageDialog(QWidget* parent = nullptr);
    ~CustomMessageDialog() override;

    void setMessage(const QString& title, const QString& text, bool checked);
    void setStandardButtons(QMessageBox::StandardButtons buttons);
    void setCheckboxText(const QString& text);
    bool isBoxChecked() const;
    void setBtnConfirmText(const QString& text);
    void setBtnCancelText(const QString& text);
    void setSubText(const QString& text);
    void setSubTextVisible(bool visible);
    void setTitleBarVisible(bool visible);
    void setNonModal();
    void setBtnLayoutDirection(Qt::LayoutDirection direction);

    // The dialog keeps ownership of both buttons; the pointers die with it, which can be as soon
    // as it closes.
    QPushButton* confirmButton() const { return m_btnConfirm; }
    QPushButton* cancelButton() const { return m_btnCancel; }

signals:
    // Emitted before the dialog ends, so a receiver gets the check box state without having to
    // read a dialog that may be gone.
    void sgnAccepted(bool checked);
    void sgnRejected(bool checked);

public slots:
    void on_btnConfirm_clicked();
    void on_btnCancel_clicked();
    void on_btnClose_clicked();

private:
    // Made in the constructor and owned through Qt's parent tree, so nothing here is deleted by
    // hand.
    QVBoxLayout* m_verticalLayout = nullptr;
    QLabel* m_lbText = nullptr;
    QLabel* m_labSubText = nullptr;
    QFrame* m_frameCheckbox = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QPushButton* m_btnConfirm = nullptr;
};
