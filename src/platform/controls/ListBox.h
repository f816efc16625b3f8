#pragma once

#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace fw {

// A list box with the desktop framework's behaviour on top of QTableView.
// Rows hold cells by column number. Cells at or beyond ColumnCount() are kept
// with their row (also when sorting) but are neither shown nor sized: they are
// not columns of the list, so the main list's entry ID can live in its
// fifteenth cell behind fourteen columns. Typing never moves the selection by
// itself (no Qt type-ahead); the KeyDown handler gets the keys first.
//
// The rows are texts in a model of the list's own, and only what is visible
// is painted, so a list of a hundred thousand rows fills and sorts quickly.
// An empty cell costs no memory, and a text shared by many cells (the same
// QString given to each) is held once.
// Rows added one after the other reach the view together, at the next call
// that needs them there (a selection, a sort, a paint).
class ListBox : public QTableView {
    Q_OBJECT
public:
    enum class CellType { Normal, Checkbox, Editable };

    explicit ListBox(QWidget* parent = nullptr);

    // Columns and headings.
    int ColumnCount() const;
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
    int ListCount() const;
    int LastIndex() const { return lastIndex_; } // row of the last AddRow/InsertRow
    void AddRow(const QStringList& cells = QStringList());
    // The same with a list the caller is done with: its texts move into the row.
    void AddRow(QStringList&& cells);
    void AddRow(const QString& firstCell) { AddRow(QStringList{firstCell}); }
    void InsertRow(int row, const QStringList& cells = QStringList());
    void InsertRow(int row, QStringList&& cells);
    // Room for this many rows, so that a long run of AddRow never moves the
    // rows already there.
    void ReserveRows(int rows);
    void RemoveRow(int row);
    void DeleteAllRows();

    // Rows made apart from the list, kept as the list keeps its own, to take
    // the place of all its rows at once (SetRows): a fill that breaks off
    // leaves the list showing what it showed, and rows that come complete
    // move in without a copy of their texts.
    class Rows {
    public:
        // Rows for the list given, which may share the texts of its rows.
        explicit Rows(const ListBox& list);
        ~Rows();
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;
        // Its texts move into the row.
        void Add(QStringList&& cells);
        // The same, where the cells may be those of a row the list holds
        // now (-1: none): a row that holds every text of that one and no
        // other shares its texts rather than holding them a second time
        // while both are kept.
        void Add(QStringList&& cells, int listRow);
        int Count() const;
        // Room for this many rows, as ReserveRows.
        void Reserve(int rows);

    private:
        friend class ListBox;
        struct Data;
        std::unique_ptr<Data> data_;
    };
    // The rows in place of all the list's rows, as DeleteAllRows and an
    // AddRow for each would leave the list; rows is left empty.
    void SetRows(Rows&& rows);

    // Cells; column may be at or beyond ColumnCount() (hidden cells).
    QString Cell(int row, int column) const;
    // The same as the list holds it, for reading many cells without copying
    // each: valid until the list changes.
    const QString& CellText(int row, int column) const;
    void SetCell(int row, int column, const QString& text);
    QVariant CellTag(int row, int column) const;
    void SetCellTag(int row, int column, const QVariant& tag);
    // A mark of a cell that the list keeps for its owner, in one bit: the
    // import preview marks each invalid cell, in every row of a long file.
    // The list neither shows nor changes it. Only the first MarkColumns
    // columns carry marks: one set further right is not kept.
    static constexpr int MarkColumns = 64;
    bool CellMark(int row, int column) const;
    void SetCellMark(int row, int column, bool marked);
    // Every cell's mark cleared, row by row.
    void ClearCellMarks();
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
    // A faster way for a column whose order is one number per row: fills
    // keys[row] for every row and answers true; the rows then sort by the
    // keys and CompareRows is not asked. The list keeps the keys with their
    // rows until a row or a cell changes, so sorting again costs no new keys.
    std::function<bool(int column, std::vector<qint64>& keys)> SortKeys;
    // g is moved to the cell's top left corner and clipped to it.
    std::function<bool(QPainter& g, const QSize& size, int row, int column)> CellBackgroundPaint;
    // Whether a cell's text is drawn in bold; asked at every paint.
    std::function<bool(int row, int column)> CellBold;

signals:
    void Change(); // the selection changed, by the user or the program
    void DoubleClick();
    void CellAction(int row, int column); // an edit was committed or a checkbox clicked
    // The editing of a cell ended, however: committed (after CellAction),
    // given up with Escape, or left by the focus.
    void CellLostFocus(int row, int column);
    // The user changed the text in a cell's editor (every keystroke, a paste).
    void CellTextChange(int row, int column);

protected:
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class Model;
    class Delegate;
    friend class Model;
    friend class Delegate;

    // Hands the rows added since the last call to the view.
    void Flush() const;
    void SelectRows(const std::vector<int>& rows);
    void ApplyColumnWidths();

    Model* model_;
    int lastIndex_ = -1;
    int sortedColumn_ = -1;
    bool sortAscending_ = true;
    int programmatic_ = 0;
    QString widthText_;
};

} // namespace fw
