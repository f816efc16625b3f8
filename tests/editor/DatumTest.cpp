// The four status date fields: the check on every change, the rewriting on
// leaving a field under the four date formats, the cascade by its triggers,
// the calendar buttons and the day keys.

#include "EditorFixture.h"

#include "db/Voreinstellungen.h"

#include "date_picker/KalenderPopUp.h"
#include "foundation/StringUtils.h"
#include "platform/windows/Desktop.h"
#include "support/ModalScript.h"
#include "support/TimeZoneScope.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

namespace editortest {
namespace {

// Uses the editor fixture. Its helpers drive a date field the way a user does, and TearDown resets
// the menu shortcut key that two of the tests change.
class Datum : public EditorTest {
protected:
    void TearDown() override
    {
        // Restored before the base teardown, because the arrow test leaves the key at 0 and a
        // failing case can leave it at 1. The next test then starts with -1.
        fw::DesktopForTests::menuShortcutKey = -1;
        EditorTest::TearDown();
    }

    // The field loses the focus to another control of the window.
    static void Verlasse(QLineEdit* feld)
    {
        // The event goes straight to the field, so the window's focus does not move and only the
        // field's own leave handling runs.
        QFocusEvent aus(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(feld, &aus);
    }

    // Typed; a text longer than a field takes (a stored one) is set.
    static void Tippe(QLineEdit* feld, const QString& text)
    {
        // Cleared first so the keystrokes replace the old text instead of adding to it.
        feld->clear();
        // Typing stops at ten characters, so longer texts are set instead. For example,
        // "05.03.2024 " with its trailing space has eleven characters.
        if (text.size() > 10)
            feld->setText(text);
        else
            QTest::keyClicks(feld, text);
    }

    static QStringList Daten(const ProjektBearbeiten& e)
    {
        // Returned in cascade order (implemented, documented, tested, released), so an expected
        // list reads the same way.
        return {e.Implementiert()->text(), e.Dokumentiert()->text(), e.Getestet()->text(), e.Freigegeben()->text()};
    }
};

TEST_P(Datum, LeavingAFieldRewritesAcceptedInputAndKeepsRefusedInputAsTyped)
{
    struct Case {
        int format;
        const char* eingabe;
        // ok is the expected ImplementiertOK, both while typing and after leaving the field.
        const char* danach; // the field's text after leaving it
        bool ok;
    };
    // Rejected input keeps its text exactly as typed. In format 0, "5" becomes 05.06.2024 because
    // the missing month and year come from now (15.06.2024). Two-digit years up to 50 read as 20xx
    // and from 51 as 19xx. "1.1.1700" is accepted but leaves the field empty.
    const Case cases[] = {
        {0, "5.3.24", "05.03.2024", true},
        {0, "5,3,24", "05.03.2024", true},
        {0, "05032024", "05.03.2024", true},
        {0, "1.2.50", "01.02.2050", true},
        {0, "1.2.51", "01.02.1951", true},
        {0, "1.2.3", "01.02.2003", true},
        {0, "5", "05.06.2024", true},
        {0, "29.02.2024", "29.02.2024", true},
        {0, "31.02.2024", "31.02.2024", false},
        {0, "29.02.2023", "29.02.2023", false},
        {0, "5/3/24", "5/3/24", false},
        {0, "05.03.2024 ", "05.03.2024 ", false},
        {0, "1.1.1700", "", true},
        {0, "01022024", "01.02.2024", true},
        {1, "01022024", "01/02/2024", true},
        {2, "01022024", "01/02/2024", true}, // 2 January
        {3, "01022024", "01022024", false},
        {0, "1,2,2024", "01.02.2024", true},
        {1, "1,2,2024", "1,2,2024", false},
        {2, "1.2.2024", "1.2.2024", false},
        {2, "5.3.24", "5.3.24", false},
        {2, "5/3/24", "05/03/2024", true},
    };
    ProjektBearbeiten& e = Aendern(QStringLiteral("P3"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.eingabe);
        // Set before typing because the check while typing already depends on it. For example,
        // "01022024" is accepted under format 0 but not under format 3.
        Programm().VorEin().SetDatumFormat(c.format);
        Tippe(e.Implementiert(), QString::fromLatin1(c.eingabe));
        EXPECT_EQ(e.ImplementiertOK(), c.ok) << "tested while typing";
        Verlasse(e.Implementiert());
        EXPECT_EQ(e.Implementiert()->text(), QString::fromLatin1(c.danach));
        EXPECT_EQ(e.ImplementiertOK(), c.ok);
    }
    // Format 2 reads the eight digits month first.
    Programm().VorEin().SetDatumFormat(2);
    Tippe(e.Implementiert(), QStringLiteral("01022024"));
    Verlasse(e.Implementiert());
    // The rewritten 01/02/2024 is parsed back under the same format 2 and gives 2 January, so the
    // first two digits were read as the month.
    EXPECT_EQ(StringUtils::Text2Date(e.Implementiert()->text()).date(), QDate(2024, 1, 2));
}

TEST_P(Datum, AnUnacceptedDateColoursItsFieldAndDisablesOKAndBothArrowsWhileTyping)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    // The Base role is the field's background. The fixture set HellRot to 255,220,200 and Weiss to
    // white, and the expectations compare against these.
    const auto hintergrund = [](QLineEdit* feld) { return feld->palette().color(QPalette::Base); };
    // Checked first so that the later EXPECT_FALSE proves a change. P2 is the second of five list
    // IDs, so it has a row on either side.
    ASSERT_TRUE(e.RueckButton()->isEnabled() && e.VorButton()->isEnabled());
    Tippe(e.Getestet(), QStringLiteral("31.02.2024"));
    EXPECT_EQ(hintergrund(e.Getestet()), QColor(255, 220, 200));
    EXPECT_FALSE(e.OK()->isEnabled());
    EXPECT_FALSE(e.RueckButton()->isEnabled());
    EXPECT_FALSE(e.VorButton()->isEnabled());
    // Clearing the field restores everything, because an empty field counts as accepted.
    e.Getestet()->clear();
    EXPECT_EQ(hintergrund(e.Getestet()), QColor(255, 255, 255));
    EXPECT_TRUE(e.OK()->isEnabled());
    EXPECT_TRUE(e.RueckButton()->isEnabled());
    EXPECT_TRUE(e.VorButton()->isEnabled());
}

TEST_P(Datum, TheCascadeRunsByItsTriggersOnlyEvenWithoutAChange)
{
    struct Case {
        const char* name;
        QStringList vorher;
        std::function<void(ProjektBearbeiten&)> tue;
        QStringList nachher;
    };
    const QString leer;
    const QString d2 = QStringLiteral("02.02.2024");
    const QString d3 = QStringLiteral("03.03.2024");
    // Leaving a field fills each empty field before it with the text of the next later field that
    // holds one. Filled fields keep their text. In the first case, tested takes 03.03.2024,
    // documented keeps 02.02.2024 and implemented takes 02.02.2024. Fields after the one left are
    // never touched.
    const Case cases[] = {
        {"released typed and left",
         {leer, d2, leer, leer},
         [](ProjektBearbeiten& e) {
             Tippe(e.Freigegeben(), QStringLiteral("03.03.2024"));
             Verlasse(e.Freigegeben());
         },
         {d2, d2, d3, d3}},
        {"released left unchanged",
         {leer, leer, leer, d3},
         [](ProjektBearbeiten& e) { Verlasse(e.Freigegeben()); },
         {d3, d3, d3, d3}},
        {"tested left",
         {leer, leer, d3, leer},
         [](ProjektBearbeiten& e) { Verlasse(e.Getestet()); },
         {d3, d3, d3, leer}},
        {"documented left",
         {leer, d2, d3, leer},
         [](ProjektBearbeiten& e) { Verlasse(e.Dokumentiert()); },
         {d2, d2, d3, leer}},
        {"implemented left changes nothing else",
         {leer, leer, leer, d3},
         [](ProjektBearbeiten& e) { Verlasse(e.Implementiert()); },
         {leer, leer, leer, d3}},
        {"letters run down like a date",
         {leer, leer, QStringLiteral("abc"), leer},
         [](ProjektBearbeiten& e) { Verlasse(e.Getestet()); },
         {QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("abc"), leer}},
        {"typing runs none",
         {leer, leer, leer, leer},
         [](ProjektBearbeiten& e) { QTest::keyClicks(e.Freigegeben(), QStringLiteral("03.03.2024")); },
         {leer, leer, leer, d3}},
        {"Ctrl+Up runs none",
         {leer, leer, leer, QStringLiteral("02.03.2024")},
         [](ProjektBearbeiten& e) {
             // With the key at 1, Ctrl+Up steps the released date from 02.03 to 03.03. The key is
             // put back at once so later cases use the default.
             fw::DesktopForTests::menuShortcutKey = 1;
             QTest::keyClick(e.Freigegeben(), Qt::Key_Up, Qt::ControlModifier);
             fw::DesktopForTests::menuShortcutKey = -1;
         },
         {leer, leer, leer, d3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens P3 again and closes it at the end, so fields and flags cannot carry over
        // between cases.
        ProjektBearbeiten& e = Aendern(QStringLiteral("P3"));
        e.Implementiert()->setText(c.vorher[0]);
        e.Dokumentiert()->setText(c.vorher[1]);
        e.Getestet()->setText(c.vorher[2]);
        e.Freigegeben()->setText(c.vorher[3]);
        c.tue(e);
        EXPECT_EQ(Daten(e), c.nachher);
        // Only the letters case expects "abc" in the documented field. The copied text must make
        // that field unaccepted as well, just as typed text would.
        const bool buchstaben = c.nachher[2] == QLatin1String("abc");
        EXPECT_EQ(e.DokumentiertOK(), !buchstaben) << "a copied text is tested in its new field";
        Schliesse();
    }
}

TEST_P(Datum, TheCalendarWritesThePickedDateOrKeepsTheTextAndRunsTheCascadeEitherWay)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P3"));
    QPoint ecke;
    {
        // The script answers the modal popup when it opens. Clicking OK takes the popup's starting
        // date, which for an empty field is today, 15.06.2024.
        testsupport::ModalScript script;
        script.On<KalenderPopUp>(QStringLiteral("KalenderPopUp"), [&](KalenderPopUp& k) {
            ecke = k.pos();
            k.OK()->click();
        });
        e.Freigegeben()->setText(QString());
        e.FreigegebenKalender()->click();
    }
    EXPECT_EQ(Daten(e), QStringList(4, QStringLiteral("15.06.2024"))) << "today, run down into every field";

    e.Implementiert()->clear();
    e.Dokumentiert()->clear();
    // Released still holds 15.06.2024 from the step above. Cancel keeps tested's 07.07.2024, and
    // the cascade still copies it down into the two cleared fields.
    e.Getestet()->setText(QStringLiteral("07.07.2024"));
    {
        testsupport::ModalScript script;
        script.On<KalenderPopUp>(QStringLiteral("KalenderPopUp"), [](KalenderPopUp& k) { k.Cancel()->click(); });
        e.GetestetKalender()->click();
    }
    EXPECT_EQ(Daten(e), QStringList({QStringLiteral("07.07.2024"), QStringLiteral("07.07.2024"),
                                     QStringLiteral("07.07.2024"), QStringLiteral("15.06.2024")}));
    // A button without focus leaves the keyboard focus where it was when clicked.
    EXPECT_EQ(e.GetestetKalender()->focusPolicy(), Qt::NoFocus);
}

TEST_P(Datum, CtrlArrowsStepWholeCalendarDaysAcrossDaylightSavingChanges)
{
    struct Case {
        const char* zone;
        const char* vorher;
        Qt::Key taste;
        const char* nachher;
    };
    // An empty field steps to today with either arrow. The other rows cross clock changes in two
    // zones. Each step must still land on the next or previous calendar day, neither repeating nor
    // skipping one.
    const Case cases[] = {
        {"Europe/Berlin", "", Qt::Key_Up, "15.06.2024"},
        {"Europe/Berlin", "", Qt::Key_Down, "15.06.2024"},
        {"Europe/Berlin", "31.12.2024", Qt::Key_Up, "01.01.2025"},
        {"Europe/Berlin", "26.03.2023", Qt::Key_Up, "27.03.2023"},
        {"Europe/Berlin", "27.03.2023", Qt::Key_Down, "26.03.2023"},
        {"Europe/Berlin", "29.10.2023", Qt::Key_Up, "30.10.2023"},
        {"Europe/Berlin", "30.10.2023", Qt::Key_Down, "29.10.2023"},
        {"America/Sao_Paulo", "04.11.2018", Qt::Key_Up, "05.11.2018"},
        {"America/Sao_Paulo", "04.11.2018", Qt::Key_Down, "03.11.2018"},
        {"America/Sao_Paulo", "05.11.2018", Qt::Key_Down, "04.11.2018"},
    };
    ProjektBearbeiten& e = Aendern(QStringLiteral("P3"));
    // Set once for all cases. Each case changes only the zone and the start text.
    fw::DesktopForTests::menuShortcutKey = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.vorher);
        testsupport::TimeZoneScope zone(c.zone);
        e.Freigegeben()->setText(QString::fromLatin1(c.vorher));
        QTest::keyClick(e.Freigegeben(), c.taste, Qt::ControlModifier);
        EXPECT_EQ(e.Freigegeben()->text(), QString::fromLatin1(c.nachher));
        // Stepping writes only the released field; the empty tested field receives nothing.
        EXPECT_TRUE(e.Getestet()->text().isEmpty());
    }
    // Without the modifier the arrows are the field's own.
    fw::DesktopForTests::menuShortcutKey = 0;
    e.Freigegeben()->setText(QStringLiteral("01.01.2024"));
    QTest::keyClick(e.Freigegeben(), Qt::Key_Up);
    EXPECT_EQ(e.Freigegeben()->text(), QStringLiteral("01.01.2024"));
}

TEST_P(Datum, TypingStopsAtTenCharactersButALongerStoredTextIsShownWhole)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P3"));
    e.Getestet()->clear();
    // Eleven characters typed; the eleventh is refused.
    QTest::keyClicks(e.Getestet(), QStringLiteral("01.02.20245"));
    EXPECT_EQ(e.Getestet()->text(), QStringLiteral("01.02.2024"));
    // setText is not limited, so a stored longer text is shown whole.
    e.Getestet()->setText(QStringLiteral("01.02.2024 x"));
    EXPECT_EQ(e.Getestet()->text(), QStringLiteral("01.02.2024 x"));
    QTest::keyClick(e.Getestet(), Qt::Key_Backspace);
    EXPECT_EQ(e.Getestet()->text(), QStringLiteral("01.02.2024 "));
    // After Backspace the text still has eleven characters, so Y is refused. The limit blocks
    // additions but not deletions.
    QTest::keyClick(e.Getestet(), Qt::Key_Y);
    EXPECT_EQ(e.Getestet()->text(), QStringLiteral("01.02.2024 "));
}

TEST_P(Datum, AContextualClickShowsTheEditMenuAndStillReachesTheField)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    Seam().menuChoices.enqueue(QString());
    QTest::mouseClick(e.Dokumentiert(), Qt::RightButton);
    ASSERT_EQ(Seam().popupMenus.size(), 1);
    EXPECT_EQ(Seam().popupMenus[0].at(0).text, QStringLiteral("Cut"));
}

ZOLVO_BEIDE_DATENBANKEN(Datum);

} // namespace
} // namespace editortest
