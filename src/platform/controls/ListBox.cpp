/*
 * Shows rows of texts in a table view backed by a private model that stores rows compactly and
 * announces them to the view lazily. Rows appended at the end are stored at once but reported only
 * by Flush, which runs before painting, showing, key and mouse handling and most index-based
 * calls, so a run of appends costs one insert notification. Rows keep texts sparsely and allocate
 * cell tags, checks and types only on first use. Handler members such as KeyDown, CellClick,
 * SortKeys and CompareRows get the first say, and programmatic_ counts the list's own changes so
 * that they raise no Change or CellAction. Sorting builds a row order and applies it in place, and
 * the selection follows its rows.
 */
#include "platform/controls/ListBox.h"

#include "platform/windows/Keys.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <utility>

namespace fw {
namespace {

// Counts a nesting level for the lifetime of the object.
class Nesting {
public:
    // The level is restored in the destructor, so an early return still undoes the count; a level
    // above zero means the list itself is making the change.
    explicit Nesting(int& level) : level_(level) { ++level_; }
    ~Nesting() { --level_; }

private:
    int& level_;
};

// A few values kept by column for some cells of a row, in a short list: a
// hash would cost more than a kilobyte for the one entry a row usually has.
template <class T> class CellMap {
public:
    // Linear scan. Set never adds a second entry for a column, so the first match is the only one.
    const T* Find(int column) const
    {
        for (const auto& [c, value] : entries_)
            if (c == column)
                return &value;
        return nullptr;
    }
    // Reuses the const scan, so both versions find the same entry.
    T* Find(int column) { return const_cast<T*>(std::as_const(*this).Find(column)); }
    // An absent column reads as the fallback; for example, an unset check reads as false.
    T Value(int column, const T& fallback = T()) const
    {
        const T* value = Find(column);
        return value ? *value : fallback;
    }
    // Overwrites the column's entry or appends a new one, so each column has at most one entry.
    void Set(int column, const T& value)
    {
        if (T* found = Find(column))
            *found = value;
        else
            entries_.emplace_back(column, value);
    }
    // Drops the column's entry, after which Value gives the fallback again.
    void Remove(int column)
    {
        std::erase_if(entries_, [column](const auto& entry) { return entry.first == column; });
    }

private:
    std::vector<std::pair<int, T>> entries_;
};

// The texts of a row. Only the cells that hold a text are kept, in column
// order, with a bit per column that tells which: the rows of a long preview
// leave most of their columns empty, and an empty cell then costs nothing.
// A row with a text in a column from 64 on keeps every cell at its place.
class RowTexts {
public:
    RowTexts() = default;
    // A list that is the caller's alone gives its texts up, so that they
    // are not counted up here and down again when the caller's list goes.
    explicit RowTexts(QStringList cells)
    {
        // A bit is set for each column up to 63 that holds a non-empty text.
        std::uint64_t filled = 0;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (cells.at(c).isEmpty())
                continue;
            // The first text at column 64 or beyond switches the row to dense: the whole list is
            // kept, empty cells included.
            if (c >= Bits) {
                texts_ = cells;
                filled_ = Dense;
                return;
            }
            filled |= Bit(int(c));
        }
        filled_ = filled;
        // For example, ["a", "", "c"] gives filled 0b101 with a popcount of 2, not 3, so only "a"
        // and "c" are kept.
        if (std::popcount(filled) == cells.size()) {
            texts_ = std::move(cells); // every cell holds a text: the list is shared as it is
            return;
        }
        // Filled in place: an append per cell costs more than the copy.
        QStringList kept(std::popcount(filled));
        // kept already has one slot per text, and the slots are written through a pointer in
        // column order.
        QString* to = kept.data();
        // An unshared list gives its texts up by move. A shared one is read through const access,
        // which does not detach it, and its texts are copied.
        if (cells.isDetached()) {
            for (QString& text : cells)
                if (!text.isEmpty())
                    *to++ = std::move(text);
        } else {
            for (const QString& text : std::as_const(cells))
                if (!text.isEmpty())
                    *to++ = text;
        }
        texts_ = std::move(kept);
    }

    QString Value(int column) const { return Text(column); }

    // Whether the row holds these texts and no other; an empty cell holds
    // none.
    bool Holds(const QStringList& cells) const
    {
        // Dense rows compare cell by cell over the longer list, with missing cells read as null;
        // Qt counts a null and an empty string as equal.
        if (filled_ == Dense) {
            const qsizetype columns = std::max(cells.size(), texts_.size());
            for (qsizetype c = 0; c < columns; ++c)
                if (Text(int(c)) != (c < cells.size() ? cells.at(c) : QString()))
                    return false;
            return true;
        }
        // Each non-empty input text must sit on a set bit with the same text. The collected mask
        // must then equal filled_, so the row holds no extra texts. For example, a row of "a", "",
        // "c" holds ["a", "", "c", ""] but not ["a"].
        std::uint64_t filled = 0;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const QString& text = cells.at(c);
            if (text.isEmpty())
                continue;
            // A text at column 64 or beyond cannot be in a sparse row.
            if (c >= Bits || !(filled_ & Bit(int(c))) || texts_.at(Position(int(c))) != text)
                return false;
            filled |= Bit(int(c));
        }
        return filled == filled_;
    }

    // The text as the row holds it; an empty cell's is a null text.
    const QString& Text(int column) const
    {
        // The result is a reference, so empty or absent cells share this one null string.
        static const QString None;
        if (filled_ == Dense)
            return column >= 0 && column < texts_.size() ? texts_.at(column) : None;
        if (column < 0 || column >= Bits || !(filled_ & Bit(column)))
            return None;
        // Position counts the set bits below the column: with filled 0b1011, column 3 has two bits
        // below it, so its text is texts_[2].
        return texts_.at(Position(column));
    }

    void Set(int column, const QString& text)
    {
        // Past bit 64, an empty text changes nothing because the cell already reads empty; a real
        // text first turns the row dense.
        if (filled_ != Dense && column >= Bits) {
            if (text.isEmpty())
                return;
            MakeDense();
        }
        if (filled_ == Dense) {
            // A dense row pads with null strings up to the column and keeps a slot even for an
            // empty text.
            while (texts_.size() <= column)
                texts_.append(QString());
            texts_[column] = text;
            return;
        }
        // Computed before filled_ changes; for a new text this is also the insertion point that
        // keeps column order.
        const qsizetype at = Position(column);
        if (filled_ & Bit(column)) {
            if (!text.isEmpty()) {
                texts_[at] = text;
                return;
            }
            // A cleared cell loses both its text and its bit, so a sparse row stores only
            // non-empty texts.
            texts_.removeAt(at);
            filled_ &= ~Bit(column);
        } else if (!text.isEmpty()) {
            // Inserting at Position keeps texts_ in column order with the new bit.
            texts_.insert(at, text);
            filled_ |= Bit(column);
        }
    }

private:
    // One bit of filled_ per column.
    static constexpr int Bits = 64;
    // Every bit set: texts_ holds every cell at its column. (A row with a
    // text in each of the first 64 columns is that already.)
    static constexpr std::uint64_t Dense = ~std::uint64_t(0);

    static std::uint64_t Bit(int column) { return std::uint64_t(1) << column; }
    // Bit(column) - 1 masks the bits of the columns before this one.
    qsizetype Position(int column) const { return std::popcount(filled_ & (Bit(column) - 1)); }
    // Reads the 64 bit-tracked columns through Value into a full list, so each cell keeps its
    // place; Set then pads further columns as needed.
    void MakeDense()
    {
        QStringList all;
        for (int c = 0; c < Bits; ++c)
            all.append(Value(c));
        texts_ = std::move(all);
        filled_ = Dense;
    }

    // Only non-empty texts, in column order, unless filled_ is Dense.
    QStringList texts_;
    std::uint64_t filled_ = 0;
};

} // namespace

// The rows as texts. Rows at or beyond committed_ are added but not yet
// announced to the view: rowCount() does not count them.
class ListBox::Model : public QAbstractTableModel {
public:
    // What only a few rows carry: tags of single cells, checkbox states.
    struct Extras {
        // These maps exist only in rows that asked for them through Row::Extra.
        CellMap<QVariant> cellTags;
        CellMap<bool> checks;
        CellMap<CellType> types; // cells of a type other than their column's
    };
    // Small and cheap to move: sorting moves every row. The rows' tags are
    // kept beside them (tags_).
    struct Row {
        RowTexts cells;
        std::uint64_t marks = 0; // bit c: column c is marked (MarkColumns)
        // Null until Extra is first called. Readers test it for null rather than calling Extra, so
        // reading never allocates.
        std::unique_ptr<Extras> extras;

        Extras& Extra()
        {
            if (!extras)
                extras = std::make_unique<Extras>();
            return *extras;
        }
    };

    // The list is the Qt parent, so the model is deleted with it; list_ gives access to the
    // handlers and programmatic_.
    explicit Model(ListBox& list) : QAbstractTableModel(&list), list_(list) {}

    // committed_ rather than Count, so rows still pending stay unseen by the view.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : committed_; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : columns_;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Pending rows give no data, even though they are stored.
        if (!index.isValid() || index.row() >= committed_)
            return QVariant();
        const Row& row = rows_[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return row.cells.Value(index.column());
        case Qt::CheckStateRole:
            // A check is shown only in cells whose type is Checkbox; a stored check in another
            // cell stays hidden.
            if (TypeAt(row, index.column()) != CellType::Checkbox)
                return QVariant();
            return Check(row, index.column()) ? Qt::Checked : Qt::Unchecked;
        case Qt::FontRole:
            // The CellBold handler is asked for each cell as it is drawn; a true answer gives a
            // bold copy of the list's font.
            if (list_.CellBold && list_.CellBold(index.row(), index.column())) {
                QFont bold = list_.font();
                bold.setBold(true);
                return bold;
            }
            return QVariant();
        default:
            return QVariant();
        }
    }

    // Only the view calls setData: a user's edit or click.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || index.row() >= committed_)
            return false;
        Row& row = rows_[std::size_t(index.row())];
        if (role == Qt::EditRole) {
            // A typed text can change the sort order, so cached sort keys are dropped.
            SetText(row, index.column(), value.toString());
            ForgetKeys();
        } else if (role == Qt::CheckStateRole)
            row.Extra().checks.Set(index.column(), value.toInt() == Qt::Checked);
        else
            return false;
        emit dataChanged(index, index, {role});
        // A user's edit or click reports CellAction; changes made inside the list's own operations
        // do not.
        if (list_.programmatic_ == 0)
            emit list_.CellAction(index.row(), index.column());
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        const Row* row = Find(index.row());
        // A cell's own type wins over its column's type; a row that does not exist falls back to
        // the column.
        switch (row ? TypeAt(*row, index.column()) : TypeOf(index.column())) {
        case CellType::Checkbox:
            flags |= Qt::ItemIsUserCheckable;
            break;
        case CellType::Editable:
            flags |= Qt::ItemIsEditable;
            break;
        case CellType::Normal:
            // A Normal cell is editable only while it is the one chosen by EditCell.
            if (index.row() == editRow_ && index.column() == editColumn_)
                flags |= Qt::ItemIsEditable;
            break;
        }
        return flags;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only horizontal display headings are given, and only for columns that have one.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < headings_.size())
            return headings_.at(section);
        return QVariant();
    }

    // ---- the list's own changes

    int Count() const { return int(rows_.size()); }
    // Unchecked: callers keep row within Count.
    Row& At(int row) { return rows_[std::size_t(row)]; }
    // Covers pending rows too; out of range gives null.
    const Row* Find(int row) const { return row >= 0 && row < Count() ? &rows_[std::size_t(row)] : nullptr; }
    Row* Find(int row) { return row >= 0 && row < Count() ? &rows_[std::size_t(row)] : nullptr; }
    bool Committed(int row) const { return row < committed_; }

    // Announces every pending row in one range. For example, with 10 committed of 15 rows, rows 10
    // to 14 are inserted and committed_ becomes 15.
    void Flush()
    {
        if (committed_ == Count())
            return;
        beginInsertRows(QModelIndex(), committed_, Count() - 1);
        committed_ = Count();
        endInsertRows();
    }

    // Tags get room only once they exist, matching the rows' capacity.
    void Reserve(int rows)
    {
        rows_.reserve(std::size_t(std::max(rows, 0)));
        if (!tags_.empty())
            tags_.reserve(rows_.capacity());
    }

    // Without a tags vector every row's tag is null; row must be in range.
    QVariant Tag(int row) const { return tags_.empty() ? QVariant() : tags_[std::size_t(row)]; }
    // The first tag creates one slot per row. From then on, Insert, Remove and Clear keep tags_
    // the same length as rows_.
    void SetTag(int row, const QVariant& tag)
    {
        if (tags_.empty()) {
            tags_.reserve(rows_.capacity());
            tags_.resize(rows_.size());
        }
        tags_[std::size_t(row)] = tag;
    }

    void Insert(int at, QStringList cells)
    {
        // A new row shifts row positions, so cached keys no longer line up.
        ForgetKeys();
        Row row;
        row.cells = RowTexts(std::move(cells));
        // An append is only stored; the view learns of it at the next Flush.
        if (at >= Count()) {
            rows_.push_back(std::move(row));
            if (!tags_.empty())
                tags_.emplace_back();
            return;
        }
        // A middle insert first flushes, so that every row is announced and one row's insert can
        // be reported. For example, with 5 of 8 rows committed, an insert at 2 leaves 9 committed.
        Flush();
        beginInsertRows(QModelIndex(), at, at);
        rows_.insert(rows_.begin() + at, std::move(row));
        if (!tags_.empty())
            tags_.insert(tags_.begin() + at, QVariant());
        ++committed_;
        endInsertRows();
    }

    void Remove(int at)
    {
        ForgetKeys();
        // Flushing first makes the removed row's position known to the view.
        Flush();
        beginRemoveRows(QModelIndex(), at, at);
        rows_.erase(rows_.begin() + at);
        if (!tags_.empty())
            tags_.erase(tags_.begin() + at);
        --committed_;
        endRemoveRows();
    }

    // All rows in place of those there, announced as rows added are.
    void Replace(std::vector<Row>&& rows)
    {
        // Clear announces the removal of the old rows; the new ones stay pending until the next
        // Flush announces them as added.
        Clear();
        rows_ = std::move(rows);
    }

    void Clear()
    {
        ForgetKeys();
        // Only rows the view knows are reported as removed; the flag below remembers this because
        // committed_ is reset.
        if (committed_ > 0)
            beginRemoveRows(QModelIndex(), 0, committed_ - 1);
        const bool announced = committed_ > 0;
        rows_.clear();
        // The room of the tags stays with the room of the rows.
        tags_.clear();
        committed_ = 0;
        // The one editable Normal cell is forgotten along with its row.
        editRow_ = -1;
        if (announced)
            endRemoveRows();
    }

    // A programmatic change of a shown cell repaints it.
    void Changed(int row, int column)
    {
        // The text may have changed order, so cached keys go. Pending rows and columns beyond the
        // count are not signalled.
        ForgetKeys();
        if (Committed(row) && column < columns_)
            emit dataChanged(index(row, column), index(row, column));
    }

    static void SetText(Row& row, int column, const QString& text) { row.cells.Set(column, text); }

    // A row without extras, or without an entry for the column, reads as unchecked.
    static bool Check(const Row& row, int column) { return row.extras && row.extras->checks.Value(column, false); }

    // Added or removed columns are announced as a range. types_ only grows, so a column's type
    // survives a drop in the column count and applies again when the column returns.
    void SetColumns(int columns)
    {
        if (columns > columns_) {
            beginInsertColumns(QModelIndex(), columns_, columns - 1);
            columns_ = columns;
            endInsertColumns();
        } else if (columns < columns_) {
            beginRemoveColumns(QModelIndex(), columns, columns_ - 1);
            columns_ = columns;
            endRemoveColumns();
        }
        while (types_.size() < columns)
            types_.append(CellType::Normal);
    }
    int Columns() const { return columns_; }

    CellType TypeOf(int column) const
    {
        // Columns without a recorded type are Normal.
        return column >= 0 && column < types_.size() ? types_.at(column) : CellType::Normal;
    }
    CellType TypeAt(const Row& row, int column) const
    {
        if (row.extras) {
            if (const CellType* cell = row.extras->types.Find(column))
                return *cell;
        }
        return TypeOf(column);
    }
    // One cell's type, until its column's type is set again.
    void SetCellType(int r, int column, CellType type)
    {
        // Stored even for pending rows, while the repaint below is only for rows the view knows.
        At(r).Extra().types.Set(column, type);
        if (r < committed_ && column < columns_)
            emit dataChanged(index(r, column), index(r, column));
    }
    void SetType(int column, CellType type)
    {
        while (types_.size() <= column)
            types_.append(CellType::Normal);
        types_[column] = type;
        // Setting a column's type ends every per-cell override in that column.
        for (Row& row : rows_)
            if (row.extras)
                row.extras->types.Remove(column);
        // Every announced row repaints in that column.
        if (committed_ > 0 && column < columns_)
            emit dataChanged(index(0, column), index(committed_ - 1, column));
    }

    QString Heading(int column) const { return headings_.value(column); }
    void SetHeading(int column, const QString& text)
    {
        // Headings are padded with null texts up to the column.
        while (headings_.size() <= column)
            headings_.append(QString());
        headings_[column] = text;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }

    void MakeEditable(int row, int column)
    {
        // Only one cell at a time is made editable this way; Reorder moves editRow_ with its row.
        editRow_ = row;
        editColumn_ = column;
    }

    // Puts the rows into the order given (order[new] = old), keeping what
    // the view holds on to (selection, current row) with its rows.
    void Reorder(const std::vector<int>& order)
    {
        // Flushing first lets the layout change cover every row.
        Flush();
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // position is the inverse of order. For example, order {2, 0, 1} gives position {1, 2, 0}:
        // old row 0 is now row 1.
        std::vector<int> position(order.size());
        for (std::size_t now = 0; now < order.size(); ++now)
            position[std::size_t(order[now])] = int(now);
        Permute(rows_, order);
        if (!tags_.empty())
            Permute(tags_, order);
        // Cached keys are reordered with their rows, so another sort of the same column can reuse
        // them.
        if (keys_.size() == order.size()) {
            std::vector<qint64> keys(order.size());
            for (std::size_t now = 0; now < order.size(); ++now)
                keys[now] = keys_[std::size_t(order[now])];
            keys_ = std::move(keys);
        }
        // The editable cell follows its row to its new place.
        if (editRow_ >= 0)
            editRow_ = position[std::size_t(editRow_)];
        // Persistent indexes, which hold the selection and the current cell, are moved from each
        // old row to its new row in the same column.
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& index : before)
            after << this->index(position[std::size_t(index.row())], index.column());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // The sort keys of one column, kept in the rows' order until a row or a
    // cell changes.
    const std::vector<qint64>* Keys(int column) const
    {
        // Keys count only for their own column and only while there is one key per row.
        return column == keyColumn_ && keys_.size() == rows_.size() ? &keys_ : nullptr;
    }
    void KeepKeys(int column, std::vector<qint64> keys)
    {
        keyColumn_ = column;
        keys_ = std::move(keys);
    }
    void ForgetKeys()
    {
        keyColumn_ = -1;
        keys_.clear();
    }

private:
    // Gives access to the list's handlers and programmatic_.
    ListBox& list_;
    // Puts the items into the order given (order[new] = old), in place along
    // the order's cycles: a second array of every row would cost as much as
    // the rows themselves.
    template <class T> static void Permute(std::vector<T>& items, const std::vector<int>& order)
    {
        // Each cycle of the order is walked once. For example, with order {2, 0, 1}, items[0] is
        // set aside, then items[0] takes items[2], items[2] takes items[1], and items[1] gets the
        // saved item: {old2, old0, old1}.
        std::vector<bool> placed(order.size(), false);
        for (std::size_t start = 0; start < order.size(); ++start) {
            if (placed[start])
                continue;
            T first = std::move(items[start]);
            std::size_t now = start;
            while (std::size_t(order[now]) != start) {
                items[now] = std::move(items[std::size_t(order[now])]);
                placed[now] = true;
                now = std::size_t(order[now]);
            }
            items[now] = std::move(first);
            placed[now] = true;
        }
    }

    std::vector<Row> rows_;
    std::vector<QVariant> tags_; // empty until a row has a tag, then one per row
    // keyColumn_ is the column whose keys are held in keys_, in current row order, or -1 when none
    // are held.
    int keyColumn_ = -1;
    std::vector<qint64> keys_;
    // Rows below committed_ are known to the view; the rest are pending.
    int committed_ = 0;
    int columns_ = 0;
    QList<CellType> types_;
    QStringList headings_;
    // The Normal cell opened by EditCell, or -1.
    int editRow_ = -1;
    int editColumn_ = -1;
};

// Rows built apart from the list and handed over whole by SetRows.
struct ListBox::Rows::Data {
    const ListBox& list;
    std::vector<ListBox::Model::Row> rows;
};

ListBox::Rows::Rows(const ListBox& list) : data_(std::make_unique<Data>(Data{list, {}})) {}
ListBox::Rows::~Rows() = default;

// The texts are taken by move and stored the same way the model stores them.
void ListBox::Rows::Add(QStringList&& cells)
{
    Model::Row row;
    row.cells = RowTexts(std::move(cells));
    data_->rows.push_back(std::move(row));
}

// When the list's row at listRow already holds exactly these texts, its stored texts are copied; a
// QStringList copy shares its data. Only texts are taken, not extras or marks.
void ListBox::Rows::Add(QStringList&& cells, int listRow)
{
    // Find covers pending rows too.
    const Model::Row* held = data_->list.model_->Find(listRow);
    if (!held || !held->cells.Holds(cells)) {
        Add(std::move(cells));
        return;
    }
    Model::Row row;
    row.cells = held->cells;
    data_->rows.push_back(std::move(row));
}

int ListBox::Rows::Count() const
{
    return int(data_->rows.size());
}

void ListBox::Rows::Reserve(int rows)
{
    data_->rows.reserve(std::size_t(std::max(rows, 0)));
}

// Paints the program's cell background under the standard cell and hands the
// keys typed into a cell editor to the list first.
class ListBox::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(ListBox& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The handler draws in cell coordinates: the painter is moved to the cell's top left and
        // clipped to its size, and save and restore leave the standard paint unaffected.
        if (list_.CellBackgroundPaint) {
            painter->save();
            painter->translate(option.rect.topLeft());
            painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
            list_.CellBackgroundPaint(*painter, option.rect.size(), index.row(), index.column());
            painter->restore();
        }
        // The standard cell is drawn over the program's background.
        QStyledItemDelegate::paint(painter, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor) {
            // These properties tell eventFilter and closeEditor which cell the editor belongs to.
            editor->setProperty("fwRow", index.row());
            editor->setProperty("fwColumn", index.column());
            // The list filters the editor's keys, so CellKeyDown sees them before the editor does.
            editor->installEventFilter(&list_);
            if (auto* line = qobject_cast<QLineEdit*>(editor)) {
                const int row = index.row();
                const int column = index.column();
                // textEdited fires for the user's typing, not for text set by code.
                connect(line, &QLineEdit::textEdited, &list_,
                        [this, row, column] { emit list_.CellTextChange(row, column); });
            }
        }
        return editor;
    }

private:
    ListBox& list_;
};

ListBox::ListBox(QWidget* parent) : QTableView(parent), model_(new Model(*this))
{
    // The list starts with one column.
    model_->SetColumns(1);
    setModel(model_);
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
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of the font height plus 4; for example, 16 gives 20.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->hide();
    // Header clicks still sort even when the header is hidden.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);

    // Selections made inside the list's own operations raise no Change.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (programmatic_ == 0)
            emit Change();
    });
    // A true answer from HeaderPressed takes the click. Otherwise, the same column flips
    // direction, and a new column starts ascending.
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

// The model pointer lets const members like ScrollPosition flush too.
void ListBox::Flush() const
{
    model_->Flush();
}

void ListBox::SetColumnCount(int columns)
{
    // Flushing first makes rowCount cover every row, so pending rows are not missed.
    Flush();
    columns = std::max(columns, 0);
    // A row counts as selected with every column: the selected rows take the
    // new columns in, without a Change.
    std::vector<int> selected;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (Selected(r))
            selected.push_back(r);
    model_->SetColumns(columns);
    SelectRows(selected);
    // Widths are laid out again for the new number of columns.
    ApplyColumnWidths();
}

void ListBox::SelectRows(const std::vector<int>& rows)
{
    // With no columns there is no cell to select.
    if (rows.empty() || model_->Columns() == 0)
        return;
    // Selecting again here raises no Change.
    Nesting quiet(programmatic_);
    QItemSelection selection;
    for (const int r : rows)
        selection.select(model_->index(r, 0), model_->index(r, model_->Columns() - 1));
    selectionModel()->select(selection, QItemSelectionModel::Select);
}

int ListBox::ColumnCount() const
{
    return model_->Columns();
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
    // Columns outside the count read as null.
    return column >= 0 && column < model_->Columns() ? model_->Heading(column) : QString();
}

void ListBox::SetHeading(int column, const QString& text)
{
    if (column < 0 || column >= model_->Columns())
        return;
    model_->SetHeading(column, text);
}

void ListBox::SetHeadings(const QStringList& texts)
{
    // Texts past the column count are ignored.
    for (int c = 0; c < texts.size() && c < model_->Columns(); ++c)
        SetHeading(c, texts.at(c));
}

ListBox::CellType ListBox::ColumnType(int column) const
{
    return model_->TypeOf(column);
}

void ListBox::SetColumnType(int column, CellType type)
{
    // A column beyond the count may get a type; it applies once the column count reaches it.
    if (column < 0)
        return;
    Flush();
    model_->SetType(column, type);
}

void ListBox::SetCellType(int row, int column, CellType type)
{
    // The row may be pending, but it must exist.
    if (row < 0 || row >= model_->Count() || column < 0)
        return;
    Flush();
    model_->SetCellType(row, column, type);
}

int ListBox::ListCount() const
{
    // Counts pending rows too, unlike the view.
    return model_->Count();
}

void ListBox::AddRow(const QStringList& cells)
{
    InsertRow(model_->Count(), cells);
}

void ListBox::AddRow(QStringList&& cells)
{
    InsertRow(model_->Count(), std::move(cells));
}

void ListBox::InsertRow(int row, const QStringList& cells)
{
    // Copies once, then takes the moving path.
    InsertRow(row, QStringList(cells));
}

void ListBox::InsertRow(int row, QStringList&& cells)
{
    // For example, -3 becomes 0, and 100 with 5 rows becomes 5, an append.
    row = std::clamp(row, 0, model_->Count());
    {
        // Selection signals raised while the row goes in are not reported as Change.
        Nesting quiet(programmatic_);
        model_->Insert(row, std::move(cells));
    }
    // lastIndex_ is the row just inserted.
    lastIndex_ = row;
    // The next paint takes the new rows to the view; one request for a run.
    if (model_->Count() == model_->rowCount() + 1)
        viewport()->update();
}

void ListBox::ReserveRows(int rows)
{
    model_->Reserve(rows);
}

void ListBox::RemoveRow(int row)
{
    if (row >= 0 && row < model_->Count())
        model_->Remove(row);
}

void ListBox::DeleteAllRows()
{
    model_->Clear();
    lastIndex_ = -1;
}

void ListBox::SetRows(Rows&& rows)
{
    // Counted before the rows are moved out.
    const bool added = rows.Count() > 0;
    // The old rows are removed from the view at once; the new ones stay pending until the next
    // Flush.
    model_->Replace(std::move(rows.data_->rows));
    // Leaves the Rows object empty, so it can be filled again.
    rows.data_->rows.clear();
    // The last row, or -1 when there are none.
    lastIndex_ = model_->Count() - 1;
    // The next paint takes the new rows to the view.
    if (added)
        viewport()->update();
}

QString ListBox::Cell(int row, int column) const
{
    return CellText(row, column);
}

// Returns a reference into the row's stored texts, or to a static null string, so reading makes no
// copy.
const QString& ListBox::CellText(int row, int column) const
{
    static const QString None;
    const Model::Row* r = model_->Find(row);
    return r && column >= 0 ? r->cells.Text(column) : None;
}

void ListBox::SetCell(int row, int column, const QString& text)
{
    Model::Row* r = model_->Find(row);
    if (!r || column < 0)
        return;
    // Pending rows take texts too; Changed repaints only announced cells.
    Model::SetText(*r, column, text);
    model_->Changed(row, column);
}

QVariant ListBox::CellTag(int row, int column) const
{
    const Model::Row* r = model_->Find(row);
    return r && r->extras ? r->extras->cellTags.Value(column) : QVariant();
}

void ListBox::SetCellTag(int row, int column, const QVariant& tag)
{
    // Neither a repaint nor a key change follows, since tags are not shown.
    if (Model::Row* r = model_->Find(row); r && column >= 0)
        r->Extra().cellTags.Set(column, tag);
}

bool ListBox::CellMark(int row, int column) const
{
    const Model::Row* r = model_->Find(row);
    // Columns at or beyond MarkColumns are never marked.
    return r && column >= 0 && column < MarkColumns && ((r->marks >> column) & 1);
}

void ListBox::SetCellMark(int row, int column, bool marked)
{
    Model::Row* r = model_->Find(row);
    if (!r || column < 0 || column >= MarkColumns)
        return;
    const std::uint64_t bit = std::uint64_t(1) << column;
    // Marks are only stored; nothing repaints.
    r->marks = marked ? (r->marks | bit) : (r->marks & ~bit);
}

bool ListBox::CellCheck(int row, int column) const
{
    const Model::Row* r = model_->Find(row);
    return r && Model::Check(*r, column);
}

void ListBox::SetCellCheck(int row, int column, bool checked)
{
    Model::Row* r = model_->Find(row);
    if (!r || column < 0)
        return;
    // Stored for any cell type, but shown only in Checkbox cells.
    r->Extra().checks.Set(column, checked);
    model_->Changed(row, column);
}

void ListBox::ClearCellMarks()
{
    // Clears every row, pending ones included.
    for (int row = 0; row < model_->Count(); ++row) {
        Model::Row& r = model_->At(row);
        r.marks = 0;
    }
}

QVariant ListBox::RowTag(int row) const
{
    return row >= 0 && row < model_->Count() ? model_->Tag(row) : QVariant();
}

void ListBox::SetRowTag(int row, const QVariant& tag)
{
    // Out-of-range rows are ignored.
    if (row >= 0 && row < model_->Count())
        model_->SetTag(row, tag);
}

void ListBox::EditCell(int row, int column)
{
    if (row < 0 || row >= model_->Count() || column < 0 || column >= model_->Columns())
        return;
    // Flushing first gives the index a place in the view.
    Flush();
    // Lets a Normal cell take this one edit.
    model_->MakeEditable(row, column);
    const QModelIndex index = model_->index(row, column);
    scrollTo(index);
    // An editor opens only if flags allow it; Normal cells allow it through MakeEditable.
    edit(index);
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
    // The lowest top of the ranges that start at column 0. For example, with rows 7 and 3 selected
    // this gives 3; with none selected it gives -1.
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.left() == 0 && (first < 0 || range.top() < first))
            first = range.top();
    return first;
}

void ListBox::SetListIndex(int row)
{
    Flush();
    // An out-of-range row clears the selection instead.
    if (row < 0 || row >= model_->rowCount()) {
        clearSelection();
        return;
    }
    // Not inside Nesting, so this selection raises Change.
    selectionModel()->setCurrentIndex(model_->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool ListBox::Selected(int row) const
{
    // Pending rows are never selected.
    return row >= 0 && row < model_->rowCount() && selectionModel()->isSelected(model_->index(row, 0));
}

void ListBox::SetSelected(int row, bool selected)
{
    Flush();
    if (row < 0 || row >= model_->rowCount())
        return;
    // Deselect removes the row. Otherwise, multiple selection adds it, and single selection
    // replaces the selection with it.
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    if (!selected)
        flags |= QItemSelectionModel::Deselect;
    else if (MultipleSelection())
        flags |= QItemSelectionModel::Select;
    else
        flags |= QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(model_->index(row, 0), flags);
}

// Rows whose first cell is selected; the ranges may overlap.
int ListBox::SelCount() const
{
    const QItemSelection selection = selectionModel()->selection();
    // A single range needs no counting: rows 2 to 5 give 4.
    if (selection.size() == 1)
        return selection.first().left() == 0 ? selection.first().height() : 0;
    // One flag per row counts each row once across overlapping ranges.
    std::vector<char> seen(std::size_t(model_->rowCount()), 0);
    int count = 0;
    for (const QItemSelectionRange& range : selection) {
        if (range.left() != 0)
            continue;
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (!seen[std::size_t(r)]) {
                seen[std::size_t(r)] = 1;
                ++count;
            }
    }
    return count;
}

int ListBox::ScrollPosition() const
{
    // Flushing first makes the scroll range include pending rows. With per-item scrolling the
    // value is a row index.
    Flush();
    return verticalScrollBar()->value();
}

void ListBox::SetScrollPosition(int row)
{
    Flush();
    // The scroll bar's range is updated first, so a row past the old range is not cut back.
    updateGeometries();
    verticalScrollBar()->setValue(row);
}

void ListBox::SetSortedColumn(int column)
{
    // Sorts at once by the current direction.
    sortedColumn_ = column;
    Sort();
}

void ListBox::SetColumnSortDirection(int direction)
{
    // Zero or above is ascending, below zero descending; nothing is sorted until Sort runs.
    sortAscending_ = direction >= 0;
}

void ListBox::Sort()
{
    Flush();
    const int column = sortedColumn_;
    // The indicator shows only for a column that exists.
    horizontalHeader()->setSortIndicatorShown(column >= 0 && column < model_->Columns());
    // Fewer than two rows cannot be reordered.
    if (column < 0 || column >= model_->Columns() || model_->Count() < 2)
        return;
    horizontalHeader()->setSortIndicator(column, sortAscending_ ? Qt::AscendingOrder : Qt::DescendingOrder);

    std::vector<int> order(std::size_t(model_->Count()));
    // Row indices in their current order; the sort rearranges these.
    std::iota(order.begin(), order.end(), 0);
    const std::vector<qint64>* keys = model_->Keys(column);
    // SortKeys gives one key per row in current row order. The keys are used and kept only if it
    // returns true with exactly one key for each row.
    if (!keys && SortKeys) {
        std::vector<qint64> made;
        if (SortKeys(column, made) && made.size() == order.size()) {
            model_->KeepKeys(column, std::move(made));
            keys = model_->Keys(column);
        }
    }
    if (keys) {
        const std::vector<qint64>& k = *keys;
        // A stable sort keeps equal keys in their current order.
        if (sortAscending_)
            std::stable_sort(order.begin(), order.end(), [&k](int a, int b) { return k[a] < k[b]; });
        else
            std::stable_sort(order.begin(), order.end(), [&k](int a, int b) { return k[a] > k[b]; });
        // The selection moved by Reorder raises no Change.
        Nesting quiet(programmatic_);
        model_->Reorder(order);
        return;
    }
    // CompareRows may decide by setting result and returning true. Otherwise the texts compare
    // without case, so "apple" comes before "Banana" in ascending order.
    std::stable_sort(order.begin(), order.end(), [&](int r1, int r2) {
        int result = 0;
        if (!(CompareRows && CompareRows(r1, r2, column, result)))
            result = Cell(r1, column).compare(Cell(r2, column), Qt::CaseInsensitive);
        return sortAscending_ ? result < 0 : result > 0;
    });
    Nesting quiet(programmatic_);
    model_->Reorder(order);
}

bool ListBox::viewportEvent(QEvent* event)
{
    // Pending rows are announced just before they would be drawn.
    if (event->type() == QEvent::Paint)
        Flush();
    return QTableView::viewportEvent(event);
}

void ListBox::showEvent(QShowEvent* event)
{
    Flush();
    QTableView::showEvent(event);
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    Flush();
    // A true answer from KeyDown consumes the key, and the view never sees it.
    if (KeyDown && KeyDown(KeyString(*event), event->modifiers())) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListBox::keyboardSearch(const QString&)
{
    // Type-ahead is the program's own business (the KeyDown handler).
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    Flush();
    const QPoint pos = event->position().toPoint();
    // MouseDown gets viewport coordinates, and a true answer consumes the press.
    if (MouseDown && MouseDown(pos.x(), pos.y())) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(pos);
    if (index.isValid() && CellClick) {
        const QRect rect = visualRect(index);
        // CellClick gets the point inside the cell. For example, a click at (130, 45) in a cell
        // whose rect starts at (100, 40) gives (30, 5).
        if (CellClick(index.row(), index.column(), pos.x() - rect.left(), pos.y() - rect.top())) {
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The view's handling, which may open an editor, comes first; DoubleClick fires on every
    // double click.
    QTableView::mouseDoubleClickEvent(event);
    emit DoubleClick();
}

void ListBox::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Only percent and star widths depend on the list's width, so only they are laid out again.
    if (widthText_.contains(QLatin1Char('*')) || widthText_.contains(QLatin1Char('%')))
        ApplyColumnWidths();
}

bool ListBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only cell editors carry fwRow, so other watched objects pass straight through.
    if (event->type() == QEvent::KeyPress && CellKeyDown && watched->property("fwRow").isValid()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (CellKeyDown(watched->property("fwRow").toInt(), watched->property("fwColumn").toInt(), KeyString(*key)))
            return true;
    }
    return QTableView::eventFilter(watched, event);
}

void ListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Read before the base call closes the editor.
    const QVariant row = editor ? editor->property("fwRow") : QVariant();
    const QVariant column = editor ? editor->property("fwColumn") : QVariant();
    QTableView::closeEditor(editor, hint);
    if (row.isValid())
        emit CellLostFocus(row.toInt(), column.toInt());
}

QString ListBox::ColumnWidths() const
{
    // Current pixel widths, such as "120,80,200", rather than the text given to SetColumnWidths.
    QStringList widths;
    for (int c = 0; c < model_->Columns(); ++c)
        widths << QString::number(columnWidth(c));
    return widths.join(QLatin1Char(','));
}

void ListBox::SetColumnWidths(const QString& widths)
{
    // The spec is kept so that a resize can apply it again.
    widthText_ = widths;
    ApplyColumnWidths();
}

void ListBox::ApplyColumnWidths()
{
    const int columns = model_->Columns();
    if (columns == 0)
        return;
    // The viewport's width when it is visible; otherwise the widget's width less both frame edges.
    const int available = std::max(0, (viewport()->isVisible() ? viewport()->width() : width() - 2 * frameWidth()));
    const QStringList parts = widthText_.isEmpty() ? QStringList() : widthText_.split(QLatin1Char(','));
    std::vector<int> fixed(std::size_t(columns), -1);
    std::vector<double> shares(std::size_t(columns), 0.0);
    int used = 0;
    double totalShares = 0;
    // A part ending in % gives a share of the width, a part ending in * gives a weight (bare or
    // unreadable means 1), and a number gives pixels, with negatives read as 0. Anything else
    // weighs 1.
    for (int c = 0; c < columns; ++c) {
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
    // For example, 500 pixels with "100,20%,*,2*" gives 100 and 100, leaving 300 split 1 to 2 as
    // 100 and 200.
    const int rest = std::max(0, available - used);
    for (int c = 0; c < columns; ++c) {
        if (fixed[c] >= 0)
            setColumnWidth(c, fixed[c]);
        else
            setColumnWidth(c, totalShares > 0 ? static_cast<int>(rest * shares[c] / totalShares) : 0);
    }
}

} // namespace fw
