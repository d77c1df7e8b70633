// Grid behaviour and look: row 0 is shown as a fixed strip and can never become current; clicks
// on data cells and keyboard moves of the current cell raise Click; cells paint in the classic
// string-grid look.
#include "widgets/StringGrid.h"

#include "schedule/ScheduleList.h"
#include "widgets/FormLook.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>

namespace {

constexpr int GridLineWidth = 2;

// Paints a cell in the classic string-grid look: text 2 pixels in from the
// top left, in a colour that reads on the cell under any colour scheme, clipped rather than
// shortened with an ellipsis; the header row in the button face colour; the selected cell
// highlighted while the grid is not focused and framed while it is; a grid line GridLineWidth
// pixels wide on the right and bottom of every cell.
class GridCellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect cell = option.rect;
        const QRect inner = cell.adjusted(0, 0, -GridLineWidth, -GridLineWidth);
        const bool selected = option.state.testFlag(QStyle::State_Selected) && index.row() > 0;
        const bool focused = option.state.testFlag(QStyle::State_HasFocus);
        QColor background = option.palette.color(QPalette::Base);
        // The cells take the highlighted-text colour, which a dark scheme makes as light as
        // its text: then the text takes the colour made to be read on it.
        QColor text = readableOn(
            background, {option.palette.color(QPalette::Text), option.palette.color(QPalette::Highlight)});
        if (index.row() == 0) {
            background = option.palette.color(QPalette::Button);
            text = option.palette.color(QPalette::ButtonText);
        } else if (selected && !focused) {
            background = option.palette.color(QPalette::Highlight);
            text = option.palette.color(QPalette::HighlightedText);
        }
        painter->save();
        painter->fillRect(inner, background);
        painter->setClipRect(inner);
        painter->setFont(option.font);
        painter->setPen(text);
        painter->drawText(inner.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        if (selected && focused) {
            QStyleOptionFocusRect frame;
            frame.QStyleOption::operator=(option);
            frame.rect = inner;
            frame.backgroundColor = background;
            QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter);
        }
        const QColor line(192, 192, 192);
        painter->fillRect(QRect(cell.right() - GridLineWidth + 1, cell.top(), GridLineWidth, cell.height()),
                          line);
        painter->fillRect(QRect(cell.left(), cell.bottom() - GridLineWidth + 1, cell.width(), GridLineWidth),
                          line);
    }
};

// Narrow tabs, so that all nine fit the window's width: each tab as wide as its caption and 6
// pixels on either side, whatever the style adds of its own (desktop styles give a tab a least
// width or wide margins, which would push the last tabs out of the window).
class NarrowTabsStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TabBarTabHSpace)
            return TabHSpace;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    // The tab bar asks with the caption's size plus the style's spaces around it; that is the
    // tab, without the least sizes a style may add.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (type == CT_TabBarTab && tab && isHorizontal(tab->shape))
            return size;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    // The caption's place: the style's own, unless its margins leave less than the caption.
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        const QRect styled = QProxyStyle::subElementRect(element, option, widget);
        const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
        if (element != SE_TabBarTabText || !tab || !isHorizontal(tab->shape))
            return styled;
        const int needed = option->fontMetrics.size(Qt::TextShowMnemonic, tab->text).width();
        if (styled.width() >= needed)
            return styled;
        const int margin = TabHSpace / 2;
        return {tab->rect.left() + margin, styled.top(), tab->rect.width() - 2 * margin, styled.height()};
    }

private:
    static constexpr int TabHSpace = 12;
    static bool isHorizontal(QTabBar::Shape shape) {
        return shape == QTabBar::RoundedNorth || shape == QTabBar::RoundedSouth ||
               shape == QTabBar::TriangularNorth || shape == QTabBar::TriangularSouth;
    }
};

struct GridLook {
    std::vector<int> widths;
    int rowHeight;
    int fontPixels;
};

GridLook lookOf(ListKind kind) {
    switch (kind) {
    case ListKind::Weekly:
        return {{34, 27, 28, 263, 53}, 22, 16};
    case ListKind::Special:
        return {{21, 24, 21, 21, 266, 50}, 18, 12};
    case ListKind::Everyday:
        break;
    }
    return {{21, 20, 28, 21, 22, 239, 50}, 18, 12};
}

// The horizontal header of the view, showing model row 0 as cells instead of header sections.
// Its height is the height of a data row.
class HeaderRowStrip final : public QHeaderView {
public:
    explicit HeaderRowStrip(StringGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {
        setSectionsClickable(false);
        setHighlightSections(false);
        setFocusPolicy(Qt::NoFocus);
    }

    QSize sizeHint() const override {
        return {QHeaderView::sizeHint().width(), m_grid->verticalHeader()->defaultSectionSize()};
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), m_grid->palette().color(QPalette::Base));
        for (int visual = 0; visual < count(); ++visual) {
            const int column = logicalIndex(visual);
            if (isSectionHidden(column))
                continue;
            const QRect cell(sectionViewportPosition(column), 0, sectionSize(column), viewport()->height());
            if (cell.intersects(event->rect())) {
                painter.save();
                m_grid->paintHeaderCell(&painter, cell, column);
                painter.restore();
            }
        }
    }

private:
    StringGrid* m_grid;
};

} // namespace

StringGrid::StringGrid(QWidget* parent) : QTableView(parent) {
    setHorizontalHeader(new HeaderRowStrip(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabKeyNavigation(true);
}

void StringGrid::applyLook(ListKind kind) {
    const GridLook look = lookOf(kind);
    setFont(formFont(look.fontPixels));
    setShowGrid(false);
    setItemDelegate(new GridCellDelegate(this));
    setWordWrap(false);
    setColour(this, QPalette::Base, palette().color(QPalette::HighlightedText));
    QHeaderView* columns = horizontalHeader();
    columns->setMinimumSectionSize(1);
    columns->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < static_cast<int>(look.widths.size()); ++c)
        columns->resizeSection(c, look.widths[static_cast<size_t>(c)] + GridLineWidth);
    QHeaderView* rows = verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(look.rowHeight + GridLineWidth);
}

void StringGrid::useNarrowTabs(QTabWidget* tabs) {
    auto* style = new NarrowTabsStyle(QApplication::style()->name());
    style->setParent(tabs);
    tabs->tabBar()->setStyle(style);
}

void StringGrid::setList(ScheduleList* list) {
    m_list = list;
    setModel(list);
    connect(list, &QAbstractItemModel::modelReset, this, &StringGrid::hideHeaderRow);
    hideHeaderRow();
}

void StringGrid::hideHeaderRow() {
    // Row 0 lives in the header strip; hidden here, neither the mouse nor a key can reach it.
    setRowHidden(0, true);
    if (model() && model()->rowCount() > 1 && currentIndex().row() < 1)
        setCurrentIndex(model()->index(1, 0));
}

int StringGrid::currentRowNo() const {
    const int row = currentIndex().row();
    return row < 1 ? 1 : row;
}

void StringGrid::paintHeaderCell(QPainter* painter, const QRect& rect, int column) const {
    if (!model())
        return;
    const QModelIndex index = model()->index(0, column);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = rect;
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    itemDelegateForIndex(index)->paint(painter, option, index);
}

void StringGrid::keyboardSearch(const QString&) {
    // Typing never moves the current cell: only the movement keys do.
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressOnDataCell = event->button() == Qt::LeftButton && index.isValid() && index.row() >= 1;
    if (!m_pressOnDataCell) {
        // Other buttons and the space beside the cells only take the focus.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_pressOnDataCell)
        return;
    m_pressOnDataCell = false;
    // The clicked cell became current at the press (or wherever a drag took it).
    if (currentIndex().isValid() && currentIndex().row() >= 1)
        Q_EMIT Click(this);
}

QModelIndex StringGrid::tabTarget(bool forward) const {
    const int columns = model()->columnCount();
    int row = currentIndex().isValid() ? currentIndex().row() : 1;
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (forward && ++column >= columns) {
        column = 0;
        if (++row >= model()->rowCount())
            row = 1;
    }
    if (!forward && --column < 0) {
        column = columns - 1;
        if (--row < 1)
            row = model()->rowCount() - 1;
    }
    return model()->index(row, column);
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    if (!model()) {
        QTableView::keyPressEvent(event);
        return;
    }
    const QPersistentModelIndex before = currentIndex();
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab) {
        // Ctrl+Tab belongs to the tabs around the grid; without Tab between cells, ignoring the
        // key lets the focus move on to the next control.
        if (!m_tabBetweenCells || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            event->ignore();
            return;
        }
        const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
        setCurrentIndex(tabTarget(forward));
        event->accept();
    } else {
        QTableView::keyPressEvent(event);
    }
    const QModelIndex after = currentIndex();
    if (after.isValid() && after.row() < 1) { // never expected: row 0 is hidden
        setCurrentIndex(before);
        return;
    }
    if (after.isValid() && after != QModelIndex(before))
        Q_EMIT Click(this);
}
