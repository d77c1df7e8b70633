// The guide window's list: local times, groups, search.
#include "guide/GuideModel.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <algorithm>

namespace {

constexpr qint64 DayMs = 86400000;
const char* const WeekdayNames[] = {"月", "火", "水", "木", "金", "土", "日"}; // Qt: Monday 1 .. Sunday 7

QDateTime asUtc(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

QString clockText(qint64 localMs) {
    // The second modulo brings times before 1970 into the day: -60000 becomes 86340000, minute
    // 1439, shown as "23:59".
    const qint64 inDay = ((localMs % DayMs) + DayMs) % DayMs / 60000;
    return QStringLiteral("%1:%2")
        .arg(inDay / 60, 2, 10, QLatin1Char('0'))
        .arg(inDay % 60, 2, 10, QLatin1Char('0'));
}

// The date must be valid: dayOfWeek() is 0 for an invalid one, which would index before the array.
QString dayCaption(const QDate& date) {
    return QStringLiteral("%1月%2日（%3）")
        .arg(date.month())
        .arg(date.day())
        .arg(QString::fromUtf8(WeekdayNames[date.dayOfWeek() - 1]));
}

} // namespace

// The cache sits behind a shared_ptr, so copies of the returned function share it. It has no lock,
// so the function and its copies belong on one thread.
UtcOffset localTimeOffset() {
    // Offsets change at quarter hours of UTC at the finest: one look-up per quarter hour.
    return [cache = std::make_shared<QHash<qint64, int>>()](qint64 utcMs) {
        // 900000 ms are a quarter hour: 1000000 falls in quarter 1, and the offset is looked up at
        // 900000.
        const qint64 quarter = utcMs / 900000;
        const auto found = cache->constFind(quarter);
        if (found != cache->cend())
            return found.value();
        const int offset = QDateTime::fromMSecsSinceEpoch(quarter * 900000, Qt::LocalTime).offsetFromUtc();
        cache->insert(quarter, offset);
        return offset;
    };
}

QDate GuideEntry::localDate() const {
    return asUtc(localStart).date();
}

int GuideEntry::localHour() const {
    return asUtc(localStart).time().hour();
}

int GuideEntry::localMinute() const {
    return asUtc(localStart).time().minute();
}

// Title, channel name and filter all have to pass through here to be comparable. Normalizing can
// change the length, so a position in the key is not a position in the text.
QString searchKey(const QString& text) {
    QString key = text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    for (QChar& c : key) {
        // Katakana lie 0x60 above hiragana: あ (0x3042) becomes ア (0x30A2). This comes after the
        // normalizing, which has already made half-width katakana full-width.
        if (c.unicode() >= 0x3041 && c.unicode() <= 0x3096)
            c = QChar(static_cast<char16_t>(c.unicode() + 0x60));
    }
    return key;
}

GuideModel::GuideModel(QObject* parent) : QAbstractTableModel(parent) {}

// Rebuilds everything inside one model reset. The filter is kept and applies to the new guide;
// pointers got from entryAt() before are no longer valid.
void GuideModel::setGuide(const Guide& guide, qint64 nowUtcMs, const UtcOffset& offset) {
    beginResetModel();
    m_entries.clear();
    m_keys.clear();
    m_keyStarts.clear();
    m_entryChannels.clear();
    m_groups.clear();
    m_channels.clear();
    m_channelKeys.clear();
    // All names are stored before the first entry is made, because entries point into m_channels
    // and a growing vector would move the strings.
    for (const GuideChannel& c : guide.channels) {
        m_channels.push_back(c.name);
        m_channelKeys.push_back(searchKey(c.name));
    }

    // The programmes not yet ended, by start; on each channel the first is the current or the
    // next one, and the one after a current one is the next.
    std::vector<const GuideProgramme*> live;
    live.reserve(guide.programmes.size());
    for (const GuideProgramme& p : guide.programmes) {
        // A programme without a stop counts as over once its start has passed. With now at 1000, a
        // stop of 1000 is dropped, and with no stop a start of 1000 is kept but 999 is not.
        const qint64 end = p.stop ? p.stop : p.start;
        if (end > nowUtcMs || (p.stop == 0 && p.start >= nowUtcMs))
            live.push_back(&p);
    }
    // Both the Now/Next marking and the grouping by day walk this list once and rely on its time
    // order.
    std::sort(live.begin(), live.end(), [](const GuideProgramme* a, const GuideProgramme* b) {
        return std::tie(a->start, a->channel) < std::tie(b->start, b->channel);
    });
    std::vector<char> seen(guide.channels.size(), 0); // 0 none yet, 1 a current one, 2 done
    m_entries.reserve(live.size());
    for (const GuideProgramme* p : live) {
        GuideEntry e;
        // Start and stop each use the offset of their own moment, so a programme that spans a
        // clock change shows the right time at both ends. An offset of 32400 turns 12:00 UTC into
        // 21:00.
        e.localStart = p->start + offset(p->start) * qint64{1000};
        // An unknown stop stays 0 instead of being shifted, since 0 is what data() shows as blank.
        e.localStop = p->stop ? p->stop + offset(p->stop) * qint64{1000} : 0;
        e.title = p->title;
        e.channel = &m_channels[static_cast<std::size_t>(p->channel)];
        m_entryChannels.push_back(p->channel);
        // p->channel indexes guide.channels unchecked, so it must be in range there.
        char& s = seen[static_cast<std::size_t>(p->channel)];
        // With 18:00 running, then 19:00 and 20:00 on one channel, the states are Now, Next,
        // Later. If nothing is running, the first one still to come is Next and the rest stay
        // Later.
        if (s == 0 && p->start <= nowUtcMs) {
            e.state = GuideEntry::State::Now;
            s = 1;
        } else if (s < 2) {
            e.state = GuideEntry::State::Next;
            s = 2;
        }
        m_entries.push_back(std::move(e));
    }

    Group nowAndNext{QStringLiteral("放送中と次の番組"), {}};
    QDate day;
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        const GuideEntry& e = m_entries[static_cast<std::size_t>(i)];
        // Noted before the key is appended. Keys of 3 and 5 characters give the starts 0 and 3,
        // and the closing 8 is added after the loop.
        m_keyStarts.push_back(static_cast<int>(m_keys.size()));
        m_keys += searchKey(e.title);
        if (e.state != GuideEntry::State::Later) {
            nowAndNext.entries.push_back(i);
            continue;
        }
        const QDate date = e.localDate();
        // Entries come in order of start, so comparing with the previous day is enough to know
        // when a new group begins.
        if (m_groups.empty() || date != day) {
            day = date;
            m_groups.push_back({dayCaption(date), {}});
        }
        m_groups.back().entries.push_back(i);
    }
    // One start more than there are entries, so that the last key's end can be read as
    // m_keyStarts[i + 1] too.
    m_keyStarts.push_back(static_cast<int>(m_keys.size()));
    m_keys.squeeze();
    // Putting this group in front shifts the numbers of the day groups, so it has to happen before
    // rebuildRows() writes group numbers into the rows.
    if (!nowAndNext.entries.empty())
        m_groups.insert(m_groups.begin(), std::move(nowAndNext));
    rebuildRows();
    endResetModel();
}

// Gives the memory back: assigning {} would keep a vector's capacity.
template <class T> void release(T& held) {
    T().swap(held);
}

// m_filter is not cleared: a guide set afterwards is filtered by it at once.
void GuideModel::clear() {
    beginResetModel();
    release(m_entries);
    release(m_keys);
    release(m_keyStarts);
    release(m_entryChannels);
    release(m_channelKeys);
    release(m_groups);
    release(m_rows);
    release(m_channels);
    endResetModel();
}

void GuideModel::setFilter(const QString& text) {
    const QString filter = searchKey(text.trimmed());
    // Compared as keys, so typing "ABC" over "abc" causes no reset; a reset would cost the view
    // its selection.
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    rebuildRows();
    endResetModel();
}

// To be called only between beginResetModel() and endResetModel(). Two groups holding entries 0, 1
// and 2 give the rows -1, 0, 1, -2, 2.
void GuideModel::rebuildRows() {
    m_rows.clear();
    m_rows.reserve(m_entries.size() + m_groups.size());
    // Each channel name is searched once here rather than again for each of its programmes.
    std::vector<char> channelFound(m_channelKeys.size());
    for (std::size_t c = 0; c < m_channelKeys.size(); ++c)
        channelFound[c] = !m_filter.isEmpty() && m_channelKeys[c].contains(m_filter);
    for (int g = 0; g < static_cast<int>(m_groups.size()); ++g) {
        const std::size_t caption = m_rows.size();
        m_rows.push_back(-(g + 1));
        for (const int i : m_groups[static_cast<std::size_t>(g)].entries) {
            const auto at = static_cast<std::size_t>(i);
            // A matching channel name shows all its programmes. The title search is confined to
            // the entry's own slice of m_keys, so a match cannot run from one title into the next.
            if (m_filter.isEmpty() || channelFound[static_cast<std::size_t>(m_entryChannels[at])] ||
                QStringView(m_keys)
                    .sliced(m_keyStarts[at], m_keyStarts[at + 1] - m_keyStarts[at])
                    .contains(m_filter))
                m_rows.push_back(i);
        }
        // Only the caption was added, so it goes again.
        if (m_rows.size() == caption + 1)
            m_rows.pop_back(); // nothing of this group is shown
    }
}

// The pointer is into m_entries and holds until the next setGuide() or clear(). A negative row, as
// an invalid index has, gives nullptr.
const GuideEntry* GuideModel::entryAt(int row) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || m_rows[static_cast<std::size_t>(row)] < 0)
        return nullptr;
    return &m_entries[static_cast<std::size_t>(m_rows[static_cast<std::size_t>(row)])];
}

// The rows move with each filter or guide, so they have to be asked for again after a reset.
std::vector<int> GuideModel::captionRows() const {
    std::vector<int> rows;
    for (int r = 0; r < static_cast<int>(m_rows.size()); ++r)
        if (m_rows[static_cast<std::size_t>(r)] < 0)
            rows.push_back(r);
    return rows;
}

int GuideModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GuideModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant GuideModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()))
        return {};
    const int item = m_rows[static_cast<std::size_t>(index.row())];
    // Screen readers get the same text as the cell shows.
    if (role == Qt::AccessibleTextRole)
        role = Qt::DisplayRole;
    if (role != Qt::DisplayRole)
        return {};
    // Undoes the coding of rebuildRows(): -2 is group 1. The caption stands in the first column
    // and the others stay blank.
    if (item < 0)
        return index.column() == 0 ? QVariant(m_groups[static_cast<std::size_t>(-item - 1)].caption)
                                   : QVariant();
    const GuideEntry& e = m_entries[static_cast<std::size_t>(item)];
    switch (index.column()) {
    case MarkColumn:
        return e.state == GuideEntry::State::Now    ? QStringLiteral("放送中")
               : e.state == GuideEntry::State::Next ? QStringLiteral("次")
                                                    : QString();
    case StartColumn:
        // The Now and Next group can mix days, so its times carry the day, as in "5日 21:00"; later
        // programmes stand under a caption with their date.
        return e.state == GuideEntry::State::Later
                   ? clockText(e.localStart)
                   : QStringLiteral("%1日 %2").arg(e.localDate().day()).arg(clockText(e.localStart));
    case StopColumn:
        return e.localStop ? clockText(e.localStop) : QString();
    case ChannelColumn:
        return e.channel ? *e.channel : QString();
    case TitleColumn:
        return e.title;
    default:
        return {};
    }
}

QVariant GuideModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case MarkColumn:
        return QString();
    case StartColumn:
        return QStringLiteral("開始");
    case StopColumn:
        return QStringLiteral("終了");
    case ChannelColumn:
        return QStringLiteral("チャンネル");
    case TitleColumn:
        return QStringLiteral("番組名");
    default:
        return {};
    }
}

Qt::ItemFlags GuideModel::flags(const QModelIndex& index) const {
    // Caption rows cannot be selected, so a selection holds programmes only.
    if (!entryAt(index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
