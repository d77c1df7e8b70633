// Reads an XMLTV programme guide from a file, from bytes (a download) or from any device:
// plain or gzip-compressed, streamed, with a cap on the size and a way to cancel.
//
// Runs on any thread; it touches nothing but its arguments. Entities declared in a document
// type are refused before anything could expand them, and nothing outside is ever fetched.
#pragma once

#include "guide/Guide.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>

class QIODevice;

namespace Xmltv {

// The most a guide may take, compressed or unpacked: more is refused.
constexpr qint64 MaxBytes = 200LL * 1024 * 1024;

// Said of a guide larger than that.
QString tooLargeMessage();

struct ReadControl {
    const std::atomic_bool* cancel = nullptr;   // read stops soon after it turns true
    std::function<void(int permille)> progress; // how much of the input is read, 0..1000
    qint64 maxBytes = MaxBytes;
};

GuideResult readFile(const QString& path, const ReadControl& control = {});
GuideResult readBytes(const QByteArray& bytes, const ReadControl& control = {});
// size: the device's whole length for the progress (0 when unknown).
GuideResult readDevice(QIODevice& device, qint64 size, const ReadControl& control = {});

// An XMLTV time ("YYYYMMDDhhmmss +hhmm", seconds and the offset optional; no offset is UTC)
// as ms since the epoch; false when it is not one.
bool parseTime(QStringView text, qint64& msSinceEpoch);

} // namespace Xmltv
