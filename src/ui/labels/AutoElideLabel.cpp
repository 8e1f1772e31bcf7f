/*
 * Keeps text and suffix apart and sends the text through elideText on each change and resize; as
 * that returns its input unchanged, the suffix is stored but not displayed.
 */
#include "AutoElideLabel.h"

AutoElideLabel::AutoElideLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QString AutoElideLabel::elideText(const QString& text, const QString&, int)
{
    return text;
}

// Hides the non-virtual QLabel::setText. A call through a QLabel pointer misses m_fullText, and
// the next resize puts the old text back.
void AutoElideLabel::setText(const QString& text)
{
    m_fullText = text;
    m_suffix.clear();
    QLabel::setText(elideText(m_fullText, m_suffix, width()));
}

void AutoElideLabel::setTextEx(const QString& text, QString& suffix)
{
    m_fullText = text;
    m_suffix = suffix;
    QLabel::setText(elideText(m_fullText, m_suffix, width()));
}

void AutoElideLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::setText(elideText(m_fullText, m_suffix, width()));
    QLabel::resizeEvent(event);
}
