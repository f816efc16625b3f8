// The windows of the text-file and XML import dialogs: every control where
// the dialog's layout puts it at the design size, enlarged by 100 points
// both ways and (XML) at the minimum height, and the keyboard order.

#include "import_dialogs/ImportDialogDatei.h"
#include "import_dialogs/ImportDialogXML.h"

#include "platform/controls/ListBox.h"
#include "support/ProgramScope.h"
#include "support/WindowShots.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Orte = std::map<QString, QRect>;

// The rectangle of the control in the coordinates of its top-level window, so controls nested in
// the group box are compared with window positions, not with places relative to their parent.
QRect Im(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

void PruefeOrte(QWidget& d, const QSize& groesse, const Orte& orte)
{
    d.resize(groesse);
    // Delivers the pending resize and layout events, so the geometry read below is the one after
    // the resize.
    QCoreApplication::processEvents();
    // The window must really take the size; a size below the minimum would be clamped, which the
    // third section of the first test uses on purpose.
    EXPECT_EQ(d.size(), groesse);
    for (const auto& [name, ort] : orte) {
        auto* w = d.findChild<QWidget*>(name);
        // ASSERT returns only from this helper, so one missing name skips the remaining controls
        // of this call, not the rest of the test.
        ASSERT_NE(w, nullptr) << name.toStdString();
        EXPECT_EQ(Im(w), ort) << name.toStdString();
    }
}

// Goes once round the focus chain from start back to start, collecting only controls that take Tab
// focus, are visible and belong to this window; labels and hidden controls drop out.
QStringList TabFolge(QWidget& d, QWidget* start)
{
    QStringList folge;
    QWidget* w = start;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->window() == &d)
            folge << w->objectName();
        w = w->nextInFocusChain();
    } while (w != start);
    return folge;
}

// Shifts the rectangles of the named controls: dx, dy move, dw, dh grow.
Orte Verschoben(Orte orte, const QStringList& namen, int dx, int dy, int dw, int dh)
{
    // adjust moves the left and top edges by dx, dy and the right and bottom edges by dx+dw,
    // dy+dh: {20, 275, 778, 92} with dw = dh = 100 becomes {20, 275, 878, 192}.
    for (const QString& n : namen)
        orte[n].adjust(dx, dy, dx + dw, dy + dh);
    return orte;
}

TEST(DateiXMLLayout, TheTextFileDialogAtItsSizes)
{
    testsupport::ProgramScope programm;
    ImportDialogDatei d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(testsupport::LayoutDifferences(d).join("; ").toStdString(), "");
    // The minimum size equals the design size checked next.
    EXPECT_EQ(d.minimumSize(), QSize(818, 427));

    const Orte entwurf = {
        {"DateiText", {20, 20, 52, 18}},
        {"Datei", {63, 19, 735, 20}},
        {"ImportTrenn", {20, 50, 117, 20}},
        {"ImportTrennText", {142, 50, 442, 18}},
        {"SpaltenBox", {20, 80, 778, 175}},
        {"SpalteText(1)", {35, 105, 120, 18}},
        {"SpaltePop(1)", {162, 105, 110, 20}},
        {"SpalteText(8)", {290, 165, 120, 18}},
        {"SpaltePop(8)", {417, 165, 110, 20}},
        {"SpalteText(15)", {547, 225, 120, 18}},
        {"SpaltePop(15)", {674, 225, 110, 20}},
        {"Hauptliste", {20, 275, 778, 92}},
        {"Hinweis", {20, 294, 779, 73}},
        {"Aktualisieren", {20, 387, 105, 20}},
        {"Loeschen", {145, 387, 80, 20}},
        {"Abbrechen", {628, 387, 90, 20}},
        {"OK", {738, 387, 60, 20}},
    };
    {
        SCOPED_TRACE("design size");
        PruefeOrte(d, {818, 427}, entwurf);
    }
    {
        SCOPED_TRACE("100 points wider and higher");
        // The list and the hint grow by the whole 100 both ways, the left buttons only move down,
        // and Cancel and OK move down and right.
        Orte gross = Verschoben(entwurf, {"Hauptliste", "Hinweis"}, 0, 0, 100, 100);
        gross = Verschoben(gross, {"Aktualisieren", "Loeschen"}, 0, 100, 0, 0);
        gross = Verschoben(gross, {"Abbrechen", "OK"}, 100, 100, 0, 0);
        PruefeOrte(d, {918, 527}, gross);
    }
    {
        SCOPED_TRACE("never smaller than at creation");
        d.resize(700, 300);
        QCoreApplication::processEvents();
        EXPECT_EQ(d.size(), QSize(818, 427));
    }

    d.Aktualisieren()->setEnabled(true);
    d.Loeschen()->setEnabled(true);
    d.OK()->setEnabled(true);
    // Row by row through the three columns of five popups: r = 1 gives 1, 6, 11, then r = 2 gives
    // 2, 7, 12, up to 5, 10, 15.
    QStringList erwartet = {"Datei", "ImportTrenn"};
    for (int r = 1; r <= 5; ++r)
        for (int c = 0; c < 3; ++c)
            erwartet << QStringLiteral("SpaltePop(%1)").arg(r + 5 * c);
    erwartet << "Aktualisieren"
             << "Loeschen"
             << "Abbrechen"
             << "OK";
    EXPECT_EQ(TabFolge(d, d.Datei()), erwartet);
    d.Schliesse();
}

TEST(DateiXMLLayout, TheXMLDialogAtItsSizes)
{
    testsupport::ProgramScope programm;
    ImportDialogXML d;
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(testsupport::LayoutDifferences(d).join("; ").toStdString(), "");
    // The minimum height is 50 below the design height of 220, which the minimum height section
    // below relies on.
    EXPECT_EQ(d.minimumSize(), QSize(804, 170));

    const Orte entwurf = {
        {"OrdnerText", {20, 20, 52, 18}},      {"Datei", {62, 20, 722, 20}},      {"Hauptliste", {20, 50, 764, 110}},
        {"Hinweis", {20, 68, 766, 92}},        {"Abbrechen", {614, 181, 90, 20}}, {"OK", {724, 180, 60, 20}},
        {"Aktualisieren", {20, 181, 105, 20}}, {"Loeschen", {145, 181, 80, 20}},
    };
    const QStringList unten = {"Aktualisieren", "Loeschen"};
    const QStringList rechtsUnten = {"Abbrechen", "OK"};
    const QStringList wachsend = {"Hauptliste", "Hinweis"};
    {
        SCOPED_TRACE("design size");
        PruefeOrte(d, {804, 220}, entwurf);
    }
    {
        SCOPED_TRACE("100 points wider and higher");
        Orte gross = Verschoben(entwurf, wachsend, 0, 0, 100, 100);
        gross = Verschoben(gross, unten, 0, 100, 0, 0);
        gross = Verschoben(gross, rechtsUnten, 100, 100, 0, 0);
        PruefeOrte(d, {904, 320}, gross);
    }
    {
        SCOPED_TRACE("minimum height");
        Orte niedrig = Verschoben(entwurf, wachsend, 0, 0, 0, -50);
        // The four buttons move up by the 50 points that the list and the hint lose.
        niedrig = Verschoben(niedrig, unten + rechtsUnten, 0, -50, 0, 0);
        // Checks the derived expectations first: 110 - 50 = 60, 92 - 50 = 42 and the OK top 180 -
        // 50 = 130.
        EXPECT_EQ(niedrig["Hauptliste"].height(), 60);
        EXPECT_EQ(niedrig["Hinweis"].height(), 42);
        EXPECT_EQ(niedrig["OK"].top(), 130);
        PruefeOrte(d, {804, 170}, niedrig);
    }

    d.Aktualisieren()->setEnabled(true);
    d.Loeschen()->setEnabled(true);
    d.OK()->setEnabled(true);
    // Without allocation popups, the keyboard order runs from the file field straight to the four
    // buttons.
    EXPECT_EQ(TabFolge(d, d.Datei()), (QStringList{"Datei", "Aktualisieren", "Loeschen", "Abbrechen", "OK"}));
    d.Schliesse();
}

} // namespace
