// A grid that shows one schedule list: fixed header row 0, no in-place editing, and a
// Click signal raised on a click on a data cell and on every keyboard move of the current cell.
#pragma once

#include <QTableView>

class ScheduleList;

class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    // The list kind as an integer (1 Weekly, 2 Special, 3 Everyday).
    int Tag = 0;

    void setList(ScheduleList* list);
    ScheduleList* list() const { return m_list; }

    // Whether Tab moves between cells (true) or moves the focus out of the grid.
    void setTabMovesBetweenCells(bool on) { m_tabBetweenCells = on; }
    bool tabMovesBetweenCells() const { return m_tabBetweenCells; }

    // The current data row, 1..10.
    int currentRowNo() const;

Q_SIGNALS:
    void Click(StringGrid* sender);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    ScheduleList* m_list = nullptr;
    bool m_tabBetweenCells = true;
    bool m_pressOnDataCell = false;
};
