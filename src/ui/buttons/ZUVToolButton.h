#pragma once

#include <QToolButton>

class QLabel;

// Tool button with an arrow label and a "status" property for its style sheet. Main thread.
class ZUVToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit ZUVToolButton(QWidget* parent = nullptr);
    void setArrowSize(int width, int height);
    QLabel* arrow() const { return m_arrow; }

public slots:
    void setEnabled(bool enabled);
    void setDisabled(bool disabled);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_arrow = nullptr;
};
