// The status chart window: its controls, its refresh and refresh hint, its
// stored filters, its category levels and its layout, for each chart.

#include "ChartFixture.h"

#include "charts/Balkendiagramm.h"
#include "charts/ErstelltGraph.h"
#include "db/Voreinstellungen.h"
#include "platform/PopupMenu.h"
#include "support/WindowShots.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using charttest::ChartTest;

// One chart window as the tests reach it.
struct Fenster {
    const char* key;
    const char* titel;
    std::function<StatusGraph&()> instanz;
    std::function<StatusGraph*()> offen;
    // The captions of the status filters, left to right, and their slots.
    QStringList statusTexte;
    std::set<int> plaetze; // every window value slot the window writes
};

const std::vector<Fenster>& Alle()
{
    static const std::vector<Fenster> alle{
        {"ErstelltGraph",
         "Created",
         []() -> StatusGraph& { return ErstelltGraph::Instance(); },
         []() -> StatusGraph* { return ErstelltGraph::IfOpen(); },
         {"Implemented:", "Documented:", "Tested:", "Released:"},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13}},
    };
    return alle;
}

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

QStringList Rows(const fw::PopupMenu* popup)
{
    QStringList rows;
    for (int i = 0; i < popup->ListCount(); ++i)
        rows << popup->List(i);
    return rows;
}

// Update, Close and the hint: the chart is current or outdated.
enum class Stand { Aktuell, Veraltet };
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
    void TearDown() override
    {
        for (const Fenster& f : Alle()) {
            if (StatusGraph* w = f.offen())
                Schliesse(*w);
        }
        ChartTest::TearDown();
    }

    void Kreatoren()
    {
        for (const char* name : {"Dora", "Bert", "Anna", "Carl"})
            Ersteller(QStringLiteral("E-") + QLatin1String(name), QLatin1String(name));
    }

    // Top categories Alpha (three children), beta (four) and gamma (one);
    // the third child of Alpha has a line of children down to level 5.
    void Baum()
    {
        OhneKategorien();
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
        for (const char* name : {"ImplementiertText", "DokumentiertText", "GetestetText", "FreigegebenText"}) {
            if (auto* label = w.findChild<QLabel*>(QLatin1String(name)))
                labels << label;
        }
        std::sort(labels.begin(), labels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        QStringList texte;
        for (QLabel* label : labels) {
            texte << label->text();
            QString popupName = label->objectName();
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
        EXPECT_EQ(chart->Datensaetze()[0].werte, std::vector<double>(26, 0.0)) << "25 months of nothing";
        ASSERT_EQ(chart->Labels().size(), 26);
        EXPECT_EQ(chart->Labels().front(), QString());
        EXPECT_EQ(chart->Labels().back(), QStringLiteral("03"));
        EXPECT_TRUE(Control<QWidget>(w, QStringLiteral("InArbeit"))->isHidden()) << "the wheel is gone";
        ErwarteStand(w, Stand::Aktuell);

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

        const quint64 anweisungen = Db().StatementCount();
        fw::PopupMenu* art = Popup(w, "Art");
        art->SetListIndex(1);
        ErwarteStand(w, Stand::Veraltet);
        art->SetListIndex(0);
        ErwarteStand(w, Stand::Aktuell);
        EXPECT_EQ(Db().StatementCount(), anweisungen) << "no query for a filter change";

        // Every filter popup counts, the view and the category levels too.
        for (const char* name : {"Ansicht", "Art"}) {
            Popup(w, name)->SetListIndex(1);
            ErwarteStand(w, Stand::Veraltet);
            Popup(w, name)->SetListIndex(0);
        }
        Popup(w, "Ersteller")->SetListIndex(2);
        ErwarteStand(w, Stand::Veraltet);
        Popup(w, "Ersteller")->SetListIndex(0);
        Popup(w, "Kategorie(1)")->SetListIndex(1);
        ErwarteStand(w, Stand::Veraltet);
        Popup(w, "Kategorie(1)")->SetListIndex(0);
        ErwarteStand(w, Stand::Aktuell);

        // Update takes the changed filters as the chart's.
        Popup(w, "Ansicht")->SetListIndex(1);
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
        StatusGraph& w = f.instanz();
        EXPECT_TRUE(Programm().VorEin().IstOffen(key));
        Popup(w, "Ansicht")->SetListIndex(1);
        fw::PopupMenu* ersteller = Popup(w, "Ersteller");
        ASSERT_EQ(Rows(ersteller), (QStringList{"", "Anna", "Bert", "Carl", "Dora", "New 1", "New 2"}));
        ersteller->SetListIndex(3);
        // Closed while the hint shows: the rows on screen are stored.
        Schliesse(w);

        EXPECT_FALSE(Programm().VorEin().IstOffen(key));
        std::set<int> geschrieben;
        for (int slot = 0; slot <= 14; ++slot) {
            QString wert;
            if (Programm().VorEin().GetFensterWert(key, slot, wert))
                geschrieben.insert(slot);
        }
        EXPECT_EQ(geschrieben, f.plaetze);
        QString wert;
        Programm().VorEin().GetFensterWert(key, 1, wert);
        EXPECT_EQ(wert, QStringLiteral("1"));
        Programm().VorEin().GetFensterWert(key, 12, wert);
        EXPECT_EQ(wert, QStringLiteral("3"));
        Programm().VorEin().GetFensterWert(key, 2, wert);
        EXPECT_EQ(wert, QStringLiteral("0"));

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
        fw::PopupMenu* ebene[6] = {nullptr};
        for (int i = 1; i <= 5; ++i)
            ebene[i] = Popup(w, qPrintable(QStringLiteral("Kategorie(%1)").arg(i)));
        auto zustand = [&](int i) { return std::make_pair(Rows(ebene[i]), ebene[i]->isEnabled()); };
        const auto leer = std::make_pair(QStringList{""}, false);

        EXPECT_EQ(zustand(1), std::make_pair(QStringList{"", "Alpha", "beta", "gamma"}, true));
        for (int i = 2; i <= 5; ++i)
            EXPECT_EQ(zustand(i), leer) << i;

        ebene[1]->SetListIndex(1);
        EXPECT_EQ(zustand(2), std::make_pair(QStringList{"", "a-1", "a-2", "a-3"}, true));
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
        int vorher = w.Pruefungen();
        ebene[5]->SetListIndex(1);
        EXPECT_EQ(w.Pruefungen(), vorher + 1);
        vorher = w.Pruefungen();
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
        Programm().VorEin().SetFensterWert(key, 6, QStringLiteral("1"));
        Programm().VorEin().SetFensterWert(key, 7, QStringLiteral("3"));
        Programm().VorEin().SetFensterWert(key, 8, QStringLiteral("1"));
        StatusGraph& w = f.instanz();
        EXPECT_EQ(Rows(Popup(w, "Kategorie(2)")), (QStringList{"", "a-1", "a-2", "a-3"}));
        EXPECT_EQ(Popup(w, "Kategorie(2)")->Text(), QStringLiteral("a-3"));
        EXPECT_EQ(Popup(w, "Kategorie(3)")->Text(), QStringLiteral("a-3-1"));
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
        const int menue = w.height() - inhalt->height();

        w.resize(848, 100 + menue);
        EXPECT_EQ(inhalt->size(), QSize(848, 295)) << "the smallest size";
        EXPECT_EQ(w.Anzeige()->height(), 175);
        EXPECT_EQ(testsupport::PlacedDifferences(w.Placed()).join(QStringLiteral("; ")).toStdString(), "");

        w.resize(1048, 415 + menue);
        EXPECT_EQ(Control<QWidget>(w, QStringLiteral("Schliessen"))->x(), 938);
        EXPECT_EQ(w.Anzeige()->width(), 1048);
        EXPECT_EQ(Control<QWidget>(w, QStringLiteral("Trennlinie"))->width(), 1049);
        EXPECT_EQ(Control<QWidget>(w, QStringLiteral("Ansicht"))->x(), 77) << "the filters stay";
        EXPECT_EQ(testsupport::PlacedDifferences(w.Placed()).join(QStringLiteral("; ")).toStdString(), "");
        EXPECT_EQ(inhalt->maximumSize(), QSize(32000, 32000));
        Schliesse(w);
    }
}

ZOLVO_BEIDE_DATENBANKEN(ChartWindow);

} // namespace
