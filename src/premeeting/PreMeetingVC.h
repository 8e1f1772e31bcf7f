#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;
class PreMeetingService;
class UpdateFeed;
class UpdatePackage;

namespace zuv::platform {
class WebView;
struct ScriptMessage;
}

// The page view of the pre-meeting window: the portal page, its load states, the start-up checks
// and the orderly quit. Main thread.
class PreMeetingVC : public QWidget
{
    Q_OBJECT

public:
    static constexpr quint64 kFreeSpaceLimit = 536870912;  // 512 MiB

    explicit PreMeetingVC(QWidget* parent = nullptr);
    ~PreMeetingVC() override;

    PreMeetingService* preMeetingService() const { return service; }
    zuv::platform::WebView* webView() const { return webview; }

    void reload();
    void showSucceeded();
    void forceQuit();
    bool isQuiting() const { return quiting; }

    // The portal address with the client's parameters, as loaded.
    static QString composeInitialUrl(qint64 unixSeconds);

    // The software-update side hands over a callback that installs a ready update at once.
    void setUpdateBlock(std::function<void()> block);
    void p_showUpgradeHint(const QString& version);

    // Start-up checks, run each time the window comes on screen.
    void p_checkM1();
    void p_checkSpace();
    void p_checkOBS();
    void p_askForPermission();
    // Free bytes of the file system that holds path (the nearest existing folder); 0 when unreadable.
    static quint64 freeSpaceOf(const QString& path);

    // What the page shows now (for the window's own checks and tests).
    bool isLoadingShown() const;
    bool isFailureShown() const;
    bool isPageShown() const;
    double progressValue() const;
    bool isProgressShown() const;

public slots:
    void reloadClicked();
    // The update cover's button: pressed once, it quits and hands the update to its installer.
    void restartClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void p_loadInitialURL();
    void onScriptMessage(const zuv::platform::ScriptMessage& message);
    void onProgress(double progress);
    void layoutChildren();
    static void requestTerminate();

    QLabel* backgroundImage = nullptr;
    zuv::platform::WebView* webview = nullptr;
    QLabel* failedImage = nullptr;
    QPushButton* reloadBtn = nullptr;
    QProgressBar* indicator = nullptr;
    QLabel* loadingImageView = nullptr;
    QMovie* loadingMovie = nullptr;
    QWidget* upgradeCover = nullptr;
    PreMeetingService* service = nullptr;
    UpdateFeed* updateFeed = nullptr;
    UpdatePackage* updatePackage = nullptr;
    QLabel* updateProgress = nullptr;
    QString refusedPackage;  // address and digest of a package refused in this run: not fetched again
    static constexpr int kUpdateCheckDelayMs = 2000;
    bool quiting = false;
    // Reloads after the page's process died, since the page last loaded.
    int crashReloads = 0;
    static constexpr int kMaxCrashReloads = 3;
    std::function<void()> updateBlock;
};
