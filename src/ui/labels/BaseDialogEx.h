#pragma once

#include <QDialog>

// Dialog base of the settings dialog: styled once for its screen, centred over the meeting window on
// every show, Escape swallowed, presses consumed. Main thread.
class BaseDialogEx : public QDialog {
    Q_OBJECT
public:
    explicit BaseDialogEx(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    bool firstShow = true;
    bool centerOnShow = true;
    bool blockEsc = true;

signals:
    void dpiChanged(int dpi, QRect rect);
    void sig_accept();
    void sig_reject();

public slots:
    void on_btn_exit_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
