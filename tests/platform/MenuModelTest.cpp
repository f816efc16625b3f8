/*
 * Tests the application menu model: SmallBar builds a tree of MenuItem that SetUp installs as the
 * application menu bar, and the tests find items in it by name, dispatch them, update their
 * enabling and show them in a Qt menu bar or a context popup. A command goes to the front window's
 * MenuHandlers first and reaches the application's table only if the window does not handle it.
 * Enabling runs the automatic rule first, then the window's EnableMenuItems, then the application
 * enabler. The application command table and enabler outlive each test, so TearDown resets them.
 * ProgramScope supplies the scripted seam that answers popup choices and records every popup
 * shown.
 */
#include "platform/windows/MenuModel.h"
#include "platform/application/Application.h"
#include "platform/application/UserSeam.h"
#include "support/ProgramScope.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

using fw::MenuItem;

namespace {

// File (Print, Export > XML, separator, Quit) and Edit (Find).
std::shared_ptr<MenuItem> SmallBar()
{
    // The root has no name and no text; its children are the bar's titles.
    auto bar = MenuItem::Create(QString(), QString());
    MenuItem* file = bar->Append(MenuItem::Create("AblageMenu", "&File"));
    MenuItem* print = file->Append(MenuItem::Create("AblageDrucken", "Print...", "Cmd+P"));
    // An auto-enabled item is enabled by UpdateMenuEnabling exactly when some handler is bound, as
    // the enabling test shows.
    print->SetAutoEnabled(true);
    MenuItem* exp = file->Append(MenuItem::Create("AblageExportieren", "Export"));
    exp->Append(MenuItem::Create("ExportierenXML", "XML..."))->SetAutoEnabled(true);
    file->Append(MenuItem::Separator("UntitledMenu8"));
    // The Quit role makes a dispatch request quitting after the bound handler has run.
    file->Append(MenuItem::Create("AblageBeenden", "Quit", "Cmd+Q", MenuItem::Role::Quit));
    MenuItem* edit = bar->Append(MenuItem::Create("BearbeitenMenu", "&Edit"));
    edit->Append(MenuItem::Create("BearbeitenFinden", "Find...", "Cmd+F"))->SetAutoEnabled(true);
    return bar;
}

// Stands in as the front window; the tests fill its handlers and, optionally, an enabler. With no
// enabler set, EnableMenuItems does nothing.
class Window : public fw::MenuWindow {
public:
    fw::MenuHandlers handlers;
    std::function<void()> enabler;
    fw::MenuHandlers& MenuCommands() override { return handlers; }
    void EnableMenuItems() override
    {
        if (enabler)
            enabler();
    }
};

class MenuModelTest : public ::testing::Test {
protected:
    // Each test starts from a fresh bar, so items that an earlier test closed, disabled or renamed
    // do not carry over.
    void SetUp() override { fw::SetApplicationMenuBar(SmallBar()); }
    void TearDown() override
    {
        // The enabler and the bindings live in the application and would otherwise reach the next
        // test.
        fw::SetApplicationMenuEnabler(nullptr);
        for (const char* name : {"AblageDrucken", "ExportierenXML", "BearbeitenFinden", "AblageBeenden"})
            fw::ApplicationMenuCommands().Unbind(name);
    }
    testsupport::ProgramScope programm_;
    // The reference is taken from programm_, so programm_ must stay declared above it and be
    // constructed first.
    testsupport::ScriptedSeam& seam = programm_.Seam();
};

TEST_F(MenuModelTest, ItemsAreFoundByNameAtAnyDepthWithoutRegardToCase)
{
    // The lowercase name still finds the item two levels down, under File and then Export.
    ASSERT_NE(fw::FindMenuItem("exportierenxml"), nullptr);
    EXPECT_EQ(fw::FindMenuItem("ExportierenXML")->Text(), "XML...");
    EXPECT_EQ(fw::FindMenuItem("ExportierenXML")->Parent(), fw::FindMenuItem("AblageExportieren"));
    EXPECT_EQ(fw::FindMenuItem("Missing"), nullptr);

    // Closing Export also removes its XML child from the search, and File drops from 4 entries to
    // 3.
    fw::FindMenuItem("AblageExportieren")->Close();
    EXPECT_EQ(fw::FindMenuItem("ExportierenXML"), nullptr);
    EXPECT_EQ(fw::FindMenuItem("AblageMenu")->Count(), 3);
}

TEST_F(MenuModelTest, ABorrowedItemStaysAtHome)
{
    MenuItem* print = fw::FindMenuItem("AblageDrucken");
    {
        auto popup = MenuItem::Create(QString(), QString());
        // Appending a borrowed item to the popup does not reparent it, and destroying the popup
        // leaves the item in the bar.
        popup->Append(print->shared_from_this());
        EXPECT_EQ(print->Parent(), fw::FindMenuItem("AblageMenu"));
    }
    // The context menu is gone; the bar still has its item.
    EXPECT_EQ(fw::FindMenuItem("AblageDrucken"), print);
    EXPECT_EQ(print->Text(), "Print...");
}

TEST_F(MenuModelTest, ShortcutsUseTheControlKey)
{
    struct Case {
        QString shortcut;
        QKeySequence expected;
    };
    // Cmd maps to Control, punctuation keys included, and an empty shortcut gives an empty
    // sequence.
    const Case cases[] = {
        {"Cmd+X", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"Cmd+;", QKeySequence(Qt::CTRL | Qt::Key_Semicolon)},
        {"Cmd+?", QKeySequence(Qt::CTRL | Qt::Key_Question)},
        {"", QKeySequence()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuItem::Create("x", "x", c.shortcut)->KeySequence(), c.expected) << c.shortcut.toStdString();
}

TEST_F(MenuModelTest, CommandsGoToTheFrontWindowFirstThenTheApplication)
{
    QStringList calls;
    Window window;
    fw::SetFrontMenuWindowForTest(&window);
    // The window's Print handler answers, so the application's Print handler never runs.
    window.handlers.Bind("AblageDrucken", [&] { calls << "window print"; });
    // A conditional handler that returns false passes the command on to the application.
    window.handlers.BindConditional("BearbeitenFinden", [&] {
        calls << "window find (passes on)";
        return false;
    });
    fw::ApplicationMenuCommands().Bind("AblageDrucken", [&] { calls << "app print"; });
    fw::ApplicationMenuCommands().Bind("BearbeitenFinden", [&] { calls << "app find"; });

    EXPECT_TRUE(fw::DispatchMenuItem(*fw::FindMenuItem("AblageDrucken")));
    EXPECT_TRUE(fw::DispatchMenuItem(*fw::FindMenuItem("BearbeitenFinden")));
    // Nobody binds XML, so the dispatch reports false.
    EXPECT_FALSE(fw::DispatchMenuItem(*fw::FindMenuItem("ExportierenXML")));
    EXPECT_EQ(calls, QStringList({"window print", "window find (passes on)", "app find"}));
    // None of these items has the Quit role, so no quit is requested.
    EXPECT_FALSE(fw::QuitRequested());
}

TEST_F(MenuModelTest, TheQuitItemQuitsAfterItsHandler)
{
    bool ran = false;
    fw::ApplicationMenuCommands().Bind("AblageBeenden", [&] { ran = true; });
    fw::DispatchMenuItem(*fw::FindMenuItem("AblageBeenden"));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(fw::QuitRequested());
}

TEST_F(MenuModelTest, EnablingIsAutomaticThenTheWindowsThenTheApplications)
{
    Window window;
    fw::SetFrontMenuWindowForTest(&window);
    window.handlers.Bind("AblageDrucken", [] {});
    QStringList order;
    window.enabler = [&] {
        order << "window";
        fw::FindMenuItem("BearbeitenFinden")->SetEnabled(true);
    };
    fw::SetApplicationMenuEnabler([&] {
        order << "application";
        fw::FindMenuItem("ExportierenXML")->SetEnabled(true);
    });
    // This is switched off by hand; the update switches it back on because the window binds Print.
    fw::FindMenuItem("AblageDrucken")->SetEnabled(false);

    fw::UpdateMenuEnabling();
    EXPECT_TRUE(fw::FindMenuItem("AblageDrucken")->Enabled());    // a handler is bound
    EXPECT_TRUE(fw::FindMenuItem("BearbeitenFinden")->Enabled()); // the window's rule
    EXPECT_TRUE(fw::FindMenuItem("ExportierenXML")->Enabled());   // the application's rule
    // The window's rule runs before the application's.
    EXPECT_EQ(order, QStringList({"window", "application"}));

    // Without the window nobody handles print: disabled at the next update.
    fw::SetFrontMenuWindowForTest(nullptr);
    fw::SetApplicationMenuEnabler(nullptr);
    fw::UpdateMenuEnabling();
    EXPECT_FALSE(fw::FindMenuItem("AblageDrucken")->Enabled());
    EXPECT_FALSE(fw::FindMenuItem("BearbeitenFinden")->Enabled());
    // Quit is not auto-enabled, so the update leaves it as it was.
    EXPECT_TRUE(fw::FindMenuItem("AblageBeenden")->Enabled()); // not auto-enabled
}

TEST_F(MenuModelTest, AContextMenuChoiceOfABarItemRunsItsCommand)
{
    int prints = 0;
    fw::ApplicationMenuCommands().Bind("AblageDrucken", [&] { ++prints; });
    auto popup = MenuItem::Create(QString(), QString());
    MenuItem* own = popup->Append(MenuItem::Create(QString(), "Own"));
    own->SetTag(7);
    popup->Append(fw::FindMenuItem("AblageDrucken")->shared_from_this());
    popup->Append(fw::FindMenuItem("BearbeitenFinden")->shared_from_this());

    // The seam picks rows by their text. The empty choice picks nothing, so that call returns
    // nullptr.
    seam.menuChoices << "Print..."
                     << "Own"
                     << "";
    // Choosing a bar item dispatches its command; choosing Own only returns the item, so prints
    // stays 1.
    EXPECT_EQ(fw::PopupContextMenu(*popup), fw::FindMenuItem("AblageDrucken"));
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(fw::PopupContextMenu(*popup), own);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(fw::PopupContextMenu(*popup), nullptr);

    // The enabling was brought up to date before the menu was shown.
    ASSERT_EQ(seam.popupMenus.size(), 3);
    EXPECT_TRUE(seam.popupMenus[0][1].enabled);
    EXPECT_FALSE(seam.popupMenus[0][2].enabled); // find has no handler
    EXPECT_EQ(seam.popupMenus[0][0].tag, 7);
    EXPECT_EQ(seam.popupMenus[0][1].tag, 0);
}

// Is a real QMainWindow for the menu bar and a MenuWindow for the handlers. The test waits until
// it is active before it dispatches anything.
class BarWindow : public QMainWindow, public Window {};

TEST_F(MenuModelTest, AWindowsMenuBarShowsTheModelAndDispatches)
{
    int prints = 0;
    BarWindow window;
    window.handlers.Bind("AblageDrucken", [&] { ++prints; });
    fw::ShowApplicationMenuBar(window.menuBar());
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QList<QAction*> titles = window.menuBar()->actions();
    ASSERT_EQ(titles.size(), 2);
    EXPECT_EQ(titles[0]->text(), "&File");
    QMenu* file = titles[0]->menu();
    // The four entries are Print, the Export submenu, the separator and Quit.
    ASSERT_EQ(file->actions().size(), 4);
    EXPECT_EQ(file->actions()[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_TRUE(file->actions()[2]->isSeparator());

    // The shortcut finds print enabled because the front window handles it,
    // although the item was disabled when the bar was built.
    fw::FindMenuItem("AblageDrucken")->SetEnabled(false);
    fw::ShowApplicationMenuBar(window.menuBar());
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(prints, 1);
    // Showing the bar again replaces its menus; the old ones do not pile up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 2);

    // Opening the menu rebuilds it from the model: a new caption shows.
    fw::FindMenuItem("AblageDrucken")->SetText("Print list...");
    // Fetched again because the previous pointer belonged to the menus that were replaced.
    file = window.menuBar()->actions()[0]->menu();
    // aboutToShow rebuilds the menu from the model, so the new text shows without calling
    // ShowApplicationMenuBar again.
    emit file->aboutToShow();
    EXPECT_EQ(file->actions()[0]->text(), "Print list...");
    file->actions()[0]->trigger();
    EXPECT_EQ(prints, 2);
}

} // namespace
