#pragma once

// The name bar in a tile's bottom-left corner (host and share marks, microphone state with its
// level, weak-network mark, name and role text) and the reward overlay in its top-left corner.
// Both show what they are told; neither reads meeting state.

#include <QWidget>

#include "widgets/ZUVWidget.h"

class QFrame;
class QLabel;
class QToolButton;
class ZUVAduioLabel;

class VideoLabelView : public ZUVWidget {
    Q_OBJECT
public:
    explicit VideoLabelView(QWidget* parent = nullptr);

    void setUserName(const QString& name, const QString& role = {});
    void updateNameLabel();
    void setMaxWidth(int width);
    void setNameLabelColor(bool host);
    void setShareIconVisible(bool visible);
    void setNetworkQuality(int quality);
    void changeAudioStatus(bool muted);
    void onDPIChanged(int dpi);
    void reset();
    void setAudioVisible(bool) {}
    void setSelfIconVisible(bool) {}

    // The width the bar needs for what it shows now.
    int neededWidth() const { return m_width; }
    QString text() const;
    bool audioMuted() const;
    ZUVAduioLabel* levelIndicator() const { return m_iconAudio; }

public slots:
    void setAudioVolume(int level);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* m_frame = nullptr;
    QLabel* m_iconHost = nullptr;
    QLabel* m_iconShare = nullptr;
    QLabel* m_iconAudioMute = nullptr;
    ZUVAduioLabel* m_iconAudio = nullptr;
    QLabel* m_iconNetwork = nullptr;
    QLabel* m_labelName = nullptr;
    QLabel* m_labelRole = nullptr;
    QString m_name;
    int m_width = 0;
    int m_maxWidth = 10;
    bool m_muted = true;
};

class RewardsOnVideo : public QWidget {
    Q_OBJECT
public:
    explicit RewardsOnVideo(QWidget* parent = nullptr);

    // Counts from 100 on read "99+".
    void setReward(bool show, int count);
    void setAuthorize(bool show);
    void showOrHide();

private:
    QToolButton* m_authorize = nullptr;
    QToolButton* m_reward = nullptr;
};
