#pragma once

#include <QMessageBox>

namespace zuv::platform {

// A message box that stands on the window it belongs to: centred over its parent's window, frame
// over frame, each time it shows (left to the window manager, it opens in the screen's middle or at
// its corner, apart from that window), and wide enough for its texts to read in lines and its title
// to show whole; a box sized by a one-word message is not. Main thread.
class OwnedMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    // The least width of its texts.
    static constexpr int kTextWidth = 360;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace zuv::platform
