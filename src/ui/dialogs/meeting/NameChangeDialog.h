#pragma once

#include "base/ZUVDialogExt.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Edits a participant's display name (at most 30 characters); the opener trims and applies it.
class NameChangeDialog : public ZUVDialogExt {
    Q_OBJECT
public:
    explicit NameChangeDialog(QString currentName, QWidget* parent = nullptr);
    QString getNewName() const;

    QLineEdit* lineEditName = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    void sig_accept();
    void sig_reject();

public slots:
    void on_lineEditName_textChanged(const QString& text);
    void on_btnConfirm_clicked();
    void on_btnCancel_clicked();
};

// Offers the meeting's creator to take the host role back.
class ReclaimDialog : public ZUVDialogExt {
    Q_OBJECT
public:
    ReclaimDialog(QWidget* parent, QString hostName);
    // The texts for this host and the room mode as they stand now.
    void setHostName(const QString& hostName);

    QLabel* lbText = nullptr;
    QLabel* lbDetail = nullptr;
    QPushButton* btnConfirm = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    void sgnAccepted();

public slots:
    void on_btnConfirm_clicked();
    void on_btnCancel_clicked();
};
