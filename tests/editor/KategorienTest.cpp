// The entry editor's category popups (one per level, each rebuilt under the
// level above it, the "Change" row opening the category editor) and its
// creator popup, on both engines.

#include "EditorFixture.h"

#include "categories/KategorienBearbeiten.h"
#include "db/DBInterface.h"
#include "support/ModalScript.h"

#include <QAbstractItemView>
#include <QTest>

#include <functional>

namespace editortest {
namespace {

class Popups : public EditorTest {
protected:
    // A press of the mouse on the popup, as the user opens it.
    static void Druecke(fw::PopupMenu* popup)
    {
        QTest::mousePress(popup, Qt::LeftButton);
        popup->hidePopup();
    }
};

TEST_P(Popups, EachLevelHoldsItsCategoriesASeparatorAndChange)
{
    ProjektBearbeiten& e = Einfuegen();
    EXPECT_EQ(Zeilen(e.Kategorie(1)), QStringLiteral("Hardware*,Software,Sonstiges,-,Change"));
    EXPECT_EQ(Zeilen(e.Kategorie(2)), QStringLiteral("Drucker*,Monitor,-,Change"));
    EXPECT_EQ(Zeilen(e.Kategorie(3)), QStringLiteral("Laser*,Tinte,-,Change"));
    EXPECT_EQ(e.Kategorie(3)->RowTag(1).toString(), QStringLiteral("K112"));
    EXPECT_EQ(e.Kategorie(3)->SelectedTag(), QStringLiteral("K111"));
    EXPECT_EQ(Zeilen(e.Kategorie(4)), QString());
    EXPECT_FALSE(e.Kategorie(4)->isEnabled());
    EXPECT_EQ(e.Kategorie(4)->SelectedTag(), QString());

    // A category without children empties every level below it.
    e.Kategorie(1)->SetListIndex(1);
    e.Kategorie(2)->SetListIndex(1);
    EXPECT_EQ(Kategorien(e), QStringLiteral("Software/Netz/-/-/-"));
    EXPECT_FALSE(e.Kategorie(3)->isEnabled());
    EXPECT_EQ(e.Kategorie(3)->ListCount(), 0);
}

TEST_P(Popups, AnEmptyTreeLeavesAllFiveLevelsEmptyAndDisabled)
{
    DBInterface::DBDelKategorienAll();
    ProjektBearbeiten& e = Einfuegen();
    for (int ebene = 1; ebene <= 5; ++ebene) {
        EXPECT_EQ(e.Kategorie(ebene)->ListCount(), 0) << ebene;
        EXPECT_FALSE(e.Kategorie(ebene)->isEnabled()) << ebene;
    }
}

TEST_P(Popups, ARebuiltLevelKeepsItsPositionAsFarAsItsNewRowsAllow)
{
    struct Case {
        const char* name;
        int ebene, vorher; // the row the lower level holds before
        int oben, neu;     // the level above it and the row chosen there
        const char* ergebnis;
    };
    const Case cases[] = {
        // Laser, Tinte, -, Change  ->  LCD, -, Change
        {"a category falls on the new separator", 3, 1, 2, 1, "Hardware/Monitor/|/-/-"},
        {"the separator falls on the new Change row", 3, 2, 2, 1, "Hardware/Monitor/LCD/-/-"},
        // Editor, Netz, Zeit, -, Change  ->  Rest, -, Change
        {"a position beyond the new rows", 2, 3, 1, 2, "Sonstiges/Rest/-/-/-"},
        {"the same position under another parent", 2, 2, 1, 0, "Hardware/|/-/-/-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjektBearbeiten& e = Einfuegen();
        if (c.ebene == 2)
            e.Kategorie(1)->SetListIndex(1);
        e.Kategorie(c.ebene)->SetListIndex(c.vorher);
        e.Kategorie(c.oben)->SetListIndex(c.neu);
        EXPECT_EQ(Kategorien(e), QString::fromLatin1(c.ergebnis));
        Schliesse();
    }
}

TEST_P(Popups, ChangeOpensTheCategoryEditorAndRestoresThePositionOfTheMousePress)
{
    struct Case {
        const char* name;
        int gedrueckt;                   // the level pressed with the mouse
        int ebene1;                      // row of level 1 to start from
        int zeile;                       // the pressed level's row at the press
        int ebene;                       // the level whose "Change" is chosen
        std::function<void()> bearbeite; // what the category editor changes
        const char* zeilen;              // the rows of that level afterwards
    };
    const Case cases[] = {
        {"nothing changed", 2, 0, 1, 2, nullptr, "Drucker,Monitor*,-,Change"},
        {"a category added above", 2, 0, 1, 2,
         [this] { Kategorie(QStringLiteral("K10"), QStringLiteral("K1"), 2, QStringLiteral("Anfang")); },
         "Anfang,Drucker*,Monitor,-,Change"},
        {"categories deleted up to the position", 2, 1, 2, 2,
         [] {
             DBInterface::DBDelKategorien(QStringLiteral("k-K22"));
             DBInterface::DBDelKategorien(QStringLiteral("k-K23"));
         },
         "Editor*,-,Change"},
        {"pressed on another level", 1, 0, 0, 2, nullptr, "Drucker*,Monitor,-,Change"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjektBearbeiten& e = Einfuegen();
        e.Kategorie(1)->SetListIndex(c.ebene1);
        e.Kategorie(c.gedrueckt)->SetListIndex(c.zeile);
        Druecke(e.Kategorie(c.gedrueckt));
        EXPECT_EQ(e.LetztSelectedRowIndex(), c.zeile);

        testsupport::ModalScript skript;
        skript.On<KategorienBearbeiten>(QStringLiteral("KategorienBearbeiten"), [&](KategorienBearbeiten& k) {
            if (c.bearbeite)
                c.bearbeite();
            k.Abbrechen()->click();
        });
        fw::PopupMenu* popup = e.Kategorie(c.ebene);
        popup->SetListIndex(popup->ListCount() - 1);
        EXPECT_EQ(skript.Seen(), QStringList{QStringLiteral("KategorienBearbeiten")});
        EXPECT_EQ(Zeilen(popup), QString::fromLatin1(c.zeilen));
        Schliesse();
        DBInterface::DBDelKategorien(QStringLiteral("k-K10"));
    }
}

TEST_P(Popups, LoadingShowsTheStoredNumbersAsFarAsTheyStillExist)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
    EXPECT_EQ(Kategorien(e), QStringLiteral("Hardware/Drucker/Tinte/-/-"));
    // The level-3 category of P3 is gone: the level keeps the row its
    // rebuild chose.
    e.WerteEintragen(QStringLiteral("P3"));
    EXPECT_EQ(Kategorien(e), QStringLiteral("Hardware/Monitor/LCD/-/-"));
    // An empty number selects the separator and empties the levels below.
    e.WerteEintragen(QStringLiteral("P4"));
    EXPECT_EQ(Kategorien(e), QStringLiteral("Software/Netz/-/-/-"));
    e.WerteEintragen(QStringLiteral("P5"));
    EXPECT_EQ(Kategorien(e), QStringLiteral("Hardware/|/-/-/-"));
    EXPECT_EQ(e.Kategorie(2)->SelectedTag(), QString());
}

TEST_P(Popups, TheCreatorPopupOffersTheCreatorsByNameAndShowsTheStoredOne)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
    EXPECT_EQ(Zeilen(e.Ersteller()), QStringLiteral("Anna,Bert*,Carl,-,Change menu"));
    // No creator: the separator, so that a save writes none back.
    e.WerteEintragen(QStringLiteral("P4"));
    EXPECT_EQ(Zeilen(e.Ersteller()), QStringLiteral("Anna,Bert,Carl,-*,Change menu"));
    EXPECT_EQ(e.Ersteller()->SelectedTag(), QString());
    // A creator no row carries keeps the creator shown before.
    e.WerteEintragen(QStringLiteral("P2"));
    Db().SQLExecute(QStringLiteral("update Projekte set Ersteller = 'E-X' where ID = 'P1'"));
    e.WerteEintragen(QStringLiteral("P1"));
    EXPECT_EQ(e.Ersteller()->Text(), QStringLiteral("Carl"));
    Schliesse();

    struct Case {
        const char* name;
        QStringList behalten;
        const char* zeilen;
    };
    const Case cases[] = {
        {"one creator", {"E-A"}, "Anna*,-,Change menu"},
        {"no creator", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& id : {QStringLiteral("E-A"), QStringLiteral("E-B"), QStringLiteral("E-C")}) {
            if (!c.behalten.contains(id))
                DBInterface::DBDelErsteller(id);
        }
        EXPECT_EQ(Zeilen(Einfuegen().Ersteller()), QString::fromLatin1(c.zeilen));
        Schliesse();
    }
}

ZOLVO_BEIDE_DATENBANKEN(Popups);

} // namespace
} // namespace editortest
