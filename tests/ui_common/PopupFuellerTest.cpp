/*
 * Tests the Hilfsroutinen fillers that build the rows of popups and bevel buttons: font names from
 * the cache in GlobaleDaten::SchriftArten, the fixed font sizes, creators from Ersteller, and
 * categories from Kategorien, one level at a time. Popup fillers replace the popup's rows and then
 * choose a row, while bevel fillers append to the rows already there. The tests read the results
 * back through Rows and the fixtures' Tags helpers. The database tests are parameterized and
 * instantiated by ZOLVO_BEIDE_DATENBANKEN. Each empties its table in SetUp, adds its own rows, and
 * also checks that a failing query throws fw::DatabaseError to the caller.
 */
#include "ui_common/PopupFueller.h"
#include "db/DBSchema.h"
#include "foundation/GlobaleDaten.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/PopupMenu.h"
#include "support/ProgramScope.h"
#include "support/ScriptedSeam.h"
#include "support/TestZeilen.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Reduces a popup to its row texts, with a separator shown as "-", so that the expected lists show
// where the separators fall.
QStringList Rows(const fw::PopupMenu& pop)
{
    QStringList rows;
    for (int i = 0; i < pop.ListCount(); ++i)
        rows << (pop.IsSeparator(i) ? QStringLiteral("-") : pop.List(i));
    return rows;
}

// The twelve sizes every size filler offers, in this order. Popups that have a System row put
// "System" and a separator in front of them.
const QStringList kSizes = {"9", "10", "11", "12", "13", "14", "16", "18", "24", "36", "48", "72"};

class FontFillerTest : public ::testing::Test {
protected:
    testsupport::ProgramScope programm_;
};

TEST_F(FontFillerTest, TheFirstFillerGathersTheInstalledFontsSorted)
{
    // Clearing the cache makes this filler the first one, so it has to query the installed fonts
    // itself.
    GlobaleDaten::SchriftArten.clear();
    fw::BevelButton bevel;
    Hilfsroutinen::ErstelleBevelSchriftArten(&bevel);
    // The cache must equal Qt's font families sorted without regard to case.
    QStringList expected = QFontDatabase::families();
    expected.sort(Qt::CaseInsensitive);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(GlobaleDaten::SchriftArten, expected);
    ASSERT_EQ(bevel.MenuCount(), expected.size());
    EXPECT_EQ(bevel.MenuRow(0), expected.first());
    // Requires DejaVu Sans to be installed on the machine that runs the test.
    EXPECT_TRUE(GlobaleDaten::SchriftArten.contains("DejaVu Sans"));
}

TEST_F(FontFillerTest, LaterFillersReuseTheCacheUnchanged)
{
    // The cache is deliberately unsorted, which shows that later fillers use it as it stands and
    // do not sort it again.
    GlobaleDaten::SchriftArten = {"Zeta Sans", "Alpha Serif"}; // as a filler left it
    fw::PopupMenu pop;
    // The name is matched without regard to case. Font rows start after System and the separator,
    // so Alpha Serif, the second cached font, lands on row 3.
    Hilfsroutinen::ErstellePopSchriftArten(&pop, "alpha serif");
    EXPECT_EQ(Rows(pop), QStringList({"System", "-", "Zeta Sans", "Alpha Serif"}));
    EXPECT_EQ(pop.ListIndex(), 3);

    fw::BevelButton bevel;
    // This row is kept, because bevel fillers append rather than replace.
    bevel.AddRow("kept");
    Hilfsroutinen::ErstelleBevelSchriftArten(&bevel);
    Hilfsroutinen::ErstelleBevelSchriftArten(&bevel); // a second call appends again
    // One kept row plus two fonts from each of the two calls gives 5 rows.
    EXPECT_EQ(bevel.MenuCount(), 5);
    EXPECT_EQ(bevel.MenuRow(1), "Zeta Sans");
    EXPECT_EQ(bevel.MenuRow(4), "Alpha Serif");
    // After filling, no row of the bevel is chosen.
    EXPECT_EQ(bevel.MenuValue(), -1);
    EXPECT_EQ(GlobaleDaten::SchriftArten, QStringList({"Zeta Sans", "Alpha Serif"}));
}

TEST_F(FontFillerTest, FontPopupSelectsTheFontElseSystem)
{
    // With System and the separator first, Courier is row 2, Helvetica row 3 and Times row 4, for
    // 5 rows in all.
    GlobaleDaten::SchriftArten = {"Courier", "Helvetica", "Times"};
    struct Case {
        QString font;
        int index;
    };
    // An unknown name, the empty name and "SYSTEM" all end on row 0, the System row.
    const Case cases[] = {{"Helvetica", 3}, {"times", 4}, {"Not Installed", 0}, {"SYSTEM", 0}, {"", 0}};
    fw::PopupMenu pop;
    for (const Case& c : cases) {
        // Choosing row 3 beforehand shows that the filler sets the selection rather than keeping
        // the old one.
        pop.SetListIndex(3);
        Hilfsroutinen::ErstellePopSchriftArten(&pop, c.font);
        EXPECT_EQ(pop.ListIndex(), c.index) << c.font.toStdString();
        // Refilling the same popup replaces its rows, so the count stays at 5.
        EXPECT_EQ(pop.ListCount(), 5);
    }
}

TEST(SizeFillerTest, SizePopupSelectsTheSizeElseItsDefaultRow)
{
    struct Case {
        qint64 size;
        bool withSystem;
        QString selected;
        int index;
    };
    // Without the two leading rows, 9 is row 0, 12 is row 3 and 72 is row 11. With them every row
    // moves down 2, so 72 becomes 13 and 9 becomes 2. A size that is not listed, such as 0 or 15,
    // chooses row 0 ("System") when that row exists, and "11" at row 2 when it does not.
    const Case cases[] = {
        {0, true, "System", 0}, {15, false, "11", 2}, {15, true, "System", 0}, {72, false, "72", 11},
        {72, true, "72", 13},   {9, true, "9", 2},    {12, false, "12", 3},
    };
    fw::PopupMenu pop;
    for (const Case& c : cases) {
        Hilfsroutinen::ErstellePopSchriftGroessen(&pop, c.size, c.withSystem);
        // Every call rebuilds the whole list, whatever the previous case left in the popup.
        EXPECT_EQ(Rows(pop), c.withSystem ? QStringList({"System", "-"}) + kSizes : kSizes);
        EXPECT_EQ(pop.ListIndex(), c.index) << c.size << " " << c.withSystem;
        EXPECT_EQ(pop.Text(), c.selected);
    }
}

TEST(SizeFillerTest, BevelSizesAreAppended)
{
    fw::BevelButton bevel;
    Hilfsroutinen::ErstelleBevelSchriftGroessen(&bevel);
    // The second call appends a second full list: 24 rows that run through the 12 sizes twice.
    Hilfsroutinen::ErstelleBevelSchriftGroessen(&bevel);
    ASSERT_EQ(bevel.MenuCount(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(bevel.MenuRow(i), kSizes[i % 12]);
}

TEST(ResMenueAendernTest, HasItsDefault)
{
    // The text of the change entry that ends the creator popup in the cases below.
    EXPECT_EQ(Hilfsroutinen::ResMenueAendern(), "Change menu");
}

// A database made by the program's own creation code, holding only the
// creators a test puts in.
class CreatorPopupTest : public testsupport::ProgrammTest {
protected:
    void SetUp() override
    {
        ProgrammTest::SetUp();
        // This has to run after the base SetUp, which opens the database it deletes from.
        GlobaleDaten::Datenbank->SQLExecute("delete from Ersteller");
    }
    void Creator(const QString& id, const QString& name)
    {
        fw::DatabaseRecord r;
        r.SetText("ID", id);
        r.SetText("Name", name);
        GlobaleDaten::Datenbank->InsertRecord("Ersteller", r);
    }
    void ThreeCreators()
    {
        // Name order (Adams, Miller, O'Neil) differs from ID order, one ID contains a letter, and
        // one name contains an apostrophe.
        Creator("2", "Miller");
        Creator("x7", "O'Neil");
        Creator("10", "Adams");
    }
    static QStringList Tags(const fw::PopupMenu& pop)
    {
        QStringList tags;
        for (int i = 0; i < pop.ListCount(); ++i)
            tags << (pop.RowTag(i).isValid() ? pop.RowTag(i).toString() : QStringLiteral("<none>"));
        return tags;
    }

    testsupport::SeamScope seam;
};

TEST_P(CreatorPopupTest, RowsAndTagsFollowTheFlags)
{
    ThreeCreators();
    struct Case {
        const char* name;
        bool change, empty;
        QStringList rows, tags;
    };
    // Creators are sorted by name and tagged with their IDs. The empty flag puts a row tagged ""
    // first. The change flag adds a separator and "Change menu" after the creators, both without a
    // tag.
    const Case cases[] = {
        {"main list: change entry and empty row",
         true,
         true,
         {"", "Adams", "Miller", "O'Neil", "-", "Change menu"},
         {"", "10", "2", "x7", "<none>", "<none>"}},
        {"entry editor: change entry only",
         true,
         false,
         {"Adams", "Miller", "O'Neil", "-", "Change menu"},
         {"10", "2", "x7", "<none>", "<none>"}},
        {"charts: empty row only", false, true, {"", "Adams", "Miller", "O'Neil"}, {"", "10", "2", "x7"}},
        {"neither", false, false, {"Adams", "Miller", "O'Neil"}, {"10", "2", "x7"}},
    };
    fw::PopupMenu pop;
    // A stale row, which must be gone after every fill, so the filler clears the popup first.
    pop.AddRow("old row");
    for (const Case& c : cases) {
        Hilfsroutinen::ErstellePopErstellerTexte(&pop, c.change, c.empty);
        EXPECT_EQ(Rows(pop), c.rows) << c.name;
        EXPECT_EQ(Tags(pop), c.tags) << c.name;
        // Row 0 is chosen whichever row it is: the empty row or the first creator.
        EXPECT_EQ(pop.ListIndex(), 0) << c.name;
    }
}

TEST_P(CreatorPopupTest, WithoutCreators)
{
    fw::PopupMenu pop;
    Hilfsroutinen::ErstellePopErstellerTexte(&pop, true, false);
    EXPECT_EQ(pop.ListCount(), 0); // no separator and no change entry alone
    // A popup with no rows has nothing to select, so its index is -1.
    EXPECT_EQ(pop.ListIndex(), -1);

    Hilfsroutinen::ErstellePopErstellerTexte(&pop, true, true);
    // With the empty row present, the separator and the change entry follow it.
    EXPECT_EQ(Rows(pop), QStringList({"", "-", "Change menu"}));
    EXPECT_EQ(pop.ListIndex(), 0);
}

TEST_P(CreatorPopupTest, SetzeErstellerPopSelectsByTag)
{
    ThreeCreators();
    fw::PopupMenu pop;
    Hilfsroutinen::ErstellePopErstellerTexte(&pop, true, false);
    struct Case {
        QString id;
        int index; // from row 0
    };
    // The popup has no empty row, so Adams is row 0, Miller (ID "2") is row 1 and O'Neil (ID "x7")
    // is row 2. Each case that expects row 0 holds whether the setter chooses row 0 or leaves the
    // selection where it was.
    const Case cases[] = {
        {"2", 1},
        {"X7", 2}, // without regard to case
        {"unknown", 0},
        {"", 0}, // neither the separator nor "Change menu" is a creator
    };
    for (const Case& c : cases) {
        pop.SetListIndex(0);
        Hilfsroutinen::SetzeErstellerPop(&pop, c.id);
        EXPECT_EQ(pop.ListIndex(), c.index) << c.id.toStdString();
    }

    Hilfsroutinen::ErstellePopErstellerTexte(&pop, true, true);
    // Starting from row 2, the empty ID finds the tag "" on the empty row at row 0.
    pop.SetListIndex(2);
    Hilfsroutinen::SetzeErstellerPop(&pop, "");
    EXPECT_EQ(pop.ListIndex(), 0); // the empty row
}

TEST_P(CreatorPopupTest, AQueryErrorReachesTheCallerWithThePopupEmptied)
{
    // Without its table, the creator query fails.
    GlobaleDaten::Datenbank->SQLExecute("drop table Ersteller");
    fw::PopupMenu pop;
    pop.AddRow("old row");
    EXPECT_THROW(Hilfsroutinen::ErstellePopErstellerTexte(&pop, true, true), fw::DatabaseError);
    // The old row is gone even though the fill threw.
    EXPECT_EQ(pop.ListCount(), 0);
}

// Instantiates every TEST_P of CreatorPopupTest with the macro's parameters.
ZOLVO_BEIDE_DATENBANKEN(CreatorPopupTest);

// The categories a test puts in, over a database made by the program's own
// creation code.
class CategoryPopupTest : public testsupport::ProgrammTest {
protected:
    void SetUp() override
    {
        ProgrammTest::SetUp();
        GlobaleDaten::Datenbank->SQLExecute("delete from Kategorien");
        // Level 1: Software and hardware; level 2 below hardware only.
        Category("7", "Top", 1, "software");
        Category("3", "Top", 1, "Hardware");
        Category("31", "3", 2, "Printer");
        Category("32", "3", 2, "monitor");
        Category("33", "3", 2, "Keyboard");
    }
    // Writes one category whose id is "K" followed by its number. Rows on level 1 name "Top" as
    // their mother, and rows on level 2 name "3".
    void Category(const QString& nummer, const QString& mutter, int ebene, const QString& wert)
    {
        testzeilen::Schreibe(
            *GlobaleDaten::Datenbank,
            testzeilen::Kategorie{
                .id = "K" + nummer, .nummer = nummer, .motherNummer = mutter, .ebene = ebene, .wert = wert});
    }
    // Unlike the creator fixture's Tags, this writes a row without a tag as the empty string that
    // toString gives for an invalid variant.
    static QStringList Tags(const fw::PopupMenu& pop)
    {
        QStringList tags;
        for (int i = 0; i < pop.ListCount(); ++i)
            tags << pop.RowTag(i).toString();
        return tags;
    }

    testsupport::SeamScope seam;
};

TEST_P(CategoryPopupTest, ALevelOffersTheChildrenOfTheCategoryChosenAbove)
{
    fw::PopupMenu oben, unten;
    // Level 1 needs no popup above it. Its rows are the empty row followed by the level-1
    // categories.
    Hilfsroutinen::ErstellePopKategorien(&oben, 1, nullptr);
    EXPECT_EQ(Rows(oben), QStringList({"", "Hardware", "software"})) << "by name without regard to case";
    EXPECT_EQ(Tags(oben), QStringList({"", "3", "7"}));
    EXPECT_EQ(oben.ListIndex(), 0);
    EXPECT_TRUE(oben.isEnabled());

    struct Case {
        const char* name;
        int oben; // the row chosen one level up; -1 none
        int vorher;
        QStringList rows;
        int index;
        bool enabled;
    };
    // Above, row 1 is Hardware (tag 3) and row 2 is software (tag 7). Hardware's three children
    // come sorted without regard to case. Row 2 is kept because it still exists, while row 7 lies
    // past the four rows and falls back to row 0. No children, the empty row above, or no choice
    // above leave only the empty row, and the popup is disabled.
    const Case cases[] = {
        {"under hardware, the position kept", 1, 2, {"", "Keyboard", "monitor", "Printer"}, 2, true},
        {"a position past the rows: the empty row", 1, 7, {"", "Keyboard", "monitor", "Printer"}, 0, true},
        {"under a category without children", 2, 2, {""}, 0, false},
        {"under the empty row", 0, 1, {""}, 0, false},
        {"nothing chosen above: under the top, where no lower level is", -1, 1, {""}, 0, false},
    };
    for (const Case& c : cases) {
        oben.SetListIndex(c.oben);
        unten.DeleteAllRows();
        // Adds vorher plus one old rows, so that the earlier index vorher is a valid selection
        // before the refill.
        for (int i = 0; i <= c.vorher; ++i)
            unten.AddRow(QStringLiteral("old"));
        unten.SetListIndex(c.vorher);
        int changes = 0;
        // Counts Change signals only while the refill runs, so that exactly one can be required.
        const QMetaObject::Connection change = QObject::connect(&unten, &fw::PopupMenu::Change, [&] { ++changes; });
        Hilfsroutinen::ErstellePopKategorien(&unten, 2, &oben);
        QObject::disconnect(change);
        EXPECT_EQ(Rows(unten), c.rows) << c.name;
        EXPECT_EQ(unten.ListIndex(), c.index) << c.name;
        EXPECT_EQ(unten.isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(changes, 1) << c.name << ": the new selection raises Change for the level below";
    }
    // The last case left only the empty row, whose tag is "".
    EXPECT_EQ(Tags(unten), QStringList({""}));
    oben.SetListIndex(1);
    Hilfsroutinen::ErstellePopKategorien(&unten, 2, &oben);
    // The children come back by name (Keyboard, monitor, Printer), so their tags 33, 32 and 31 run
    // against number order.
    EXPECT_EQ(Tags(unten), QStringList({"", "33", "32", "31"}));
}

// The category chosen is chosen again after a refill wherever it now
// stands, so that a filter keeps meaning what the user chose when another
// installation's category comes or goes above it; where it is gone, the row
// at its place.
TEST_P(CategoryPopupTest, TheCategoryChosenStaysChosenAcrossARefill)
{
    struct Case {
        const char* name;
        const char* neu;  // a category of level 1 stored meanwhile, or none
        const char* weg;  // one deleted meanwhile, or none
        QString gewaehlt; // the tag chosen after the refill
    };
    // Before the refill the rows are "", Hardware and software, and software is row 2. Firmware
    // moves software to row 3, and removing Hardware moves it to row 1. Removing software leaves
    // two rows, so index 2 lies past them and row 0 is chosen.
    const Case cases[] = {
        {"one sorted above it", "Firmware", nullptr, "7"},
        {"one above it gone", nullptr, "3", "7"},
        {"it gone: the row at its place", nullptr, "7", ""},
        {"nothing changed", nullptr, nullptr, "7"},
    };
    for (const Case& c : cases) {
        // Restores both level-1 categories at the start of each case, because the previous case
        // added or deleted one. The level-2 rows are not touched.
        GlobaleDaten::Datenbank->SQLExecute("delete from Kategorien where Ebene = 1");
        Category("7", "Top", 1, "software");
        Category("3", "Top", 1, "Hardware");
        fw::PopupMenu pop;
        Hilfsroutinen::ErstellePopKategorien(&pop, 1, nullptr);
        pop.SetListIndex(2);
        ASSERT_EQ(pop.SelectedTag(), QStringLiteral("7")) << c.name;
        if (c.neu)
            Category("5", "Top", 1, QLatin1String(c.neu));
        if (c.weg)
            GlobaleDaten::Datenbank->SQLExecute("delete from Kategorien where Nummer = ?", {QLatin1String(c.weg)});
        Hilfsroutinen::ErstellePopKategorien(&pop, 1, nullptr);
        EXPECT_EQ(pop.SelectedTag(), c.gewaehlt) << c.name;
        if (c.gewaehlt.isEmpty()) {
            EXPECT_EQ(pop.ListIndex(), 0) << c.name << ": past the rows, the empty row";
        }
    }
}

TEST_P(CategoryPopupTest, AQueryErrorReachesTheCaller)
{
    // Without its table, the category query fails.
    GlobaleDaten::Datenbank->SQLExecute("drop table Kategorien");
    fw::PopupMenu pop;
    EXPECT_THROW(Hilfsroutinen::ErstellePopKategorien(&pop, 1, nullptr), fw::DatabaseError);
}

// Instantiates every TEST_P of CategoryPopupTest with the macro's parameters.
ZOLVO_BEIDE_DATENBANKEN(CategoryPopupTest);

} // namespace
