/*
 * Lays out a microphone mark and a name in one row and keeps the muted state beside them, starting
 * out and resetting to muted.
 */
#include "TileLabel.h"

#include <QHBoxLayout>
#include <QLabel>

TileLabel::TileLabel(QWidget* parent) : QWidget(parent)
{
    setObjectName("widgetName");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    m_mic = new QLabel(this);
    m_mic->setObjectName("labelMic");
    m_name = new QLabel(this);
    m_name->setObjectName("labelName");
    m_name->setStyleSheet("color: white;");
    layout->addWidget(m_mic);
    layout->addWidget(m_name, 1);
    changeAudioStatus(true);
}

void TileLabel::setUserName(const QString& name, const QString& role)
{
    m_name->setText(name + role);
}

// The flag, the style property and the mark change together; an open microphone shows no text.
void TileLabel::changeAudioStatus(bool muted)
{
    m_muted = muted;
    m_mic->setProperty("muted", muted);
    m_mic->setText(muted ? QStringLiteral("\u00d7") : QString());
}

// Returns to the state the constructor leaves: no name, microphone muted.
void TileLabel::reset()
{
    m_name->clear();
    changeAudioStatus(true);
}

QString TileLabel::text() const
{
    return m_name->text();
}
