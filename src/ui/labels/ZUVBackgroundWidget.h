#pragma once

#include <QImage>
#include <QWidget>

// Background of the meeting window painting the configured skin picture. Main thread.
class ZUVBackgroundWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZUVBackgroundWidget(QWidget* parent = nullptr);
    void updateBKImage();
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_image;
};
