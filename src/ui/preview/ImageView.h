#pragma once

#include "base/ZUVWidgetExt.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QImage>
#include <QList>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPointer>
#include <QVariant>

class QNetworkReply;
class QPushButton;

// The image preview window: fetches the pictures of a conversation, fits them into a dark 1280 x 720
// frame, zooms with the wheel, pans large pictures, steps through the list. Main thread.
class ImageView : public ZUVWidgetExt {
    Q_OBJECT
public:
    static constexpr int kMaxRedirects = 5;
    // A preview body is held in memory whole; an answer larger than this is broken off unread.
    static constexpr qint64 kMaxBodyBytes = 64ll * 1024 * 1024;

    explicit ImageView(QWidget* parent = nullptr);

    bool loadImage(QList<QVariant>& addresses, int index);
    bool loadImage(const QString& address);
    void setImage(const QImage& image); // for a picture at hand; fits it like a download
    void presetImage();
    void showWnd();
    // Hides the window and forgets its pictures; an answer still out is dropped.
    void dismiss();
    int displayWidth() const { return width() - 1; }
    int displayHeight() const { return height() - 1; }

    QSize displayedSize() const { return m_displayed; }
    QSize minimumZoom() const { return m_minimum; }
    int currentIndex() const { return m_index; }
    // What the window says in place of a picture that could not be loaded; empty otherwise.
    QString message() const { return m_message; }
    QPushButton* previousButton() const { return m_prev; }
    QPushButton* nextButton() const { return m_next; }
    // The box a w x h picture is fitted into inside a W x H window.
    static QSize fitBox(const QSize& image, const QSize& window);
    // One zoom step from the displayed size within the limits; the displayed size when none applies.
    static QSize zoomTarget(const QSize& displayed, const QSize& minimum, const QSize& maximum, int delta);
    void zoom(int delta);
    void showPrevious();
    void showNext();

public slots:
    void replyFinished(QNetworkReply* reply);

signals:
    void imageChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void request(const QUrl& url, int hops);
    QImage decodeBody(const QByteArray& body);
    void fail(const QString& why);
    void publish();

    QImage m_image;
    QPixmap m_pixmap;
    QSize m_displayed;
    QSize m_minimum;
    QSize m_maximum;
    QPoint m_origin;
    bool m_pressed = false;
    QPoint m_last;
    QPoint m_step;
    QPoint m_pan;
    bool m_moved = false;
    QPoint m_pressPoint;
    QPoint m_pressFrame;
    // Gone with the application if the window outlives it (a meeting window at quit): a picture
    // still loading must not go on on the manager's thread after the application has gone.
    QPointer<QNetworkAccessManager> m_manager;
    QPushButton* m_close = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QList<QVariant> m_addresses;
    int m_index = 0;
    int m_count = 0;
    QElapsedTimer m_shown;
    // Says, as the property "closesOnDoubleClick", when a double click would close the window.
    QTimer m_doubleClickArms;
    QString m_message;
    // Each picture asked for is one load; answers of an earlier one are dropped.
    static constexpr QNetworkRequest::Attribute kLoadAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);
    quint64 m_load = 0;
};
