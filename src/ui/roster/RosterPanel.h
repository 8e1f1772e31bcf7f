#pragma once

#include <QPointer>

class QDialog;
class QWidget;
class RosterListView;

// Opens the participant list when the command hub's participantListBtnClicked() is emitted: one
// list in the meeting's own window (760 x 660 scaled to the screen), made on first use and kept for
// the meeting. Main thread.
class RosterPanel {
public:
    // Listens on the command hub for the owner's lifetime; the dialog's parent is the owner.
    static void install(QWidget* owner);
    static void open(QWidget* owner);
    // The list made by open(), or null.
    static RosterListView* view();
    static QDialog* dialog();
};
