/*
 * Implements a list widget on top of QTableWidget, where the table's storage may hold more columns
 * than the list shows: columns at or beyond visibleColumns_ stay hidden but keep their cells, so
 * they move with their rows. Cells get items only when needed, through EnsureItem, and each new
 * item takes its column's type flags. Two counters keep the list's own changes quiet:
 * programmatic_ holds back Change and CellAction while the code itself edits items or the
 * selection, and committing_ holds back the itemChanged report of a committed edit, which
 * setModelData reports instead. The Delegate tags each editor with its cell, so that eventFilter
 * and closeEditor know which cell they are handling.
 */
#include "platform/ListBox.h"

#include "platform/Keys.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <numeric>

namespace fw {
namespace {

// Tags live in the item's own data under roles past Qt::UserRole, so Sort carries them along when
// it moves items. A row's tag sits on its column 0 item.
constexpr int CellTagRole = Qt::UserRole + 1;
constexpr int RowTagRole = Qt::UserRole + 2;

// Counts a nesting level for the lifetime of the object.
class Nesting {
public:
    // A counter rather than a flag, so an inner quiet scope ending does not end an outer one that
    // is still open.
    explicit Nesting(int& level) : level_(level) { ++level_; }
    ~Nesting() { --level_; }

private:
    int& level_;
};

} // namespace

// Paints the program's cell background under the standard cell and reports
// finished edits.
class ListBox::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(ListBox& list) : QStyledItemDelegate(&list), list_(list) {}

    // The program's background is painted first and the standard cell on top of it. save/restore
    // keeps the translation and clip out of the standard painting. The handler's return value is
    // ignored.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (list_.CellBackgroundPaint) {
            painter->save();
            painter->translate(option.rect.topLeft());
            painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
            list_.CellBackgroundPaint(*painter, option.rect.size(), index.row(), index.column());
            painter->restore();
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

    // The editor widget has no link back to its cell, so the row and column are stored on it as
    // properties. The list filters the editor's events, so CellKeyDown sees keys before the editor
    // does.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) {
            editor->setProperty("fwRow", index.row());
            editor->setProperty("fwColumn", index.column());
            editor->installEventFilter(&list_);
        }
        return editor;
    }

    // Writing the edit fires itemChanged, which committing_ keeps UserChangedItem from reporting.
    // CellAction is then emitted once, after the model already holds the new value.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        {
            Nesting committing(list_.committing_);
            QStyledItemDelegate::setModelData(editor, model, index);
        }
        emit list_.CellAction(index.row(), index.column());
    }

private:
    ListBox& list_;
};

ListBox::ListBox(QWidget* parent) : QTableWidget(parent)
{
    // The header item is set so that the hidden or shown header stays empty instead of showing
    // Qt's column numbers.
    QTableWidget::setColumnCount(1);
    setHorizontalHeaderItem(0, new QTableWidgetItem);
    columnTypes_ = {CellType::Normal};
    setItemDelegate(new Delegate(*this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setShowGrid(false);
    setWordWrap(false);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);

    // Selection changes made under Nesting (GrowColumns, Sort) are not reported. SetListIndex and
    // SetSelected do not use Nesting, so they do report a change.
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        if (programmatic_ == 0)
            emit Change();
    });
    connect(this, &QTableWidget::itemChanged, this, &ListBox::UserChangedItem);
    // HeaderPressed may take the click for itself. Otherwise the sorted column flips its direction
    // and any other column sorts ascending: if column 2 is sorted ascending, a click on 2 makes it
    // descending, and a click on 0 sorts column 0 ascending.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (HeaderPressed && HeaderPressed(column))
            return;
        if (column == sortedColumn_)
            sortAscending_ = !sortAscending_;
        else {
            sortedColumn_ = column;
            sortAscending_ = true;
        }
        Sort();
    });
}

// Storage columns are never removed, only hidden. With 15 storage columns, SetColumnCount(14)
// hides cell 14 but keeps it. A negative count is treated as 0.
void ListBox::SetColumnCount(int columns)
{
    columns = std::max(columns, 0);
    visibleColumns_ = columns;
    if (QTableWidget::columnCount() < columns)
        GrowColumns(columns);
    while (columnTypes_.size() < columns)
        columnTypes_.append(CellType::Normal);
    for (int c = 0; c < QTableWidget::columnCount(); ++c) {
        setColumnHidden(c, c >= columns);
        if (c < columns && !horizontalHeaderItem(c))
            setHorizontalHeaderItem(c, new QTableWidgetItem); // no "1", "2", ... of Qt's own
    }
    // Every row gets items in all visible columns, so each shown cell carries its column's flags.
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            EnsureItem(r, c);
    ApplyColumnWidths();
}

bool ListBox::HasHeading() const
{
    return !horizontalHeader()->isHidden();
}

void ListBox::SetHasHeading(bool shown)
{
    horizontalHeader()->setVisible(shown);
}

QString ListBox::Heading(int column) const
{
    const QTableWidgetItem* item = horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

void ListBox::SetHeading(int column, const QString& text)
{
    // Only visible columns take headings; a call for any other column is ignored.
    if (column < 0 || column >= visibleColumns_)
        return;
    QTableWidgetItem* item = horizontalHeaderItem(column);
    if (!item) {
        item = new QTableWidgetItem;
        setHorizontalHeaderItem(column, item);
    }
    item->setText(text);
}

void ListBox::SetHeadings(const QStringList& texts)
{
    for (int c = 0; c < texts.size() && c < visibleColumns_; ++c)
        SetHeading(c, texts.at(c));
}

ListBox::CellType ListBox::ColumnType(int column) const
{
    // Columns with no recorded type, negative ones included, count as Normal.
    return column >= 0 && column < columnTypes_.size() ? columnTypes_.at(column) : CellType::Normal;
}

void ListBox::SetColumnType(int column, CellType type)
{
    if (column < 0)
        return;
    // A type may be recorded ahead of the storage columns; items created later in that column take
    // it through EnsureItem.
    while (columnTypes_.size() <= column)
        columnTypes_.append(CellType::Normal);
    columnTypes_[column] = type;
    // setFlags and setCheckState fire itemChanged, which without Nesting would surface as a
    // CellAction. This also overwrites any type that SetCellType gave to cells in the column.
    Nesting quiet(programmatic_);
    for (int r = 0; r < rowCount(); ++r)
        if (QTableWidgetItem* it = item(r, column))
            ApplyColumnType(it, column);
}

void ListBox::SetCellType(int row, int column, CellType type)
{
    if (QTableWidgetItem* it = EnsureItem(row, column)) {
        Nesting quiet(programmatic_);
        ApplyCellType(it, type);
    }
}

void ListBox::ApplyColumnType(QTableWidgetItem* it, int column) const
{
    ApplyCellType(it, ColumnType(column));
}

void ListBox::ApplyCellType(QTableWidgetItem* it, CellType type)
{
    // The flags are replaced as a whole, so changing a cell from Editable to Normal removes its
    // editability. A checkbox cell that already has a check state keeps it.
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    switch (type) {
    case CellType::Checkbox:
        flags |= Qt::ItemIsUserCheckable;
        if (!it->data(Qt::CheckStateRole).isValid())
            it->setCheckState(Qt::Unchecked);
        break;
    case CellType::Editable:
        flags |= Qt::ItemIsEditable;
        break;
    case CellType::Normal:
        break;
    }
    it->setFlags(flags);
}

void ListBox::EnsureStorageColumn(int column)
{
    // Storage grows to column + 1. Each new column is hidden when it lies at or beyond
    // visibleColumns_.
    if (column < QTableWidget::columnCount())
        return;
    const int before = QTableWidget::columnCount();
    GrowColumns(column + 1);
    for (int c = before; c <= column; ++c)
        setColumnHidden(c, c >= visibleColumns_);
}

// A row counts as selected only with every column, and new columns are not
// part of any selection: the selected rows take them in, without a Change.
void ListBox::GrowColumns(int count)
{
    // The selection is read through column 0 before the column count changes, because the new
    // columns join no existing selection.
    std::vector<int> selected;
    for (int r = 0; r < rowCount(); ++r)
        if (selectionModel()->isSelected(model()->index(r, 0)))
            selected.push_back(r);
    QTableWidget::setColumnCount(count);
    if (selected.empty())
        return;
    // The recorded rows are selected again across the full new width, so that selectedRows, which
    // needs every column, still counts them. Nesting keeps this from emitting Change.
    Nesting quiet(programmatic_);
    QItemSelection selection;
    for (const int r : selected)
        selection.select(model()->index(r, 0), model()->index(r, count - 1));
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

QTableWidgetItem* ListBox::EnsureItem(int row, int column)
{
    // Returns null for a row outside the list or a negative column. A column beyond storage makes
    // storage grow, so a setter never fails for being too far right.
    if (row < 0 || row >= rowCount() || column < 0)
        return nullptr;
    EnsureStorageColumn(column);
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        // The item gets its column's type before setItem, and Nesting keeps setItem's itemChanged
        // from reporting a CellAction.
        Nesting quiet(programmatic_);
        it = new QTableWidgetItem;
        ApplyColumnType(it, column);
        setItem(row, column, it);
    }
    return it;
}

void ListBox::AddRow(const QStringList& cells)
{
    InsertRow(rowCount(), cells);
}

void ListBox::InsertRow(int row, const QStringList& cells)
{
    // The row is clamped, so InsertRow(99) on a list of 3 rows appends at row 3. Cells past
    // ColumnCount() go into hidden storage columns, and missing cells are filled with empty text.
    row = std::clamp(row, 0, rowCount());
    {
        Nesting quiet(programmatic_);
        insertRow(row);
        for (int c = 0; c < std::max<int>(visibleColumns_, cells.size()); ++c)
            EnsureItem(row, c)->setText(c < cells.size() ? cells.at(c) : QString());
    }
    // Records the clamped row. RemoveRow and Sort do not update it.
    lastIndex_ = row;
}

void ListBox::RemoveRow(int row)
{
    if (row >= 0 && row < rowCount())
        removeRow(row);
}

void ListBox::DeleteAllRows()
{
    // Columns, headings and column types remain; only the rows go.
    setRowCount(0);
    lastIndex_ = -1;
}

QString ListBox::Cell(int row, int column) const
{
    // Reading never creates an item, unlike the setters, so an empty cell reads as an empty
    // string.
    const QTableWidgetItem* it = row >= 0 && column >= 0 ? item(row, column) : nullptr;
    return it ? it->text() : QString();
}

void ListBox::SetCell(int row, int column, const QString& text)
{
    if (QTableWidgetItem* it = EnsureItem(row, column)) {
        Nesting quiet(programmatic_);
        it->setText(text);
    }
}

QVariant ListBox::CellTag(int row, int column) const
{
    const QTableWidgetItem* it = row >= 0 && column >= 0 ? item(row, column) : nullptr;
    return it ? it->data(CellTagRole) : QVariant();
}

void ListBox::SetCellTag(int row, int column, const QVariant& tag)
{
    if (QTableWidgetItem* it = EnsureItem(row, column)) {
        Nesting quiet(programmatic_);
        it->setData(CellTagRole, tag);
    }
}

bool ListBox::CellCheck(int row, int column) const
{
    const QTableWidgetItem* it = row >= 0 && column >= 0 ? item(row, column) : nullptr;
    return it && it->checkState() == Qt::Checked;
}

void ListBox::SetCellCheck(int row, int column, bool checked)
{
    if (QTableWidgetItem* it = EnsureItem(row, column)) {
        Nesting quiet(programmatic_);
        it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

QVariant ListBox::RowTag(int row) const
{
    const QTableWidgetItem* it = row >= 0 ? item(row, 0) : nullptr;
    return it ? it->data(RowTagRole) : QVariant();
}

void ListBox::SetRowTag(int row, const QVariant& tag)
{
    if (QTableWidgetItem* it = EnsureItem(row, 0)) {
        Nesting quiet(programmatic_);
        it->setData(RowTagRole, tag);
    }
}

void ListBox::EditCell(int row, int column)
{
    QTableWidgetItem* it = EnsureItem(row, column);
    // The item is created even for a hidden column, but only a visible cell opens an editor.
    if (!it || column >= visibleColumns_)
        return;
    {
        Nesting quiet(programmatic_);
        // Editability is added to this one item and lasts until its type is applied again.
        it->setFlags(it->flags() | Qt::ItemIsEditable);
    }
    scrollToItem(it);
    editItem(it);
}

bool ListBox::MultipleSelection() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void ListBox::SetMultipleSelection(bool multiple)
{
    setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

int ListBox::ListIndex() const
{
    int first = -1;
    // The rows from selectedRows are not sorted, so the smallest row is picked. A row counts here
    // only when every one of its columns is selected.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (first < 0 || index.row() < first)
            first = index.row();
    return first;
}

void ListBox::SetListIndex(int row)
{
    // A row out of range, -1 included, clears the selection.
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        return;
    }
    // setCurrentIndex also moves the current index, so keyboard navigation continues from this
    // row.
    selectionModel()->setCurrentIndex(model()->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool ListBox::Selected(int row) const
{
    return row >= 0 && row < rowCount() && selectionModel()->isRowSelected(row, QModelIndex());
}

void ListBox::SetSelected(int row, bool selected)
{
    if (row < 0 || row >= rowCount())
        return;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    // Deselecting affects only this row. Selecting adds the row in multiple mode and replaces the
    // selection in single mode.
    if (!selected)
        flags |= QItemSelectionModel::Deselect;
    else if (MultipleSelection())
        flags |= QItemSelectionModel::Select;
    else
        flags |= QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(model()->index(row, 0), flags);
}

int ListBox::SelCount() const
{
    return static_cast<int>(selectionModel()->selectedRows().size());
}

int ListBox::ScrollPosition() const
{
    return verticalScrollBar()->value();
}

void ListBox::SetScrollPosition(int row)
{
    // With ScrollPerItem the scroll bar's value is a row number. Updating the geometries first
    // lets the range cover rows just added, which setValue would otherwise clamp against the old
    // range.
    updateGeometries();
    verticalScrollBar()->setValue(row);
}

void ListBox::SetSortedColumn(int column)
{
    sortedColumn_ = column;
    Sort();
}

void ListBox::SetColumnSortDirection(int direction)
{
    // 0 also counts as ascending. This does not sort; the direction takes effect at the next Sort.
    sortAscending_ = direction >= 0;
}

void ListBox::Sort()
{
    const int column = sortedColumn_;
    // The sort indicator disappears for -1 or a hidden column; such columns are never sorted by.
    horizontalHeader()->setSortIndicatorShown(column >= 0 && column < visibleColumns_);
    if (column < 0 || column >= visibleColumns_ || rowCount() < 2)
        return;
    horizontalHeader()->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);

    std::vector<int> order(rowCount());
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so rows that compare equal keep their current order in both directions.
    // When CompareRows is missing or answers false, the cell texts are compared without regard to
    // case.
    std::stable_sort(order.begin(), order.end(), [&](int r1, int r2) {
        int result = 0;
        if (!(CompareRows && CompareRows(r1, r2, column, result)))
            result = Cell(r1, column).compare(Cell(r2, column), Qt::CaseInsensitive);
        return sortAscending_ ? result < 0 : result > 0;
    });

    // Move whole rows, hidden cells included, and keep their selection.
    Nesting quiet(programmatic_);
    // Every storage column is taken, so hidden cells and the tags inside items move with their
    // row. The selection is read before the items are taken out.
    const int columns = QTableWidget::columnCount();
    std::vector<bool> wasSelected(order.size());
    std::vector<std::vector<QTableWidgetItem*>> rows(order.size());
    for (int r = 0; r < rowCount(); ++r) {
        wasSelected[r] = Selected(r);
        rows[r].resize(columns);
        for (int c = 0; c < columns; ++c)
            rows[r][c] = takeItem(r, c);
    }
    clearSelection();
    QItemSelection selection;
    // New row r receives the items of old row order[r]. With order {2,0,1}, row 0 gets old row 2's
    // items and its selection state.
    for (int r = 0; r < static_cast<int>(order.size()); ++r) {
        for (int c = 0; c < columns; ++c)
            if (rows[order[r]][c])
                setItem(r, c, rows[order[r]][c]);
        if (wasSelected[order[r]])
            selection.select(model()->index(r, 0), model()->index(r, columns - 1));
    }
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    // KeyDown gets the key first, as text through KeyString, together with its modifiers.
    if (KeyDown && KeyDown(KeyString(*event), event->modifiers())) {
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void ListBox::keyboardSearch(const QString&)
{
    // Type-ahead is the program's own business (the KeyDown handler).
}

// MouseDown gets viewport coordinates. CellClick gets coordinates relative to the cell's top left
// corner: a click at (130,45) in a cell whose rect starts at (100,40) arrives as (30,5).
void ListBox::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (MouseDown && MouseDown(pos.x(), pos.y())) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(pos);
    if (index.isValid() && CellClick) {
        const QRect rect = visualRect(index);
        if (CellClick(index.row(), index.column(), pos.x() - rect.left(), pos.y() - rect.top())) {
            event->accept();
            return;
        }
    }
    QTableWidget::mousePressEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handler runs first and may already have opened an editor through the DoubleClicked
    // trigger. DoubleClick is emitted on every double-click, including those outside any row.
    QTableWidget::mouseDoubleClickEvent(event);
    emit DoubleClick();
}

void ListBox::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    // Only "*" and "%" entries depend on the available width; a spec of plain numbers needs no
    // recalculation on resize.
    if (widthSpec_.contains(QLatin1Char('*')) || widthSpec_.contains(QLatin1Char('%')))
        ApplyColumnWidths();
}

bool ListBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only editors tagged by the Delegate carry fwRow. Returning true swallows the key before the
    // editor receives it.
    if (event->type() == QEvent::KeyPress && CellKeyDown && watched->property("fwRow").isValid()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (CellKeyDown(watched->property("fwRow").toInt(), watched->property("fwColumn").toInt(), KeyString(*key)))
            return true;
    }
    return QTableWidget::eventFilter(watched, event);
}

void ListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The cell is read from the editor before the base call closes it. The signal follows the
    // closing, so handlers run with no editor open.
    const QVariant row = editor ? editor->property("fwRow") : QVariant();
    const QVariant column = editor ? editor->property("fwColumn") : QVariant();
    QTableWidget::closeEditor(editor, hint);
    if (row.isValid())
        emit CellLostFocus(row.toInt(), column.toInt());
}

void ListBox::UserChangedItem(QTableWidgetItem* it)
{
    // What remains after these checks is the user's own change outside an editor commit, such as
    // clicking a checkbox.
    if (programmatic_ > 0 || committing_ > 0 || !it)
        return;
    emit CellAction(it->row(), it->column());
}

// Returns the current pixel widths of the visible columns, so a relative spec reads back as fixed
// numbers: "50,*" in 300 pixels comes back as "50,250".
QString ListBox::ColumnWidths() const
{
    QStringList widths;
    for (int c = 0; c < visibleColumns_; ++c)
        widths << QString::number(columnWidth(c));
    return widths.join(QLatin1Char(','));
}

void ListBox::SetColumnWidths(const QString& widths)
{
    widthSpec_ = widths;
    ApplyColumnWidths();
}

void ListBox::ApplyColumnWidths()
{
    if (visibleColumns_ == 0)
        return;
    // Before the list is shown the viewport's width may not yet be settled, so the widget's width
    // minus its frames stands in for it.
    const int available = std::max(0, (viewport()->isVisible() ? viewport()->width() : width() - 2 * frameWidth()));
    const QStringList parts = widthSpec_.isEmpty() ? QStringList() : widthSpec_.split(QLatin1Char(','));
    std::vector<int> fixed(visibleColumns_, -1);
    std::vector<double> shares(visibleColumns_, 0.0);
    int used = 0;
    double totalShares = 0;
    for (int c = 0; c < visibleColumns_; ++c) {
        const QString part = c < parts.size() ? parts.at(c).trimmed() : QString();
        bool ok = false;
        if (part.endsWith(QLatin1Char('%'))) {
            const double percent = part.chopped(1).toDouble(&ok);
            if (ok)
                fixed[c] = static_cast<int>(available * percent / 100.0);
        } else if (part.endsWith(QLatin1Char('*'))) {
            const QString factor = part.chopped(1).trimmed();
            shares[c] = factor.isEmpty() ? 1.0 : factor.toDouble(&ok);
            if (!factor.isEmpty() && !ok)
                shares[c] = 1.0;
        } else {
            const int width = part.toInt(&ok);
            if (ok)
                fixed[c] = std::max(width, 0);
            else
                shares[c] = 1.0; // missing or unreadable entries share the rest
        }
        if (fixed[c] >= 0)
            used += fixed[c];
        totalShares += shares[c];
    }
    // Fixed widths are taken out first and the rest is split by share, truncating. With 400
    // available and "50,30%,*,2*", the fixed widths are 50 and 120, and the remaining 230 becomes
    // 76 and 153. When the fixed widths exceed the available width, the shared columns get 0.
    const int rest = std::max(0, available - used);
    for (int c = 0; c < visibleColumns_; ++c) {
        if (fixed[c] >= 0)
            setColumnWidth(c, fixed[c]);
        else
            setColumnWidth(c, totalShares > 0 ? static_cast<int>(rest * shares[c] / totalShares) : 0);
    }
}

} // namespace fw
