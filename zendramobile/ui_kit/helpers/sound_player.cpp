/*
 * Plays a sound through QSoundEffect and turns its state changes into started() and finished().
 * When there is no audio output or the sound fails to load, both signals are still sent, so an
 * owner waiting for finished() can let the player go.
 */
#include "ui_kit/helpers/sound_player.h"

#include "core/utils/log_utils.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>

SoundEffectPlayer::SoundEffectPlayer(QObject *parent)
    : SoundPlayer(parent)
    , m_effect(new QSoundEffect(this))
{
    connect(m_effect, &QSoundEffect::playingChanged, this, [this] {
        if (m_effect->isPlaying()) {
            m_started = true;
            Q_EMIT started(true);
        } else if (m_started) {
            // The flag ties finished() to a sound that has really begun playing.
            Q_EMIT finished();
        }
    });
    connect(m_effect, &QSoundEffect::statusChanged, this, [this] {
        if (m_effect->status() == QSoundEffect::Error) {
            Log::e(QStringLiteral("Sound cannot be played: ") + m_effect->source().toString());
            Q_EMIT started(false);
            Q_EMIT finished();
        }
    });
}

void SoundEffectPlayer::play(const QUrl &source)
{
    if (QMediaDevices::audioOutputs().isEmpty()) {
        // No audio device (a server, CI): silent, and the player goes.
        QTimer::singleShot(0, this, [this] {
            Q_EMIT started(false);
            Q_EMIT finished();
        });
        return;
    }
    m_effect->setSource(source);
    m_effect->play();
}
