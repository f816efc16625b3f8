// The status chart window: its controls, its refresh and refresh hint, its
// stored filters, its category levels and its layout, for each chart.

#include "ChartFixture.h"

#include "app/App.h"
#include "charts/Balkendiagramm.h"
#include "charts/DokumentiertGraph.h"
#include "charts/ErstelltGraph.h"
#include "charts/FreigegebenGraph.h"
#include "charts/GetestetGraph.h"
#include "charts/ImplementiertGraph.h"
#include "db/Voreinstellungen.h"
#include "platform/controls/PopupMenu.h"
#include "support/WindowShots.h"
#include "support/Zaehlung.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using charttest::ChartTest;

// One chart window as the tests reach it.
struct Fenster {
    // Both the window's object name and the key under which its settings are stored.
    const char* key;
    // The expected window title.
    const char* titel;
    // Makes the chart, or returns it if it is already open.
    std::function<StatusGraph&()> instanz;
    // Returns the open chart, or null when none is open.
    std::function<StatusGraph*()> offen;
    // The date column the chart counts per period, which testsupport::Anzahl is given to count the
    // same way.
    DBInterface::DatumSpalte gezaehlt;
    // The status filters, left to right, by the captions of their labels
    // and the names of their popups.
    QStringList statusTexte;
    // In the same left-to-right order as statusTexte.
    std::vector<const char*> statusPopups;
    std::set<int> plaetze; // every window value slot the window writes
    int unberuehrt;        // the status slot it never reads or writes (11 if none)
    QColor farbe;          // of its bars
};

// The lambdas bind the chart class, so every table entry calls that class's static Instance and
// IfOpen; inside the fixture the entry helper is called as ChartTest::Eintrag so it is kept apart
// from this builder.
template <class Graph>
Fenster Eintrag(const char* key, const char* titel, DBInterface::DatumSpalte gezaehlt, QStringList statusTexte,
                std::vector<const char*> statusPopups, std::set<int> plaetze, int unberuehrt, QColor farbe)
{
    return {key,
            titel,
            []() -> StatusGraph& { return Graph::Instance(); },
            []() -> StatusGraph* { return Graph::IfOpen(); },
            gezaehlt,
            std::move(statusTexte),
            std::move(statusPopups),
            std::move(plaetze),
            unberuehrt,
            farbe};
}

const std::vector<Fenster>& Alle()
{
    using DBInterface::DatumSpalte;
    // The table is built once and always returned as the same object;
    // ClosingOneChartLeavesTheOthersAlone relies on its order and its addresses. The slot each
    // chart leaves out is the slot of its own status: 3 implemented, 4 documented, 5 tested and 13
    // released, while the created chart, with all four status filters, leaves out 11.
    static const std::vector<Fenster> alle{
        Eintrag<ErstelltGraph>("ErstelltGraph", "Created", DatumSpalte::Erstellt,
                               {"Implemented:", "Documented:", "Tested:", "Released:"},
                               {"Implementiert", "Dokumentiert", "Getestet", "Freigegeben"},
                               {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}, 11, QColor(0, 128, 255)),
        Eintrag<ImplementiertGraph>(
            "ImplementiertGraph", "Implemented", DatumSpalte::Implementiert, {"Documented:", "Tested:", "Released:"},
            {"Dokumentiert", "Getestet", "Freigegeben"}, {1, 2, 4, 5, 6, 7, 8, 9, 10, 12, 13}, 3, QColor(128, 0, 64)),
        Eintrag<GetestetGraph>("GetestetGraph", "Tested", DatumSpalte::Getestet,
                               {"Implemented:", "Documented:", "Released:"},
                               {"Implementiert", "Dokumentiert", "Freigegeben"}, {1, 2, 3, 4, 6, 7, 8, 9, 10, 12, 13},
                               5, QColor(128, 254, 7)),
        Eintrag<DokumentiertGraph>(
            "DokumentiertGraph", "Documented", DatumSpalte::Dokumentiert, {"Implemented:", "Tested:", "Released:"},
            {"Implementiert", "Getestet", "Freigegeben"}, {1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13}, 4, QColor(255, 0, 0)),
        Eintrag<FreigegebenGraph>(
            "FreigegebenGraph", "Released", DatumSpalte::Freigegeben, {"Implemented:", "Documented:", "Tested:"},
            {"Implementiert", "Dokumentiert", "Getestet"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12}, 13, QColor(16, 127, 1)),
    };
    return alle;
}

// A missing control fails the test but is still returned as null, and callers then dereference it.
template <class T> T* Control(StatusGraph& w, const QString& name)
{
    T* control = w.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
}

fw::PopupMenu* Popup(StatusGraph& w, const char* name)
{
    return Control<fw::PopupMenu>(w, QLatin1String(name));
}

// Collects every row text of the popup, the empty first row included where there is one.
QStringList Rows(const fw::PopupMenu* popup)
{
    QStringList rows;
    for (int i = 0; i < popup->ListCount(); ++i)
        rows << popup->List(i);
    return rows;
}

// Update, Close and the hint: the chart is current or outdated.
enum class Stand { Aktuell, Veraltet };
// Outdated means Update is enabled, Close is disabled and the hint is visible; current is the
// reverse of all three.
void ErwarteStand(StatusGraph& w, Stand stand)
{
    const bool veraltet = stand == Stand::Veraltet;
    EXPECT_EQ(Control<QPushButton>(w, QStringLiteral("Aktualisieren"))->isEnabled(), veraltet);
    EXPECT_EQ(Control<QPushButton>(w, QStringLiteral("Schliessen"))->isEnabled(), !veraltet);
    EXPECT_EQ(!Control<QLabel>(w, QStringLiteral("Hinweis"))->isHidden(), veraltet);
}

void Schliesse(StatusGraph& w)
{
    w.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ChartWindow : public ChartTest {
protected:
    // Closes any chart a test left open, for example when an ASSERT ended a loop early.
    void TearDown() override
    {
        for (const Fenster& f : Alle()) {
            if (StatusGraph* w = f.offen())
                Schliesse(*w);
        }
        ChartTest::TearDown();
    }

    // Added out of name order; the Creator popup lists them sorted, as Anna, Bert, Carl, Dora.
    void Kreatoren()
    {
        for (const char* name : {"Dora", "Bert", "Anna", "Carl"})
            Ersteller(QStringLiteral("E-") + QLatin1String(name), QLatin1String(name));
    }

    // Top categories Alpha (three children), beta (four) and gamma (one);
    // the third child of Alpha has a line of children down to level 5.
    void Baum()
    {
        // Removes the categories of the created database first, so the tree holds only these.
        OhneKategorien();
        // Added out of order and in mixed case; level 1 lists them as Alpha, beta, gamma.
        Kategorie("B", "Top", 1, "beta");
        Kategorie("A", "Top", 1, "Alpha");
        Kategorie("G", "Top", 1, "gamma");
        for (const char* k : {"A3", "A1", "A2"})
            Kategorie(QLatin1String(k), "A", 2, QStringLiteral("a-") + QLatin1String(k + 1));
        for (const char* k : {"B1", "B2", "B3", "B4"})
            Kategorie(QLatin1String(k), "B", 2, QStringLiteral("b-") + QLatin1String(k + 1));
        Kategorie("G1", "G", 2, "g-1");
        Kategorie("A31", "A3", 3, "a-3-1");
        Kategorie("A311", "A31", 4, "a-3-1-1");
        Kategorie("A3111", "A311", 5, "a-3-1-1-1");
    }

    void Kategorie(const char* nummer, const char* mutter, int ebene, const QString& wert)
    {
        ChartTest::Kategorie(QLatin1String(nummer), QLatin1String(mutter), ebene, wert);
    }
    // The overload taking QString serves the numbers built in the loops above.
    void Kategorie(const QString& nummer, const char* mutter, int ebene, const QString& wert)
    {
        ChartTest::Kategorie(nummer, QLatin1String(mutter), ebene, wert);
    }
};

TEST_P(ChartWindow, ShowsItsTitleLabelsAndRows)
{
    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        StatusGraph& w = f.instanz();
        EXPECT_EQ(w.windowTitle(), QLatin1String(f.titel));
        EXPECT_EQ(w.objectName(), QLatin1String(f.key));
        EXPECT_EQ(Control<QLabel>(w, QStringLiteral("AnsichtText"))->text(), QStringLiteral("View:"));
        EXPECT_EQ(Rows(Popup(w, "Ansicht")), (QStringList{"Monthly", "Yearly"}));
        EXPECT_EQ(Control<QLabel>(w, QStringLiteral("ArtText"))->text(), QStringLiteral("Type:"));
        EXPECT_EQ(Rows(Popup(w, "Art")), (QStringList{"", "Error", "Function"}));
        EXPECT_EQ(Control<QLabel>(w, QStringLiteral("ErstellerText"))->text(), QStringLiteral("Creator:"));
        EXPECT_EQ(Control<QLabel>(w, QStringLiteral("KategorieText"))->text(), QStringLiteral("Category:"));
        EXPECT_EQ(Control<QPushButton>(w, QStringLiteral("Aktualisieren"))->text(), QStringLiteral("Update"));
        EXPECT_EQ(Control<QPushButton>(w, QStringLiteral("Schliessen"))->text(), QStringLiteral("Close"));
        EXPECT_EQ(Control<QLabel>(w, QStringLiteral("Hinweis"))->text(), QStringLiteral("Bitte aktualisieren"));

        // The status labels left to right, each with its popup to its right.
        QList<QLabel*> labels;
        // Each chart has only some of these four labels, so findChild may miss one; sorting by x
        // gives the order on screen.
        for (const char* name : {"ImplementiertText", "DokumentiertText", "GetestetText", "FreigegebenText"}) {
            if (auto* label = w.findChild<QLabel*>(QLatin1String(name)))
                labels << label;
        }
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        QStringList texte;
        for (QLabel* label : labels) {
            texte << label->text();
            QString popupName = label->objectName();
            // Removing "Text" from the label's name gives its popup's name, for example
            // "GetestetText" gives "Getestet".
            popupName.chop(4);
            fw::PopupMenu* popup = Popup(w, qPrintable(popupName));
            EXPECT_EQ(Rows(popup), (QStringList{"", "Open", "Done"})) << popupName.toStdString();
            EXPECT_EQ(popup->ListIndex(), 0);
            EXPECT_GT(popup->x(), label->x());
        }
        EXPECT_EQ(texte, f.statusTexte);
        Schliesse(w);
    }
}

TEST_P(ChartWindow, ARefreshDrawsAnEmptyBarAndOneBarPerPeriod)
{
    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        StatusGraph& w = f.instanz();
        w.Aktualisiere();
        const Balkendiagramm* chart = w.Anzeige();
        ASSERT_EQ(chart->Datensaetze().size(), 1u);
        // Twenty-six values: one empty leading bar plus 25 months, with the labels running from an
        // empty one to "03".
        EXPECT_EQ(chart->Datensaetze()[0].werte, std::vector<double>(26, 0.0)) << "25 months of nothing";
        ASSERT_EQ(chart->Labels().size(), 26);
        EXPECT_EQ(chart->Labels().front(), QString());
        EXPECT_EQ(chart->Labels().back(), QStringLiteral("03"));
        // The progress control is hidden once the refresh ends.
        EXPECT_TRUE(Control<QWidget>(w, QStringLiteral("InArbeit"))->isHidden()) << "the wheel is gone";
        ErwarteStand(w, Stand::Aktuell);

        // Two refreshes in a row prove the series is replaced, not appended; yearly gives the
        // empty bar plus 19 years, up to "2025".
        Popup(w, "Ansicht")->SetListIndex(1);
        w.Aktualisiere();
        w.Aktualisiere();
        ASSERT_EQ(chart->Datensaetze().size(), 1u) << "one series after two refreshes";
        EXPECT_EQ(chart->Datensaetze()[0].werte, std::vector<double>(20, 0.0)) << "19 years of nothing";
        EXPECT_EQ(chart->Labels().back(), QStringLiteral("2025"));
        Schliesse(w);
    }
}

TEST_P(ChartWindow, AChangedFilterAsksForAnUpdateUntilItIsSetBack)
{
    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        StatusGraph& w = f.instanz();
        w.Aktualisiere();
        ErwarteStand(w, Stand::Aktuell);

        // The statement count is taken here, to prove that changing filters sends no query.
        const quint64 anweisungen = Db().StatementCount();
        fw::PopupMenu* art = Popup(w, "Art");
        art->SetListIndex(1);
        ErwarteStand(w, Stand::Veraltet);
        // Setting the popup back makes the chart current again: the state compares the filters on
        // screen with those of the last refresh.
        art->SetListIndex(0);
        ErwarteStand(w, Stand::Aktuell);
        EXPECT_EQ(Db().StatementCount(), anweisungen) << "no query for a filter change";

        // Every filter popup counts, the view and the category levels too.
        for (const char* name : {"Ansicht", "Art"}) {
            Popup(w, name)->SetListIndex(1);
            ErwarteStand(w, Stand::Veraltet);
            Popup(w, name)->SetListIndex(0);
        }
        // Creator row 2 is used here because any row other than the one in place makes the chart
        // outdated.
        Popup(w, "Ersteller")->SetListIndex(2);
        ErwarteStand(w, Stand::Veraltet);
        Popup(w, "Ersteller")->SetListIndex(0);
        Popup(w, "Kategorie(1)")->SetListIndex(1);
        ErwarteStand(w, Stand::Veraltet);
        Popup(w, "Kategorie(1)")->SetListIndex(0);
        ErwarteStand(w, Stand::Aktuell);

        // Update takes the changed filters as the chart's.
        Popup(w, "Ansicht")->SetListIndex(1);
        // Clicking Update refreshes with the yearly view, so the chart is current and holds 20
        // values.
        Control<QPushButton>(w, QStringLiteral("Aktualisieren"))->click();
        ErwarteStand(w, Stand::Aktuell);
        EXPECT_EQ(w.Anzeige()->Datensaetze()[0].werte.size(), 20u);
        Schliesse(w);
    }
}

TEST_P(ChartWindow, ClosingStoresTheFiltersAndReopeningRestoresThem)
{
    Kreatoren();
    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        const QString key = QLatin1String(f.key);
        // The slot of the filter the window lacks is left as it was.
        Programm().VorEin().SetFensterWert(key, f.unberuehrt, QStringLiteral("7"));
        StatusGraph& w = f.instanz();
        // The open flag is stored as soon as the window is made.
        EXPECT_TRUE(Programm().VorEin().IstOffen(key));
        Popup(w, "Ansicht")->SetListIndex(1);
        fw::PopupMenu* ersteller = Popup(w, "Ersteller");
        // The creators are listed sorted by name after the empty row; row 3 is Carl.
        ASSERT_EQ(Rows(ersteller), (QStringList{"", "Anna", "Bert", "Carl", "Dora", "New 1", "New 2"}));
        ersteller->SetListIndex(3);
        // Closed while the hint shows: the rows on screen are stored.
        Schliesse(w);

        EXPECT_FALSE(Programm().VorEin().IstOffen(key));
        std::set<int> geschrieben;
        // Slots 0 to 14 are scanned, so a write to any slot outside the table would show.
        for (int slot = 0; slot <= 14; ++slot) {
            QString wert;
            if (Programm().VorEin().GetFensterWert(key, slot, wert))
                geschrieben.insert(slot);
        }
        std::set<int> erwartet = f.plaetze;
        erwartet.insert(f.unberuehrt);
        EXPECT_EQ(geschrieben, erwartet);
        QString wert;
        Programm().VorEin().GetFensterWert(key, f.unberuehrt, wert);
        EXPECT_EQ(wert, QStringLiteral("7"));
        // Slot 1 holds the view row, slot 12 the creator row and slot 2 the type row, each stored
        // as its row index.
        Programm().VorEin().GetFensterWert(key, 1, wert);
        EXPECT_EQ(wert, QStringLiteral("1"));
        Programm().VorEin().GetFensterWert(key, 12, wert);
        EXPECT_EQ(wert, QStringLiteral("3"));
        Programm().VorEin().GetFensterWert(key, 2, wert);
        EXPECT_EQ(wert, QStringLiteral("0"));

        // Reopening brings back the stored rows: Yearly and Carl.
        StatusGraph& wieder = f.instanz();
        EXPECT_EQ(Popup(wieder, "Ansicht")->ListIndex(), 1);
        EXPECT_EQ(Popup(wieder, "Ersteller")->Text(), QStringLiteral("Carl"));
        wieder.Aktualisiere();
        EXPECT_EQ(wieder.Anzeige()->Datensaetze()[0].werte.size(), 20u) << "computed yearly";
        ErwarteStand(wieder, Stand::Aktuell);
        Schliesse(wieder);
    }
}

// A stored value a hand or another version changed still opens the window.
TEST_P(ChartWindow, StoredRowsThatNameNoRowGiveTheFirstRow)
{
    Kreatoren();
    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        const QString key = QLatin1String(f.key);
        struct Case {
            const char* name;
            int slot;
            const char* gespeichert;
            int zeile;
        };
        // The categories of the created database: level 1 "Program 1",
        // level 2 "2" below it, whose level 3 holds four categories.
        const Case cases[] = {
            {"Art", 2, "99", 0},         {"Ersteller", 12, "abc", 0},   {"Ansicht", 1, "-1", -1},
            {"Kategorie(1)", 6, "1", 1}, {"Kategorie(2)", 7, "2.9", 2}, {"Kategorie(3)", 8, "-7", 0},
        };
        for (const Case& c : cases)
            Programm().VorEin().SetFensterWert(key, c.slot, QLatin1String(c.gespeichert));
        StatusGraph& w = f.instanz();
        for (const Case& c : cases)
            EXPECT_EQ(Popup(w, c.name)->ListIndex(), c.zeile) << c.name;
        // No view selected counts monthly.
        w.Aktualisiere();
        ErwarteStand(w, Stand::Aktuell);
        EXPECT_EQ(w.Anzeige()->Datensaetze()[0].werte.size(), 26u);
        Schliesse(w);
    }
}

TEST_P(ChartWindow, EachCategoryLevelListsTheChildrenOfTheOneAbove)
{
    Baum();
    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        StatusGraph& w = f.instanz();
        // Indexed by level, 1 to 5; index 0 stays unused.
        fw::PopupMenu* ebene[6] = {nullptr};
        for (int i = 1; i <= 5; ++i)
            ebene[i] = Popup(w, qPrintable(QStringLiteral("Kategorie(%1)").arg(i)));
        // A level's state is its rows together with whether it is enabled.
        auto zustand = [&](int i) { return std::make_pair(Rows(ebene[i]), ebene[i]->isEnabled()); };
        // An empty level shows only its empty row and is disabled.
        const auto leer = std::make_pair(QStringList{""}, false);

        EXPECT_EQ(zustand(1), std::make_pair(QStringList{"", "Alpha", "beta", "gamma"}, true));
        for (int i = 2; i <= 5; ++i)
            EXPECT_EQ(zustand(i), leer) << i;

        ebene[1]->SetListIndex(1);
        EXPECT_EQ(zustand(2), std::make_pair(QStringList{"", "a-1", "a-2", "a-3"}, true));
        // Row 3 is a-3, the only child of Alpha with children of its own.
        ebene[2]->SetListIndex(3);
        EXPECT_EQ(zustand(3), std::make_pair(QStringList{"", "a-3-1"}, true));
        ebene[3]->SetListIndex(1);
        ebene[4]->SetListIndex(1);
        EXPECT_EQ(zustand(5), std::make_pair(QStringList{"", "a-3-1-1-1"}, true));

        // Another top category keeps the row position on level 2 where the
        // new list has it.
        ebene[1]->SetListIndex(2);
        EXPECT_EQ(zustand(2), std::make_pair(QStringList{"", "b-1", "b-2", "b-3", "b-4"}, true));
        EXPECT_EQ(ebene[2]->ListIndex(), 3);
        EXPECT_EQ(zustand(3), leer) << "b-3 has no children";
        // gamma's list has only two rows, so row 3 does not exist in it and level 2 falls back to
        // row 0.
        ebene[1]->SetListIndex(3);
        EXPECT_EQ(zustand(2), std::make_pair(QStringList{"", "g-1"}, true));
        EXPECT_EQ(ebene[2]->ListIndex(), 0) << "a shorter list falls back to its empty row";

        // The empty row on level 2 empties the levels below.
        ebene[1]->SetListIndex(1);
        ebene[2]->SetListIndex(3);
        ebene[3]->SetListIndex(1);
        ebene[2]->SetListIndex(0);
        for (int i = 3; i <= 5; ++i)
            EXPECT_EQ(zustand(i), leer) << i;

        // A change on the last level runs one check; one on level 1 runs
        // one per level it rebuilt.
        ebene[2]->SetListIndex(3);
        ebene[3]->SetListIndex(1);
        ebene[4]->SetListIndex(1);
        // Pruefungen counts checks; a change on level 5 adds one.
        int vorher = w.Pruefungen();
        ebene[5]->SetListIndex(1);
        EXPECT_EQ(w.Pruefungen(), vorher + 1);
        vorher = w.Pruefungen();
        // A change on level 1 adds five, the number of category levels in this window.
        ebene[1]->SetListIndex(2);
        EXPECT_EQ(w.Pruefungen(), vorher + 5) << "each rebuilt level is chosen anew and checks";
        Schliesse(w);
    }
}

TEST_P(ChartWindow, TheStoredCategoryLevelsComeBackLevelByLevel)
{
    Baum();
    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        const QString key = QLatin1String(f.key);
        // Slots 6, 7 and 8 hold the rows of category levels 1 to 3: Alpha, a-3 and a-3-1. Each
        // level can be restored only after the level above it has built its list.
        Programm().VorEin().SetFensterWert(key, 6, QStringLiteral("1"));
        Programm().VorEin().SetFensterWert(key, 7, QStringLiteral("3"));
        Programm().VorEin().SetFensterWert(key, 8, QStringLiteral("1"));
        StatusGraph& w = f.instanz();
        EXPECT_EQ(Rows(Popup(w, "Kategorie(2)")), (QStringList{"", "a-1", "a-2", "a-3"}));
        EXPECT_EQ(Popup(w, "Kategorie(2)")->Text(), QStringLiteral("a-3"));
        EXPECT_EQ(Popup(w, "Kategorie(3)")->Text(), QStringLiteral("a-3-1"));
        // Level 4 is enabled because a-3-1 has a child.
        EXPECT_TRUE(Popup(w, "Kategorie(4)")->isEnabled());
        Schliesse(w);
    }
}

TEST_P(ChartWindow, ControlsFollowTheirTableAtEverySize)
{
    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        StatusGraph& w = f.instanz();
        EXPECT_EQ(testsupport::LayoutDifferences(w).join(QStringLiteral("; ")).toStdString(), "");
        QWidget* inhalt = w.Content();
        // The height the menu bar takes above the content; it is added to each requested height so
        // the content gets the size asked for.
        const int menue = w.height() - inhalt->height();

        // A height of 100 is below the minimum, so the content stays at its smallest size of 848
        // by 295.
        w.resize(848, 100 + menue);
        EXPECT_EQ(inhalt->size(), QSize(848, 295)) << "the smallest size";
        EXPECT_EQ(w.Anzeige()->height(), 175);
        EXPECT_EQ(testsupport::PlacedDifferences(w.Placed()).join(QStringLiteral("; ")).toStdString(), "");

        // At 1048 wide, Close sits 110 from the right edge, the chart spans the full width, and
        // the separator is one pixel wider still.
        w.resize(1048, 415 + menue);
        EXPECT_EQ(Control<QWidget>(w, QStringLiteral("Schliessen"))->x(), 938);
        EXPECT_EQ(w.Anzeige()->width(), 1048);
        EXPECT_EQ(Control<QWidget>(w, QStringLiteral("Trennlinie"))->width(), 1049);
        // The filters keep their left position whatever the width.
        EXPECT_EQ(Control<QWidget>(w, QStringLiteral("Ansicht"))->x(), 77) << "the filters stay";
        EXPECT_EQ(testsupport::PlacedDifferences(w.Placed()).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_EQ(inhalt->maximumSize(), QSize(32000, 32000));
        Schliesse(w);
    }
}

// The filter field of a status popup, by the popup's name.
qint64& StatusFeld(DBInterface::ProjektFilter& filter, const QString& popup)
{
    if (popup == QLatin1String("Implementiert"))
        return filter.implementiert;
    if (popup == QLatin1String("Dokumentiert"))
        return filter.dokumentiert;
    if (popup == QLatin1String("Getestet"))
        return filter.getestet;
    EXPECT_EQ(popup, QStringLiteral("Freigegeben"));
    return filter.freigegeben;
}

// Every variant counts its own date under its own status filters: each bar
// equals the count of that column for the period alone.
TEST_P(ChartWindow, EachChartCountsItsDateUnderItsFilters)
{
    Kreatoren();
    OhneKategorien();
    Kategorie("A", "Top", 1, "Alpha");
    Kategorie("B", "Top", 1, "beta");
    // Entries every six days over the 25 months; bit k of the number says
    // whether status date k is set, so every combination of states occurs.
    const QDate anfang(2023, 3, 1);
    // One entry every six days from the start date; with 160 entries they span beyond the 25
    // months the chart shows.
    for (int i = 0; i < 160; ++i) {
        const QDateTime tag(anfang.addDays(6 * i), QTime(9, 0));
        std::array<QVariant, 4> status;
        for (int k = 0; k < 4; ++k)
            status[size_t(k)] = (i >> k) & 1 ? QVariant(tag.addDays(k + 1)) : QVariant(KeinDatum());
        // Every fifth entry (i = 4, 9, ...) gets type 2 and creator Bert; all others get type 1
        // and Anna.
        const bool passend = i % 5 != 4;
        ChartTest::Eintrag(QStringLiteral("P%1").arg(i), passend ? 1 : 2,
                           passend ? QStringLiteral("E-Anna") : QStringLiteral("E-Bert"), tag, status,
                           {(i / 5) % 4 == 3 ? QStringLiteral("B") : QStringLiteral("A")});
    }

    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        StatusGraph& w = f.instanz();
        DBInterface::ProjektFilter filter;
        // The filter is built alongside the popups: type row 1, creator row 1 (Anna, the first
        // sorted name) and category row 1 (Alpha, number A).
        filter.art = 1;
        Popup(w, "Art")->SetListIndex(1);
        filter.ersteller = QStringLiteral("E-Anna");
        Popup(w, "Ersteller")->SetListIndex(1);
        filter.kategorien[0] = QStringLiteral("A");
        Popup(w, "Kategorie(1)")->SetListIndex(1);
        // Done, Open, Done, ... left to right.
        for (size_t k = 0; k < f.statusPopups.size(); ++k) {
            // Row 2 is Done and row 1 is Open, and the filter field takes the same number as the
            // row.
            const int zeile = k % 2 == 0 ? 2 : 1;
            Popup(w, f.statusPopups[k])->SetListIndex(zeile);
            StatusFeld(filter, QLatin1String(f.statusPopups[k])) = zeile;
        }
        w.Aktualisiere();

        const std::vector<double> werte = w.Anzeige()->Datensaetze()[0].werte;
        ASSERT_EQ(werte.size(), 26u);
        double summe = 0;
        // Bar 0 is the empty bar, so bar 1 stands for March 2023 and each later bar for the month
        // after.
        QDate monat(2023, 3, 1);
        for (size_t i = 1; i < werte.size(); ++i, monat = monat.addMonths(1)) {
            DBInterface::ProjektFilter einer = filter;
            // Each bar is compared with a count whose range runs from midnight on the month's
            // first day to midnight on its last day.
            einer.von = QDateTime(monat, QTime(0, 0));
            einer.bis = QDateTime(monat.addMonths(1).addDays(-1), QTime(0, 0));
            EXPECT_EQ(werte[i], double(testsupport::Anzahl(f.gezaehlt, einer)))
                << monat.toString(Qt::ISODate).toStdString();
            summe += werte[i];
        }
        EXPECT_GT(summe, 0) << "the filters leave entries to count";
        Schliesse(w);
    }
}

TEST_P(ChartWindow, TheBarsHaveTheColourOfTheirChart)
{
    // One entry with every date in the month before the current one.
    const QDateTime tag = Um(2025, 2, 10);
    ChartTest::Eintrag(QStringLiteral("P1"), 1, QStringLiteral("c1"), tag, {tag, tag, tag, tag});
    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        StatusGraph& w = f.instanz();
        w.Aktualisiere();
        const Balkendiagramm* chart = w.Anzeige();
        // Bar 24 is the last month, where the entry's dates fall.
        ASSERT_EQ(chart->Datensaetze()[0].werte[24], 1.0);
        const QImage bild = chart->Bild();
        const QRect balken = chart->BalkenRechteck(24);
        ASSERT_TRUE(balken.isValid());
        EXPECT_EQ(bild.pixelColor(balken.center()), f.farbe);
        Schliesse(w);
    }
}

// Each chart is a window of its own: closing one touches nothing of the
// others.
TEST_P(ChartWindow, ClosingOneChartLeavesTheOthersAlone)
{
    // All five charts are opened first, then closed one at a time in table order.
    for (const Fenster& f : Alle())
        f.instanz();
    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        const QString key = QLatin1String(f.key);
        // Type row 2 is stored as "2" in slot 2 when the chart closes.
        Popup(*f.offen(), "Art")->SetListIndex(2);
        Schliesse(*f.offen());
        EXPECT_FALSE(Programm().VorEin().IstOffen(key));
        // The charts closed before this one still hold their "2".
        for (const Fenster& anderer : Alle()) {
            if (&anderer == &f)
                break;
            QString wert;
            Programm().VorEin().GetFensterWert(QLatin1String(anderer.key), 2, wert);
            EXPECT_EQ(wert, QStringLiteral("2")) << anderer.key;
        }
        // The charts after this one are still open and have written nothing to slot 2 yet; walking
        // by pointer relies on Alle always returning the same vector.
        for (const Fenster* anderer = &f + 1; anderer != Alle().data() + Alle().size(); ++anderer) {
            EXPECT_NE(anderer->offen(), nullptr) << anderer->key;
            EXPECT_TRUE(Programm().VorEin().IstOffen(QLatin1String(anderer->key))) << anderer->key;
            QString wert;
            EXPECT_FALSE(Programm().VorEin().GetFensterWert(QLatin1String(anderer->key), 2, wert)) << anderer->key;
        }
    }
}

// The Graphic menu, the refresh broadcast and the close-all reach a chart
// through its instance: an open chart is only shown, a closed one is made
// and computed once, and neither the broadcast nor the close-all ever makes
// one, whatever the stored open flag says.
TEST_P(ChartWindow, TheApplicationOpensRefreshesAndClosesAChartThroughItsInstance)
{
    app anwendung;
    const QDateTime tag = Um(2025, 2, 10);
    for (const Fenster& f : Alle()) {
        SCOPED_TRACE(f.key);
        const QString key = QLatin1String(f.key);
        ASSERT_EQ(f.offen(), nullptr);
        // A stale open flag, which neither the broadcast nor the close-all may take as a reason to
        // make the window.
        Programm().VorEin().SetOffen(key); // left over from an earlier run
        anwendung.Aktualisieren();
        anwendung.FensterSchliessen();
        EXPECT_EQ(f.offen(), nullptr) << "neither makes a window";

        // ZeigeGraph makes the chart and computes it once.
        anwendung.ZeigeGraph(key);
        StatusGraph* w = f.offen();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->Anzeige()->Datensaetze().size(), 1u) << "computed when made";
        Popup(*w, "Art")->SetListIndex(1);
        const quint64 anweisungen = Db().StatementCount();
        // Showing an open chart again sends no query and keeps the filter changed on screen, so
        // the chart stays outdated.
        anwendung.ZeigeGraph(key);
        EXPECT_EQ(f.offen(), w);
        EXPECT_EQ(Db().StatementCount(), anweisungen) << "an open chart is only shown";
        ErwarteStand(*w, Stand::Veraltet);

        // The broadcast recounts the open chart with the filters on screen.
        Popup(*w, "Art")->SetListIndex(0);
        ChartTest::Eintrag(QStringLiteral("P-") + key, 1, QStringLiteral("c1"), tag, {tag, tag, tag, tag});
        anwendung.Aktualisieren();
        EXPECT_EQ(w->Anzeige()->Datensaetze()[0].werte[24], 1.0);

        // The close-all closes the chart and clears its open flag once the deferred deletion has
        // run.
        anwendung.FensterSchliessen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(f.offen(), nullptr);
        EXPECT_FALSE(Programm().VorEin().IstOffen(key));
        // Removes all entries, so the next chart's counts start from nothing.
        Db().SQLExecute(QStringLiteral("delete from Projekte"));
    }
}

// Instantiates this fixture's parameterized tests through the project's macro.
ZOLVO_BEIDE_DATENBANKEN(ChartWindow);

} // namespace
