// The main window's own menu commands and their enabling.

#include "ProjekteFixture.h"

#include "app/MenueRegeln.h"
#include "foundation/GlobaleDaten.h"
#include "main_list/Finden.h"
#include "platform/application/Application.h"
#include "platform/windows/MenuModel.h"
#include "support/RecordingScripts.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace projektetest {
namespace {

// Tests the main project window's own menu commands through a minimal menu bar. SetUp builds one
// menu whose items take both their name and title from Befehle and are auto-enabled, installs a
// quit handler that only counts calls, adds three records and makes the window the front menu
// window. Tests read an item's state through An, which refreshes enabling before each read, and
// run commands through Waehle as a menu choice would. Finde answers the find dialog from a
// zero-delay timer queued before the command is dispatched. TearDown clears the front window, the
// quit handler and the hooks so no later test sees them.
const char* const Befehle[] = {
    "AblageSchliessen",     "AblageDrucken",          "ExportierenDatei",  "EditLoeschen",         "ImportierenDatei",
    "BearbeitenFinden",     "BearbeitenErneutfinden", "ExportierenExcel",  "ExportierenClipboard", "ImportierenExcel",
    "ImportierenClipboard", "ExportierenXML",         "ImportierenXML",    "ExportierenHTML",      "ExportierenPDF",
    "BearbeitenAlles",      "ExportierenNumbers",     "ImportierenNumbers"};

class ProjekteMenues : public ProjekteTest {
protected:
    void SetUp() override
    {
        ProjekteTest::SetUp();
        // A bar with the items the window serves, made auto-enabled as the
        // program's bar makes them.
        auto leiste = fw::MenuItem::Create(QStringLiteral("Leiste"), QString());
        fw::MenuItem* menue =
            leiste->Append(fw::MenuItem::Create(QStringLiteral("AblageMenu"), QStringLiteral("File")));
        for (const char* name : Befehle) {
            fw::MenuItem* item = menue->Append(fw::MenuItem::Create(QLatin1String(name), QLatin1String(name)));
            item->SetAutoEnabled(true);
        }
        fw::SetApplicationMenuBar(leiste);
        // Counting instead of quitting keeps the test process alive and lets CloseEndsTheProgram
        // check that exactly one quit was requested.
        fw::Application::SetQuitHandler([this] { ++beendet_; });
        // Three rows, e0 to e2, on consecutive days with titles "Title 0" to "Title 2"; the find,
        // select-all and delete tests depend on exactly this count and these titles.
        for (int i = 0; i < 3; ++i)
            Neu({.id = QStringLiteral("e%1").arg(i),
                 .erstellt = Am(2020, 1, 1 + i),
                 .titel = QStringLiteral("Title %1").arg(i)});
        fw::SetFrontMenuWindowForTest(&Fenster());
    }
    void TearDown() override
    {
        fw::SetFrontMenuWindowForTest(nullptr);
        ProjekteTest::TearDown();
        fw::Application::SetQuitHandler({});
        // Test hooks capture a test's locals by reference, so they must be reset before those
        // locals go out of scope.
        Projekte::Hooks() = {};
    }

    // The name must be one of the items added in SetUp, because the lookup result is dereferenced
    // without a check.
    static fw::MenuItem& Item(const char* name) { return *fw::FindMenuItem(QLatin1String(name)); }
    static bool An(const char* name)
    {
        fw::UpdateMenuEnabling();
        return Item(name).Enabled();
    }
    static void Waehle(const char* name) { fw::DispatchMenuItem(Item(name)); }

    // Find with the text typed into the dialog, or cancelled.
    void Finde(const QString& text)
    {
        // The timer is queued before the dispatch on the last line, so it fires only once events
        // are processed with the dialog shown; an empty text presses Cancel instead of filling in
        // the field.
        QTimer::singleShot(0, [text] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<Finden*>(w);
                // Skips every other top-level widget and any Finden that is not currently visible.
                if (!dialog || !dialog->isVisible())
                    continue;
                if (text.isEmpty()) {
                    dialog->Abbrechen()->click();
                } else {
                    dialog->Text()->setText(text);
                    dialog->OK()->click();
                }
            }
        });
        Waehle("BearbeitenFinden");
    }

    int beendet_ = 0;
};

// The search ignores case: "title 1" lands on row 1 ("Title 1"). A find that reaches the end of
// the list only beeps and keeps find-next enabled, while a find with no match, or a cancelled
// find, disables it.
TEST_P(ProjekteMenues, FindNextIsOnlyOnWhileThereIsAFindToContinue)
{
    EXPECT_FALSE(An("BearbeitenErneutfinden"));
    EXPECT_TRUE(An("BearbeitenFinden"));
    Finde(QStringLiteral("title 1"));
    EXPECT_EQ(Fenster().Hauptliste()->ListIndex(), 1);
    EXPECT_TRUE(An("BearbeitenErneutfinden"));
    Waehle("BearbeitenErneutfinden");
    EXPECT_EQ(Seam().shown.count(QStringLiteral("beep")), 1) << "no further hit: the end of the list";
    EXPECT_TRUE(An("BearbeitenErneutfinden"));
    Finde(QStringLiteral("nowhere"));
    EXPECT_FALSE(An("BearbeitenErneutfinden"));
    Finde(QStringLiteral("title"));
    EXPECT_TRUE(An("BearbeitenErneutfinden"));
    Finde(QString());
    EXPECT_FALSE(An("BearbeitenErneutfinden"));
}

// Delete is disabled while nothing is selected. Select-all picks all three rows, and confirming
// the deletion empties the table.
TEST_P(ProjekteMenues, DeleteFollowsTheButtonAndSelectAllTakesEveryRow)
{
    EXPECT_FALSE(An("EditLoeschen"));
    Waehle("BearbeitenAlles");
    EXPECT_EQ(Fenster().Hauptliste()->SelCount(), 3);
    EXPECT_TRUE(An("EditLoeschen"));
    for (const char* name :
         {"AblageDrucken", "ExportierenDatei", "ExportierenExcel", "ExportierenClipboard", "ImportierenDatei",
          "ImportierenExcel", "ImportierenClipboard", "ExportierenXML", "ExportierenPDF"})
        EXPECT_TRUE(An(name)) << name;
    // The queued answer confirms the caution alert that the deletion raises.
    Seam().cautionAnswers << fw::CautionAnswer::Action;
    Waehle("EditLoeschen");
    EXPECT_EQ(Anzahl(QStringLiteral("Projekte")), 0);
}

TEST_P(ProjekteMenues, SpreadsheetItemsNeedTheSpreadsheetScripts)
{
    testsupport::ScriptsScope skripte;
    // With the enabler installed, Menue::AdjustMenu decides which items are enabled. Once the
    // scripts can no longer run, the four spreadsheet items turn off while XML export stays on.
    fw::SetApplicationMenuEnabler([] { Menue::AdjustMenu(); });
    const char* const tabellen[] = {"ExportierenExcel", "ExportierenNumbers", "ImportierenExcel", "ImportierenNumbers"};
    for (const char* name : tabellen)
        EXPECT_TRUE(An(name)) << name;
    skripte->canRun = false;
    for (const char* name : tabellen)
        EXPECT_FALSE(An(name)) << name;
    EXPECT_TRUE(An("ExportierenXML"));
    fw::SetApplicationMenuEnabler({});
}

TEST_P(ProjekteMenues, EveryImportCommandMakesANewDialogAndTheServicesGetTheList)
{
    std::vector<QPointer<QDialog>> dialoge;
    Projekte::Hooks().ImportDatei = [&](fw::ListBox& liste) {
        EXPECT_EQ(&liste, Fenster().Hauptliste());
        auto dialog = std::make_unique<QDialog>();
        // The timer is parented to the dialog, so it is dropped if that dialog is destroyed before
        // it fires.
        QTimer::singleShot(0, dialog.get(), &QDialog::reject);
        dialoge.emplace_back(dialog.get());
        return dialog;
    };
    QStringList titel;
    Projekte::Hooks().DruckeListe = [&](fw::ListBox&, bool zellenweise, const QString& t) {
        EXPECT_FALSE(zellenweise);
        titel << t;
    };
    Projekte::Hooks().ExportiereXML = [&](fw::ListBox&, const QString& name) { titel << name; };
    Waehle("ImportierenDatei");
    Waehle("ImportierenDatei");
    ASSERT_EQ(dialoge.size(), 2u);
    // The second import destroys the first dialog, so only the newest one is still alive.
    EXPECT_TRUE(dialoge[0].isNull()) << "the new dialog replaces the one before";
    EXPECT_FALSE(dialoge[1].isNull());
    Waehle("AblageDrucken");
    Waehle("ExportierenXML");
    // Printing and XML export both receive the list's title "Projects"; printing is not cell by
    // cell.
    EXPECT_EQ(titel, (QStringList{"Projects", "Projects"}));
}

TEST_P(ProjekteMenues, CloseEndsTheProgram)
{
    // Close removes the window and requests the program to quit exactly once.
    Waehle("AblageSchliessen");
    EXPECT_EQ(Projekte::IfOpen(), nullptr);
    EXPECT_EQ(beendet_, 1);
}

// Instantiates the parameterized suite, so each TEST_P above runs once for every parameter the
// macro supplies.
ZOLVO_BEIDE_DATENBANKEN(ProjekteMenues);

} // namespace
} // namespace projektetest
