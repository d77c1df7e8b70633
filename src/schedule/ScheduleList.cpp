// The schedule lists as table models: raw CP932 cells, decoded only for display.
#include "schedule/ScheduleList.h"

#include "platform/Cp932.h"

#include <algorithm>

namespace {
// cell() returns a reference, so its out-of-range answer needs an object that outlives the call.
const QByteArray emptyCell;
}

// m_kind, m_columns and m_cells each build on the member before, so their order in the class
// matters. The "::" picks the free columnCount, not the model's own method.
ScheduleList::ScheduleList(ListNo list, QObject* parent)
    : QAbstractTableModel(parent), m_list(list), m_kind(kindOf(list)), m_columns(::columnCount(m_kind)),
      m_cells(static_cast<std::size_t>(GridRows * m_columns)) {}

// The reference points into m_cells: setCell() changes what it shows and moveRows() leaves it
// dangling, so copy the bytes to keep them across either.
const QByteArray& ScheduleList::cell(int row, int column) const {
    Q_ASSERT(row >= 0 && row < GridRows && column >= 0 && column < m_columns);
    if (row < 0 || row >= GridRows || column < 0 || column >= m_columns)
        return emptyCell;
    // Row by row: with 5 columns, row 2, column 3 is element 13.
    return m_cells[static_cast<std::size_t>(row * m_columns + column)];
}

void ScheduleList::setCell(int row, int column, const QByteArray& text) {
    Q_ASSERT(row >= 0 && row < GridRows && column >= 0 && column < m_columns);
    if (row < 0 || row >= GridRows || column < 0 || column >= m_columns)
        return;
    // Stored before the signals, so a view that reads back at once gets the new bytes.
    m_cells[static_cast<std::size_t>(row * m_columns + column)] = text;
    const QModelIndex at = index(row, column);
    Q_EMIT dataChanged(at, at);
    // headerData() takes its captions from row 0, so the header has to be repainted as well.
    if (row == 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void ScheduleList::moveRows(const std::array<int, DataRows>& newOrder) {
    // Only a true rearrangement of rows 1..10 is applied; anything else would lose rows.
    std::array<int, DataRows> sorted = newOrder;
    // A duplicate shows up here: 1, 1, 3 … has 1 where 2 is due, and the list stays unchanged with
    // no signal.
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < DataRows; ++i)
        if (sorted[static_cast<std::size_t>(i)] != i + 1)
            return;
    // Filling a copy keeps each old row readable until it is moved, and carries row 0 over
    // unchanged. An order starting 3, 1, 2 puts old row 3 first, then rows 1 and 2.
    std::vector<QByteArray> moved(m_cells);
    for (int i = 0; i < DataRows; ++i) {
        const int from = newOrder[static_cast<std::size_t>(i)];
        for (int c = 0; c < m_columns; ++c)
            moved[static_cast<std::size_t>((i + 1) * m_columns + c)] =
                m_cells[static_cast<std::size_t>(from * m_columns + c)];
    }
    m_cells.swap(moved);
    // Only the contents are announced as changed, so a view's selection and current cell stay at
    // their row numbers and do not follow the programme.
    Q_EMIT dataChanged(index(1, 0), index(DataRows, m_columns - 1));
}

void ScheduleList::writeHeader() {
    for (int c = 0; c < m_columns; ++c)
        setCell(0, c, headerCaptionCp932(m_kind, c));
}

int ScheduleList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GridRows;
}

int ScheduleList::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

// DisplayRole and EditRole are lossy decodings; whoever needs the stored bytes must use UserRole
// or cell().
QVariant ScheduleList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= GridRows || index.column() >= m_columns)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Cp932::decodeLossy(cell(index.row(), index.column()));
    case Qt::UserRole:
        return cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

QVariant ScheduleList::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns ? QVariant(Cp932::decodeLossy(cell(0, section)))
                                                   : QVariant();
    // Row 0 gets no number, as it holds the captions.
    return section >= 1 && section < GridRows ? QVariant(QString::number(section)) : QVariant();
}

Schedule::Schedule() {
    for (ListNo n = FirstList; n <= LastList; ++n)
        m_lists[static_cast<std::size_t>(n - 1)] = std::make_unique<ScheduleList>(n);
}
