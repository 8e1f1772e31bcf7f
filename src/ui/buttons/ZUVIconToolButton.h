#pragma once

#include <QToolButton>

class QLabel;

// Tool button laid out as a text with an icon to its right. Main thread.
class ZUVIconToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit ZUVIconToolButton(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    void setAlignment(Qt::Alignment alignment);

private:
    QLabel* m_text = nullptr;
    QLabel* m_icon = nullptr;
};
