#pragma once

#include <QWidget>

class QLabel;

// The network warning bar of the meeting window. Main thread.
class WarningBoard : public QWidget {
    Q_OBJECT
public:
    explicit WarningBoard(QWidget* parent = nullptr);
    QLabel* iconLabel() const { return m_icon; }
    QLabel* textLabel() const { return m_text; }

private:
    QLabel* m_icon = nullptr;
    QLabel* m_text = nullptr;
};
