/*
 * Each show emits shown(), which restarts a single-shot timer whose timeout closes the label, and
 * closing deletes it. Code that holds a pointer across the 2 s must therefore expect it to be
 * gone.
 */
#include "AuthorLabel.h"

#include <QGraphicsOpacityEffect>
#include <QTimer>

AuthorLabel::AuthorLabel(QWidget* parent) : QLabel(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setWindowFlag(Qt::FramelessWindowHint);
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0.8);
    setGraphicsEffect(effect);
    setTextFormat(Qt::PlainText);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(2000);
    connect(m_timer, &QTimer::timeout, this, &QWidget::close);
    connect(this, &AuthorLabel::shown, this, [this] {
        // Showing the label again during the countdown starts the full 2 s afresh.
        m_timer->stop();
        m_timer->start();
    });
}

AuthorLabel::~AuthorLabel()
{
    if (m_timer->isActive())
        m_timer->stop();
}

void AuthorLabel::showEvent(QShowEvent* event)
{
    emit shown();
    QLabel::showEvent(event);
}
