/*
 * Checks the menu layer: the English texts the Menue text functions return, the Menue accessors
 * that look an item up by name in the installed application menu bar, and the names in MenueNamen.
 * Each test builds a bar as a tree of fw::MenuItem and installs it with fw::SetApplicationMenuBar.
 * The last test also binds handlers and reads back the names that
 * testsupport::UnbekannteMenueNamen reports as missing from the bar.
 */
#include "ui_common/Menue.h"
#include "platform/windows/MenuModel.h"
#include "support/ProgramScope.h"
#include "ui_common/MenueNamen.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

TEST(MenueTest, TextsHaveTheirEnglishDefaults)
{
    // Each case holds a text function by pointer, so that one loop can call all of them and
    // compare each result with its expected string.
    struct Case {
        QString (*text)();
        QString expected;
    };
    const Case cases[] = {
        {Menue::MenAusschneiden, "Cut"},
        {Menue::MenKopieren, "Copy"},
        {Menue::MenEinsetzen, "Insert"},
        {Menue::MenDrucken, "Print..."},
        {Menue::MenImportieren, "Import"},
        {Menue::MenExportieren, "Export"},
        {Menue::MenFinden, "Find..."},
        {Menue::MenErneutFinden, "Find next"},
        {Menue::MenBalkenErstellt, "Created..."},
        {Menue::MenBalkenImplementiert, "Implemented..."},
        {Menue::MenBalkenDokumentiert, "Documented..."},
        {Menue::MenBalkenGetestet, "Tested..."},
        {Menue::MenInternet, "Kestrane GbR on the Web..."},
        {Menue::MenMail, "Mail to Kestrane GbR..."},
        {Menue::MenMacZolvoURLText, "^P on the Web..."},
        {Menue::MenUeberMacZolvo, "About ^P..."},
        {Menue::MenBeenden, "Quit"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text(), c.expected);
}

TEST(MenueTest, AccessorsFindTheMenuBarsItemOrNone)
{
    EXPECT_EQ(Menue::AppleAbout(), nullptr); // no menu bar yet
    // The root item has no name and no text, yet the About item two levels below it is still
    // found, so the lookup goes beyond the bar's direct children.
    auto bar = fw::MenuItem::Create(QString(), QString());
    fw::MenuItem* help = bar->Append(fw::MenuItem::Create("Help", "Help"));
    fw::MenuItem* about = help->Append(fw::MenuItem::Create("AppleAbout", "About ^P..."));
    fw::SetApplicationMenuBar(bar);
    EXPECT_EQ(Menue::AppleAbout(), about);
    // A name that the installed bar lacks gives null, not an error.
    EXPECT_EQ(Menue::DraveloWeb(), nullptr);
    // Once the item is closed, the same accessor returns null, so the accessor looks the item up
    // again on every call.
    about->Close();
    EXPECT_EQ(Menue::AppleAbout(), nullptr);
    // Uninstalling the bar keeps later tests from finding this test's items.
    fw::SetApplicationMenuBar(nullptr);
}

TEST(MenueNamen, EveryNameIsDistinctAndTheAccessorsFindTheirOwn)
{
    testsupport::ProgramScope programm;
    QSet<QString> gesehen;
    auto bar = fw::MenuItem::Create(QString(), QString());
    // Names are compared in lowercase because lookups ignore letter case, so two names that differ
    // only in case would hide one another.
    for (const char* name : MenueNamen::Alle) {
        EXPECT_FALSE(gesehen.contains(QString(name).toLower())) << name;
        gesehen.insert(QString(name).toLower());
        bar->Append(fw::MenuItem::Create(name, name));
    }
    // Fixing the count at 69 catches a name that is added to or dropped from MenueNamen::Alle
    // without this test being updated.
    EXPECT_EQ(gesehen.size(), 69);
    fw::SetApplicationMenuBar(bar);
    // Each accessor is paired with the name it must find. The flat bar built above holds every
    // name, so every accessor must return an item.
    const std::pair<fw::MenuItem* (*)(), const char*> accessors[] = {
        {Menue::AblageDrucken, MenueNamen::AblageDrucken},
        {Menue::AblageImportieren, MenueNamen::AblageImportieren},
        {Menue::AblageExportieren, MenueNamen::AblageExportieren},
        {Menue::AblageBeenden, MenueNamen::AblageBeenden},
        {Menue::BearbeitenFinden, MenueNamen::BearbeitenFinden},
        {Menue::BearbeitenErneutfinden, MenueNamen::BearbeitenErneutfinden},
        {Menue::BalkenErstellt, MenueNamen::BalkenErstellt},
        {Menue::BalkenImplementiert, MenueNamen::BalkenImplementiert},
        {Menue::BalkenDokumentiert, MenueNamen::BalkenDokumentiert},
        {Menue::BalkenGetestet, MenueNamen::BalkenGetestet},
        {Menue::KestraneWeb, MenueNamen::KestraneWeb},
        {Menue::KestraneMail, MenueNamen::KestraneMail},
        {Menue::DraveloWeb, MenueNamen::DraveloWeb},
        {Menue::AppleAbout, MenueNamen::AppleAbout},
    };
    for (const auto& [accessor, name] : accessors) {
        // ASSERT stops this test before the dereference on the next line when an accessor returns
        // null.
        ASSERT_NE(accessor(), nullptr) << name;
        EXPECT_EQ(accessor()->Name(), QString(name));
    }
}

// The check every program scope makes at its end: a handler bound to a name
// the installed bar lacks would never be reached.
TEST(MenueNamen, ANameTheMenuBarLacksIsReported)
{
    testsupport::ProgramScope programm;
    auto bar = fw::MenuItem::Create(QString(), QString());
    bar->Append(fw::MenuItem::Create(MenueNamen::AblageMenu, "File"))
        ->Append(fw::MenuItem::Create(MenueNamen::AblageDrucken, "Print..."));
    fw::SetApplicationMenuBar(bar);
    fw::MenuHandlers window;
    window.Bind(MenueNamen::AblageDrucken, [] {});
    window.Bind("ablagedrucken", [] {}); // lookups ignore letter case
    // A misspelt name, which the check must report.
    window.Bind("AblageDruken", [] {});
    // Handlers bound to the application-wide command table are checked as well as the window's.
    fw::ApplicationMenuCommands().Bind("BalkenErstellt", [] {});
    // Exactly these two names are reported, while the correct name and its lowercase form are not.
    EXPECT_EQ(testsupport::UnbekannteMenueNamen(), (QStringList{"AblageDruken", "BalkenErstellt"}));
    // Removes the application-wide binding so that it no longer names an item the bar lacks.
    fw::ApplicationMenuCommands().Unbind("BalkenErstellt");
    EXPECT_TRUE(testsupport::UnbekannteMenueNamen().isEmpty()) << "the record is emptied by each check";
}

} // namespace
