#pragma once

#include <QJsonObject>
#include <QPixmap>
#include <QWidget>

class LiveStreamInfo;
class ZUVWebWidget;

// The live-streaming settings page: the page asks for the broadcast's name, banner, status and a
// preview of what would be streamed, and starts or stops the broadcast. Only pages of the
// configured live-settings server's https origin are answered.
class LiveSettingDialog : public QWidget {
    Q_OBJECT
public:
    LiveSettingDialog(LiveStreamInfo* info, QWidget* parent, bool idle);

    // The origin whose pages are answered: the https origin of the configured server, else none.
    static QString allowedOrigin(const QString& server);
    // The address the page is loaded from.
    static QString pageAddress(const QString& server, const QString& appId);

    // The answer to the page's "getBroadcastInfo".
    QJsonObject broadcastInfo() const;

    ZUVWebWidget* page() const { return m_page; }
    const QPixmap& previewImage() const { return m_preview; }
    bool idleFlag() const { return m_idle; }

signals:
    void sgnClosed();

public slots:
    void onReload();
    void handleBridge(QString method, const QJsonObject& data, QString callbackId, ZUVWebWidget* page);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makePreview();

    ZUVWebWidget* m_page = nullptr;
    LiveStreamInfo* m_info = nullptr;
    QPixmap m_preview;
    bool m_idle = true;
};
