// The main window's controls: where they lie at any size, what they hold at
// creation, and the keyboard focus order.

#include "ProjekteFixture.h"

#include "support/WindowShots.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace projektetest {
namespace {

// The layout tests run only on SQLite, because the layout is the same on both engines.
class ProjekteLayout : public ProjekteTest {
protected:
    // Joining with "; " makes an empty difference list equal an empty string, and a failure prints
    // every difference at once.
    static QString Differenzen(const QStringList& liste) { return liste.join(QStringLiteral("; ")); }

    // Gives the content the size, as the user would by resizing the window.
    static void Inhalt(Projekte& fenster, const QSize& groesse)
    {
        // The frame's extra size (window size minus content size) is added to the wanted content
        // size. With a 20×40 frame, asking for 1200×700 resizes the window to 1220×740.
        fenster.resize(groesse + fenster.size() - fenster.Content()->size());
        // Events are processed so that the resize and the relayout are done before any geometry is
        // read.
        QCoreApplication::processEvents();
    }
};

TEST_P(ProjekteLayout, ControlsFollowTheirEdgesAtEverySize)
{
    Projekte& fenster = Fenster();
    // Geometry is only meaningful once the window is shown, so the test stops here if it never
    // appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    EXPECT_EQ(fenster.windowTitle(), QStringLiteral("Projects"));
    // Drawn 848 wide, shown at the minimum width of 850.
    EXPECT_EQ(fenster.Content()->size(), QSize(850, 322));
    EXPECT_EQ(Differenzen(testsupport::LayoutDifferences(fenster)), QString());
    EXPECT_EQ(fenster.Aktualisieren()->geometry(), QRect(725, 19, 105, 20));
    EXPECT_EQ(fenster.Hauptliste()->geometry(), QRect(21, 150, 810, 112));

    // When the content grows from 850×322 to 1200×700, the list grows by the same 350×378: from
    // 810×112 to 1160×490. The Insert button stays 40 above the bottom, at y 660.
    Inhalt(fenster, QSize(1200, 700));
    EXPECT_EQ(fenster.Content()->size(), QSize(1200, 700));
    EXPECT_EQ(Differenzen(testsupport::ControlDifferences(fenster)), QString());
    EXPECT_EQ(fenster.Hauptliste()->geometry(), QRect(21, 150, 1160, 490));
    EXPECT_EQ(fenster.Hinweis()->geometry(), QRect(19, 169, 1162, 471));
    EXPECT_EQ(fenster.Einfuegen()->geometry(), QRect(20, 660, 80, 20));
    EXPECT_EQ(fenster.InArbeit()->geometry(), QRect(1039, 21, 16, 16));

    // The smallest window: the list 30 high, the buttons at 200.
    Inhalt(fenster, QSize(100, 100));
    // The 100×100 request is clamped to the minimum of 850×240. The list loses the 460 it gained,
    // plus 82 more, so 112−82=30. The hint goes from 471 to 11, and the buttons move from 660 to
    // 200.
    EXPECT_EQ(fenster.Content()->size(), QSize(850, 240));
    EXPECT_EQ(fenster.Hauptliste()->height(), 30);
    EXPECT_EQ(fenster.Hinweis()->height(), 11);
    // The object name is streamed so that a failing button is named in the output.
    for (QWidget* knopf : std::initializer_list<QWidget*>{fenster.Einfuegen(), fenster.Aendern(), fenster.Loeschen(),
                                                          fenster.Kopieren(), fenster.DatumSetzen()})
        EXPECT_EQ(knopf->y(), 200) << knopf->objectName().toStdString();
    EXPECT_EQ(Differenzen(testsupport::ControlDifferences(fenster)), QString());
}

TEST_P(ProjekteLayout, ControlsHoldTheirRowsAndTexts)
{
    // The heading resource is one tab-separated string of 14 names.
    EXPECT_EQ(Projekte::ResHauptliste().split(QLatin1Char('\t')),
              (QStringList{"Category1", "Category2", "Category3", "Category4", "Category5", "Type", "Creator",
                           "Created", "Implemented", "Documented", "Tested", "Released", "Title", "Text"}));
    Projekte& fenster = Fenster();
    fw::ListBox* liste = fenster.Hauptliste();
    EXPECT_EQ(liste->ColumnCount(), 14);
    // The category headings take the level names at the build.
    const QStringList ueberschriften{"Categorie 1", "Categorie 2", "Categorie 3", "Categorie 4", "Categorie 5",
                                     "Type",        "Creator",     "Created",     "Implemented", "Documented",
                                     "Tested",      "Released",    "Title",       "Text"};
    // Only the five category headings differ from the resource, because they take the level names.
    for (int spalte = 0; spalte < 14; ++spalte)
        EXPECT_EQ(liste->Heading(spalte), ueberschriften.at(spalte));
    // The ID cell is kept with its row but is no column.
    liste->AddRow(QStringList(14, QStringLiteral("x")));
    // The test expects the ID cell at index 14, one past the last visible column. Column count and
    // model column count both stay 14, so the model does not expose the ID as a column.
    liste->SetCell(0, Projekte::IDSpalte, QStringLiteral("4711"));
    EXPECT_EQ(liste->Cell(0, 14), QStringLiteral("4711"));
    EXPECT_EQ(liste->ColumnCount(), 14);
    EXPECT_EQ(liste->model()->columnCount(), 14);
    EXPECT_TRUE(liste->MultipleSelection());

    EXPECT_EQ(fenster.Hinweis()->text(), QStringLiteral("Please update"));
    EXPECT_FALSE(fenster.Hinweis()->isVisible());
    EXPECT_FALSE(fenster.InArbeit()->isVisible());

    struct Popup {
        fw::PopupMenu* popup;
        QStringList zeilen;
    };
    const QStringList stati{"", "Open", "Done"};
    const Popup popups[] = {
        {fenster.Art(), {"", "Error", "Function"}},
        {fenster.Implementiert(), stati},
        {fenster.Dokumentiert(), stati},
        {fenster.Getestet(), stati},
        {fenster.Freigegeben(), stati},
        {fenster.FilterArt(), {"Or", "And", "Word group"}},
    };
    for (const Popup& p : popups) {
        SCOPED_TRACE(p.popup->objectName().toStdString());
        // ASSERT ends this case on a count mismatch, before List(i) reads past the popup's rows.
        ASSERT_EQ(p.popup->ListCount(), p.zeilen.size());
        for (int i = 0; i < p.zeilen.size(); ++i)
            EXPECT_EQ(p.popup->List(i), p.zeilen.at(i));
        // Each popup starts on its first row: the empty choice, or "Or" for FilterArt.
        EXPECT_EQ(p.popup->ListIndex(), 0);
    }
    // Kategorie counts from 1 to 5, so indices 0 and 6 give nullptr.
    EXPECT_EQ(fenster.Kategorie(0), nullptr);
    EXPECT_EQ(fenster.Kategorie(6), nullptr);
    EXPECT_EQ(fenster.Kategorie(1)->objectName(), QStringLiteral("Kategorie(1)"));
    EXPECT_EQ(fenster.Kategorie(5)->x(), 688);
    EXPECT_EQ(fenster.Filter()->maxLength(), 250);
    EXPECT_EQ(fenster.DatumSetzen()->Caption(), QStringLiteral("Set"));
    EXPECT_EQ(fenster.DatumSetzen()->focusPolicy(), Qt::NoFocus);
}

TEST_P(ProjekteLayout, TabSkipsTheLabelsTheWheelAndTheList)
{
    Projekte& fenster = Fenster();
    const QStringList erwartet{"Art",          "Ersteller",    "Aktualisieren", "Implementiert", "Dokumentiert",
                               "Getestet",     "Freigegeben",  "Kategorie(1)",  "Kategorie(2)",  "Kategorie(3)",
                               "Kategorie(4)", "Kategorie(5)", "Filter",        "FilterArt",     "Einfuegen",
                               "Aendern",      "Loeschen",     "Kopieren"};
    QStringList reihe;
    // Art is the first control in the expected order, so the walk starts there.
    QWidget* w = fenster.Art();
    // Exactly as many names are recorded as expected. A chain that wraps around early shows up as
    // repeated names.
    for (int i = 0; i < erwartet.size(); ++i) {
        reihe << w->objectName();
        // Widgets without tab focus, hidden from the window, or without an object name are stepped
        // over and never recorded.
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&fenster) || w->objectName().isEmpty());
    }
    EXPECT_EQ(reihe, erwartet);
}

// The layout is the same on both engines.
INSTANTIATE_TEST_SUITE_P(SQLite, ProjekteLayout, ::testing::Values(testsupport::Engine::SQLite),
                         testsupport::EngineName);

} // namespace
} // namespace projektetest
