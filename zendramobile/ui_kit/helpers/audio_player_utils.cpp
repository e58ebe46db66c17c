/*
 * Maps a path to a URL and plays it on a fresh player that deletes itself when finished or when
 * its lifetime runs out.
 */
#include "ui_kit/helpers/audio_player_utils.h"

#include "ui_kit/helpers/sound_player.h"

#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int kPlayerLifetimeMs = 60'000;

} // namespace

QUrl AudioPlayerUtils::sourceUrl(const QString &path)
{
    QString normalised = path;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (normalised.startsWith(QStringLiteral(":/"))) {
        return QUrl(QStringLiteral("qrc") + normalised);
    }
    if (normalised.startsWith(QStringLiteral("qrc:/"))) {
        return QUrl(normalised);
    }
    // A relative path counts as an asset only if the resources contain it: "assets\sounds\x.wav"
    // then becomes "qrc:/assets/sounds/x.wav".
    if (QFileInfo::exists(QStringLiteral(":/") + normalised)) {
        return QUrl(QStringLiteral("qrc:/") + normalised);
    }
    return QUrl::fromLocalFile(normalised);
}

void AudioPlayerUtils::play(const QString &path, const PlayerFactory &makePlayer)
{
    std::unique_ptr<SoundPlayer> player = makePlayer ? makePlayer() : std::make_unique<SoundEffectPlayer>();
    if (!player) {
        return;
    }
    // Ownership passes to the two deleteLater calls below, connected before play() so that an
    // immediate finish is not missed.
    SoundPlayer *playing = player.release();
    QObject::connect(playing, &SoundPlayer::finished, playing, &QObject::deleteLater);
    // A player whose backend never reports the end still goes.
    QTimer::singleShot(kPlayerLifetimeMs, playing, &QObject::deleteLater);
    playing->play(sourceUrl(path));
}
