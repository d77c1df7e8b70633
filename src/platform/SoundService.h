// Plays a WAVE file in the background.
#pragma once

#include <QByteArray>

class SoundService {
public:
    virtual ~SoundService() = default;
    // Returns at once. path is the setting's CP932 bytes. A file that cannot be played gives
    // the desktop's default sound. A later call replaces a sound still playing.
    virtual void play(const QByteArray& path) = 0;
};
