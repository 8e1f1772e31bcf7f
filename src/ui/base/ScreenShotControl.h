#pragma once

#include <QWidget>

class QToolButton;

// Borderless pop-up with two image buttons to confirm or cancel a screenshot. Main thread.
class ScreenShotControl : public QWidget {
    Q_OBJECT
public:
    explicit ScreenShotControl(QWidget* parent = nullptr);

signals:
    void sigCancel();
    void sigConfirm();

public slots:
    void on_toolButtonCancel_clicked();
    void on_toolButtonSaveShot_clicked();
};
