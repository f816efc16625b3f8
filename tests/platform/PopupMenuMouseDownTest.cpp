// The popup menu's mouse-down event (fw::OnMouseDown) and a separator chosen
// by the program, which the entry editor's popups rely on.

#include "platform/controls/PopupMenu.h"
#include "platform/windows/MouseDown.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(PopupMenuMouseDown, TheHandlerRunsBeforeTheListOpensAndDecidesWhetherItOpens)
{
    // The handler runs while the list is still closed and sees the row selected before the press.
    // Returning true swallows the press, so the list stays closed.
    for (const bool schlucken : {false, true}) {
        SCOPED_TRACE(schlucken ? "handler swallows the press" : "handler lets the press go on");
        QWidget fenster;
        auto* popup = new fw::PopupMenu(&fenster);
        popup->AddRow(QStringLiteral("a"), 1);
        popup->AddRow(QStringLiteral("b"), 2);
        popup->SetListIndex(1);
        fenster.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));

        int aufrufe = 0;
        bool offenBeimAufruf = true;
        // -2 differs from -1, which means no selection, so it shows whether the handler ran at
        // all.
        int zeileBeimAufruf = -2;
        fw::OnMouseDown(popup, [&](int, int) {
            ++aufrufe;
            offenBeimAufruf = popup->view()->isVisible();
            zeileBeimAufruf = popup->ListIndex();
            return schlucken;
        });
        QTest::mousePress(popup, Qt::LeftButton);
        EXPECT_EQ(aufrufe, 1);
        EXPECT_FALSE(offenBeimAufruf);
        EXPECT_EQ(zeileBeimAufruf, 1);
        EXPECT_EQ(popup->view()->isVisible(), !schlucken);
        // Closes the list so it does not outlive this pass.
        popup->hidePopup();
    }
}

TEST(PopupMenuMouseDown, TheProgramCanSelectASeparatorTheUserCannot)
{
    fw::PopupMenu popup;
    popup.AddRow(QStringLiteral("a"), 1);
    popup.AddSeparator();
    popup.AddRow(QStringLiteral("Change"));
    // The program may select the separator at row 1. That row has no tag, and the popup shows no
    // text for it.
    popup.SetListIndex(1);
    EXPECT_EQ(popup.ListIndex(), 1);
    EXPECT_TRUE(popup.IsSeparator(1));
    EXPECT_FALSE(popup.RowTag(1).isValid());
    EXPECT_EQ(popup.Text(), QString());
}

} // namespace
