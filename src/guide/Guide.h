// A programme guide as read from XMLTV: the channels and the programmes, times in UTC.
#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

struct GuideChannel {
    QString id;
    QString name; // the first display-name, or the id when it has none
};

struct GuideProgramme {
    qint64 start = 0; // ms since the epoch, UTC
    qint64 stop = 0;  // ms since the epoch, UTC; 0 when the guide gives none
    QString title;
    int channel = 0; // index into Guide::channels
};

struct Guide {
    std::vector<GuideChannel> channels;
    std::vector<GuideProgramme> programmes;
    // Programmes left out, each kind counted.
    int withoutTitle = 0;
    int badStart = 0;
    int unknownChannel = 0;

    int skipped() const { return withoutTitle + badStart + unknownChannel; }
    // What was left out, for the user ("" when nothing was).
    QString skippedNote() const;
};

// The result of reading a guide: a guide, or the message that says why there is none.
struct GuideResult {
    Guide guide;
    QString error; // empty when the guide was read
    bool cancelled = false;
    bool ok() const { return error.isEmpty() && !cancelled; }
};
