/*
 * Tests the dialog helper routines: caution dialogs, dialog preparation, list type-ahead, stepping
 * a date field, alternate row backgrounds, and dark-mode looks for bevel buttons and text areas.
 * The caution tests run through a seam scope. The dialog takes its answer from the seam's queue of
 * scripted answers, and each request it shows lands in the seam's log. The preferences the helpers
 * read are written into a test program's settings table by the Settings helper. The date tests fix
 * "now", the date format source and the menu shortcut key in SetUp and restore them in TearDown.
 * The dark-mode tests write background pictures into a temporary resources folder.
 */
#include "ui_common/DialogHilfsroutinen.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"

#include "foundation/ZeitUtils.h"
#include "platform/application/Clock.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/SpellChecking.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Pictures.h"
#include "support/ProgramScope.h"
#include "support/ScriptedSeam.h"
#include "support/TimeZoneScope.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextEdit>

#include <tuple>

#include <gtest/gtest.h>

using namespace DialogHilfsroutinen;
using fw::CautionAnswer;

namespace {

// ---- caution dialogs

TEST(HazardCaution, FormsShowTheirTextsAndAnswer)
{
    // Each case pairs one call with the answer the seam hands back, the value the call must
    // return, and the texts the dialog must have shown. The shown texts are in the request's field
    // order: message, explanation, action, cancel, alternate.
    struct Case {
        const char* name;
        std::function<int()> ask;
        CautionAnswer answer;
        int expected;
        fw::CautionRequest shown;
    };
    // The three-button form returns its int directly: 2 for action, 1 for alternate, 0 for cancel.
    // Its arguments come in the order Go, Other, Stop, but the request stores Other last. The
    // other forms are cast to int and give 1 for action and 0 for cancel. The delete question
    // shows no cancel caption.
    const Case cases[] = {
        {"message, OK",
         [] { return int(HazardCaution("M")); },
         CautionAnswer::Action,
         1,
         {"M", "", "OK", "Cancel", ""}},
        {"message, cancel",
         [] { return int(HazardCaution("M")); },
         CautionAnswer::Cancel,
         0,
         {"M", "", "OK", "Cancel", ""}},
        {"explanation",
         [] { return int(HazardCaution("M", "E")); },
         CautionAnswer::Cancel,
         0,
         {"M", "E", "OK", "Cancel", ""}},
        {"captions without explanation",
         [] { return int(HazardCaution("M", "Go", "Stop")); },
         CautionAnswer::Action,
         1,
         {"M", "", "Go", "Stop", ""}},
        {"four texts",
         [] { return int(HazardCaution("M", "E", "Go", "Stop")); },
         CautionAnswer::Cancel,
         0,
         {"M", "E", "Go", "Stop", ""}},
        {"three buttons, action",
         [] { return HazardCaution("M", "E", "Go", "Other", "Stop"); },
         CautionAnswer::Action,
         2,
         {"M", "E", "Go", "Stop", "Other"}},
        {"three buttons, alternate",
         [] { return HazardCaution("M", "E", "Go", "Other", "Stop"); },
         CautionAnswer::Alternate,
         1,
         {"M", "E", "Go", "Stop", "Other"}},
        {"three buttons, cancel",
         [] { return HazardCaution("M", "E", "Go", "Other", "Stop"); },
         CautionAnswer::Cancel,
         0,
         {"M", "E", "Go", "Stop", "Other"}},
        {"delete question",
         [] { return int(HazardLoeschen()); },
         CautionAnswer::Action,
         1,
         {"Do you want to delete the selected entries?", "", "OK", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh seam for each case, so the log holds only this case's request and the queue only
        // its answer.
        testsupport::SeamScope seam;
        seam->cautionAnswers.enqueue(c.answer);
        EXPECT_EQ(c.ask(), c.expected);
        // ASSERT rather than EXPECT, because front() on an empty log below would not be defined.
        ASSERT_EQ(seam->cautions.size(), 1);
        const fw::CautionRequest& r = seam->cautions.front();
        EXPECT_EQ(r.message, c.shown.message);
        EXPECT_EQ(r.explanation, c.shown.explanation);
        EXPECT_EQ(r.actionCaption, c.shown.actionCaption);
        EXPECT_EQ(r.cancelCaption, c.shown.cancelCaption);
        EXPECT_EQ(r.alternateCaption, c.shown.alternateCaption);
    }
}

TEST(HazardCaution, PlaceholdersAreShownAsPassed)
{
    testsupport::SeamScope seam;
    seam->cautionAnswers.enqueue(CautionAnswer::Cancel);
    // The carets reach the dialog as written; nothing in the helper replaces them.
    HazardCaution("Delete ^P file ^1?");
    EXPECT_EQ(seam->cautions.front().message, QString("Delete ^P file ^1?"));
}

// ---- preparation

// The three preferences these helpers read, stored in the settings table of
// a program of the test's own as the program keeps them.
struct Settings {
    // Owns a program on the settings database; every write below goes to its Voreinstellung table.
    testsupport::ProgramScope programm{testsupport::Datenbank::Einstellungen};
    // Writes the two list colours. The light one, "10,20,30", is the colour the alternate-row test
    // expects as QColor(10, 20, 30).
    Settings()
    {
        Setze("ListFarbe", "10,20,30");
        Setze("ListFarbeDark", "1,2,3");
    }
    void Setze(const char* feld, const QString& wert)
    {
        // Deletes first, so writing the same field twice still leaves a single row with Nummer 1.
        programm.Db().SQLExecute(QStringLiteral("delete from Voreinstellung where Feld = ?"), {QString(feld)});
        programm.Db().SQLExecute(QStringLiteral("insert into Voreinstellung (Feld, Nummer, Wert) values (?, 1, ?)"),
                                 {QString(feld), wert});
        // Drops the buffered preferences, so that the helpers' next read sees this write instead
        // of an earlier value.
        programm.VorEin().ResetPuffer();
    }
    // Switches are stored as the texts "1" and "0".
    void Rechtschreibung(bool an) { Setze("Rechtschreibkorrektur", an ? "1" : "0"); }
    void Hintergrund(bool an) { Setze("ListHintergrund", an ? "1" : "0"); }
};

TEST(DialogPrepare, BevelButtonsLoseFocusAndSpellCheckingFollowsTheSetting)
{
    // Runs once with the spelling preference on and once with it off, each time on a fresh
    // Settings object and a fresh window.
    for (bool setting : {true, false}) {
        SCOPED_TRACE(setting);
        Settings settings;
        settings.Rechtschreibung(setting);
        QWidget window;
        auto* container = new QWidget(&window); // a container view's controls count too
        auto* bevel = new fw::BevelButton(container);
        auto* withSpelling = new QLineEdit(&window);
        // This text area starts with spelling off and must keep it off when the preference is on.
        // The preference is only passed on to controls already set up for spelling.
        auto* withoutSpelling = new QTextEdit(container);
        auto* other = new QLineEdit(&window);
        fw::SetAutomaticSpellChecking(withSpelling, true);
        fw::SetAutomaticSpellChecking(withoutSpelling, false);
        // A control that is not a bevel button must keep its focus policy.
        other->setFocusPolicy(Qt::StrongFocus);

        DialogPrepare(&window);
        EXPECT_EQ(bevel->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(fw::AutomaticSpellChecking(withSpelling), setting);
        EXPECT_FALSE(fw::AutomaticSpellChecking(withoutSpelling)); // never gains it
        EXPECT_EQ(other->focusPolicy(), Qt::StrongFocus);
    }
    // A null window must be accepted without a crash and without a message.
    DialogPrepare(nullptr); // nothing to do, nothing reported
}

// ---- type-ahead

TEST(ListSprung, ScrollsToTheFirstMatchingRowAndKeepsTheSelection)
{
    struct Case {
        const char* key;
        bool found;
        int scroll;
    };
    // Rows 0–9 read "apple n", rows 10–19 "Banana", and rows 20–39 are empty. "b" and "B" both
    // land on row 10, so matching ignores case. "be" fails, because a row must start with the
    // whole key. The empty key finds nothing, even with empty rows present.
    const Case cases[] = {
        {"b", true, 10}, {"B", true, 10}, {"a", true, 0}, {"z", false, -1}, {"be", false, -1}, {"", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        fw::ListBox list;
        // At 60 pixels high only a few rows show, so scrolling to row 10 moves the position.
        list.resize(200, 60);
        for (int i = 0; i < 40; ++i)
            list.AddRow(i < 10 ? QStringLiteral("apple %1").arg(i) : i < 20 ? QStringLiteral("Banana") : QString());
        list.show();
        // The selected row 3 must survive: ListSprung only scrolls, and on a miss not even that.
        list.SetListIndex(3);
        const int before = list.ScrollPosition();
        EXPECT_EQ(ListSprung(c.key, &list), c.found);
        EXPECT_EQ(list.ScrollPosition(), c.found ? c.scroll : before);
        EXPECT_EQ(list.ListIndex(), 3);
        EXPECT_EQ(list.SelCount(), 1);
    }
    fw::ListBox empty;
    // A list without rows finds nothing.
    EXPECT_FALSE(ListSprung("a", &empty));
}

// ---- date step

class AendereDatumTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixes the date format source, so the field texts in these tests are all read and written
        // in one format.
        ZeitUtils::SetDatumFormatQuelle([] { return 0; });
        // "Now" is 25 March 2023 at 23:30. An empty field is therefore filled with that date, and
        // Berlin's spring clock change follows the next night.
        programm_.SetzeJetzt(QDateTime(QDate(2023, 3, 25), QTime(23, 30)));
        // Marks the menu shortcut key as held; the helper only steps while it is held.
        fw::DesktopForTests::menuShortcutKey = 1;
    }
    void TearDown() override
    {
        // Undoes both overrides set in SetUp, so later tests see neither.
        ZeitUtils::SetDatumFormatQuelle({});
        fw::DesktopForTests::menuShortcutKey = -1;
    }
    testsupport::ProgramScope programm_;
    // The two key strings the helper steps on, up for a day forward and down for a day back. Other
    // keys leave the field alone.
    const QString up = QString(QChar(30));
    const QString down = QString(QChar(31));
};

TEST_F(AendereDatumTest, StepsWholeCalendarDays)
{
    // The cases rely on Berlin's daylight-saving days, so the run must be in that zone.
    ASSERT_EQ(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    struct Case {
        const char* before;
        bool forward;
        const char* after;
    };
    // 26.03.2023 has 23 hours and 29.10.2023 has 25. Adding 24 hours instead of a calendar day
    // would leave 29.10 00:00 at 29.10 23:00, the same day. Going back from 27.03 00:00 it would
    // land on 25.03 23:00. Text that is not a date counts as 01.01.1970, so it steps to 02.01.1970
    // or 31.12.1969. 01.03.2024 steps back to the leap day.
    const Case cases[] = {
        {"25.03.2023", true, "26.03.2023"},  {"26.03.2023", true, "27.03.2023"}, // 23-hour day
        {"27.03.2023", false, "26.03.2023"},                                     // back over it
        {"26.03.2023", false, "25.03.2023"}, {"29.10.2023", true, "30.10.2023"}, // 25-hour day
        {"30.10.2023", false, "29.10.2023"}, {"31.12.2023", true, "01.01.2024"},  {"01.03.2024", false, "29.02.2024"},
        {"not a date", true, "02.01.1970"},  {"not a date", false, "31.12.1969"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        QLineEdit field(c.before);
        EXPECT_TRUE(AendereDatum(c.forward ? up : down, &field));
        EXPECT_EQ(field.text(), QString(c.after));
    }
}

// In Sao Paulo the clocks went from 23:59:59 on 3 November 2018 to 01:00 on
// the 4th: that day has no midnight, and the field must not come out empty.
TEST_F(AendereDatumTest, StepsOntoAcrossAndAwayFromADayWithoutMidnight)
{
    // Switches the time zone to Sao Paulo for the scope of this test.
    testsupport::TimeZoneScope zone("America/Sao_Paulo");
    struct Case {
        const char* before;
        bool forward;
        const char* after;
    };
    // Single steps onto the day without a midnight, from the day after back onto it, and away from
    // it in both directions. Each must give a full date.
    const Case cases[] = {
        {"03.11.2018", true, "04.11.2018"}, // onto it
        {"05.11.2018", false, "04.11.2018"},
        {"04.11.2018", true, "05.11.2018"}, // away from it
        {"04.11.2018", false, "03.11.2018"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << (c.forward ? " up" : " down"));
        QLineEdit field(c.before);
        EXPECT_TRUE(AendereDatum(c.forward ? up : down, &field));
        EXPECT_EQ(field.text(), QString(c.after));
    }
    // Across it, one step after the other.
    for (const auto& [forward, from, to] :
         {std::tuple{true, "03.11.2018", "05.11.2018"}, std::tuple{false, "05.11.2018", "03.11.2018"}}) {
        SCOPED_TRACE(from);
        QLineEdit field(from);
        AendereDatum(forward ? up : down, &field);
        AendereDatum(forward ? up : down, &field);
        EXPECT_EQ(field.text(), QString(to));
    }
    // That day starts at 01:00, the first time it has. A day with a midnight starts at 00:00.
    const QDateTime anfang = ZeitUtils::TagesAnfang(QDate(2018, 11, 4));
    EXPECT_TRUE(anfang.isValid());
    EXPECT_EQ(anfang.date(), QDate(2018, 11, 4));
    EXPECT_EQ(anfang.time(), QTime(1, 0));
    EXPECT_EQ(ZeitUtils::TagesAnfang(QDate(2018, 11, 3)).time(), QTime(0, 0));
}

TEST_F(AendereDatumTest, EmptyFieldGetsTodayThenSteps)
{
    QLineEdit field;
    // The first up fills the empty field with today, 25.03.2023 from SetUp, rather than stepping.
    // The second up then steps.
    EXPECT_TRUE(AendereDatum(up, &field));
    EXPECT_EQ(field.text(), QString("25.03.2023"));
    EXPECT_TRUE(AendereDatum(up, &field));
    EXPECT_EQ(field.text(), QString("26.03.2023"));
}

TEST_F(AendereDatumTest, OtherKeysAndNoModifierChangeNothing)
{
    QLineEdit field("26.03.2023");
    // A letter, two other control characters and the empty string are all refused.
    for (const QString& key : {QString("a"), QString(QChar(28)), QString(QChar(29)), QString()})
        EXPECT_FALSE(AendereDatum(key, &field));
    // With no modifier held, even the up key is refused, and the text stays as it was.
    fw::DesktopForTests::menuShortcutKey = 0;
    EXPECT_FALSE(AendereDatum(up, &field));
    EXPECT_EQ(field.text(), QString("26.03.2023"));
}

// ---- alternate rows

TEST(SchreibeListenHintergrund, PaintsEvenRowsAndRestoresTheBrush)
{
    // Sets up the light list colour 10,20,30 once; only the background switch changes per round.
    Settings settings;
    for (bool on : {true, false}) {
        settings.Hintergrund(on);
        // With the switch on, even rows 0, 2 and 4 are filled and odd rows stay white. With it
        // off, every row stays white.
        for (int row = 0; row < 6; ++row) {
            SCOPED_TRACE(testing::Message() << "setting " << on << " row " << row);
            QImage image(20, 10, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter g(&image);
            // A green brush is set first, so the check below can tell whether the helper restored
            // it after filling.
            g.setBrush(Qt::green);
            SchreibeListenHintergrund(g, QSize(20, 10), row);
            EXPECT_EQ(g.brush().color(), QColor(Qt::green));
            g.end();
            const QColor expected = on && row % 2 == 0 ? QColor(10, 20, 30) : QColor(Qt::white);
            // Two opposite corners are checked, so the fill must cover the whole given size.
            EXPECT_EQ(image.pixelColor(0, 0), expected);
            EXPECT_EQ(image.pixelColor(19, 9), expected);
        }
    }
}

// No Settings object here, so the list colours come from the default for each appearance: 52,52,52
// in dark mode and 237,243,254 in light mode.
TEST(SchreibeListenHintergrund, DefaultColourFollowsTheAppearance)
{
    for (int dark : {0, 1}) {
        fw::DesktopForTests::darkMode = dark;
        QImage image(4, 4, QImage::Format_RGB32);
        QPainter g(&image);
        SchreibeListenHintergrund(g, QSize(4, 4), 0);
        g.end();
        EXPECT_EQ(image.pixelColor(1, 1), dark ? QColor(52, 52, 52) : QColor(237, 243, 254));
    }
    // Drops the dark-mode override so later tests see the desktop's own setting.
    fw::DesktopForTests::darkMode = -1;
}

// ---- dark-mode looks

class DarkLook : public ::testing::Test {
protected:
    testsupport::ProgramScope programm_;
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // Each picture gets a red shade 40 higher than the last: 40, 80, 120 and 160, in the order
        // Enabled22x22, Enabled80x20, Disabled22x22, Disabled80x20.
        int shade = 0;
        for (const char* state : {"Enabled", "Disabled"})
            for (const char* size : {"22x22", "80x20"}) {
                const QStringList wh = QString(size).split('x');
                QImage image(wh[0].toInt(), wh[1].toInt(), QImage::Format_RGB32);
                image.fill(QColor(shade += 40, 0, 0));
                // File names are state plus width x height, which is the form BevelHintergrund
                // returns.
                image.save(folder_.filePath(QStringLiteral("%1%2.png").arg(state, size)));
            }
        // Points picture lookup at the temporary folder, so ResourcePicture finds the files
        // written above.
        fw::SetResourcesFolder(folder_.path());
        // Fixes the global colours the dark looks use: white captions, a light grey base, and
        // black text.
        GlobaleDaten::Weiss = QColor(255, 255, 255);
        GlobaleDaten::HellGrau = QColor(200, 200, 200);
        GlobaleDaten::Schwarz = QColor(0, 0, 0);
    }
    void TearDown() override
    {
        fw::SetResourcesFolder(QString());
        fw::DesktopForTests::darkMode = -1;
    }
    // Compares pictures by cache key. This relies on repeated loads of one name giving the same
    // key.
    static qint64 Key(const QString& name) { return fw::ResourcePicture(name).cacheKey(); }
    QTemporaryDir folder_;
};

TEST_F(DarkLook, LightAppearanceChangesNothing)
{
    fw::DesktopForTests::darkMode = 0;
    testsupport::SeamScope seam;
    fw::BevelButton button;
    // At 24 x 20 there is no background picture. In light mode that must not produce a message
    // either.
    button.resize(24, 20); // no picture for this size, yet no message either
    const QColor caption = button.CaptionColor();
    SetzeBevelDarkValue(&button);
    SetzeBevelDarkButton(&button);
    // In light mode even a given icon is not set.
    SetzeBevelDarkIcon(&button, fw::ResourcePicture("Enabled22x22"));
    EXPECT_TRUE(button.Icon().isNull());
    EXPECT_EQ(button.CaptionColor(), caption);
    QTextEdit area;
    const QColor base = area.palette().color(QPalette::Base);
    SetzeDarkMode(&area);
    EXPECT_EQ(area.palette().color(QPalette::Base), base);
    EXPECT_TRUE(seam->messages.isEmpty());
}

// The 22x22 toggle takes its background from its value: pressed gives Enabled, released gives
// Disabled. The 80x20 command button takes it from its enabled state. Every step also leaves a
// white caption.
TEST_F(DarkLook, ToggleAndCommandButtonsGetTheirBackgrounds)
{
    fw::DesktopForTests::darkMode = 1;
    fw::BevelButton toggle, command;
    toggle.resize(22, 22);
    command.resize(80, 20);
    struct Step {
        const char* what;
        std::function<void()> act;
        fw::BevelButton* button;
        const char* picture;
    };
    const Step steps[] = {
        {"pressed",
         [&] {
             toggle.SetValue(true);
             SetzeBevelDarkValue(&toggle);
         },
         &toggle, "Enabled22x22"},
        {"released",
         [&] {
             toggle.SetValue(false);
             SetzeBevelDarkValue(&toggle);
         },
         &toggle, "Disabled22x22"},
        {"disabled",
         [&] {
             command.setEnabled(false);
             SetzeBevelDarkButton(&command);
         },
         &command, "Disabled80x20"},
        {"enabled",
         [&] {
             command.setEnabled(true);
             SetzeBevelDarkButton(&command);
         },
         &command, "Enabled80x20"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(s.button->Icon().cacheKey(), Key(s.picture));
        EXPECT_EQ(s.button->CaptionColor(), QColor(255, 255, 255));
    }
}

// Both setters report the missing size, each on its own call. The icon set before stays, and the
// caption still turns white.
TEST_F(DarkLook, UnknownSizeReportsItOnEveryCallAndKeepsTheIcon)
{
    fw::DesktopForTests::darkMode = 1;
    testsupport::SeamScope seam;
    fw::BevelButton button;
    button.resize(24, 20);
    QPixmap before(5, 5);
    before.fill(Qt::blue);
    button.SetIcon(before);
    SetzeBevelDarkButton(&button);
    SetzeBevelDarkValue(&button);
    EXPECT_EQ(seam->messages, QStringList({"There is no background with the size 24 * 20",
                                           "There is no background with the size 24 * 20"}));
    EXPECT_EQ(button.Icon().cacheKey(), before.cacheKey());
    EXPECT_EQ(button.CaptionColor(), QColor(255, 255, 255));
}

// In dark mode the text area gets the light grey base with black text. The selected characters 1–3
// also get black as their foreground.
TEST_F(DarkLook, TextAreaAndIcon)
{
    fw::DesktopForTests::darkMode = 1;
    QTextEdit area;
    area.setPlainText("abcdef");
    QTextCursor cursor = area.textCursor();
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    area.setTextCursor(cursor);
    SetzeDarkMode(&area);
    EXPECT_EQ(area.palette().color(QPalette::Base), QColor(200, 200, 200));
    EXPECT_EQ(area.palette().color(QPalette::Text), QColor(0, 0, 0)); // no light text on the grey
    EXPECT_EQ(area.textCursor().charFormat().foreground().color(), QColor(0, 0, 0));

    fw::BevelButton button;
    const QPixmap icon = fw::ResourcePicture("Enabled22x22");
    // In dark mode the given icon is set as is.
    SetzeBevelDarkIcon(&button, icon);
    EXPECT_EQ(button.Icon().cacheKey(), icon.cacheKey());
}

// The name is "Enabled" or "Disabled" plus the size for sizes in the helper's table. A size not in
// the table, here 20 x 150, gives an empty string.
TEST(BevelHintergrund, SizeTable)
{
    EXPECT_EQ(BevelHintergrund(QSize(150, 20), true), QString("Enabled150x20"));
    EXPECT_EQ(BevelHintergrund(QSize(22, 18), false), QString("Disabled22x18"));
    EXPECT_EQ(BevelHintergrund(QSize(20, 150), true), QString());
}

} // namespace
