#pragma once

#include <QObject>
#include <QUrl>

// Plays one short sound once. The program plays through QSoundEffect; tests,
// and machines without an audio device, can install another player.
class SoundPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void play(const QUrl &source) = 0;

Q_SIGNALS:
    // Playing has begun (or the sound could not be played: false).
    void started(bool playing);
    // The player is done with the sound and may go.
    void finished();
};

class QSoundEffect;

class SoundEffectPlayer : public SoundPlayer
{
    Q_OBJECT
public:
    explicit SoundEffectPlayer(QObject *parent = nullptr);

    void play(const QUrl &source) override;

private:
    QSoundEffect *m_effect = nullptr;
    bool m_started = false;
};
