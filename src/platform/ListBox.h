#pragma once

#include <QStringList>
#include <QTableWidget>
#include <QVariant>

#include <functional>

class QPainter;

namespace fw {

// A list box with the desktop framework's behaviour on top of QTableWidget.
// Rows hold cells by column number. Cells at or beyond ColumnCount() are kept
// with their row (also when sorting) but are neither shown nor sized: they are
// not columns of the list, so the main list's entry ID can live in its
// fifteenth cell behind fourteen columns. Typing never moves the selection by
// itself (no Qt type-ahead); the KeyDown handler gets the keys first.
class ListBox : public QTableWidget {
    Q_OBJECT
public:
    enum class CellType { Normal, Checkbox, Editable };

    explicit ListBox(QWidget* parent = nullptr);

    // Columns and headings.
    int ColumnCount() const { return visibleColumns_; }
    void SetColumnCount(int columns);
    bool HasHeading() const;
    void SetHasHeading(bool shown);
    QString Heading(int column) const;
    void SetHeading(int column, const QString& text);
    void SetHeadings(const QStringList& texts); // one per column, from column 0
    CellType ColumnType(int column) const;
    void SetColumnType(int column, CellType type);
    // One cell's type, until its column's type is set again.
    void SetCellType(int row, int column, CellType type);

    // Widths: "50,100,*", "30%,*" or plain numbers; columns without an entry
    // and "*" entries share what is left. Relative widths follow resizing.
    QString ColumnWidths() const;
    void SetColumnWidths(const QString& widths);
    int ColumnWidth(int column) const { return columnWidth(column); }
    void SetColumnWidth(int column, int width) { setColumnWidth(column, width); }

    // Rows.
    int ListCount() const { return rowCount(); }
    int LastIndex() const { return lastIndex_; } // row of the last AddRow/InsertRow
    void AddRow(const QStringList& cells = QStringList());
    void AddRow(const QString& firstCell) { AddRow(QStringList{firstCell}); }
    void InsertRow(int row, const QStringList& cells = QStringList());
    void RemoveRow(int row);
    void DeleteAllRows();

    // Cells; column may be at or beyond ColumnCount() (hidden cells).
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    QVariant CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const QVariant& tag);
    bool CellCheck(int row, int column) const;
    void SetCellCheck(int row, int column, bool checked);
    QVariant RowTag(int row) const;
    void SetRowTag(int row, const QVariant& tag);
    void EditCell(int row, int column); // opens the cell's editor, also in a non-editable column

    // Selection.
    bool MultipleSelection() const;
    void SetMultipleSelection(bool multiple);
    int ListIndex() const;      // the first selected row, -1 when none
    void SetListIndex(int row); // selects only this row; -1 selects none
    bool Selected(int row) const;
    void SetSelected(int row, bool selected);
    int SelCount() const;

    // First visible row.
    int ScrollPosition() const;
    void SetScrollPosition(int row);

    // Sorting by a column; the CompareRows handler may decide the order.
    int SortedColumn() const { return sortedColumn_; }
    void SetSortedColumn(int column); // -1: unsorted; sorts at once
    int ColumnSortDirection() const { return sortAscending_ ? 1 : -1; }
    void SetColumnSortDirection(int direction); // 1 ascending, -1 descending
    void Sort();

    // Handlers that answer true when they dealt with the event, so that the
    // list's own handling does not follow.
    std::function<bool(const QString& key, Qt::KeyboardModifiers modifiers)> KeyDown;
    std::function<bool(int row, int column, const QString& key)> CellKeyDown; // while editing
    std::function<bool(int x, int y)> MouseDown;
    std::function<bool(int row, int column, int x, int y)> CellClick;
    std::function<bool(int column)> HeaderPressed;
    // result < 0, 0, > 0 like a comparison of row1 with row2.
    std::function<bool(int row1, int row2, int column, int& result)> CompareRows;
    // g is moved to the cell's top left corner and clipped to it.
    std::function<bool(QPainter& g, const QSize& size, int row, int column)> CellBackgroundPaint;

signals:
    void Change(); // the selection changed, by the user or the program
    void DoubleClick();
    void CellAction(int row, int column); // an edit was committed or a checkbox clicked
    // The editing of a cell ended, however: committed (after CellAction),
    // given up with Escape, or left by the focus.
    void CellLostFocus(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class Delegate;
    friend class Delegate;

    QTableWidgetItem* EnsureItem(int row, int column);
    void EnsureStorageColumn(int column);
    void GrowColumns(int count);
    void ApplyColumnType(QTableWidgetItem* item, int column) const;
    static void ApplyCellType(QTableWidgetItem* item, CellType type);
    void ApplyColumnWidths();
    void UserChangedItem(QTableWidgetItem* item);

    int visibleColumns_ = 1;
    int lastIndex_ = -1;
    int sortedColumn_ = -1;
    bool sortAscending_ = true;
    int programmatic_ = 0;
    int committing_ = 0;
    QString widthSpec_;
    QList<CellType> columnTypes_;
};

} // namespace fw
