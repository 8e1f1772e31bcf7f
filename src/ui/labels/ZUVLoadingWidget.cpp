/*
 * Paints a white page that plays a movie, fades a text in and slides pictures up from the bottom
 * edge. showEvent starts it all through PlayStartAnimations with the paths that setAnimation
 * stored, so that call has to come before the first showing. hideEvent emits sgnHidden, whose
 * handler from the constructor stops the movie and removes the pictures.
 */
#include "ZUVLoadingWidget.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

ZUVLoadingWidget::ZUVLoadingWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZUVLoadingWidget"));
    m_movieLabel = new QLabel(this);
    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName("labelLoadingText");
    m_textLabel->setAlignment(Qt::AlignCenter);
    // Hiding removes the pictures of the showing; connected once so the handler runs once per hide.
    connect(this, &ZUVLoadingWidget::sgnHidden, this, [this] {
        if (QMovie* movie = m_movieLabel->movie())
            movie->stop();
        for (QLabel* label : std::as_const(m_pictures))
            label->deleteLater();
        m_pictures.clear();
    }, Qt::DirectConnection);
}

ZUVLoadingWidget::~ZUVLoadingWidget()
{
    if (QMovie* movie = m_movieLabel->movie())
        movie->stop();
}

void ZUVLoadingWidget::setAnimation(const QString& moviePath, const QString& pictureFolder)
{
    m_moviePath = moviePath;
    m_pictureFolder = pictureFolder;
    // Only the picture size is asked of the reader here; an unreadable file leaves the label's
    // size as it was.
    const QSize size = QImageReader(moviePath).size();
    if (size.isValid())
        m_movieLabel->setFixedSize(size);
}

void ZUVLoadingWidget::setLoadingText(const QString& text)
{
    m_text = text;
    fitText();
}

// A long room name in the text is cut with an ellipsis rather than at the window's edges; the
// whole text stays in the tip.
void ZUVLoadingWidget::fitText()
{
    // Leaves 20 pixels on each side of the centred text: a width of 300 gives the text 260.
    const int room = qMax(0, width() - 40);
    const QString shown = m_textLabel->fontMetrics().elidedText(m_text, Qt::ElideRight, room);
    m_textLabel->setText(shown);
    m_textLabel->setToolTip(shown == m_text ? QString() : m_text);
}

void ZUVLoadingWidget::SetLoadingMovie(bool create, bool play)
{
    QMovie* movie = nullptr;
    if (create) {
        movie = new QMovie(m_moviePath, QByteArray(), m_movieLabel);
        m_movieLabel->setMovie(movie);
    } else {
        movie = m_movieLabel->movie();
        if (!movie)
            return;
    }
    if (play)
        movie->start();
    else
        movie->stop();
}

// Hiding a parent does not pass through here; the movie is then stopped by way of hideEvent and
// sgnHidden.
void ZUVLoadingWidget::setVisible(bool visible)
{
    if (!visible) {
        if (QMovie* movie = m_movieLabel->movie())
            movie->stop();
    }
    QWidget::setVisible(visible);
}

void ZUVLoadingWidget::ShowImagesAnimation(const QList<QString>& pictures, const QList<int>& frameOffsets,
                                           const QList<QPoint>& positions, int fps)
{
    const int count = std::min({pictures.size(), frameOffsets.size(), positions.size()});
    // fps is a divisor below, so 0 returns before anything is changed.
    if (fps == 0)
        return;
    auto* group = new QParallelAnimationGroup(this);
    auto* effect = new QGraphicsOpacityEffect(m_textLabel);
    effect->setOpacity(0);
    // The label owns the effect, and setting a new one deletes that of the last showing.
    m_textLabel->setGraphicsEffect(effect);
    auto* fade = new QSequentialAnimationGroup(group);
    fade->addPause(400);
    auto* opacity = new QPropertyAnimation(effect, "opacity", fade);
    opacity->setDuration(600);
    opacity->setStartValue(0.0);
    opacity->setEndValue(1.0);
    fade->addAnimation(opacity);
    group->addAnimation(fade);

    for (QLabel* old : std::as_const(m_pictures))
        old->deleteLater();
    m_pictures.clear();
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(this);
        const QPixmap pixmap(pictures.at(i));
        label->setPixmap(pixmap);
        // Positions count from the bottom right corner. In a 1000 x 600 widget, (-166, -491)
        // starts at (834, 600), just below the edge, and rises to (834, 109).
        label->setGeometry(width() + positions.at(i).x(), height(), pixmap.width(), pixmap.height());
        label->show();
        m_pictures.append(label);
    }
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    for (int i = 0; i < count; ++i) {
        QLabel* label = m_pictures.at(i);
        auto* sequence = new QSequentialAnimationGroup(group);
        // Frames become milliseconds: offset 3 at 25 fps waits 120.
        sequence->addPause(frameOffsets.at(i) * 1000 / fps);
        auto* move = new QPropertyAnimation(label, "geometry", sequence);
        move->setDuration(600);
        move->setStartValue(label->geometry());
        move->setEndValue(QRect(width() + positions.at(i).x(), height() + positions.at(i).y(), label->width(),
                                label->height()));
        move->setEasingCurve(curve);
        sequence->addAnimation(move);
        group->addAnimation(sequence);
    }
    // The group deletes itself and its child animations at the end; the labels belong to the
    // widget and stay until it hides or the next run replaces them.
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void ZUVLoadingWidget::PlayStartAnimations()
{
    QFont font("Microsoft YaHei", 14);
    font.setLetterSpacing(QFont::PercentageSpacing, 150);
    m_textLabel->setFont(font);
    // The cut depends on the font's metrics, so the text is fitted again once the font is set.
    fitText();
    SetLoadingMovie(true, true);
    ShowImagesAnimation({m_pictureFolder + "1.png", m_pictureFolder + "2.png", m_pictureFolder + "3.png",
                         m_pictureFolder + "4.png"},
                        {0, 3, 6, 9}, {QPoint(-166, -491), QPoint(-488, -179), QPoint(-487, -365), QPoint(-678, -293)},
                        25);
}

void ZUVLoadingWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0, 0, 0, 20));
    // The outline is one pixel smaller each way, or its right and bottom lines would fall outside
    // the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ZUVLoadingWidget::resizeEvent(QResizeEvent* event)
{
    // The movie ends at the middle line and the text starts 20 pixels below it: at height 600, a
    // movie 100 high begins at 199 and ends at 299, and the text begins at 319.
    m_movieLabel->move((width() - 1) / 2 - (m_movieLabel->width() - 1) / 2, (height() - 1) / 2 - m_movieLabel->height());
    m_textLabel->setGeometry(0, (height() - 1) / 2 + 20, width(), 100);
    fitText();
    QWidget::resizeEvent(event);
}

void ZUVLoadingWidget::showEvent(QShowEvent* event)
{
    PlayStartAnimations();
    QWidget::showEvent(event);
}

void ZUVLoadingWidget::hideEvent(QHideEvent* event)
{
    // The constructor's handler is connected directly, so the picture list is already empty when
    // the base class gets the event.
    emit sgnHidden();
    QWidget::hideEvent(event);
}
