// The note editor: what it shows of the values handed in, what OK and the
// other ways out hand back, its limits, and its styling bar.

#include "documents/NotizBearbeiten.h"
#include "db/Voreinstellungen.h"
#include "documents/StilLeiste.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/SpellChecking.h"
#include "platform/controls/StyledTextArea.h"
#include "platform/controls/TextField.h"
#include "platform/text/Rtf.h"
#include "platform/windows/Desktop.h"
#include "platform/windows/Pictures.h"
#include "support/ProgramScope.h"

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// Drives the note editor dialog NotizBearbeiten and its styling bar StilLeiste through Qt widget
// tests. Values go in through SetWerte, are edited by simulated keys, clicks and menu choices, and
// come back through GetWerte, which Lies wraps. Each Notiz test runs inside a ProgramScope whose
// scripted seam answers modal dialogs and colour choosers and records what was shown. SetUp
// installs the colours and the three-entry font list that the bar's menus and palettes read. The
// tests cover what OK and the other exits hand back, input limits, round-tripping stored RTF, how
// the bar mirrors and changes the selection, dark-mode pictures and the spell-checking preference.
struct Werte {
    // Holds what GetWerte returns; the tests expect false before OK and after any other exit.
    bool ok = false;
    // Filled through GetWerte's out parameters; after a non-OK exit the tests expect all three to
    // be empty.
    QString titel, text, rtf;
};

// Builds a fresh Werte on each call, so every read reflects the editor at that moment: false
// before OK, true after it.
Werte Lies(const NotizBearbeiten& editor)
{
    Werte w;
    w.ok = editor.GetWerte(w.titel, w.text, w.rtf);
    return w;
}

// The program's colours and a fixed font list, as the start-up sets them.
class Notiz : public ::testing::Test {
protected:
    // Runs before each test, so every editor finds the same colours and a font menu of exactly
    // three rows: row 0 DejaVu Sans, row 1 DejaVu Serif, row 2 Nimbus Roman.
    void SetUp() override
    {
        // DarkModeLooks expects HellGrau as the text area's base colour and Weiss as the font
        // menu's caption colour.
        GlobaleDaten::Weiss = QColor(255, 255, 255);
        GlobaleDaten::HellGrau = QColor(200, 200, 200);
        GlobaleDaten::Schwarz = QColor(0, 0, 0);
        GlobaleDaten::SchriftArten = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                                      QStringLiteral("Nimbus Roman")};
    }
    // Restores the two globals that DarkModeLooks overrides, so a later or failing test inherits
    // neither dark mode nor the temporary picture folder.
    void TearDown() override
    {
        fw::DesktopForTests::darkMode = -1;
        fw::SetResourcesFolder(QString());
    }

    // Selects the first match of was, which fires the selection change the style bar follows; a
    // failed ASSERT here returns only from this helper, not from the calling test.
    static void Markiere(fw::StyledTextArea* text, const QString& was)
    {
        const QTextCursor found = text->document()->find(was);
        ASSERT_FALSE(found.isNull()) << was.toStdString();
        text->setTextCursor(found);
    }

    // Declared before seam_ so it is constructed first, because seam_ refers into it; the seam
    // queues scripted answers for modal dialogs and colour choosers.
    testsupport::ProgramScope programm_;
    testsupport::ScriptedSeam& seam_ = programm_.Seam();
};

// 14-point DejaVu Sans, a 15-point word, a bold word, a serif word whose
// font name differs from the menu's only in case, a font not in the menu
// and a red word.
const QString kStile = QStringLiteral(
    R"({\rtf1{\fonttbl{\f0 DejaVu Sans;}{\f1 dejavu serif;}{\f2 Nowhere Grotesk;}}{\colortbl;\red200\green0\blue0;})"
    R"(\f0\fs28 vierzehn \fs30 fuenfzehn\fs28  \b fett\b0  normal \f1 serif\f0  \f2 fremd\f0  \cf1 rot\cf0  ende})");

TEST_F(Notiz, OkOnAnUntouchedNoteGivesEmptyTextsAndRtf)
{
    NotizBearbeiten editor;
    editor.show();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Notice"));
    EXPECT_EQ(editor.focusWidget(), editor.Titel());
    EXPECT_FALSE(editor.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(editor.maximumSize(), QSize(591, 297));
    EXPECT_FALSE(Lies(editor).ok);

    // Even with nothing typed, OK yields true and a document starting with an RTF header, so
    // callers get RTF for an empty note.
    editor.OK()->click();
    const Werte w = Lies(editor);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.titel, QString());
    EXPECT_EQ(w.text, QString());
    EXPECT_TRUE(w.rtf.startsWith(QStringLiteral("{\\rtf"))) << w.rtf.toStdString();
}

TEST_F(Notiz, TheStyledTextWinsOverThePlainTextAndOkTakesBothFromTheArea)
{
    NotizBearbeiten editor;
    // Both plain text and RTF are handed in. The area shows the RTF's words rather than the stale
    // plain text, and after OK the plain text is taken from the area, so converting the returned
    // RTF gives it back exactly.
    editor.SetWerte(QStringLiteral("Title"), QStringLiteral("stale plain text"), kStile);
    editor.show();
    EXPECT_EQ(editor.Titel()->text(), QStringLiteral("Title"));
    EXPECT_TRUE(editor.Text()->Text().startsWith(QStringLiteral("vierzehn fuenfzehn")));
    editor.OK()->click();
    const Werte w = Lies(editor);
    EXPECT_EQ(w.titel, QStringLiteral("Title"));
    EXPECT_EQ(w.text, editor.Text()->Text());
    EXPECT_EQ(fw::RtfToPlainText(w.rtf), w.text);
}

TEST_F(Notiz, WithoutStyledTextThePlainTextIsShownAndOkGivesRtf)
{
    NotizBearbeiten editor;
    // With empty RTF the plain text is shown literally. The braces and backslash stay ordinary
    // characters instead of bold markup, and they survive the generated RTF unchanged.
    editor.SetWerte(QStringLiteral("T"), QStringLiteral("plain {\\b not bold}"), QString());
    editor.show();
    EXPECT_EQ(editor.Text()->Text(), QStringLiteral("plain {\\b not bold}"));
    editor.OK()->click();
    const Werte w = Lies(editor);
    EXPECT_TRUE(fw::IsRtf(w.rtf));
    EXPECT_EQ(fw::RtfToPlainText(w.rtf), QStringLiteral("plain {\\b not bold}"));
}

TEST_F(Notiz, StoredTextThatIsNoRtfOrCannotBeReadShowsAsText)
{
    // From a shared database or an import: never the end of the program.
    QString tief = QStringLiteral("{\\rtf1 ");
    // tief opens 5000 nested bold groups and never closes them. Together with an unclosed group, a
    // sentence without RTF and an extreme font size, it forms stored input that the editor has to
    // absorb.
    for (int i = 0; i < 5000; ++i)
        tief += QStringLiteral("{\\b ");
    tief += QStringLiteral("deep");
    const QString cases[] = {QStringLiteral("just a sentence"), QStringLiteral("{\\rtf1 unclosed {\\b group"), tief,
                             QStringLiteral("{\\rtf1\\fs99999999999999 huge}")};
    // For every case, OK must still produce text that IsRtf accepts and a non-empty plain text.
    for (const QString& gespeichert : cases) {
        SCOPED_TRACE(gespeichert.left(40).toStdString());
        NotizBearbeiten editor;
        editor.SetWerte(QString(), QString(), gespeichert);
        editor.show();
        editor.OK()->click();
        const Werte w = Lies(editor);
        EXPECT_TRUE(fw::IsRtf(w.rtf));
        EXPECT_FALSE(w.text.isEmpty());
    }
    // Checked without show or OK: a stored value that is not RTF appears verbatim in the area.
    NotizBearbeiten editor;
    editor.SetWerte(QString(), QString(), QStringLiteral("just a sentence"));
    EXPECT_EQ(editor.Text()->Text(), QStringLiteral("just a sentence"));
}

TEST_F(Notiz, LongTextsSetByCodeStayWholeAndTypingStopsAtTheLimits)
{
    // The 3000-character text and the 300-character title exceed the typing limits checked below,
    // yet pass through SetWerte and OK unshortened.
    const QString lang(3000, QLatin1Char('x'));
    const QString langerTitel(300, QLatin1Char('t'));
    NotizBearbeiten editor;
    editor.SetWerte(langerTitel, lang, QString());
    editor.show();
    EXPECT_EQ(editor.Text()->Text(), lang);
    editor.OK()->click();
    EXPECT_EQ(Lies(editor).text, lang);
    EXPECT_EQ(Lies(editor).titel, langerTitel);

    NotizBearbeiten neu;
    neu.show();
    // 249 characters set by code plus two typed keys: only 'b' fits, so the title stops at 250.
    neu.Titel()->setText(QString(249, QLatin1Char('a')));
    QTest::keyClicks(neu.Titel(), QStringLiteral("bc"));
    EXPECT_EQ(neu.Titel()->text().size(), 250);
    // Same for the text: 2047 characters plus "bc" end at 2048. The cursor is moved to the end
    // first, so the keys append.
    neu.Text()->SetText(QString(2047, QLatin1Char('a')));
    neu.Text()->moveCursor(QTextCursor::End);
    QTest::keyClicks(neu.Text(), QStringLiteral("bc"));
    EXPECT_EQ(neu.Text()->Text().size(), 2048);
}

TEST_F(Notiz, EveryWayOutButOkHandsOutNothing)
{
    // Three ways out: the Cancel button, Escape in the title field, and close() as the window
    // manager would call it.
    const std::pair<const char*, std::function<void(NotizBearbeiten&)>> cases[] = {
        {"Cancel", [](NotizBearbeiten& e) { e.Abbrechen()->click(); }},
        {"Escape", [](NotizBearbeiten& e) { QTest::keyClick(e.Titel(), Qt::Key_Escape); }},
        {"window manager", [](NotizBearbeiten& e) { e.close(); }},
    };
    for (const auto& [what, close] : cases) {
        SCOPED_TRACE(what);
        NotizBearbeiten editor;
        editor.SetWerte(QStringLiteral("T"), QStringLiteral("plain"), kStile);
        editor.show();
        close(editor);
        EXPECT_FALSE(editor.isVisible());
        const Werte w = Lies(editor);
        EXPECT_FALSE(w.ok);
        // Although SetWerte was called, a non-OK exit leaves all three out values empty rather
        // than echoing the values handed in.
        EXPECT_TRUE(w.titel.isEmpty() && w.text.isEmpty() && w.rtf.isEmpty());
    }
}

TEST_F(Notiz, ReturnInTheTextStartsALineAndTheValuesOutliveTheWindow)
{
    // The seam runs this script while ExecModal shows the dialog, so all typing happens inside the
    // modal loop.
    seam_.modalScripts << [](QDialog& shown) {
        auto& editor = static_cast<NotizBearbeiten&>(shown);
        QTest::keyClicks(editor.Titel(), QStringLiteral("Two lines"));
        editor.Text()->setFocus();
        QTest::keyClicks(editor.Text(), QStringLiteral("first"));
        // Return in the text area starts a new line instead of pressing the default button, so the
        // dialog stays visible.
        QTest::keyClick(editor.Text(), Qt::Key_Return);
        QTest::keyClicks(editor.Text(), QStringLiteral("second"));
        EXPECT_TRUE(editor.isVisible());
        QTest::keyClick(editor.Titel(), Qt::Key_Return); // the default button
    };
    auto* editor = new NotizBearbeiten;
    // The dialog deletes itself on close, but the tests rely on the delete being deferred, so Lies
    // can still read it after ExecModal returns. sendPostedEvents then runs the delete and the
    // QPointer turns null, while the copied Werte keep the result.
    editor->DeleteWhenClosed();
    QPointer<NotizBearbeiten> alive(editor);
    EXPECT_EQ(fw::ExecModal(*editor), QDialog::Accepted);
    const Werte w = Lies(*editor);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.titel, QStringLiteral("Two lines"));
    EXPECT_EQ(w.text, QStringLiteral("first\nsecond"));
}

TEST_F(Notiz, ANoteStoredWithoutLineEndsReadsBackWithItsTextAndStyles)
{
    NotizBearbeiten editor;
    editor.show();
    fw::StyledTextArea* text = editor.Text();
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("first line"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("second line"));
    // Styles go on in order: "second" is made bold through the bar's button, and "first" is made
    // green and 18 point directly on the area.
    Markiere(text, QStringLiteral("second"));
    editor.BoldButton()->click();
    Markiere(text, QStringLiteral("first"));
    text->SetSelTextColor(QColor(0, 128, 0));
    text->SetSelTextSize(18);
    editor.OK()->click();

    // The documents list stores a new note with every CR and LF removed.
    const QString gespeichert = StringUtils::EntferneZeilenumbruch(Lies(editor).rtf);
    ASSERT_FALSE(gespeichert.contains(QLatin1Char('\n')));
    NotizBearbeiten wieder;
    wieder.SetWerte(QString(), QString(), gespeichert);
    fw::StyledTextArea* gelesen = wieder.Text();
    EXPECT_EQ(gelesen->Text(), QStringLiteral("first line\nsecond line"));
    Markiere(gelesen, QStringLiteral("second"));
    EXPECT_TRUE(gelesen->SelBold());
    // The first "line" lies in the first line, which was never made bold.
    Markiere(gelesen, QStringLiteral("line"));
    EXPECT_FALSE(gelesen->SelBold());
    Markiere(gelesen, QStringLiteral("first"));
    EXPECT_EQ(gelesen->SelTextColor(), QColor(0, 128, 0));
    EXPECT_EQ(gelesen->SelTextSize(), 18);
    // Exporting the reloaded note gives the stored string back unchanged, so a note stored without
    // line ends stays stable.
    EXPECT_EQ(wieder.Text()->StyledText(), gespeichert);
}

TEST_F(Notiz, AtOpeningOnlyFontAndSizeAreShown)
{
    NotizBearbeiten editor;
    // The RTF is 16-point bold DejaVu Serif, but at opening only the font and size menus follow
    // it; the bold button waits for the first selection change.
    editor.SetWerte(QString(), QString(), QStringLiteral(R"({\rtf1{\fonttbl{\f0 DejaVu Serif;}}\f0\fs32\b\cf0 bold})"));
    editor.show();
    EXPECT_EQ(editor.FontMenuPop()->Caption(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(editor.FontMenuPop()->MenuValue(), 1);
    EXPECT_EQ(editor.FontMenuPop()->MenuCount(), 3); // the font list, no "System" row
    EXPECT_EQ(editor.SizeMenuPop()->Caption(), QStringLiteral("16"));
    // 16 points is row 6 of the 12-row size menu; in the tests below, 14 points is row 5 and 24 is
    // row 8.
    EXPECT_EQ(editor.SizeMenuPop()->MenuValue(), 6);
    EXPECT_EQ(editor.SizeMenuPop()->MenuCount(), 12);
    EXPECT_FALSE(editor.BoldButton()->Value());

    // The first selection change brings the rest in line.
    Markiere(editor.Text(), QStringLiteral("bold"));
    EXPECT_TRUE(editor.BoldButton()->Value());
}

TEST_F(Notiz, TheBarMirrorsTheSelection)
{
    NotizBearbeiten editor;
    editor.SetWerte(QString(), QString(), kStile);
    editor.show();
    fw::BevelButton* size = editor.SizeMenuPop();
    fw::BevelButton* font = editor.FontMenuPop();
    struct Case {
        const char* selection;
        QString sizeCaption;
        int sizeRow; // the marked row afterwards
        QString fontCaption;
        int fontRow;
        bool bold;
        QColor colour;
    };
    const QColor black(0, 0, 0);
    // "vierzehn fuenfzehn" spans 14 and 15 points, so the size reads as 0.
    const Case cases[] = {
        {"vierzehn", "14", 5, "DejaVu Sans", 0, false, black},
        {"fuenfzehn", "15", 5, "DejaVu Sans", 0, false, black}, // not in the menu: the row stays
        {"fett", "14", 5, "DejaVu Sans", 0, true, black},
        {"normal", "14", 5, "DejaVu Sans", 0, false, black},           // bold to plain releases B
        {"vierzehn fuenfzehn", "", 5, "DejaVu Sans", 0, false, black}, // size 0: empty caption
        {"serif", "14", 5, "dejavu serif", 1, false, black},           // other case, same row
        {"fremd", "14", 5, "Nowhere Grotesk", 1, false, black},        // not installed: the row stays
        {"rot", "14", 5, "DejaVu Sans", 0, false, QColor(200, 0, 0)},
    };
    // All cases run in order against one editor, so a "row stays" case keeps the row left by the
    // case before it: "fremd" keeps row 1 from "serif", and "fuenfzehn" keeps row 5 from
    // "vierzehn".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        Markiere(editor.Text(), QString::fromUtf8(c.selection));
        EXPECT_EQ(size->Caption(), c.sizeCaption);
        EXPECT_EQ(size->MenuValue(), c.sizeRow);
        EXPECT_EQ(font->Caption(), c.fontCaption);
        EXPECT_EQ(font->MenuValue(), c.fontRow);
        EXPECT_EQ(editor.BoldButton()->Value(), c.bold);
        EXPECT_FALSE(editor.ItalicButton()->Value());
        EXPECT_FALSE(editor.UnderLineButton()->Value());
        EXPECT_EQ(editor.TextFarbe(), c.colour);
    }
}

TEST_F(Notiz, TheBarsControlsStyleTheSelection)
{
    NotizBearbeiten editor;
    editor.SetWerte(QString(), QString(), kStile);
    editor.show();
    fw::StyledTextArea* text = editor.Text();
    Markiere(text, QStringLiteral("normal"));

    // Row 8 sets 24 points on the selected "normal" only, and the font caption stays as it was.
    editor.SizeMenuPop()->ChooseMenuRow(8);
    EXPECT_EQ(editor.SizeMenuPop()->Caption(), QStringLiteral("24"));
    EXPECT_EQ(text->SelTextSize(), 24);
    EXPECT_EQ(editor.FontMenuPop()->Caption(), QStringLiteral("DejaVu Sans")); // untouched

    editor.FontMenuPop()->ChooseMenuRow(2);
    EXPECT_EQ(editor.FontMenuPop()->Caption(), QStringLiteral("Nimbus Roman"));
    EXPECT_EQ(text->SelTextFont(), QStringLiteral("Nimbus Roman"));

    // Bold toggles: a second click returns both the selection and the button to plain.
    editor.BoldButton()->click();
    EXPECT_TRUE(editor.BoldButton()->Value());
    EXPECT_TRUE(text->SelBold());
    editor.BoldButton()->click();
    EXPECT_FALSE(editor.BoldButton()->Value());
    EXPECT_FALSE(text->SelBold());
    editor.ItalicButton()->click();
    editor.UnderLineButton()->click();
    EXPECT_TRUE(text->SelItalic());
    EXPECT_TRUE(text->SelUnderline());

    // A menu that reports no chosen row changes nothing.
    editor.SizeMenuPop()->SetMenuValue(-1);
    // Emitting Action directly stands in for a menu pick with row -1; the caption and the 24-point
    // size from before stay.
    emit editor.SizeMenuPop()->Action();
    EXPECT_EQ(editor.SizeMenuPop()->Caption(), QStringLiteral("24"));
    EXPECT_EQ(text->SelTextSize(), 24);
}

TEST_F(Notiz, TheColourChooserSetsTheSelectionAndTheSwatchOrNothing)
{
    NotizBearbeiten editor;
    editor.SetWerte(QString(), QString(), kStile);
    editor.show();
    fw::StyledTextArea* text = editor.Text();
    Markiere(text, QStringLiteral("rot"));
    fw::Canvas* swatch = editor.ColorButton();
    // The click at 5,5 lands inside the swatch and opens the colour chooser through the seam,
    // which returns the next queued answer.
    auto press = [&] { QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(5, 5)); };

    // An invalid QColor is the cancelled chooser; the red of "rot" stays on both the selection and
    // the bar.
    seam_.colorAnswers << QColor(); // cancel
    press();
    EXPECT_EQ(text->SelTextColor(), QColor(200, 0, 0));
    EXPECT_EQ(editor.TextFarbe(), QColor(200, 0, 0));

    seam_.colorAnswers << QColor(0, 0, 255);
    press();
    EXPECT_EQ(text->SelTextColor(), QColor(0, 0, 255));
    EXPECT_EQ(editor.TextFarbe(), QColor(0, 0, 255));
    EXPECT_EQ(seam_.shown, QStringList({QStringLiteral("color: Text Color"), QStringLiteral("color: Text Color")}));
    // Both openings were preset with the selection's red, because the cancelled first press
    // changed nothing.
    EXPECT_EQ(seam_.colorPresets, QList<QColor>({QColor(200, 0, 0), QColor(200, 0, 0)}));

    // The swatch: a black frame around the colour.
    const QImage bild = swatch->grab().toImage();
    EXPECT_EQ(QColor(bild.pixel(0, 0)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(bild.pixel(19, 19)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(bild.pixel(10, 10)), QColor(0, 0, 255));
}

TEST_F(Notiz, TheEntryEditorsSwatchIsBlackWhileTheTextIsEmpty)
{
    QWidget window;
    fw::StyledTextArea text(&window);
    fw::BevelButton font(&window), size(&window), bold(&window), italic(&window), underline(&window);
    fw::Canvas swatch(&window);
    swatch.resize(20, 20);
    // Builds the bar alone from an area, five buttons and a 20-pixel swatch, in SchwarzOhneText
    // mode, passing null as the last argument.
    StilLeiste leiste({&text, &font, &size, &bold, &italic, &underline, &swatch}, StilLeiste::Farbfeld::SchwarzOhneText,
                      nullptr);
    window.show();
    seam_.colorAnswers << QColor(0, 0, 255);
    // The chosen blue becomes the bar's text colour at once, but the swatch centre stays black
    // until the area holds text; typing "blue" then shows the blue.
    QTest::mouseClick(&swatch, Qt::LeftButton);
    EXPECT_EQ(leiste.TextFarbe(), QColor(0, 0, 255));
    EXPECT_EQ(QColor(swatch.grab().toImage().pixel(10, 10)), QColor(0, 0, 0));
    text.setFocus();
    QTest::keyClicks(&text, QStringLiteral("blue"));
    EXPECT_EQ(QColor(swatch.grab().toImage().pixel(10, 10)), QColor(0, 0, 255));
}

TEST_F(Notiz, DarkModeLooks)
{
    QTemporaryDir bilder;
    int shade = 0;
    // Writes one solid picture per name into a temporary folder, each in a different shade, so
    // each file's content differs.
    const std::pair<const char*, int> groessen[] = {
        {"Enabled20x20", 20}, {"Disabled20x20", 20}, {"Enabled43x20", 43}, {"Enabled150x20", 150}};
    for (const auto& [name, breite] : groessen) {
        QImage image(breite, 20, QImage::Format_RGB32);
        image.fill(QColor(shade += 40, 0, 0));
        image.save(bilder.filePath(QStringLiteral("%1.png").arg(QLatin1String(name))));
    }
    fw::SetResourcesFolder(bilder.path());
    fw::DesktopForTests::darkMode = 1;
    // Looks up a picture by name the same way the controls do, so comparing cache keys shows which
    // file a control displays, e.g. Disabled20x20 on B while the selection is not bold.
    auto bild = [](const char* name) { return fw::ResourcePicture(QString::fromLatin1(name)).cacheKey(); };

    NotizBearbeiten editor;
    editor.SetWerte(QString(), QString(), kStile);
    editor.show();
    EXPECT_EQ(editor.Text()->palette().color(QPalette::Base), QColor(200, 200, 200));
    EXPECT_EQ(editor.BoldButton()->Icon().cacheKey(), bild("Disabled20x20"));
    EXPECT_EQ(editor.SizeMenuPop()->Icon().cacheKey(), bild("Enabled43x20"));
    EXPECT_EQ(editor.FontMenuPop()->Icon().cacheKey(), bild("Enabled150x20"));
    EXPECT_EQ(editor.FontMenuPop()->CaptionColor(), QColor(255, 255, 255));

    Markiere(editor.Text(), QStringLiteral("fett"));
    EXPECT_EQ(editor.BoldButton()->Icon().cacheKey(), bild("Enabled20x20"));
    Markiere(editor.Text(), QStringLiteral("normal"));
    EXPECT_EQ(editor.BoldButton()->Icon().cacheKey(), bild("Disabled20x20"));
    editor.ItalicButton()->click();
    EXPECT_EQ(editor.ItalicButton()->Icon().cacheKey(), bild("Enabled20x20"));
    EXPECT_TRUE(seam_.messages.isEmpty()); // every size has its pictures

    // Text typed into a new note is black on the grey.
    NotizBearbeiten neu;
    neu.show();
    neu.Text()->setFocus();
    QTest::keyClicks(neu.Text(), QStringLiteral("dark"));
    neu.Text()->selectAll();
    // Selecting everything typed into the new note shows black, so typed text stays readable on
    // the HellGrau base.
    EXPECT_EQ(neu.Text()->SelTextColor(), QColor(0, 0, 0));
}

TEST(NotizSpellChecking, TheTextFollowsThePreferenceAndTheTitleNeverChecks)
{
    for (const bool an : {true, false}) {
        SCOPED_TRACE(an);
        // Each round builds its own program scope with the preferences database and turns
        // automatic checking off only in the second round; in both rounds the title field is
        // expected to stay unchecked.
        testsupport::ProgramScope programm(testsupport::Datenbank::Einstellungen);
        if (!an)
            programm.VorEin().SetRechtschreibkorrektur(false);
        NotizBearbeiten editor;
        editor.show();
        EXPECT_EQ(fw::AutomaticSpellChecking(editor.Text()), an);
        EXPECT_FALSE(fw::AutomaticSpellChecking(editor.Titel()));
    }
}

} // namespace
