// A grid that shows one schedule list: fixed header row 0, no in-place editing, and a
// Click signal raised on a click on a data cell and on every keyboard move of the current cell.
//
// Row 0 of the model (the captions) is shown in a strip that stays on top while the data rows
// scroll; it is painted by the grid's own item delegate, so it looks like a row of cells. It can
// never become the current row, and a click on it raises nothing.
#pragma once

#include "schedule/ScheduleTypes.h"

#include <QTableView>

class QTabWidget;

class ScheduleList;

class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    // The list kind as an integer (1 Weekly, 2 Special, 3 Everyday).
    int Tag = 0;

    void setList(ScheduleList* list);
    // The classic string-grid look of a list kind: cell painting, font, column widths and
    // row height. Called after setList, as the widths apply to the list's columns.
    void applyLook(ListKind kind);

    // Narrow tabs for the page control that holds the grids, so that all nine fit its width.
    static void useNarrowTabs(QTabWidget* tabs);
    ScheduleList* list() const { return m_list; }

    // Whether Tab moves between cells (true) or moves the focus out of the grid.
    void setTabMovesBetweenCells(bool on) { m_tabBetweenCells = on; }
    bool tabMovesBetweenCells() const { return m_tabBetweenCells; }

    // The current data row, 1..10.
    int currentRowNo() const;

    // Paints one cell of the header row into rect (used by the fixed header strip).
    void paintHeaderCell(QPainter* painter, const QRect& rect, int column) const;

    void keyboardSearch(const QString& search) override;

Q_SIGNALS:
    void Click(StringGrid* sender);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void hideHeaderRow();
    // The cell Tab (forward) or Shift+Tab reaches from the current one, wrapping at the ends.
    QModelIndex tabTarget(bool forward) const;

    ScheduleList* m_list = nullptr;
    bool m_tabBetweenCells = true;
    bool m_pressOnDataCell = false;
};
