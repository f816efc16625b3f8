#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>

namespace fw {

// A popup menu with the desktop framework's behaviour on top of QComboBox:
// - Change fires once for each real change of the selected row, whether the
//   user or the code changed it, and never while rows are removed or added;
// - adding rows never selects one (ListIndex stays -1 until something sets it);
// - every row carries a tag;
// - no type-ahead and no wheel stepping change the selection behind the
//   program's back;
// - the program may select a separator row, the user cannot.
// Its mouse-down event is fw::OnMouseDown (platform/windows/MouseDown.h): the handler
// runs before the list opens, and returning false lets it open.
class PopupMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopupMenu(QWidget* parent = nullptr);

    void AddRow(const QString& text, const QVariant& tag = QVariant());
    void AddSeparator(); // takes a row index like any other row
    // The rows of one text, split at carriage returns and line feeds alike; a
    // leading line end gives an empty first row.
    void AddRows(const QString& rows);
    void InsertRow(int index, const QString& text, const QVariant& tag = QVariant());
    void RemoveRow(int index); // removing the selected row leaves none selected
    void DeleteAllRows();

    int ListCount() const { return count(); }
    int ListIndex() const { return currentIndex(); }
    void SetListIndex(int index); // -1 (or any index outside the rows) selects none
    QString List(int index) const;
    QString Text() const; // text of the selected row, empty when none
    QVariant RowTag(int index) const;
    void SetRowTag(int index, const QVariant& tag);
    // The selected row's tag as text: the ID or number a row stands for.
    // Empty when no row is selected or the row carries no tag. The chart
    // windows' filters (GetRowTag), the editor's and the main list's read it.
    QString SelectedTag() const;
    bool IsSeparator(int index) const;

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class Refill;
    void IndexChanged(int index);

    int refilling_ = 0;
    int lastIndex_ = -1;
};

} // namespace fw
