#pragma once

#include <QLabel>

class QTimer;

// Click-through name tag beside a remote drawing pointer; closes itself 2 s after it was shown.
// Main thread.
class AuthorLabel : public QLabel {
    Q_OBJECT
public:
    explicit AuthorLabel(QWidget* parent = nullptr);
    ~AuthorLabel() override;

signals:
    void shown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTimer* m_timer = nullptr;
};
