// WAVE sound through libcanberra.
#pragma once

#include "platform/SoundService.h"

// libcanberra backend, loaded at the first sound. All instances share one context that lives
// as long as the process.
// Only a regular file is played; anything else (a FIFO, a device, a folder) gives the bell.
class CanberraSound final : public SoundService {
public:
    CanberraSound();
    ~CanberraSound() override;
    CanberraSound(const CanberraSound&) = delete;
    CanberraSound& operator=(const CanberraSound&) = delete;
    void play(const QByteArray& path) override;
};
