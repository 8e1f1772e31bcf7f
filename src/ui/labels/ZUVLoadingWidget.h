/*
 * Declares the overlay and the steps of its opening, which run on showing and are cleared on
 * hiding; setAnimation has to supply the paths first.
 */
#pragma once

#include <QList>
#include <QPoint>
#include <QWidget>

class QLabel;

// White busy overlay: an animated logo, a fading-in text and four pictures rising into place.
// Main thread.
class ZUVLoadingWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZUVLoadingWidget(QWidget* parent = nullptr);
    ~ZUVLoadingWidget() override;

    void setAnimation(const QString& moviePath, const QString& pictureFolder);
    void setLoadingText(const QString& text);
    void SetLoadingMovie(bool create, bool play);
    // Entry i of the three lists describes picture i; the shortest list sets the count.
    void ShowImagesAnimation(const QList<QString>& pictures, const QList<int>& frameOffsets,
                             const QList<QPoint>& positions, int fps);
    void PlayStartAnimations();
    int pictureCount() const { return m_pictures.size(); }

public slots:
    void setVisible(bool visible) override;

signals:
    void sgnHidden();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fitText();

    QLabel* m_movieLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    QString m_pictureFolder;
    QString m_moviePath;
    // The whole text; the label may hold a cut one.
    QString m_text;
    // Children of the widget; the list is emptied at hiding.
    QList<QLabel*> m_pictures;
};
