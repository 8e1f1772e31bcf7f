#pragma once

// The pop-up with which the user switches the video area between the gallery (0) and the speaker
// (1) layout. The title bar shows it and listens to `selected`; main thread.

#include <QWidget>

class QButtonGroup;
class QToolButton;

class DisplayModeWidget : public QWidget {
    Q_OBJECT
public:
    explicit DisplayModeWidget(QWidget* parent = nullptr);

    void updateBtnChecked(bool gallery);
    void reset();
    int mode() const { return m_mode; }

signals:
    void selected(int mode);

public slots:
    void on_toolButtonGongGe_clicked(bool checked);
    void on_toolButtonSpeaker_clicked(bool checked);
    void on_layoutMode_changed(int mode);

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    QToolButton* m_gallery = nullptr;
    QToolButton* m_speaker = nullptr;
    QButtonGroup* m_group = nullptr;
    int m_mode = 1;
};
