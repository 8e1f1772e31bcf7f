#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

class CaptureMacBridge;

// The process's chat screenshot: starts the region screenshot tool, hears its "kNotifyCaptureEnd"
// (posted on any thread, with the picture under "image", or nothing when cancelled), and hands the
// picture to the bridge that asked last. Main thread, except the notification.
class CaptureMac : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kNotifyCaptureEnd = "kNotifyCaptureEnd";

    static CaptureMac* shareInstance();

    // What starts the region screenshot tool (ours by default). Without one a capture ends at once,
    // cancelled.
    void setStarter(std::function<void()> starter);
    void startCapture();
    // Ends a capture still on the screen as cancelled (its panels go; nothing is posted to a chat),
    // for a meeting that ended under it.
    void cancelCapture();

    CaptureMacBridge* callback() const { return m_callback; }
    void setCallback(CaptureMacBridge* bridge);

    // The folder of the capture file, under the per-user application data folder.
    static QString captureFolder();

    // Finishes a capture on the main thread: a null image is a cancelled one.
    void p_dealImage(const QImage& image);

private:
    CaptureMac();
    ~CaptureMac() override;

    QPointer<CaptureMacBridge> m_callback;
    std::function<void()> m_starter;
    int m_token = 0;
};

// The chat panel's side of a screenshot: starts one and delivers the picture as captureEnded.
class CaptureMacBridge : public QObject {
    Q_OBJECT
public:
    explicit CaptureMacBridge(QWidget* chatWidget);
    ~CaptureMacBridge() override;

    void startCapture();
    void bringChatFront();
    void onCaptureEnded(QPixmap& pixmap);

signals:
    void captureEnded(QPixmap& pixmap);

private:
    QPointer<QWidget> m_chatWidget;
};
