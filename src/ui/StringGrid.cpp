// Grid behaviour: the header row is row 0 of the model and can never become current.
#include "ui/StringGrid.h"

#include "schedule/ScheduleList.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

// Shows a ScheduleList with its captions as ordinary row 0, and keeps the current cell in the data
// rows. setList starts at row 1, presses on row 0 are swallowed, and a key that lands there is
// sent back. Click is emitted for a left click on data cells or a key that moves the current cell.
StringGrid::StringGrid(QWidget* parent) : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabKeyNavigation(true);
}

// list must not be null, since model() is used at once. The current cell is set last because
// setModel clears it.
void StringGrid::setList(ScheduleList* list) {
    m_list = list;
    setModel(list);
    setCurrentIndex(model()->index(1, 0));
}

// With no current cell row() is -1, which also gives 1.
int StringGrid::currentRowNo() const {
    const int row = currentIndex().row();
    return row < 1 ? 1 : row;
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // Remembered for the release, so a press on the header that ends on a data cell gives no
    // Click.
    m_pressOnDataCell = index.isValid() && index.row() >= 1;
    if (!m_pressOnDataCell)
        return;  // the header row never becomes current
    QTableView::mousePressEvent(event);
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (m_pressOnDataCell && index.isValid() && index.row() >= 1 && event->button() == Qt::LeftButton) {
        m_pressOnDataCell = false;
        Q_EMIT Click(this);
    }
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex before = currentIndex();
    // Must come before the base class, which would move to the next cell.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && !m_tabBetweenCells) {
        event->ignore();
        QWidget::focusNextPrevChild(event->key() == Qt::Key_Tab);
        return;
    }
    QTableView::keyPressEvent(event);
    QModelIndex after = currentIndex();
    // Up from row 1 lands in row 0 and returns to the same cell, so after equals before and no
    // Click follows.
    if (after.row() == 0) {  // keep row 0 out of reach
        after = model()->index(1, after.column());
        setCurrentIndex(after);
    }
    if (after != before && after.isValid())
        Q_EMIT Click(this);
}

bool StringGrid::focusNextPrevChild(bool next) {
    if (!m_tabBetweenCells)
        return QWidget::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}
