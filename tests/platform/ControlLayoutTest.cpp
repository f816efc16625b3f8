/*
 * Checks that fw::Place and fw::ControlLayout keep a control's distance to each locked edge as its
 * window is resized. Distances are measured against the window's design size, so a control placed
 * at given coordinates keeps its gaps to the locked edges, and a pair of opposite locks stretches
 * it instead. ControlLayout::For hands back the same layout object for a window each time, and
 * Geometry is checked on its own.
 */
#include "platform/windows/ControlLayout.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(ControlLayout, ControlsFollowTheirLockedEdges)
{
    struct Case {
        const char* name;
        fw::Locks locks;
        QRect expected; // placed at 20,30 100x40 in a 400x300 window grown to 450x330
    };
    // The window grows by 50 wide and 30 high, so a right lock without left moves x from 20 to 70,
    // left plus right widens 100 to 150, a bottom lock without top moves y from 30 to 60, and with
    // no locks the control stays put.
    const Case cases[] = {
        {"left top", {true, true, false, false}, QRect(20, 30, 100, 40)},
        {"left right", {true, true, true, false}, QRect(20, 30, 150, 40)},
        {"right only", {false, true, true, false}, QRect(70, 30, 100, 40)},
        {"bottom only", {true, false, false, true}, QRect(20, 60, 100, 40)},
        {"all four", {true, true, true, true}, QRect(20, 30, 150, 70)},
        {"no locks", {false, false, false, false}, QRect(20, 30, 100, 40)},
        {"right and bottom", {false, false, true, true}, QRect(70, 60, 100, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(400, 300);
        auto* label = new QLabel(&window);
        fw::Place(label, 20, 30, 100, 40, c.locks);
        EXPECT_EQ(label->geometry(), QRect(20, 30, 100, 40));
        window.resize(450, 330);
        window.show(); // resize events reach the layout
        EXPECT_EQ(label->geometry(), c.expected);
        // Shrinking back gives the exact placement again, so the offsets do not build up across
        // resizes.
        window.resize(400, 300);
        EXPECT_EQ(label->geometry(), QRect(20, 30, 100, 40));
    }
}

TEST(ControlLayout, DesignSizeCountsNotTheSizeAtPlacement)
{
    QWidget window;
    window.resize(640, 480);
    fw::ControlLayout& layout = fw::ControlLayout::For(&window);
    // The design size of 600x400 counts, not the current 640x480, so a right-locked control at x
    // 500 moves by the 40 extra pixels to 540.
    layout.SetDesignSize(QSize(600, 400));
    auto* label = new QLabel(&window);
    layout.Place(label, 500, 10, 80, 20, {false, true, true, false});
    EXPECT_EQ(label->geometry(), QRect(540, 10, 80, 20));
    EXPECT_EQ(&fw::ControlLayout::For(&window), &layout);
}

TEST(ControlLayout, ShrinkingNeverGivesANegativeSize)
{
    // With all four locks and the window 100 smaller each way, the width would be 50 minus 100,
    // which is -50, and the height likewise; both are held at 0.
    EXPECT_EQ(
        fw::ControlLayout::Geometry(QRect(10, 10, 50, 50), {true, true, true, true}, QSize(200, 200), QSize(100, 100)),
        QRect(10, 10, 0, 0));
}

} // namespace
