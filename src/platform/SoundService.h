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

// libcanberra backend. All instances share one context that lives as long as the process.
// Only a regular file is played; anything else (a FIFO, a device, a folder) gives the bell.
class CanberraSound final : public SoundService {
public:
    CanberraSound();
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;
    void play(const QByteArray& path) override;
};
