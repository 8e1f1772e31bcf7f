#pragma once

// The name bar at the bottom of a tile: microphone mark and the name with its role text.

#include <QWidget>

class QLabel;

class TileLabel : public QWidget {
    Q_OBJECT
public:
    explicit TileLabel(QWidget* parent = nullptr);
    void setUserName(const QString& name, const QString& role = {});
    void changeAudioStatus(bool muted);
    void reset();
    QString text() const;
    bool audioMuted() const { return m_muted; }

private:
    QLabel* m_mic = nullptr;
    QLabel* m_name = nullptr;
    bool m_muted = true;
};
