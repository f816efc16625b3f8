/*
 * Tests the context menus of lists and text controls against a menu bar built for each test. The
 * seam records each popup as a list of entries (caption, tag, enabled, shortcut, children) and
 * answers it with the next queued caption, or dismisses it when none is queued. List commands come
 * back as tags 201 to 204, edit entries as 1 to 3 and borrowed menu bar entries as 0. For those,
 * the bar runs its own handler instead. Edit entries act on the control and on the seam's
 * clipboard, so tests check both the text and the clipboard afterwards.
 */
#include "ui_common/CMRoutinen.h"
#include "platform/application/Application.h"
#include "platform/windows/ContextClick.h"
#include "platform/windows/MenuModel.h"
#include "support/ProgramScope.h"
#include "ui_common/Menue.h"

#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

using fw::MenuItem;
using testsupport::ShownMenuEntry;

namespace {

// The menu bar items the context menus borrow, in the bar's own order (the
// Graphic menu has documented before tested).
std::shared_ptr<MenuItem> MenuBar()
{
    // The root item has no name or caption. Only its children appear in menus.
    auto bar = MenuItem::Create(QString(), QString());
    // Every command except Quit is auto-enabled, so its state follows whether a handler is bound.
    // In this bar only Find gets one.
    auto command = [](MenuItem* menu, const QString& name, const QString& text, const QString& shortcut = {}) {
        MenuItem* item = menu->Append(MenuItem::Create(name, text, shortcut));
        item->SetAutoEnabled(true);
        return item;
    };
    MenuItem* file = bar->Append(MenuItem::Create("AblageMenu", "&File"));
    command(file, "AblageDrucken", Menue::MenDrucken(), "Cmd+P");
    MenuItem* exp = command(file, "AblageExportieren", Menue::MenExportieren());
    command(exp, "ExportierenXML", "XML...");
    MenuItem* imp = command(file, "AblageImportieren", Menue::MenImportieren());
    command(imp, "ImportierenXML", "XML...");
    file->Append(MenuItem::Separator("UntitledMenu8"));
    file->Append(MenuItem::Create("AblageBeenden", Menue::MenBeenden(), "Cmd+Q", MenuItem::Role::Quit));
    MenuItem* edit = bar->Append(MenuItem::Create("BearbeitenMenu", "&Edit"));
    command(edit, "BearbeitenFinden", Menue::MenFinden(), "Cmd+F");
    command(edit, "BearbeitenErneutfinden", Menue::MenErneutFinden(), "Cmd+G");
    MenuItem* graphic = bar->Append(MenuItem::Create("Graphik", "&Graphic"));
    command(graphic, "BalkenErstellt", Menue::MenBalkenErstellt());
    command(graphic, "BalkenImplementiert", Menue::MenBalkenImplementiert());
    command(graphic, "BalkenDokumentiert", Menue::MenBalkenDokumentiert());
    command(graphic, "BalkenGetestet", Menue::MenBalkenGetestet());
    command(graphic, "BalkenFreigegeben", "Released...");
    MenuItem* help = bar->Append(MenuItem::Create("Help", "Help"));
    command(help, "KestraneWeb", Menue::MenInternet());
    command(help, "KestraneMail", Menue::MenMail());
    command(help, "DraveloWeb", "Mac-Zolvo on the Web...");
    command(help, "AppleAbout", "About Mac-Zolvo...");
    return bar;
}

// The standard tail expected after any commands. Its order differs from the bar's: Import comes
// before Export and Tested before Documented. Released and the menu titles never appear, so the
// context menu picks and orders its entries itself.
const QStringList kStandard = {
    "Print...",
    "Import",
    "Export",
    "-",
    "Find...",
    "Find next",
    "-",
    "Created...",
    "Implemented...",
    "Tested...",
    "Documented...",
    "-",
    "Kestrane GbR on the Web...",
    "Mail to Kestrane GbR...",
    "Mac-Zolvo on the Web...",
    "-",
    "About Mac-Zolvo...",
    "-",
    "Quit",
};

// Sets the anchor at start and moves the position to end, so the text between the two is selected,
// whichever of them is larger.
void Select(QTextEdit& area, int start, int end)
{
    QTextCursor cursor = area.textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    area.setTextCursor(cursor);
}

// Separators come back with the caption "-", which is how the expected lists mark them.
QStringList Captions(const std::vector<ShownMenuEntry>& entries)
{
    QStringList captions;
    for (const ShownMenuEntry& e : entries)
        captions << e.text;
    return captions;
}

// Every test starts with a fresh bar and a bound Find handler, and ends with no bar. That way a
// test that removes the bar, or counts finds, leaves nothing behind for the next one.
class CMRoutinenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fw::SetApplicationMenuBar(MenuBar());
        fw::ApplicationMenuCommands().Bind("BearbeitenFinden", [this] { ++finds; });
    }
    void TearDown() override
    {
        fw::ApplicationMenuCommands().Unbind("BearbeitenFinden");
        fw::SetApplicationMenuBar(nullptr);
    }
    // Needs at least one popup to have been shown, since it takes the last recorded one.
    const std::vector<ShownMenuEntry>& LastMenu() { return seam.popupMenus.last(); }

    testsupport::ProgramScope programm_;
    testsupport::ScriptedSeam& seam = programm_.Seam();
    // Makes each menu call see a context click. A nested object built with false overrides it for
    // its own scope.
    fw::ContextClickForTest rightClick{true};
    int finds = 0;
};

TEST_F(CMRoutinenTest, ListMenuShowsTheCommandsOfItsFlagsThenTheStandardCommands)
{
    struct Case {
        const char* name;
        bool einfuegen, aendern, loeschen, kopieren;
        QStringList commands;
        QList<int> tags;
    };
    const Case cases[] = {
        {"none: standard commands alone, no leading separator", false, false, false, false, {}, {}},
        {"change and copy", false, true, false, true, {"Change...", "Copy..."}, {202, 204}},
        {"all four in order",
         true,
         true,
         true,
         true,
         {"Insert...", "Change...", "Delete...", "Copy..."},
         {201, 202, 203, 204}},
        {"insert alone", true, false, false, false, {"Insert..."}, {201}},
    };
    for (const Case& c : cases) {
        // No choice is queued, so each menu is dismissed, and dismissal returns 0.
        EXPECT_EQ(CMRoutinen::CMListe(c.einfuegen, c.aendern, c.loeschen, c.kopieren), 0) << c.name; // dismissed
        QStringList expected = c.commands;
        // The separator only follows commands: with no flags set the list begins directly with the
        // standard entries.
        if (!expected.isEmpty())
            expected << "-";
        expected << kStandard;
        EXPECT_EQ(Captions(LastMenu()), expected) << c.name;
        for (int i = 0; i < c.tags.size(); ++i) {
            EXPECT_EQ(LastMenu()[size_t(i)].tag, c.tags[i]) << c.name;
            EXPECT_TRUE(LastMenu()[size_t(i)].enabled) << c.name;
            EXPECT_TRUE(LastMenu()[size_t(i)].shortcut.isEmpty()) << c.name;
        }
    }
}

TEST_F(CMRoutinenTest, ListMenuReturnsTheChosenTagAndZeroForAStandardCommand)
{
    // Choices are used one per menu, in queue order, so the three calls get Delete, Copy and Find
    // in turn.
    seam.menuChoices << "Delete..."
                     << "Copy..."
                     << "Find...";
    EXPECT_EQ(CMRoutinen::CMListe(true, true, true, true), 203);
    EXPECT_EQ(CMRoutinen::CMListe(true, true, true, true), 204);
    EXPECT_EQ(finds, 0);
    // A standard command is the menu bar's own: it runs, and the list gets 0.
    EXPECT_EQ(CMRoutinen::CMListe(true, true, true, true), 0);
    EXPECT_EQ(finds, 1);
}

TEST_F(CMRoutinenTest, APlainClickShowsNoMenu)
{
    // Declared after the fixture's right click, so it is in force until the end of this test.
    fw::ContextClickForTest leftClick(false);
    QLineEdit field("abcdef");
    EXPECT_EQ(CMRoutinen::CMListe(true, true, true, true), 0);
    CMRoutinen::CMEditDialog(&field);
    EXPECT_TRUE(seam.popupMenus.isEmpty());
}

TEST_F(CMRoutinenTest, EditMenuWithoutSelectionOrClipboardTextDisablesItsEntries)
{
    QLineEdit field("abcdef");
    field.deselect();
    CMRoutinen::CMEditDialog(&field);
    const auto& menu = LastMenu();
    // The three edit entries stay listed even when disabled. Only their enabled state changes.
    EXPECT_EQ(Captions(menu), QStringList({"Cut", "Copy", "Insert", "-"}) + kStandard);
    const QString shortcuts[] = {"Cmd+X", "Cmd+C", "Cmd+V"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(menu[size_t(i)].enabled) << i;
        EXPECT_EQ(menu[size_t(i)].tag, i + 1);
        EXPECT_EQ(menu[size_t(i)].shortcut, shortcuts[i]);
    }
    // The standard entries carry the menu bar's state: find has a handler.
    EXPECT_TRUE(menu[8].enabled);
    EXPECT_EQ(menu[8].text, "Find...");
    EXPECT_EQ(menu[8].tag, 0);
    // With four edit entries first, index 6 is Export and index 8 is Find. Export keeps the bar's
    // one XML child as a submenu.
    EXPECT_EQ(menu[6].children.size(), 1u); // the export submenu
}

TEST_F(CMRoutinenTest, ModalEditMenuHasOnlyTheEditEntries)
{
    QLineEdit field("abcdef");
    field.setSelection(1, 3);
    seam.clipboard = "x";
    CMRoutinen::CMEditModal(&field);
    ASSERT_EQ(Captions(LastMenu()), QStringList({"Cut", "Copy", "Insert"}));
    for (const ShownMenuEntry& e : LastMenu())
        EXPECT_TRUE(e.enabled) << e.text.toStdString();
}

TEST_F(CMRoutinenTest, EditEntriesActOnTheField)
{
    QLineEdit field("abcdef");
    // Selection start 2 with length 2 covers "cd". Copy leaves the text unchanged.
    field.setSelection(2, 2);
    seam.menuChoices << "Copy";
    CMRoutinen::CMEditDialog(&field);
    EXPECT_EQ(seam.clipboard, "cd");
    EXPECT_EQ(field.text(), "abcdef");

    seam.clipboard = "XY";
    // Selects "a", which the pasted "XY" replaces.
    field.setSelection(0, 1);
    seam.menuChoices << "Insert";
    CMRoutinen::CMEditDialog(&field);
    EXPECT_EQ(field.text(), "XYbcdef");

    // Start 2, length 3 in "XYbcdef" is "bcd", leaving "XYef".
    field.setSelection(2, 3);
    seam.menuChoices << "Cut";
    CMRoutinen::CMEditDialog(&field);
    EXPECT_EQ(seam.clipboard, "bcd");
    EXPECT_EQ(field.text(), "XYef");
}

TEST_F(CMRoutinenTest, EditEntriesActOnTheTextArea)
{
    QTextEdit area;
    area.setPlainText("line one\nline two");
    // Positions 5 to 13 of "line one\nline two" span "one\nline". The paragraph break comes back
    // as "\n" on the clipboard, and the two spaces around the cut are left side by side.
    Select(area, 5, 13);
    seam.menuChoices << "Cut";
    CMRoutinen::CMEditDialog(&area);
    EXPECT_EQ(seam.clipboard, "one\nline");
    EXPECT_EQ(area.toPlainText(), "line  two");

    seam.menuChoices << "Insert";
    CMRoutinen::CMEditDialog(&area); // at the start, where the cut left the insertion point
    EXPECT_EQ(area.toPlainText(), "one\nlineline  two");
}

TEST_F(CMRoutinenTest, CutTakesTheSelectionOutAndPutsItOnTheClipboard)
{
    QLineEdit field("abcdef");
    field.setSelection(2, 2);
    CMRoutinen::ClipboardAusschneiden(&field);
    EXPECT_EQ(seam.clipboard, "cd");
    EXPECT_EQ(field.text(), "abef");

    QTextEdit area;
    area.setPlainText("abcdef");
    Select(area, 2, 4);
    seam.clipboard.clear();
    CMRoutinen::ClipboardAusschneiden(&area);
    EXPECT_EQ(seam.clipboard, "cd");
    EXPECT_EQ(area.toPlainText(), "abef");
}

TEST_F(CMRoutinenTest, CutKeepsTheStylesOfTheRemainingText)
{
    QTextEdit area;
    area.setHtml("<b>ab</b>cd<i>ef</i>");
    Select(area, 2, 4);
    CMRoutinen::ClipboardAusschneiden(&area);
    ASSERT_EQ(area.toPlainText(), "abef");
    // A cursor's format at a position is that of the character before it. So position 1 tests "a",
    // which must still be bold, and position 4 tests "f", which must still be italic.
    QTextCursor probe(area.document());
    probe.setPosition(1);
    EXPECT_EQ(probe.charFormat().fontWeight(), QFont::Bold);
    probe.setPosition(4);
    EXPECT_TRUE(probe.charFormat().fontItalic());
}

TEST_F(CMRoutinenTest, CutOfNothingOrOfAHiddenTextLeavesClipboardAndText)
{
    seam.clipboard = "kept";
    QLineEdit field("abcdef");
    // Only an insertion point, no selection, so there is nothing to cut.
    field.setCursorPosition(3);
    CMRoutinen::ClipboardAusschneiden(&field);
    EXPECT_EQ(seam.clipboard, "kept");
    EXPECT_EQ(field.text(), "abcdef");

    QLineEdit password("secret");
    // A hidden text is neither cut nor copied even when fully selected. Insert stays enabled
    // because the clipboard holds text.
    password.setEchoMode(QLineEdit::Password);
    password.selectAll();
    CMRoutinen::ClipboardAusschneiden(&password);
    EXPECT_EQ(seam.clipboard, "kept");
    EXPECT_EQ(password.text(), "secret");
    CMRoutinen::CMEditModal(&password);
    EXPECT_FALSE(LastMenu()[0].enabled); // cut
    EXPECT_FALSE(LastMenu()[1].enabled); // copy
    EXPECT_TRUE(LastMenu()[2].enabled);  // insert
}

TEST_F(CMRoutinenTest, ReadOnlyFieldsOfferCopyOnly)
{
    seam.clipboard = "x";
    QLineEdit field("abcdef");
    // Read-only allows copying a selection but neither cutting nor pasting, even with text on the
    // clipboard.
    field.setReadOnly(true);
    field.setSelection(0, 2);
    CMRoutinen::CMEditModal(&field);
    EXPECT_FALSE(LastMenu()[0].enabled);
    EXPECT_TRUE(LastMenu()[1].enabled);
    EXPECT_FALSE(LastMenu()[2].enabled);
}

TEST_F(CMRoutinenTest, ClipboardTextAvailableFollowsTheClipboard)
{
    // The seam's clipboard starts empty in each test.
    EXPECT_FALSE(CMRoutinen::ClipboardTextAvailable());
    seam.clipboard = "text";
    EXPECT_TRUE(CMRoutinen::ClipboardTextAvailable());
}

TEST_F(CMRoutinenTest, WithoutAControlOnlyTheStandardEntriesShow)
{
    // The cast gives the null pointer the field's type, so the call for a line field is the one
    // made.
    CMRoutinen::CMEditDialog(static_cast<QLineEdit*>(nullptr), true);
    EXPECT_EQ(Captions(LastMenu()), kStandard);
}

TEST_F(CMRoutinenTest, MissingMenuBarItemsAreLeftOutWithTheirSeparators)
{
    // With no bar there are no standard entries at all. The list command then stands alone,
    // without a trailing separator.
    fw::SetApplicationMenuBar(nullptr);
    EXPECT_EQ(CMRoutinen::CMListe(false, true, false, false), 0);
    EXPECT_EQ(Captions(LastMenu()), QStringList({"Change..."}));
}

} // namespace
