// A control's key-down and lost-focus events.

#include "platform/windows/ControlEvents.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The handler gets each typed key as text, and this one records the code of its first character;
// returning true swallows the key, while false lets the text area handle it as usual.
TEST(ControlEvents, TheKeyHandlerSeesTheKeyFirstAndMaySwallowIt)
{
    QWidget fenster;
    auto* bereich = new QTextEdit(&fenster);
    QStringList gesehen;
    fw::OnKeyDown(bereich, [&](const QString& taste) {
        gesehen << QString::number(taste.at(0).unicode());
        return taste == QString(QChar(12)) || taste == QStringLiteral("x");
    });
    bereich->setPlainText(QStringLiteral("eins\nzwei\ndrei"));
    bereich->moveCursor(QTextCursor::Start);
    QTest::keyClick(bereich, Qt::Key_PageDown);
    // The cursor stays at 0 because the handler returned true for Page Down, so the area never
    // moved.
    EXPECT_EQ(bereich->textCursor().position(), 0) << "the area never saw Page Down";
    QTest::keyClicks(bereich, QStringLiteral("xa"));
    // The handler swallowed x, and a reached the area and was inserted at cursor position 0.
    EXPECT_EQ(bereich->toPlainText(), QStringLiteral("aeins\nzwei\ndrei"));
    QTest::keyClick(bereich, Qt::Key_Shift); // types nothing: not reported
    // Shift alone types no text, so the handler is not called; the list holds Page Down's code,
    // then 120 for x, then 97 for a, in the order the keys came.
    EXPECT_EQ(gesehen, QStringList({QStringLiteral("12"), QStringLiteral("120"), QStringLiteral("97")}));
}

TEST(ControlEvents, LostFocusIsReportedWhenTheFocusMovesInsideTheWindowOnly)
{
    QWidget fenster;
    auto* layout = new QVBoxLayout(&fenster);
    auto* erstes = new QLineEdit;
    auto* zweites = new QLineEdit;
    layout->addWidget(erstes);
    layout->addWidget(zweites);
    int verloren = 0;
    fw::OnLostFocus(erstes, [&] { ++verloren; });
    fenster.show();
    // The window must be active, or setFocus gives no real focus change and no focus-out to
    // report.
    QApplication::setActiveWindow(&fenster);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenster));
    erstes->setFocus(Qt::OtherFocusReason);

    // Focus-out events with the popup or window-activation reasons are sent by hand; focus leaving
    // for a popup or another window must not be counted.
    for (const Qt::FocusReason grund : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
        QFocusEvent aus(QEvent::FocusOut, grund);
        QApplication::sendEvent(erstes, &aus);
    }
    EXPECT_EQ(verloren, 0);
    // Moving focus to a sibling inside the same window gives exactly one report.
    zweites->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(verloren, 1);
}

} // namespace
