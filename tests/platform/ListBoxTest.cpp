/*
 * Tests of fw::ListBox, a list widget whose rows hold shown columns plus hidden cells past
 * ColumnCount, each cell also carrying tags, marks, check states and types. The tests build a
 * list, either from the shared List fixture or by hand, drive it through its setters, sorting,
 * selection, editing and painting, and read back through its getters, its model() and its Change,
 * CellAction and CellLostFocus signals. Handlers such as CompareRows, SortKeys, KeyDown,
 * CellKeyDown, CellClick and CellBackgroundPaint are assigned as lambdas that record their calls
 * or steer the outcome. Tests that need focus, clicks or painting show the list and process events
 * before they check.
 */
#include "platform/controls/ListBox.h"

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace {

// Three shown columns and a hidden ID cell in column 3, like the lists that
// keep a record ID behind their columns.
struct List {
    fw::ListBox list;
    List()
    {
        list.SetColumnCount(3);
        list.resize(300, 120);
        // Rows go in out of order and mixed in case, so a sort by column 0 has to move every row;
        // the expected order apple, Banana, Cherry also needs a comparison that ignores case.
        for (const auto& [title, id] :
             std::vector<std::pair<QString, QString>>{{"Banana", "id-b"}, {"apple", "id-a"}, {"Cherry", "id-c"}}) {
            list.AddRow({title, "x", "y"});
            // Column 3 is past the three set by SetColumnCount, so this stores a hidden cell in
            // the row LastIndex names, the row just added.
            list.SetCell(list.LastIndex(), 3, id);
        }
    }
};

TEST(ListBox, HiddenCellIsNotAColumn)
{
    List l;
    EXPECT_EQ(l.list.ColumnCount(), 3);
    EXPECT_EQ(l.list.Cell(1, 3), QString("id-a"));
    EXPECT_EQ(l.list.model()->columnCount(), 3); // the view shows no fourth column
    EXPECT_EQ(l.list.ColumnWidths().split(',').size(), 3);
    // The fourth heading has no column to go to, so it is dropped and Heading(3) reads empty.
    l.list.SetHeadings({"Title", "A", "B", "never"});
    EXPECT_EQ(l.list.Heading(2), QString("B"));
    EXPECT_EQ(l.list.Heading(3), QString());
}

TEST(ListBox, SortingMovesHiddenCellsAndTagsWithTheirRowsAndKeepsSelection)
{
    List l;
    l.list.SetRowTag(0, 10);
    l.list.SetCellTag(0, 1, "cell");
    l.list.SetListIndex(0); // Banana
    // Trace: rows Banana, apple, Cherry become apple, Banana, Cherry, so Banana goes from row 0 to
    // row 1 and takes its hidden ID, its row tag 10, its cell tag and the selection with it.
    l.list.SetSortedColumn(0);
    QStringList titles, ids;
    for (int r = 0; r < l.list.ListCount(); ++r) {
        titles << l.list.Cell(r, 0);
        ids << l.list.Cell(r, 3);
    }
    EXPECT_EQ(titles, (QStringList{"apple", "Banana", "Cherry"}));
    EXPECT_EQ(ids, (QStringList{"id-a", "id-b", "id-c"}));
    EXPECT_EQ(l.list.RowTag(1), QVariant(10));
    EXPECT_EQ(l.list.CellTag(1, 1), QVariant("cell"));
    EXPECT_EQ(l.list.ListIndex(), 1);
}

TEST(ListBox, EveryCellReadsAsItWasLastSetWhereverItLies)
{
    // Empty cells take no room in a row: the cells around one that is set,
    // emptied or filled later must still read as they were set, also past the
    // columns and far behind them.
    fw::ListBox list;
    list.SetColumnCount(14);
    // The empty texts at columns 1, 3 and 4 are never put in erwartet, and they must still read as
    // empty while "c" and "f" keep their columns.
    list.AddRow({"a", "", "c", "", "", "f"});
    list.AddRow({"x", "y", "z"}); // every cell holds a text
    // A row with no texts at all, whose cells are all set later by the steps.
    list.AddRow(QStringList());
    struct Schritt {
        int row;
        int column;
        const char* text;
    };
    // The steps set cells on both sides of column 64, as the texts "last bit" and "past the bits"
    // name, then empty some of them again so that the cells around them have to shift back
    // correctly.
    const Schritt schritte[] = {
        {0, 1, "b"},  {0, 2, ""},  {0, 13, "n"}, {0, 63, "last bit"}, {0, 64, "past the bits"},
        {0, 0, ""},   {1, 1, ""},  {1, 5, "v"},  {2, 100, "far"},     {2, 3, "d"},
        {2, 100, ""}, {0, 64, ""}, {0, 2, "C"},
    };
    // Only cells that hold a text are listed; a cell set to "" is stored as "" and still compares
    // equal to the null QString the list returns.
    std::map<std::pair<int, int>, QString> erwartet = {{{0, 0}, "a"}, {{0, 2}, "c"}, {{0, 5}, "f"},
                                                       {{1, 0}, "x"}, {{1, 1}, "y"}, {{1, 2}, "z"}};
    // Every row is read from column -1 to 101, so a negative column and columns far past any set
    // one must read empty after each step.
    const auto pruefe = [&](const char* nach) {
        for (int r = 0; r < 3; ++r)
            for (int c = -1; c <= 101; ++c) {
                const auto it = erwartet.find({r, c});
                EXPECT_EQ(list.Cell(r, c), it == erwartet.end() ? QString() : it->second)
                    << nach << ": row " << r << " column " << c;
            }
    };
    pruefe("added");
    for (const Schritt& s : schritte) {
        list.SetCell(s.row, s.column, QString::fromUtf8(s.text));
        erwartet[{s.row, s.column}] = QString::fromUtf8(s.text);
        pruefe(s.text);
    }
    // Sorting keeps every cell with its row.
    list.SetSortedColumn(13);
    // Only row 0 had a text in column 13, so the ascending sort puts it last, behind the two empty
    // ones, and its cells at 63 and 2 go with it to row 2.
    EXPECT_EQ(list.Cell(2, 13), QString("n"));
    EXPECT_EQ(list.Cell(2, 63), QString("last bit"));
    EXPECT_EQ(list.Cell(2, 2), QString("C"));
}

TEST(ListBox, CellMarksAreKeptPerCellBesideTheTags)
{
    fw::ListBox list;
    list.SetColumnCount(3);
    list.AddRow({"a", "b", "c"});
    // Row 1 has only one text, so marks are kept for cells that hold no text.
    list.AddRow(QStringList{"d"});
    const int spalten[] = {0, 2, 63};
    for (const int c : spalten)
        list.SetCellMark(1, c, true);
    // Past the marked columns nothing is kept.
    list.SetCellMark(1, fw::ListBox::MarkColumns, true);
    // Like the mark at MarkColumns, a mark at column 70 is expected to keep nothing, so CellMark
    // reads false there.
    list.SetCellMark(1, 70, true);
    list.SetCellTag(1, 2, "tag");
    for (int c = -1; c < 72; ++c) {
        EXPECT_FALSE(list.CellMark(0, c)) << c;
        EXPECT_EQ(list.CellMark(1, c), std::find(std::begin(spalten), std::end(spalten), c) != std::end(spalten)) << c;
    }
    // Clearing the mark at column 2 must leave the tag on that same cell.
    list.SetCellMark(1, 2, false);
    list.SetCellMark(1, 70, false);
    EXPECT_FALSE(list.CellMark(1, 2));
    EXPECT_FALSE(list.CellMark(1, 70));
    EXPECT_TRUE(list.CellMark(1, 63));
    EXPECT_EQ(list.CellTag(1, 2), QVariant("tag"));
    // A row past the end reads as unmarked; it does not fail.
    EXPECT_FALSE(list.CellMark(5, 0)); // no such row

    // Clearing takes every mark of every row and nothing else.
    list.SetCellMark(0, 1, true);
    // Row 0's mark is set just before this, so the clear has to reach every row, while the tags
    // and texts stay.
    list.ClearCellMarks();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 72; ++c)
            EXPECT_FALSE(list.CellMark(r, c)) << r << "," << c;
    EXPECT_EQ(list.CellTag(1, 2), QVariant("tag"));
    EXPECT_EQ(list.Cell(0, 1), QStringLiteral("b"));
}

TEST(ListBox, CompareRowsHandlerDecidesTheOrder)
{
    List l;
    // A negative result puts r1 first; comparing r2 with r1 reverses the order, so the IDs a, b, c
    // come out as c, b, a whatever column is clicked.
    l.list.CompareRows = [&](int r1, int r2, int, int& result) {
        result = l.list.Cell(r2, 3).compare(l.list.Cell(r1, 3)); // by ID, descending
        return true;
    };
    l.list.SetSortedColumn(0);
    EXPECT_EQ(l.list.Cell(0, 3), QString("id-c"));
    EXPECT_EQ(l.list.Cell(2, 3), QString("id-a"));
}

TEST(ListBox, SortKeysOrderTheRowsWithoutCompareRows)
{
    List l;
    l.list.CompareRows = [](int, int, int, int&) {
        ADD_FAILURE() << "keys given: no comparison asked";
        return false;
    };
    // Keys are given for the rows in their order before the sort; returning false for any other
    // column would leave the sort to CompareRows.
    l.list.SortKeys = [&](int column, std::vector<qint64>& keys) {
        if (column != 1)
            return false;
        keys = {20, 10, 30}; // Banana, apple, Cherry
        return true;
    };
    l.list.SetListIndex(2);
    // The direction is set before the column, so the one sort it triggers runs descending: Cherry
    // 30, Banana 20, apple 10, and the selected Cherry goes from row 2 to row 0.
    l.list.SetColumnSortDirection(-1);
    l.list.SetSortedColumn(1);
    EXPECT_EQ(l.list.Cell(0, 3), QString("id-c"));
    EXPECT_EQ(l.list.Cell(2, 3), QString("id-a"));
    EXPECT_EQ(l.list.ListIndex(), 0) << "the selection moves with its row";
}

TEST(ListBox, SelectionSingleAndMultiple)
{
    List l;
    QSignalSpy changes(&l.list, &fw::ListBox::Change);
    // SetListIndex and the SetSelected below each emit Change once, which makes the two counted.
    l.list.SetListIndex(2);
    l.list.SetSelected(0, true); // single selection: replaces
    EXPECT_EQ(l.list.SelCount(), 1);
    EXPECT_EQ(l.list.ListIndex(), 0);
    EXPECT_EQ(changes.count(), 2);

    // In multiple mode SetSelected adds to the selection, and ListIndex keeps the row that was
    // selected first.
    l.list.SetMultipleSelection(true);
    l.list.SetSelected(2, true);
    EXPECT_EQ(l.list.SelCount(), 2);
    EXPECT_TRUE(l.list.Selected(2));
    EXPECT_FALSE(l.list.Selected(1));
    EXPECT_EQ(l.list.ListIndex(), 0);
    // An index of -1 clears the whole multiple selection.
    l.list.SetListIndex(-1);
    EXPECT_EQ(l.list.SelCount(), 0);
    EXPECT_EQ(l.list.ListIndex(), -1);
}

TEST(ListBox, ARowStaysSelectedWhenColumnsAreAdded)
{
    // The first hidden cell, or more columns, may come after the user chose a
    // row: the row is still the chosen one, and nothing changed.
    List l;
    l.list.SetListIndex(1);
    QSignalSpy changes(&l.list, &fw::ListBox::Change);
    // Column 6 is past the shown columns, so this adds hidden cells to row 0 while row 1 stays
    // selected.
    l.list.SetCell(0, 6, QStringLiteral("later"));
    EXPECT_EQ(l.list.ListIndex(), 1);
    EXPECT_TRUE(l.list.Selected(1));
    EXPECT_EQ(l.list.SelCount(), 1);
    // Adding a shown column also keeps the selection and emits no Change.
    l.list.SetColumnCount(4);
    EXPECT_EQ(l.list.ListIndex(), 1);
    EXPECT_EQ(l.list.SelCount(), 1);
    EXPECT_EQ(changes.count(), 0);
}
TEST(ListBox, TypingNeverMovesTheSelectionAndKeyDownComesFirst)
{
    List l;
    l.list.show();
    l.list.SetListIndex(0);
    QStringList keys;
    // Returning true takes the key from the list; only "x" is taken here, and the arrow still
    // reaches the list.
    l.list.KeyDown = [&](const QString& key, Qt::KeyboardModifiers) {
        keys << key;
        return key == QLatin1String("x");
    };
    QTest::keyClicks(&l.list, "ca");
    QTest::keyClick(&l.list, Qt::Key_X);
    QTest::keyClick(&l.list, Qt::Key_Down);
    // The down arrow reaches KeyDown as character 31, and typed letters do not search the rows.
    EXPECT_EQ(keys, (QStringList{"c", "a", "x", QString(QChar(31))}));
    EXPECT_EQ(l.list.ListIndex(), 1);                // only the arrow moved it
    EXPECT_EQ(l.list.Cell(0, 0), QString("Banana")); // and nothing was typed into a cell
}

TEST(ListBox, EditableColumnCommitsAndReportsCellAction)
{
    List l;
    l.list.SetColumnType(1, fw::ListBox::CellType::Editable);
    l.list.show();
    QSignalSpy actions(&l.list, &fw::ListBox::CellAction);
    // Only the column set to Editable is editable in the model.
    EXPECT_FALSE(l.list.model()->flags(l.list.model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(l.list.model()->flags(l.list.model()->index(0, 1)) & Qt::ItemIsEditable);

    l.list.SetCell(0, 1, "by code"); // the program's own changes are no cell action
    EXPECT_EQ(actions.count(), 0);

    // EditCell opens a QLineEdit on the cell, which the test finds as a child of the list.
    l.list.EditCell(2, 1);
    auto* editor = l.list.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "typed");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits on a queued call
    EXPECT_EQ(l.list.Cell(2, 1), QString("typed"));
    ASSERT_EQ(actions.count(), 1);
    // CellAction carries row and column of the cell the user committed.
    EXPECT_EQ(actions.at(0), (QVariantList{2, 1}));
}

TEST(ListBox, EveryEndOfACellEditIsReportedOnceAfterItsCommit)
{
    struct Case {
        const char* name;
        std::function<void(QLineEdit*, QWidget* elsewhere)> end;
        QString text; // the cell afterwards
        bool committed;
    };
    // Escape leaves the fixture's "x" in the cell and reports no action; Return and a focus move
    // commit, and CellAction comes before CellLostFocus.
    const Case cases[] = {
        {"Return", [](QLineEdit* e, QWidget*) { QTest::keyClick(e, Qt::Key_Return); }, "typed", true},
        {"Escape", [](QLineEdit* e, QWidget*) { QTest::keyClick(e, Qt::Key_Escape); }, "x", false},
        {"focus elsewhere", [](QLineEdit*, QWidget* w) { w->setFocus(); }, "typed", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh window and list, so no editor or focus from an earlier case is
        // still about.
        QWidget window;
        List l;
        l.list.setParent(&window);
        auto* elsewhere = new QLineEdit(&window);
        // The list is 120 high, so the other edit sits just below it and taking focus there ends
        // the cell edit without covering the list.
        elsewhere->move(0, 130);
        l.list.SetColumnType(1, fw::ListBox::CellType::Editable);
        window.show();
        window.activateWindow();
        // Focus moves only inside an active window; without it the focus case would never end the
        // edit.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QStringList events;
        QObject::connect(&l.list, &fw::ListBox::CellAction,
                         [&](int r, int col) { events << QStringLiteral("action %1,%2").arg(r).arg(col); });
        QObject::connect(&l.list, &fw::ListBox::CellLostFocus, [&](int r, int col) {
            // The text is read while the signal is handled, so the expected line shows the cell as
            // it stands when the end of the edit is reported.
            events << QStringLiteral("ended %1,%2 %3").arg(r).arg(col).arg(l.list.Cell(r, col));
        });

        l.list.EditCell(1, 1);
        auto* editor = l.list.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setFocus();
        editor->selectAll();
        QTest::keyClicks(editor, "typed");
        c.end(editor, elsewhere);
        QCoreApplication::processEvents();

        QStringList expected;
        if (c.committed)
            expected << "action 1,1";
        expected << "ended 1,1 " + c.text;
        EXPECT_EQ(events, expected);
    }
}

TEST(ListBox, CheckboxColumn)
{
    List l;
    l.list.SetColumnType(2, fw::ListBox::CellType::Checkbox);
    EXPECT_FALSE(l.list.CellCheck(0, 2));
    l.list.SetCellCheck(0, 2, true);
    EXPECT_TRUE(l.list.CellCheck(0, 2));
    // Column 9 is past the shown columns: the check is kept as a hidden flag cell and adds no
    // column.
    l.list.SetCellCheck(1, 9, true); // a hidden flag cell
    EXPECT_TRUE(l.list.CellCheck(1, 9));
    EXPECT_EQ(l.list.ColumnCount(), 3);
}

TEST(ListBox, ACellTypeHoldsUntilItsColumnTypeIsSetAgain)
{
    List l;
    l.list.SetColumnType(1, fw::ListBox::CellType::Editable);
    // A type set for a cell overrides its column's type, while row 2, which has no type of its
    // own, stays Editable.
    l.list.SetCellType(0, 1, fw::ListBox::CellType::Normal);
    l.list.SetCellType(1, 1, fw::ListBox::CellType::Checkbox);
    auto flags = [&l](int row, int column) { return l.list.model()->flags(l.list.model()->index(row, column)); };
    EXPECT_FALSE(flags(0, 1) & Qt::ItemIsEditable);
    EXPECT_TRUE(flags(1, 1) & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(l.list.model()->index(1, 1).data(Qt::CheckStateRole).isValid());
    EXPECT_TRUE(flags(2, 1) & Qt::ItemIsEditable);

    // Setting the column type again drops the cell types of every row, so row 1 loses its check
    // state.
    l.list.SetColumnType(1, fw::ListBox::CellType::Editable);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(flags(row, 1) & Qt::ItemIsEditable) << row;
    EXPECT_FALSE(l.list.model()->index(1, 1).data(Qt::CheckStateRole).isValid());
}

TEST(ListBox, ColumnWidths)
{
    struct Case {
        const char* widths;
        QString expected; // list 300 wide, frame excluded
    };
    fw::ListBox list;
    list.SetColumnCount(3);
    // The frame is added on both sides so that exactly 300 are left to share out among the
    // columns.
    list.resize(300 + 2 * list.frameWidth(), 100);
    const Case cases[] = {
        {"50,100,150", "50,100,150"}, {"50,*,*", "50,125,125"}, {"50%,*", "150,75,75"},
        {"100", "100,100,100"},       {"", "100,100,100"},      {"2*,*,30", "180,90,30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widths);
        list.SetColumnWidths(c.widths);
        EXPECT_EQ(list.ColumnWidths(), c.expected);
    }
}

TEST(ListBox, RowsAddedOneAfterTheOtherAreReadSelectedAndShownAtOnce)
{
    fw::ListBox list;
    list.SetColumnCount(2);
    list.resize(200, 100);
    list.show();
    QSignalSpy changes(&list, &fw::ListBox::Change);
    for (int i = 0; i < 500; ++i)
        list.AddRow({QString::number(i), QStringLiteral("x")});
    EXPECT_EQ(list.ListCount(), 500);
    EXPECT_EQ(list.Cell(499, 0), QStringLiteral("499"));
    list.SetListIndex(499);
    EXPECT_EQ(list.ListIndex(), 499);
    // Adding the 500 rows emitted no Change; only SetListIndex did.
    EXPECT_EQ(changes.count(), 1);
    list.AddRow({QStringLiteral("500")});
    QCoreApplication::processEvents(); // a paint hands the new row to the view
    EXPECT_EQ(list.model()->rowCount(), 501);
    // The row was given one text, so its second cell reads empty.
    EXPECT_EQ(list.Cell(500, 1), QString());
}

TEST(ListBox, ScrollPositionAndRemoval)
{
    fw::ListBox list;
    list.resize(200, 80);
    for (int i = 0; i < 50; ++i)
        list.AddRow(QString::number(i));
    list.show();
    list.SetScrollPosition(20);
    EXPECT_EQ(list.ScrollPosition(), 20);
    // Removing row 0 moves every row up by one.
    list.RemoveRow(0);
    EXPECT_EQ(list.Cell(0, 0), QString("1"));
    list.DeleteAllRows();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.LastIndex(), -1);
}

TEST(ListBox, RowsAddedAfterDeleteAllRowsKeepNoTagsOfTheRowsBefore)
{
    fw::ListBox list;
    for (int i = 0; i < 3; ++i) {
        list.AddRow(QString::number(i));
        list.SetRowTag(i, i + 10);
    }
    list.DeleteAllRows();
    list.AddRow(QStringList{"a"});
    list.AddRow(QStringList{"b"});
    list.SetRowTag(1, 7);
    // DeleteAllRows drops the tags as well, so the new row 0 does not inherit tag 10.
    EXPECT_EQ(list.RowTag(0), QVariant());
    EXPECT_EQ(list.RowTag(1), QVariant(7));
    EXPECT_EQ(list.CellText(1, 0), QString("b"));
    // CellText gives a null QString for a cell the row never held and for a row past the end.
    EXPECT_TRUE(list.CellText(1, 1).isNull());
    EXPECT_TRUE(list.CellText(2, 0).isNull());
}

// Rows made apart take the place of every row at once, each cell as it was
// given, with none of the rows' tags or the selection before. A row that
// holds every text of the list's row it names, and no other, shares that
// row's texts; any difference keeps its own.
TEST(ListBox, RowsMadeApartTakeThePlaceOfAllRowsCellForCell)
{
    fw::ListBox list;
    list.SetColumnCount(3);
    // Seventy-one cells with texts only at 0 and 70, to reach past 64 columns.
    QStringList weit(71);
    weit[0] = QStringLiteral("w");
    weit[70] = QStringLiteral("far");
    // The list's texts are its own, none shared with the cases.
    for (QStringList zeile : {QStringList{"a", "b", "", "id-1"}, QStringList{"c", "", "", "id-2"}, weit}) {
        // Each text is copied into a buffer of its own, so a shared pointer later can only come
        // from the list's row, not from implicit sharing with the cases' literals.
        for (QString& text : zeile)
            text = QString(text.constData(), text.size());
        list.AddRow(zeile);
    }
    list.SetRowTag(0, 5);
    list.SetListIndex(1);
    struct Fall {
        const char* was;
        QStringList zellen;
        int zeile; // the list's row named
        bool geteilt;
    };
    const Fall faelle[] = {
        {"the same texts", {"a", "b", "", "id-1"}, 0, true},
        {"the same texts, the empty cells behind left off", {"c", "", "", "id-2"}, 1, true},
        {"a text changed", {"a", "B", "", "id-1"}, 0, false},
        {"an empty cell filled", {"c", "x", "", "id-2"}, 1, false},
        {"a cell emptied", {"a", "", "", "id-1"}, 0, false},
        {"a cell past the row's", {"c", "", "", "id-2", "more"}, 1, false},
        {"another row's texts", {"a", "b", "", "id-1"}, 1, false},
        {"a row past 64 columns, the same", weit, 2, true},
        {"a row past 64 columns, its last cell left off", weit.mid(0, 70), 2, false},
        {"no row named", {"a", "b", "", "id-1"}, -1, false},
        {"a row the list does not hold", {"a", "b", "", "id-1"}, 3, false},
    };
    // Rows collects new rows against this list; the row number passed to Add names the list row
    // whose texts may be shared.
    fw::ListBox::Rows zeilen(list);
    std::vector<const QChar*> gehalten;
    for (const Fall& f : faelle) {
        zeilen.Add(QStringList(f.zellen), f.zeile);
        // The list's own buffer for cell 0 of the named row is recorded, so that the pointer
        // comparison after SetRows can show whether it was shared.
        gehalten.push_back(list.CellText(f.zeile, 0).constData());
    }
    EXPECT_EQ(list.ListCount(), 3) << "the list shows its rows until they are set";
    // SetRows takes the collected rows and leaves zeilen empty.
    list.SetRows(std::move(zeilen));
    EXPECT_EQ(zeilen.Count(), 0);
    const int anzahl = int(std::size(faelle));
    EXPECT_EQ(list.ListCount(), anzahl);
    EXPECT_EQ(list.LastIndex(), anzahl - 1);
    EXPECT_EQ(list.SelCount(), 0);
    EXPECT_EQ(list.RowTag(0), QVariant());
    for (int r = 0; r < anzahl; ++r) {
        const Fall& f = faelle[r];
        SCOPED_TRACE(f.was);
        for (int c = 0; c < 72; ++c)
            EXPECT_EQ(list.Cell(r, c), c < f.zellen.size() ? f.zellen.at(c) : QString()) << "column " << c;
        // A row counts as shared when its cell 0 points at the very buffer the list held before,
        // so for equal texts the pointers must match and for any difference they must not.
        EXPECT_EQ(list.CellText(r, 0).constData() == gehalten[std::size_t(r)], f.geteilt);
    }
    list.SetListIndex(anzahl - 1);
    EXPECT_EQ(list.model()->rowCount(), anzahl);
    EXPECT_EQ(list.ListIndex(), anzahl - 1);
}

TEST(ListBox, CellBackgroundPaintGetsEveryShownCellOfARow)
{
    List l;
    QList<QPair<int, int>> painted;
    // The handler gets a painter for the cell and its size; returning true means the cell
    // background has been painted.
    l.list.CellBackgroundPaint = [&](QPainter& g, const QSize& size, int row, int column) {
        EXPECT_GT(size.width(), 0);
        g.fillRect(QRect(QPoint(0, 0), size), Qt::red);
        painted << qMakePair(row, column);
        return true;
    };
    l.list.SetColumnWidths("80,80,80");
    l.list.show();
    // grab() paints the list at once, so the handler has run for every shown cell before the
    // checks.
    l.list.grab();
    EXPECT_TRUE(painted.contains(qMakePair(2, 2)));
    for (const auto& cell : painted)
        EXPECT_LT(cell.second, 3); // the hidden cell is never painted
}

} // namespace

namespace {

TEST(ListBox, ClickHandlersThatAnswerTrueKeepTheListsOwnHandling)
{
    List l;
    l.list.SetColumnWidths("80,80,80");
    l.list.show();
    QList<QList<int>> clicked;
    bool consume = true;
    // The third entry is 1 only if both coordinates are not negative. Returning true stops the
    // list from selecting the clicked row.
    l.list.CellClick = [&](int row, int column, int x, int y) {
        clicked << QList<int>{row, column, x >= 0 && y >= 0};
        return consume;
    };
    const QPoint cell = l.list.visualRect(l.list.model()->index(1, 1)).center();
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    // The first click was taken by the handler, so nothing is selected; the second, not taken,
    // selects row 1.
    EXPECT_EQ(l.list.ListIndex(), -1);
    consume = false;
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    EXPECT_EQ(l.list.ListIndex(), 1);
    EXPECT_EQ(clicked, (QList<QList<int>>{{1, 1, 1}, {1, 1, 1}}));
}

TEST(ListBox, CellKeyDownSeesKeysWhileEditing)
{
    List l;
    l.list.SetColumnType(0, fw::ListBox::CellType::Editable);
    l.list.show();
    QStringList keys;
    // CellKeyDown gets the keys typed into the open editor together with the cell's row and
    // column; returning true keeps the key from the editor.
    l.list.CellKeyDown = [&](int row, int column, const QString& key) {
        keys << QStringLiteral("%1/%2/%3").arg(row).arg(column).arg(key);
        return key == QLatin1String("q"); // swallowed
    };
    l.list.EditCell(0, 0);
    auto* editor = l.list.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, "aq");
    EXPECT_EQ(keys, (QStringList{"0/0/a", "0/0/q"}));
    // The "q" was taken by CellKeyDown, so only "a" reached the editor.
    EXPECT_EQ(editor->text(), QString("a"));
}

} // namespace
