#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// A message with one confirm button (recording folder missing, low space, failure, what was
// kept, where the recording is); it grows for its text.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit MessageDialog(const QString& text, QWidget* parent = nullptr);
    QString text() const;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_btnConfirm_clicked();

private:
    void fitText();
    QLabel* m_text = nullptr;
};

// Asks whether to abandon the running conversion; accepted means abandon.
class TranscodingCloseDialog : public QDialog {
    Q_OBJECT
public:
    explicit TranscodingCloseDialog(QWidget* parent = nullptr);

private slots:
    void on_btnConfirm_clicked();
    void on_btnCancel_clicked();
};
