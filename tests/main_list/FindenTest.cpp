// Find and find next over the cells of a list: one table of searches, and the
// dialog that starts them.

#include "main_list/Finden.h"
#include "main_list/ErneutFinden.h"
#include "platform/application/Application.h"
#include "platform/controls/ListBox.h"
#include "support/ScriptedSeam.h"
#include "support/WindowShots.h"

#include <QTimer>

#include <gtest/gtest.h>

// Lets gtest print a failing QString as quoted UTF-8 text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A list like the main list: 14 columns and the ID in cell 14.
void Fuelle(fw::ListBox& liste, const std::vector<std::vector<std::pair<int, QString>>>& zeilen)
{
    // Every row gets 14 cells plus the ID, so it has one cell more than the list has columns.
    liste.SetColumnCount(14);
    liste.SetMultipleSelection(true);
    QStringList ueberschriften;
    for (int c = 0; c < 14; ++c)
        ueberschriften << QStringLiteral("H%1").arg(c);
    liste.SetHeadings(ueberschriften);
    for (std::size_t r = 0; r < zeilen.size(); ++r) {
        // Cells not named in the row's pairs stay empty.
        QStringList zellen(14);
        for (const auto& [spalte, text] : zeilen[r])
            zellen[spalte] = text;
        zellen << QStringLiteral("id-%1").arg(r);
        liste.AddRow(zellen);
    }
}

// One call to ErneutFinden::ErneutFinden. Its parameters read column choice, comparison, stored
// row, mark flag, then the text. The result gives back the same fields with the hit's row, or -1,
// and the text in upper case.
struct Schritt {
    QString params;
    QString ergebnis;
    int ausgewaehlt; // the list's selected row afterwards
    int beeps;       // beeps of this call
};

// A list's rows as column/text pairs, the selection to start from, and the calls made one after
// another on that list.
struct Fall {
    const char* name;
    std::vector<std::vector<std::pair<int, QString>>> zeilen;
    int vorher; // selected row before the first call
    std::vector<Schritt> schritte;
};

// In the "hit, end, hit again" case the search for alpha from -1 finds row 1. From row 1 nothing
// lies below, so the call beeps and returns -1. The next call starts from the top again and finds
// row 1.
TEST(ErneutFinden, SearchesBelowTheStoredRowAndWrapsAfterABeep)
{
    const std::vector<std::vector<std::pair<int, QString>>> drei{
        {{12, "Gamma"}}, {{12, "Alpha beta"}, {5, "Error"}}, {{12, "delta"}, {0, "ab"}}};
    const std::vector<std::vector<std::pair<int, QString>>> foo{{{12, "ab"}}, {{12, "Foo Bar"}}};
    // Comparison 0 needs the whole cell, 1 a part of it, 2 its start and 3 its end. A field that
    // is no number counts 0, so "x,1,y,…" searches all columns below row 0.
    const Fall faelle[] = {
        {"empty string", drei, 2, {{"", "", 2, 1}}},
        {"hit, end, hit again",
         drei,
         -1,
         {{"0,1,-1,1,alpha", "0,1,1,1,ALPHA", 1, 0},
          {"0,1,1,1,ALPHA", "0,1,-1,1,ALPHA", 1, 1},
          {"0,1,-1,1,ALPHA", "0,1,1,1,ALPHA", 1, 0}}},
        {"text with a comma", {{{13, "x"}}, {{13, "say a,b twice"}}}, -1, {{"0,1,-1,1,a,b", "0,1,1,1,A,B", 1, 0}}},
        {"stored row beyond the list", drei, 0, {{"0,1,7,1,gamma", "0,1,-1,1,GAMMA", 0, 1}}},
        {"column choice 14 is column 12",
         drei,
         -1,
         {{"14,1,-1,1,delta", "14,1,2,1,DELTA", 2, 0}, {"14,1,-1,1,error", "14,1,-1,1,ERROR", 2, 1}}},
        {"a column beyond the columns, the ID cell", drei, -1, {{"16,1,-1,1,id-1", "16,1,-1,1,ID-1", -1, 1}}},
        {"a field that is no number counts 0", drei, -1, {{"x,1,y,1,error", "0,1,1,1,ERROR", 1, 0}}},
        {"is like needs the whole text",
         foo,
         -1,
         {{"0,0,-1,1,foo", "0,0,-1,1,FOO", -1, 1}, {"0,0,-1,1,foo bar", "0,0,1,1,FOO BAR", 1, 0}}},
        {"contains", foo, -1, {{"0,1,-1,1,o b", "0,1,1,1,O B", 1, 0}}},
        {"starts with", foo, -1, {{"0,2,-1,1,a", "0,2,0,1,A", 0, 0}, {"0,2,0,1,bar", "0,2,-1,1,BAR", 0, 1}}},
        {"ends with", foo, -1, {{"0,3,-1,1,B", "0,3,0,1,B", 0, 0}, {"0,3,0,1,bar", "0,3,1,1,BAR", 1, 0}}},
        {"a text longer than the cell", foo, -1, {{"0,3,-1,1,xab", "0,3,-1,1,XAB", -1, 1}}},
        {"an unknown comparison", foo, -1, {{"0,7,-1,1,ab", "0,7,-1,1,AB", -1, 1}}},
        {"outside ASCII", {{{12, "plain"}}, {{13, "Stadt Łódź"}}}, -1, {{"0,1,-1,1,łódź", "0,1,1,1,ŁÓDŹ", 1, 0}}},
        {"without the mark flag", drei, -1, {{"0,1,-1,0,delta", "0,1,2,0,DELTA", -1, 0}}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Each case gets a seam and a list of its own, so beeps and selections do not carry over.
        testsupport::SeamScope seam;
        fw::ListBox liste;
        Fuelle(liste, fall.zeilen);
        liste.SetListIndex(fall.vorher);
        for (const Schritt& s : fall.schritte) {
            SCOPED_TRACE(s.params.toStdString());
            // The seam counts beeps over the whole case, so each step compares against the count
            // before its call.
            const int vorher = int(seam->shown.count(QStringLiteral("beep")));
            EXPECT_EQ(ErneutFinden::ErneutFinden(&liste, s.params), s.ergebnis);
            EXPECT_EQ(liste.ListIndex(), s.ausgewaehlt);
            EXPECT_EQ(seam->shown.count(QStringLiteral("beep")) - vorher, s.beeps);
        }
    }
}

class FindenTest : public ::testing::Test {
protected:
    // Runs the dialog; the step acts inside the modal run.
    QString Lauf(fw::ListBox& liste, const std::function<void(Finden&)>& schritt)
    {
        // SetzeWert fills the popups from the list's headings.
        Finden dialog;
        dialog.SetzeWert(&liste, true);
        // The step is posted to the event loop, so it runs only once ExecModal has shown the
        // dialog and started waiting.
        QTimer::singleShot(0, &dialog, [&] { schritt(dialog); });
        fw::ExecModal(dialog);
        EXPECT_FALSE(dialog.isVisible());
        // Gives the parameters of the search made. The tests expect an empty string after Cancel
        // or a miss.
        return dialog.GetWert();
    }

    testsupport::SeamScope seam_;
};

TEST_F(FindenTest, PopupsAndTheFindButtonFollowTheText)
{
    fw::ListBox liste;
    Fuelle(liste, {{{0, "x"}}});
    Finden dialog;
    dialog.SetzeWert(&liste, true);
    fw::PopupMenu* spalte = dialog.Spalte();
    // The column popup holds "All Columns", a separator, then one row per heading. Choice i for i
    // ≥ 2 stands for column i − 2, and 2 + 14 = 16 rows.
    ASSERT_EQ(spalte->ListCount(), 16);
    EXPECT_EQ(spalte->List(0), QStringLiteral("All Columns"));
    EXPECT_TRUE(spalte->IsSeparator(1));
    EXPECT_EQ(spalte->List(2), QStringLiteral("H0"));
    EXPECT_EQ(spalte->List(15), QStringLiteral("H13"));
    EXPECT_EQ(spalte->ListIndex(), 0);
    fw::PopupMenu* vergleich = dialog.Vergleich();
    ASSERT_EQ(vergleich->ListCount(), 4);
    EXPECT_EQ(vergleich->List(0), QStringLiteral("is like"));
    EXPECT_EQ(vergleich->List(3), QStringLiteral("ends with"));
    // The comparison popup starts on its second row, the one between "is like" and "ends with".
    EXPECT_EQ(vergleich->ListIndex(), 1);

    // The find button is enabled only while the text is not empty.
    EXPECT_FALSE(dialog.OK()->isEnabled());
    dialog.Text()->setText(QStringLiteral("a"));
    EXPECT_TRUE(dialog.OK()->isEnabled());
    dialog.Text()->clear();
    EXPECT_FALSE(dialog.OK()->isEnabled());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Find"));
    EXPECT_TRUE(testsupport::LayoutDifferences(dialog).isEmpty());
}

TEST_F(FindenTest, AFindOverAllColumnsSelectsTheTopmostRow)
{
    fw::ListBox liste;
    std::vector<std::vector<std::pair<int, QString>>> zeilen(8);
    zeilen[5] = {{13, "zz last column"}};
    zeilen[7] = {{0, "zz first column"}};
    Fuelle(liste, zeilen);
    // Row 5 holds the text in its last column and row 7 in its first. Row 5 is chosen, so rows are
    // searched top down and row order goes before column order.
    const QString wert = Lauf(liste, [](Finden& d) {
        d.Text()->setText(QStringLiteral("Zz"));
        d.OK()->click();
    });
    // Unlike ErneutFinden's result, the dialog's value keeps the text as typed.
    EXPECT_EQ(wert, QStringLiteral("0,1,5,1,Zz"));
    EXPECT_EQ(liste.ListIndex(), 5);
    EXPECT_TRUE(seam_->shown.isEmpty());
}

TEST_F(FindenTest, CancelAndAMissGiveNothingToContinue)
{
    fw::ListBox liste;
    Fuelle(liste, {{{0, "alpha"}}, {{3, "beta"}}});
    liste.SetListIndex(1);
    EXPECT_EQ(Lauf(liste,
                   [](Finden& d) {
                       d.Text()->setText(QStringLiteral("alpha"));
                       // Cancel runs no search, so the selection stays on row 1.
                       d.Abbrechen()->click();
                   }),
              QString());
    EXPECT_EQ(liste.ListIndex(), 1);
    // A single column passes over rows that match elsewhere.
    EXPECT_EQ(Lauf(liste,
                   [](Finden& d) {
                       d.Spalte()->SetListIndex(3); // column 1
                       d.Text()->setText(QStringLiteral("alpha"));
                       d.OK()->click();
                   }),
              QString());
    // A miss beeps once and shows nothing else.
    EXPECT_EQ(seam_->shown, QStringList{QStringLiteral("beep")});
    EXPECT_EQ(liste.ListIndex(), 1);
}

} // namespace
