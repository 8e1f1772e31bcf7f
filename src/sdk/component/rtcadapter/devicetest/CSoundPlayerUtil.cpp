/*
 * Plays notification sounds through one shared effect, which is created and driven in tasks posted
 * to the main queue, so a play call returns before the sound starts.
 */
#include "CSoundPlayerUtil.h"

#include <QCoreApplication>
#include <QSoundEffect>

#include "platform/dispatch/MainQueue.h"

CSoundPlayerUtil* CSoundPlayerUtil::instance()
{
    static CSoundPlayerUtil player;
    return &player;
}

void CSoundPlayerUtil::playWavFile(const std::wstring& path, bool)
{
    QString file = QString::fromStdWString(path);
    zuv::platform::MainQueue::post([this, file] {
        if (!m_effect) m_effect = new QSoundEffect;  // kept for the life of the process
        if (m_effect->isPlaying()) return;
        m_effect->setSource(QUrl::fromLocalFile(file));
        m_effect->setLoopCount(1);
        m_effect->play();
    });
}

QUrl CSoundPlayerUtil::currentSource() const
{
    return m_effect ? m_effect->source() : QUrl();
}

bool CSoundPlayerUtil::idle() const
{
    // Loading counts as busy because a source is loaded asynchronously and the sound may yet
    // start.
    return !m_effect || (!m_effect->isPlaying() && m_effect->status() != QSoundEffect::Loading);
}
