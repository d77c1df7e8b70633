// One schedule list: 11 rows (row 0 the header captions, rows 1..10 the programmes), each
// cell the CP932 bytes exactly as loaded or entered. The main window's grid shows this
// model; it is the one copy of the list in memory.
#pragma once

#include "schedule/ScheduleTypes.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <array>
#include <memory>
#include <vector>

class ScheduleList : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ScheduleList(ListNo list, QObject* parent = nullptr);

    ListNo listNo() const { return m_list; }
    ListKind kind() const { return m_kind; }
    int columns() const { return m_columns; }

    // row 0..10, column 0..columns()-1. A cell never written reads as empty.
    const QByteArray& cell(int row, int column) const;
    void setCell(int row, int column, const QByteArray& text);

    // Rows 1..10 rearranged: newOrder[i] is the old row number that becomes row i+1.
    void moveRows(const std::array<int, DataRows>& newOrder);

    // Writes the header captions into row 0.
    void writeHeader();

    // QAbstractTableModel: DisplayRole decodes the bytes for display; UserRole gives them raw.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The columns are named by their captions in row 0 and the rows by their numbers 1..10,
    // which is what a screen reader says for a cell's column and row.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ListNo m_list;
    ListKind m_kind;
    int m_columns;
    std::vector<QByteArray> m_cells; // GridRows * m_columns
};

// All nine lists, indexed by ListNo.
class Schedule {
public:
    Schedule();
    ScheduleList& list(ListNo n) { return *m_lists[n - 1]; }
    const ScheduleList& list(ListNo n) const { return *m_lists[n - 1]; }

private:
    std::array<std::unique_ptr<ScheduleList>, 9> m_lists;
};
