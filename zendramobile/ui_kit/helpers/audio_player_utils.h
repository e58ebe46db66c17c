#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class SoundPlayer;

// Plays the short order sounds. Every call has its own player, which goes away
// once the sound has played.
class AudioPlayerUtils
{
public:
    using PlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

    // Plays `path` on a player `makePlayer` makes (none: a QSoundEffect one);
    // a maker that answers no player plays nothing.
    static void play(const QString &path, const PlayerFactory &makePlayer = {});

    // The source a path plays from: an application asset ("assets/sounds/x.wav"
    // or ":/assets/...") from the resources, anything else from the file
    // system. Backslashes count as slashes.
    static QUrl sourceUrl(const QString &path);
};
