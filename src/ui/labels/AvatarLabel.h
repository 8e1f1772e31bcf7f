#pragma once

#include <QLabel>
#include <QPixmap>

// Round picture of a participant: a fresh per-user cache file, else the default head while the
// shared downloader fetches the avatar; swaps in the picture when that user's download finishes.
// Main thread.
class AvatarLabel : public QLabel {
    Q_OBJECT
public:
    enum RenderDataType { RenderImage = 2, RenderInitial = 3, RenderPlain = 4 };
    Q_ENUM(RenderDataType)

    explicit AvatarLabel(QWidget* parent = nullptr);

    void setImage(const QString& imagePath, const QString& backgroundPath);
    void setName(const QString& name);
    void setAvatarUrl(const QString& userId, const QString& url);
    void updateImage();
    void enableMask(bool on);
    void setExtendText(const QString& text);
    void resetDefault();
    void setRenderType(RenderDataType type);

    QString cachePath() const { return m_cachePath; }
    const QPixmap& displayPixmap() const { return m_display; }
    const QPixmap& sourcePixmap() const { return m_source; }
    QString extendText() const { return m_extendText; }
    bool maskEnabled() const { return m_mask; }
    // The cache file of a user id, or empty when the id cannot name a file safely.
    static QString cacheFileFor(const QString& folder, const QString& userId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onDownloadFinished(const QString& taskId, const QString& filePath);
    void requestDownload(const QString& url);

    QString m_name;
    QString m_userId;
    QString m_extendText;
    QPixmap m_source;
    QPixmap m_background;
    QPixmap m_display;
    QString m_cachePath;
    bool m_mask = false;
    RenderDataType m_renderType = RenderImage;
};

// Tells the native parts of the application that an avatar file arrived.
class AvatarLabelMac : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    static void postDownloadFinished(const QString& userId, const QString& filePath);
};

QPixmap pixmapToRound(const QPixmap& pixmap, int radius);
