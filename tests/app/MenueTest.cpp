/*
 * Checks that each menu text, called with an empty string, gives its English default, and that the
 * menu accessors search the application's menu bar. The accessors give the matching item, or null
 * when no bar is set, when the bar has no such item, or once that item is closed.
 */
#include "app/Menue.h"
#include "platform/MenuModel.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(MenueTest, TextsHaveTheirEnglishDefaults)
{
    struct Case {
        // Each text is called with an empty QString, so the expected value is the text with
        // nothing passed in.
        std::function<QString(const QString&)> text;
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
        EXPECT_EQ(c.text(QString()), c.expected);
}

TEST(MenueTest, AccessorsFindTheMenuBarsItemOrNone)
{
    // Runs before any menu bar is installed, so there is nothing to find.
    EXPECT_EQ(Menue::AppleAbout(), nullptr); // no menu bar yet
    auto bar = fw::MenuItem::Create(QString(), QString());
    fw::MenuItem* help = bar->Append(fw::MenuItem::Create("Help", "Help"));
    fw::MenuItem* about = help->Append(fw::MenuItem::Create("AppleAbout", "About ^P..."));
    // The bar holds only Help > AppleAbout, so DraveloWeb below has no item to match.
    fw::SetApplicationMenuBar(bar);
    EXPECT_EQ(Menue::AppleAbout(), about);
    EXPECT_EQ(Menue::DraveloWeb(), nullptr);
    about->Close();
    EXPECT_EQ(Menue::AppleAbout(), nullptr);
    // Resets the application menu bar to none, the state that the first check of this test relies
    // on.
    fw::SetApplicationMenuBar(nullptr);
}

} // namespace
