#pragma once

#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

// The one-time hint over a newly usable board: a picture and a text, gone after 3 s. Main thread.
class HintHelper : public QObject {
    Q_OBJECT
public:
    static constexpr int kShownMs = 3000;
    static HintHelper* shareInstance();

    void setBrushView(QWidget* view) { m_view = view; }
    QWidget* brushView() const { return m_view.data(); }
    bool alreadyShown() const { return m_alreadyShown; }
    void setAlreadyShown(bool shown) { m_alreadyShown = shown; }
    QLabel* label() const { return m_label.data(); }
    QLabel* image() const { return m_image.data(); }

    // Shows the hint the first time drawing is allowed while the board is visible.
    void showHint();

private:
    HintHelper() = default;
    static QPixmap tintedPicture();
    QPointer<QWidget> m_view;
    bool m_alreadyShown = false;
    QPointer<QLabel> m_label;
    QPointer<QLabel> m_image;
};
