// The entry editor on both engines: preparing an insert and a change, loading
// an entry, the enabling by the date fields, refreshing, and closing by every
// way without saving.

#include "EditorFixture.h"

#include "app/App.h"
#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/windows/MenuModel.h"
#include "support/WindowShots.h"
#include "ui_common/MenueNamen.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>

namespace editortest {
namespace {

class Oeffnen : public EditorTest {};

// Oeffnen adds nothing to EditorTest; the ZOLVO_BEIDE_DATENBANKEN line at the end of the file
// instantiates each of these parameterized tests, so every expectation here must hold on both
// engines.
TEST_P(Oeffnen, AnInsertWithoutFiltersOrStoredValuesShowsWhatTheControlsPreset)
{
    // An insert opened with no filter array and with whatever window values the fixture left;
    // every level, the type and the creator fall on their first real row, and the level after the
    // last filled one stays disabled.
    ProjektBearbeiten& e = Einfuegen();
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Insert Project"));
    EXPECT_EQ(e.OK()->text(), QStringLiteral("Insert"));
    EXPECT_TRUE(e.OK()->isEnabled());
    EXPECT_FALSE(e.IstAendern());
    EXPECT_FALSE(e.RueckButton()->isVisible());
    EXPECT_FALSE(e.VorButton()->isVisible());
    EXPECT_EQ(Kategorien(e), QStringLiteral("Hardware/Drucker/Laser/-/-"));
    EXPECT_FALSE(e.Kategorie(4)->isEnabled());
    EXPECT_EQ(Zeilen(e.Art()), QStringLiteral("Error*,Function"));
    EXPECT_EQ(Zeilen(e.Ersteller()), QStringLiteral("Anna*,Bert,Carl,-,Change menu"));
    // The text and the QDate must name the same day, which shows the field is read as
    // day.month.year and not month.day.
    EXPECT_EQ(e.Erstellt()->text(), QStringLiteral("15.06.2024"));
    EXPECT_EQ(e.ErstelltDatum(), QDate(2024, 6, 15));
    EXPECT_EQ(e.HauptPanel()->currentIndex(), 0);
    EXPECT_EQ(e.HauptPanel()->tabText(0), QStringLiteral("Text"));
    EXPECT_EQ(e.HauptPanel()->tabText(1), QStringLiteral("Documents"));
    // A new entry's ID is a non-empty string that reads as a positive number, and the documents
    // control is bound to that same ID before anything is saved, so its list starts empty.
    EXPECT_TRUE(!e.ProjektID().isEmpty() && e.ProjektID().toDouble() > 0) << e.ProjektID().toStdString();
    EXPECT_EQ(e.Dokumente()->MotherID(), e.ProjektID());
    EXPECT_EQ(e.Dokumente()->HauptListe()->ListCount(), 0);
    EXPECT_TRUE(e.Titel()->text().isEmpty());
    EXPECT_TRUE(e.isVisible());

    // A second insert takes an ID of its own.
    const QString erste = e.ProjektID();
    // Closing an unsaved insert and inserting again must give a different ID, so an ID is not
    // handed out twice even when its entry was never written.
    Schliesse();
    EXPECT_NE(Einfuegen().ProjektID(), erste);
}

TEST_P(Oeffnen, AnInsertTakesTheFiltersFirstThenTheStoredTypeAndCreatorRows)
{
    // filter holds seven filter rows as the cases use them: slots 0 to 4 are category levels 1 to
    // 5, slot 5 the type, slot 6 the creator; 0 means no filter and n means row n-1, so type 2
    // gives Function (row 1) and creator 3 gives Carl (row 2 of Anna, Bert, Carl).
    struct Case {
        const char* name;
        std::array<int, 7> filter;
        // The stored values are strings, so a value such as "x" that is no number must fall back
        // to row 0 rather than fail.
        const char* wert1; // stored window values, nullptr: none
        const char* wert2;
        const char* kategorien;
        const char* art;
        const char* ersteller;
    };
    // Traced: category filter {2, 3} picks row 1 of level 1 (Software) and then row 2 of
    // Software's children Editor, Netz, Zeit (Zeit); creator filter 4 is row 3, the separator, and
    // 5 is row 4, "Change menu", and both fall back to Anna.
    const Case cases[] = {
        {"type filter Function over the stored Error",
         {0, 0, 0, 0, 0, 2, 0},
         "0",
         nullptr,
         "Hardware/Drucker/Laser/-/-",
         "Function",
         "Anna"},
        {"creator filter Carl over the stored Bert",
         {0, 0, 0, 0, 0, 0, 3},
         nullptr,
         "1",
         "Hardware/Drucker/Laser/-/-",
         "Error",
         "Carl"},
        {"stored rows", {0, 0, 0, 0, 0, 0, 0}, "1", "2", "Hardware/Drucker/Laser/-/-", "Function", "Carl"},
        {"a stored value that is no number is row 0",
         {0, 0, 0, 0, 0, 0, 0},
         "x",
         "y",
         "Hardware/Drucker/Laser/-/-",
         "Error",
         "Anna"},
        // Each level's filter row applies to the rows the level above gives.
        {"category filters level by level",
         {2, 3, 0, 0, 0, 0, 0},
         nullptr,
         nullptr,
         "Software/Zeit/-/-/-",
         "Error",
         "Anna"},
        {"a category filter under the preset levels",
         {0, 2, 0, 0, 0, 0, 0},
         nullptr,
         nullptr,
         "Hardware/Monitor/LCD/-/-",
         "Error",
         "Anna"},
        // Never the separator, "Change menu" or no row: those would leave the
        // creator empty or open the creators window while the editor is hidden.
        {"stored creator on the separator",
         {0, 0, 0, 0, 0, 0, 0},
         nullptr,
         "3",
         "Hardware/Drucker/Laser/-/-",
         "Error",
         "Anna"},
        {"stored creator on Change menu",
         {0, 0, 0, 0, 0, 0, 0},
         nullptr,
         "4",
         "Hardware/Drucker/Laser/-/-",
         "Error",
         "Anna"},
        {"stored creator beyond the rows",
         {0, 0, 0, 0, 0, 0, 0},
         nullptr,
         "9",
         "Hardware/Drucker/Laser/-/-",
         "Error",
         "Anna"},
        {"stored no creator", {0, 0, 0, 0, 0, 0, 0}, nullptr, "-1", "Hardware/Drucker/Laser/-/-", "Error", "Anna"},
        {"creator filter on the separator",
         {0, 0, 0, 0, 0, 0, 4},
         nullptr,
         "2",
         "Hardware/Drucker/Laser/-/-",
         "Error",
         "Anna"},
        {"creator filter on Change menu",
         {0, 0, 0, 0, 0, 0, 5},
         nullptr,
         nullptr,
         "Hardware/Drucker/Laser/-/-",
         "Error",
         "Anna"},
        {"stored type beyond the rows",
         {0, 0, 0, 0, 0, 0, 0},
         "2",
         nullptr,
         "Hardware/Drucker/Laser/-/-",
         "Error",
         "Anna"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears this window's stored values in the table and resets VorEin's Puffer, so
        // it starts with only the values it sets itself.
        Db().SQLExecute(QStringLiteral("delete from Voreinstellung where Feld = 'WertProjektBearbeiten'"));
        Programm().VorEin().ResetPuffer();
        // Window value 1 is the stored type row and window value 2 the stored creator row, both
        // kept under the window name ProjektBearbeiten.
        if (c.wert1)
            Programm().VorEin().SetFensterWert(QStringLiteral("ProjektBearbeiten"), 1, QString::fromLatin1(c.wert1));
        if (c.wert2)
            Programm().VorEin().SetFensterWert(QStringLiteral("ProjektBearbeiten"), 2, QString::fromLatin1(c.wert2));
        // Einfuegen receives the filter array, and the filters take precedence over the stored
        // rows, as the first two cases show.
        ProjektBearbeiten& e = Einfuegen(c.filter);
        EXPECT_EQ(Kategorien(e), QString::fromLatin1(c.kategorien));
        EXPECT_EQ(e.Art()->Text(), QString::fromLatin1(c.art));
        EXPECT_EQ(e.Ersteller()->Text(), QString::fromLatin1(c.ersteller));
        Schliesse();
    }
}

TEST_P(Oeffnen, ClosingRemembersTypeAndCreatorRowByPositionForTheNextInsert)
{
    ProjektBearbeiten& e = Einfuegen();
    // While an insert is open the setting OffenProjektEinfuegen reads "1"; the close sets it back
    // to "0".
    EXPECT_EQ(Einstellung(QStringLiteral("OffenProjektEinfuegen")), QStringLiteral("1"));
    e.Art()->SetListIndex(1);
    e.Ersteller()->SetListIndex(2);
    Schliesse();
    EXPECT_EQ(Einstellung(QStringLiteral("OffenProjektEinfuegen")), QStringLiteral("0"));
    // Closing stores the positions that were chosen, type row 1 and creator row 2, as strings.
    EXPECT_EQ(FensterWert(1), QStringLiteral("1"));
    EXPECT_EQ(FensterWert(2), QStringLiteral("2"));

    // A creator sorting before Carl now stands at row 2.
    Ersteller(QStringLiteral("E-AB"), QStringLiteral("Abel"));
    // Rows are now Abel, Anna, Bert, Carl, so the stored row 2 shows Bert instead of Carl: the
    // creator is remembered only by its position.
    ProjektBearbeiten& neu = Einfuegen();
    EXPECT_EQ(neu.Art()->Text(), QStringLiteral("Function"));
    EXPECT_EQ(neu.Ersteller()->Text(), QStringLiteral("Bert"));
    Schliesse();

    // With every creator deleted the popup has no rows at all, not even the separator or "Change
    // menu".
    DBInterface::DBDelErstellerAll();
    ProjektBearbeiten& ohne = Einfuegen();
    EXPECT_EQ(Zeilen(ohne.Ersteller()), QString());
    Schliesse();
    // A close with no creator row stores "-1", the value the "stored no creator" case above turns
    // back into the first creator once creators exist.
    EXPECT_EQ(FensterWert(2), QStringLiteral("-1"));
}

TEST_P(Oeffnen, EveryWayOfClosingSavesNothingAndRunsTheCloseWorkOnce)
{
    // The menu bar carries a File item whose Close entry uses the name
    // MenueNamen::AblageSchliessen, so the "File > Close" case can find it by that name and
    // dispatch it.
    fw::SetApplicationMenuBar([] {
        auto bar = fw::MenuItem::Create(QStringLiteral("MenuBar"), QString());
        auto ablage = fw::MenuItem::Create(QStringLiteral("AblageMenu"), QStringLiteral("File"));
        ablage->Append(fw::MenuItem::Create(QString::fromLatin1(MenueNamen::AblageSchliessen), QStringLiteral("Close"),
                                            QStringLiteral("Cmd+W")));
        bar->Append(ablage);
        return bar;
    }());
    struct Case {
        const char* name;
        std::function<void(ProjektBearbeiten&)> schliesse;
    };
    const Case cases[] = {
        {"Cancel", [](ProjektBearbeiten& e) { e.Abbrechen()->click(); }},
        {"Escape", [](ProjektBearbeiten& e) { QTest::keyClick(e.Titel(), Qt::Key_Escape); }},
        {"File > Close",
         [](ProjektBearbeiten& e) {
             // The dispatch goes to the front menu window, so the editor is made front for the
             // call and the setting is cleared afterwards so no later dispatch reaches this
             // editor.
             fw::SetFrontMenuWindowForTest(&e);
             EXPECT_TRUE(fw::DispatchMenuItem(*fw::FindMenuItem(QString::fromLatin1(MenueNamen::AblageSchliessen))));
             fw::SetFrontMenuWindowForTest(nullptr);
         }},
        {"the close box", [](ProjektBearbeiten& e) { e.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
        EXPECT_EQ(Einstellung(QStringLiteral("OffenProjektAendern")), QStringLiteral("1"));
        // Title, type and creator are all edited before closing, so a close that saved anything
        // would show in the stored row of P2.
        e.Titel()->setText(QStringLiteral("geaendert"));
        e.Art()->SetListIndex(0);
        e.Ersteller()->SetListIndex(0);
        // Stored window values are wiped just before the close, so the "0" read afterwards can
        // only come from this close writing the chosen rows.
        Db().SQLExecute(QStringLiteral("delete from Voreinstellung where Feld = 'WertProjektBearbeiten'"));
        Programm().VorEin().ResetPuffer();
        c.schliesse(e);
        EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
        EXPECT_EQ(Einstellung(QStringLiteral("OffenProjektAendern")), QStringLiteral("0"));
        EXPECT_EQ(FensterWert(1), QStringLiteral("0"));
        EXPECT_EQ(FensterWert(2), QStringLiteral("0"));
        // P2 keeps its stored title, type 2 and creator E-C whichever way it was closed, and no
        // caution was shown along the way.
        EXPECT_EQ(Gespeichert(QStringLiteral("P2"), {"Titel", "Art", "Ersteller"}), QStringLiteral("Zweiter|2|E-C"));
        EXPECT_EQ(Seam().cautions.size(), 0);
        // Runs pending deferred deletions so the closed window is gone before the next case opens
        // a new editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(Oeffnen, ReturnPressesOKOnlyWhileItIsEnabled)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    e.Titel()->setText(QStringLiteral("per Return"));
    // 31 February does not exist, so this date is not accepted and OK is disabled.
    e.Getestet()->setText(QStringLiteral("31.02.2024"));
    QTest::keyClick(e.Titel(), Qt::Key_Return);
    ASSERT_EQ(ProjektBearbeiten::IfOpen(), &e) << "OK is disabled by the unaccepted date";
    e.Getestet()->setText(QStringLiteral("03.04.2024"));
    // With a valid date in place, Return presses OK, which saves the typed title and closes the
    // editor.
    QTest::keyClick(e.Getestet(), Qt::Key_Return);
    EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
    EXPECT_EQ(Gespeichert(QStringLiteral("P2"), {"Titel"}), QStringLiteral("per Return"));
}

TEST_P(Oeffnen, EachModeKeepsItsOwnGeometryAndTheWidthNeverChanges)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
    // The content is 896 wide here and still 896 after the window is widened to 1200 and reopened.
    EXPECT_EQ(e.Content()->width(), 896);
    e.move(60, 70);
    e.resize(1200, e.height() + 100);
    const int hoehe = e.height();
    const QPoint ort = e.pos();
    Schliesse();
    qint64 l = 0, t = 0, w = 0, h = 0;
    // Geometry is stored under a separate name for each mode: the change stored its height, and no
    // insert has been closed yet, so ProjektEinfuegen has nothing stored.
    ASSERT_TRUE(Programm().VorEin().GetFensterInfo(QStringLiteral("ProjektAendern"), l, t, w, h));
    EXPECT_EQ(h, hoehe);
    EXPECT_FALSE(Programm().VorEin().GetFensterInfo(QStringLiteral("ProjektEinfuegen"), l, t, w, h));

    ProjektBearbeiten& neu = Einfuegen();
    // The insert does not take the height the change stored; reopening the change restores both
    // that height and the position.
    EXPECT_NE(neu.height(), hoehe);
    Schliesse();
    ProjektBearbeiten& wieder = Aendern(QStringLiteral("P1"));
    EXPECT_EQ(wieder.height(), hoehe);
    EXPECT_EQ(wieder.pos(), ort);
    EXPECT_EQ(wieder.Content()->width(), 896);
}

TEST_P(Oeffnen, AChangeLoadsTheStoredEntry)
{
    // A document whose MotherID is P2, so the loaded entry's document list has exactly one row to
    // check.
    Db().SQLExecute(QStringLiteral("insert into Dokumente (ID, MotherID, Art, Titel) values ('D1', 'P2', 3, 'Notiz')"));
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Change Project"));
    EXPECT_EQ(e.OK()->text(), QStringLiteral("Change"));
    EXPECT_TRUE(e.IstAendern());
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P2"));
    EXPECT_EQ(e.Dokumente()->MotherID(), QStringLiteral("P2"));
    ASSERT_EQ(e.Dokumente()->HauptListe()->ListCount(), 1);
    EXPECT_EQ(e.Dokumente()->HauptListe()->Cell(0, DokuControl::SpTitel), QStringLiteral("Notiz"));
    EXPECT_EQ(Kategorien(e), QStringLiteral("Software/Editor/Menue/-/-"));
    EXPECT_EQ(e.Art()->Text(), QStringLiteral("Function"));
    EXPECT_EQ(e.Ersteller()->Text(), QStringLiteral("Carl"));
    EXPECT_EQ(e.Erstellt()->text(), QStringLiteral("10.01.2024"));
    EXPECT_EQ(e.ErstelltDatum(), QDate(2024, 1, 10));
    const QStringList daten{e.Implementiert()->text(), e.Dokumentiert()->text(), e.Getestet()->text(),
                            e.Freigegeben()->text()};
    EXPECT_EQ(daten.join(QLatin1Char(' ')), QStringLiteral("01.02.2024 02.03.2024 03.04.2024 04.05.2024"));
    EXPECT_EQ(e.Titel()->text(), QStringLiteral("Zweiter"));
    EXPECT_EQ(e.TextFeld()->Text(), QStringLiteral("Text zwei"));
    EXPECT_TRUE(e.RueckButton()->isVisible());
    EXPECT_TRUE(e.RueckButton()->isEnabled());
    EXPECT_TRUE(e.VorButton()->isEnabled());

    // Loading another entry replaces everything; one that is gone changes
    // nothing at all.
    e.WerteEintragen(QStringLiteral("P5"));
    // P5 has an empty level-2 number and NULL dates; OK stays enabled because empty dates are
    // accepted.
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P5"));
    EXPECT_EQ(Kategorien(e), QStringLiteral("Hardware/|/-/-/-")) << "an empty number selects the separator";
    EXPECT_FALSE(e.Kategorie(3)->isEnabled());
    EXPECT_EQ(e.Erstellt()->text(), QStringLiteral("10.01.2024"));
    const QStringList leer{e.Implementiert()->text(), e.Dokumentiert()->text(), e.Getestet()->text(),
                           e.Freigegeben()->text()};
    EXPECT_EQ(leer.join(QLatin1Char('|')), QStringLiteral("|||")) << "NULL dates show empty";
    EXPECT_TRUE(e.OK()->isEnabled());
    // An ID with no row leaves the editor as it was, down to P5's title.
    e.WerteEintragen(QStringLiteral("gibt es nicht"));
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P5"));
    EXPECT_EQ(e.Titel()->text(), QStringLiteral("Fuenfter"));
}

TEST_P(Oeffnen, TheArrowsFollowTheEntrysRowInTheMainList)
{
    struct Case {
        const char* name;
        QStringList liste;
        const char* id;
        bool zurueck, vor;
    };
    const Case cases[] = {
        {"first row", {"P1", "P2", "P3"}, "P1", false, true},
        {"middle row", {"P1", "P2", "P3"}, "P2", true, true},
        {"last row", {"P1", "P2", "P3"}, "P3", true, false},
        {"only row", {"P3"}, "P3", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // liste_ gives the fixture's main list in order; the back arrow is enabled unless the
        // entry is first, the forward arrow unless it is last, and a single row disables both.
        liste_ = c.liste;
        ProjektBearbeiten& e = Aendern(QString::fromLatin1(c.id));
        EXPECT_EQ(e.RueckButton()->isEnabled(), c.zurueck);
        EXPECT_EQ(e.VorButton()->isEnabled(), c.vor);
        Schliesse();
    }
}

TEST_P(Oeffnen, AnUnacceptedDateDisablesOKAndBothArrowsUntilItIsCorrected)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    // The Base colour of a line edit's palette is its background, which shows whether a date field
    // was accepted.
    const auto hintergrund = [](QLineEdit* feld) { return feld->palette().color(QPalette::Base); };
    e.Getestet()->setText(QStringLiteral("31.02.2024"));
    // The refresh re-tests the date fields; the unaccepted field alone turns (255, 220, 200) while
    // OK and both arrows are disabled.
    e.Aktualisiere();
    EXPECT_FALSE(e.GetestetOK());
    EXPECT_FALSE(e.OK()->isEnabled());
    EXPECT_FALSE(e.RueckButton()->isEnabled());
    EXPECT_FALSE(e.VorButton()->isEnabled());
    EXPECT_EQ(hintergrund(e.Getestet()), QColor(255, 220, 200));
    EXPECT_EQ(hintergrund(e.Freigegeben()), QColor(255, 255, 255));
    EXPECT_EQ(e.Getestet()->text(), QStringLiteral("31.02.2024")) << "the refresh keeps what the user typed";

    // An empty date is accepted, so clearing the field and refreshing enables everything again and
    // restores the white background.
    e.Getestet()->clear();
    e.Aktualisiere();
    EXPECT_TRUE(e.OK()->isEnabled());
    EXPECT_TRUE(e.RueckButton()->isEnabled());
    EXPECT_TRUE(e.VorButton()->isEnabled());
    EXPECT_EQ(hintergrund(e.Getestet()), QColor(255, 255, 255));
}

TEST_P(Oeffnen, ARefreshRetestsRedrawsAndLogsWithoutReloading)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
    e.Titel()->setText(QStringLiteral("getippt"));
    // The stored title changes behind the editor; the refresh must neither reload it nor overwrite
    // what was typed.
    Db().SQLExecute(QStringLiteral("update Projekte set Titel = 'anders' where ID = 'P1'"));
    Programm().LeereLog();
    e.Aktualisiere();
    EXPECT_EQ(e.Titel()->text(), QStringLiteral("getippt"));
    // A refresh logs exactly its start and end lines and nothing between them.
    EXPECT_EQ(Programm().LogLines(), QStringList({QStringLiteral("Aktualisiere Projektbearbeiten"),
                                                  QStringLiteral("Aktualisiere Projektbearbeiten Ende")}));
}

TEST_P(Oeffnen, AClosedEditorIsNotBroughtBackByARefresh)
{
    Einfuegen();
    Schliesse();
    ASSERT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
    // A refresh reported for the entries must not reopen an editor that was closed.
    Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege);
    EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
}

TEST_P(Oeffnen, TheApplicationsRegistryRefreshesAndClosesTheOpenEditorOnly)
{
    const app::RegistryFenster eintrag = app::RegistryEintrag(QStringLiteral("ProjektBearbeiten"));
    // All three callables must be set; with no editor open, offen answers false and aktualisieren
    // opens nothing.
    ASSERT_TRUE(eintrag.offen && eintrag.aktualisieren && eintrag.schliessen);
    EXPECT_FALSE(eintrag.offen());
    eintrag.aktualisieren();
    EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);

    Aendern(QStringLiteral("P2"));
    EXPECT_TRUE(eintrag.offen());
    Programm().LeereLog();
    eintrag.aktualisieren();
    // With an editor open, aktualisieren runs the editor's refresh, seen by its log line, and
    // schliessen closes it and resets OffenProjektAendern.
    EXPECT_EQ(Programm().LogLines().value(0), QStringLiteral("Aktualisiere Projektbearbeiten"));
    eintrag.schliessen();
    EXPECT_EQ(ProjektBearbeiten::IfOpen(), nullptr);
    EXPECT_EQ(Einstellung(QStringLiteral("OffenProjektAendern")), QStringLiteral("0"));
}

TEST_P(Oeffnen, TheWindowIsAsItsTableSaysAtTheDefaultAndTheMinimumHeight)
{
    ProjektBearbeiten& e = Einfuegen();
    // Waits until the window is exposed so the sizes below come from a real layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    // The window height minus the content height is the frame, so this asks for content exactly
    // 490 high; LayoutDifferences then must report nothing.
    e.resize(e.width(), e.height() - e.Content()->height() + 490);
    EXPECT_EQ(testsupport::LayoutDifferences(e).join(QStringLiteral("; ")), QString());
    EXPECT_EQ(e.Content()->size(), QSize(896, 490));
    // The pages' controls stand where the window's coordinates put them.
    EXPECT_EQ(e.FontMenuText()->mapTo(e.Content(), QPoint(0, 0)), QPoint(33, 150));
    EXPECT_EQ(e.TextFeld()->mapTo(e.Content(), QPoint(0, 0)), QPoint(33, 185));

    // Asking for a height of 100 leaves the content at 350 high, the minimum; the width stays 896.
    e.resize(e.width(), 100);
    EXPECT_EQ(e.Content()->size(), QSize(896, 350));
    // Page 1 is shown before PlacedDifferences runs, because its controls are placed only once the
    // page is visible.
    e.HauptPanel()->setCurrentIndex(1); // a hidden page is laid out when it shows
    EXPECT_EQ(testsupport::PlacedDifferences(e.Placed()).join(QStringLiteral("; ")), QString());
    e.HauptPanel()->setCurrentIndex(0);
    const auto oben = [&](QWidget* w) { return w->mapTo(e.Content(), QPoint(0, 0)).y(); };
    // At the minimum height the tab panel is 148 high from y 110, and the date row, the arrows and
    // OK sit below it at the fixed offsets checked here.
    EXPECT_EQ(e.HauptPanel()->geometry(), QRect(20, 110, 856, 148));
    EXPECT_EQ(oben(e.Implementiert()), 271);
    EXPECT_EQ(oben(e.ImplementiertText()), 273);
    EXPECT_EQ(oben(e.ImplementiertKalender()), 270);
    EXPECT_EQ(oben(e.RueckButton()), 304);
    EXPECT_EQ(oben(e.OK()), 310);
    EXPECT_EQ(e.TextFeld()->height(), 60);
    e.HauptPanel()->setCurrentIndex(1);
    // On the documents page the documents control fills the page, 102 high at this panel height.
    EXPECT_EQ(e.Dokumente()->height(), 102);
}

// Instantiates every Oeffnen test once for each engine.
ZOLVO_BEIDE_DATENBANKEN(Oeffnen);

} // namespace
} // namespace editortest
