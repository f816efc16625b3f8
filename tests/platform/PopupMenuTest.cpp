/*
 * Tests PopupMenu's selection and its Change signal: when the selection changes and when it does
 * not, how rows are tagged, and how the selected tag is read as text. The Popup wrapper fills rows
 * tagged 100, 101 and so on and counts Change through a QSignalSpy.
 */
#include "platform/controls/PopupMenu.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Popup {
    fw::PopupMenu popup;
    // Declared after popup, so the spy attaches to a popup that is already built.
    QSignalSpy changes{&popup, &fw::PopupMenu::Change};
    int Changes() const { return static_cast<int>(changes.count()); }
    void Fill(const QStringList& rows)
    {
        for (int i = 0; i < rows.size(); ++i)
            popup.AddRow(rows.at(i), 100 + i);
    }
};

TEST(PopupMenu, AddingRowsSelectsNothingAndFiresNothing)
{
    Popup p;
    p.Fill({"a", "b", "c"});
    EXPECT_EQ(p.popup.ListIndex(), -1);
    EXPECT_EQ(p.popup.Text(), QString());
    EXPECT_EQ(p.Changes(), 0);
}

TEST(PopupMenu, ChangeFiresOncePerRealChange)
{
    struct Step {
        const char* what;
        std::function<void(fw::PopupMenu&)> act;
        int expectedIndex;
        int expectedChanges; // cumulative
    };
    // Clearing the rows, or removing the selected row, sets the index to -1 without firing Change.
    // Inserting a row above the selection moves it from 0 to 1, also silently. In the last step,
    // selecting 0 fires the fourth Change, and index 7 falls back to -1 and fires the fifth.
    const std::vector<Step> steps = {
        {"code selects row 1", [](fw::PopupMenu& m) { m.SetListIndex(1); }, 1, 1},
        {"same index again", [](fw::PopupMenu& m) { m.SetListIndex(1); }, 1, 1},
        {"new index", [](fw::PopupMenu& m) { m.SetListIndex(2); }, 2, 2},
        {"clear", [](fw::PopupMenu& m) { m.DeleteAllRows(); }, -1, 2},
        {"refill",
         [](fw::PopupMenu& m) {
             m.AddRow("x");
             m.AddRow("y");
         },
         -1, 2},
        {"select after refill", [](fw::PopupMenu& m) { m.SetListIndex(0); }, 0, 3},
        {"insert above the selection", [](fw::PopupMenu& m) { m.InsertRow(0, "w"); }, 1, 3},
        {"remove a row below", [](fw::PopupMenu& m) { m.RemoveRow(2); }, 1, 3},
        {"remove the selected row", [](fw::PopupMenu& m) { m.RemoveRow(1); }, -1, 3},
        {"none again", [](fw::PopupMenu& m) { m.SetListIndex(-1); }, -1, 3},
        {"out of range selects none",
         [](fw::PopupMenu& m) {
             m.SetListIndex(0);
             m.SetListIndex(7);
         },
         -1, 5},
    };
    Popup p;
    p.Fill({"a", "b", "c"});
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act(p.popup);
        EXPECT_EQ(p.popup.ListIndex(), s.expectedIndex);
        EXPECT_EQ(p.Changes(), s.expectedChanges);
    }
}

TEST(PopupMenu, UserChoiceFiresChange)
{
    Popup p;
    p.Fill({"a", "b"});
    p.popup.show();
    p.popup.showPopup();
    QAbstractItemView* list = p.popup.view();
    list->setCurrentIndex(list->model()->index(1, 0));
    // A choice the user confirms with Return fires Change once.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(p.popup.ListIndex(), 1);
    EXPECT_EQ(p.Changes(), 1);
    EXPECT_EQ(p.popup.Text(), QString("b"));
}

TEST(PopupMenu, RowTagsStayWithTheirRows)
{
    Popup p;
    p.Fill({"a", "b"});
    // The insert at row 0 shifts tags 100 and 101 down to rows 1 and 2.
    p.popup.InsertRow(0, "first", QStringLiteral("tag0"));
    p.popup.AddSeparator();
    EXPECT_EQ(p.popup.ListCount(), 4);
    EXPECT_EQ(p.popup.RowTag(0), QVariant(QStringLiteral("tag0")));
    EXPECT_EQ(p.popup.RowTag(1), QVariant(100));
    EXPECT_EQ(p.popup.RowTag(2), QVariant(101));
    EXPECT_TRUE(p.popup.IsSeparator(3));
    EXPECT_FALSE(p.popup.IsSeparator(2));
    p.popup.SetRowTag(2, 7);
    EXPECT_EQ(p.popup.RowTag(2), QVariant(7));
}

TEST(PopupMenu, TheSelectedTagIsTheSelectedRowsTagAsText)
{
    fw::PopupMenu popup;
    EXPECT_EQ(popup.SelectedTag(), QString()) << "no rows";
    // An empty text with an empty-string tag; its selected tag reads as empty.
    popup.AddRow(QString(), QString());
    popup.AddRow(QStringLiteral("Anna"), QStringLiteral("3812"));
    popup.AddRow(QStringLiteral("No tag"));
    popup.AddRow(QStringLiteral("Number"), 42);
    EXPECT_EQ(popup.SelectedTag(), QString()) << "no selection";
    popup.SetListIndex(1);
    EXPECT_EQ(popup.SelectedTag(), QStringLiteral("3812"));
    popup.SetListIndex(3);
    // An integer tag is returned as its text, so 42 becomes "42".
    EXPECT_EQ(popup.SelectedTag(), QStringLiteral("42"));
    popup.SetListIndex(2);
    EXPECT_EQ(popup.SelectedTag(), QString()) << "a row without a tag";
    popup.SetListIndex(0);
    EXPECT_EQ(popup.SelectedTag(), QString()) << "the empty row";
    // The popup refuses an index past its rows: nothing is selected then.
    popup.SetListIndex(4);
    EXPECT_EQ(popup.ListIndex(), -1);
    EXPECT_EQ(popup.SelectedTag(), QString());
}

TEST(PopupMenu, TypingAndWheelDoNotChangeTheSelection)
{
    Popup p;
    p.Fill({"apple", "banana", "cherry"});
    p.popup.SetListIndex(0);
    p.popup.show();
    QTest::keyClick(&p.popup, Qt::Key_C);
    QTest::keyClick(&p.popup, Qt::Key_Down);
    // A wheel step of -120 is one notch down.
    QWheelEvent wheel(QPointF(5, 5), p.popup.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&p.popup, &wheel);
    EXPECT_EQ(p.popup.ListIndex(), 0);
    // The single Change comes from SetListIndex(0); typing, the Down key and the wheel add none.
    EXPECT_EQ(p.Changes(), 1);
}

} // namespace
