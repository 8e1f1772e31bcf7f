#pragma once

#include <QPoint>
#include <QToolButton>
#include <QWidget>

#include "widgets/ZUVWidget.h"

// The floating button beside the meeting area that counts the minimised tool windows; the tool
// host labels it and answers its clicks with the menu of those windows. Main thread.
class SideTaskbar : public ZUVWidget {
    Q_OBJECT
public:
    using TaskType = int;

    explicit SideTaskbar(QWidget* parent);

    void setTaskText(const QString& text);
    void updateTaskType(TaskType type);
    TaskType taskType() const { return m_type; }
    QToolButton* restoreButton() const { return m_button; }
    // Where the tool host's menu is anchored: the button's left edge, the bar's bottom edge.
    QPoint clickPoint() const;

signals:
    void clicked(const QPoint& pos);

private:
    void initWidgets();

    QToolButton* m_button;
    TaskType m_type = 0;
};

// A pop-up with two restore buttons that hides itself as soon as it loses focus. Main thread.
class MoreRestoreBar : public QWidget {
    Q_OBJECT
public:
    explicit MoreRestoreBar(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initWidgets();
    void restore(int which);
};
