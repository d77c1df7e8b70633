// The guide as the guide window lists it: the programmes that have not ended, in local time,
// the current and next one of each channel first, then the rest grouped by day; filtered by
// a search text as one types.
#pragma once

#include "guide/Guide.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <functional>
#include <vector>

// The offset of local time from UTC, in seconds, at a moment (ms since the epoch, UTC).
using UtcOffset = std::function<int(qint64 utcMs)>;
// The machine's local time, as the reminder check reads the clock.
UtcOffset localTimeOffset();

// One listed programme. Times are wall-clock times of the local zone, as ms since the epoch
// read as UTC (so that QDateTime in UTC shows the local date and time).
struct GuideEntry {
    enum class State { Later, Now, Next };
    qint64 localStart = 0;
    qint64 localStop = 0; // 0: not known
    QString title;
    const QString* channel = nullptr; // the channel's name, held by the model
    State state = State::Later;

    QDate localDate() const;
    int localHour() const;
    int localMinute() const;
};

// The text searched and searched for: compatibility forms folded (full- and half-width alike),
// case folded, hiragana as katakana.
QString searchKey(const QString& text);

class GuideModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { MarkColumn, StartColumn, StopColumn, ChannelColumn, TitleColumn, Columns };

    explicit GuideModel(QObject* parent = nullptr);

    // Takes the guide's programmes that end after now (UTC ms).
    void setGuide(const Guide& guide, qint64 nowUtcMs, const UtcOffset& offset = localTimeOffset());
    void clear();
    void setFilter(const QString& text);

    int programmeCount() const { return static_cast<int>(m_entries.size()); }
    // The programme of a row; nullptr for a group's caption row.
    const GuideEntry* entryAt(int row) const;
    // The rows that are a group's caption.
    std::vector<int> captionRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Group {
        QString caption;
        std::vector<int> entries;
    };
    void rebuildRows();

    std::vector<GuideEntry> m_entries;
    std::vector<QString> m_channels;
    // searchKey of each entry's title, all in one text: entry i's is
    // m_keys[m_keyStarts[i] .. m_keyStarts[i + 1]); and of each channel's name.
    QString m_keys;
    std::vector<int> m_keyStarts;
    std::vector<int> m_entryChannels;
    std::vector<QString> m_channelKeys;
    std::vector<Group> m_groups;
    QString m_filter;
    std::vector<int> m_rows; // entry index, or -(group + 1) for a caption
};
