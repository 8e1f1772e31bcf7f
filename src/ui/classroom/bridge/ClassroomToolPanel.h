#pragma once

#include <QWidget>

// The classroom tool box and tool window manager, as the classroom bars reach it. The tool host
// derives the real panel from it; here every operation does nothing. Main thread.
class ClassroomToolPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Brings back the minimised tool windows the local user may see; the argument is not used.
    virtual void restoreToolWidgets(int) {}
    virtual void setOtherToolsVisible(bool) {}
    virtual void updateTaskBarStatus() {}
};
