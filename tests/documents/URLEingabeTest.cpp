// The "Enter URL" dialog: the title follows the address, OK hands out the
// three texts unchecked, every other way out hands out nothing.

#include "documents/URLEingabe.h"
#include "platform/application/Application.h"
#include "platform/controls/TextField.h"
#include "support/ProgramScope.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Werte {
    bool ok = false;
    QString titel, text, adresse;
};

Werte Lies(const URLEingabe& dialog)
{
    Werte w;
    w.ok = dialog.GetWerte(w.titel, w.text, w.adresse);
    return w;
}

TEST(URLEingabe, OpensEmptyWithTheFocusInTheAddress)
{
    URLEingabe dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter URL"));
    // The focus starts in the address field, although the title field comes before it in the
    // chain.
    EXPECT_EQ(dialog.focusWidget(), dialog.URL());
    // Still, Tab visits the title first, then the address.
    QWidget* next = dialog.Titel()->nextInFocusChain();
    // nextInFocusChain also walks widgets that never take Tab focus, such as labels, so those are
    // skipped until the next Tab stop.
    while (!(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, dialog.URL());
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // Equal minimum and maximum sizes fix the dialog at 445 by 171.
    EXPECT_EQ(dialog.minimumSize(), QSize(445, 171));
    EXPECT_EQ(dialog.maximumSize(), QSize(445, 171));
    // Before OK is pressed, GetWerte answers false and leaves the three texts empty.
    const Werte w = Lies(dialog);
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.titel.isEmpty() && w.text.isEmpty() && w.adresse.isEmpty());
}

TEST(URLEingabe, TheTitleFollowsTheTypedAddress)
{
    struct Case {
        QString typedTitle; // typed before the address
        QString address;
        QString title;
    };
    const Case cases[] = {
        {{}, QStringLiteral("http://www.example.com/index.html"), QStringLiteral("www.example.com")},
        {{}, QStringLiteral("HTTPS://www.example.org"), QStringLiteral("www.example.org")},
        {{}, QStringLiteral("http:///abcdefgh"), QString()},
        {{}, QStringLiteral("see http://example.com/x"), QStringLiteral("see http:")},
        {{}, QStringLiteral("http://https://example.com/a"), QStringLiteral("example.com")},
        {QStringLiteral("T"), QStringLiteral("https://abc.de"), QString()},
        {QStringLiteral("Mine"), QStringLiteral("www.example.net"), QStringLiteral("www.example.net")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        URLEingabe dialog;
        dialog.show();
        // An empty typed title types nothing, so the title is then driven by the address alone.
        QTest::keyClicks(dialog.Titel(), c.typedTitle);
        QTest::keyClicks(dialog.URL(), c.address);
        EXPECT_EQ(dialog.Titel()->text(), c.title);
    }
}

TEST(URLEingabe, APastedAddressSetsTheTitleAndATitleTypedAfterItStaysUntilTheAddressChanges)
{
    URLEingabe dialog;
    dialog.show();
    // Pasting puts the whole address in as one edit rather than one keystroke at a time.
    QGuiApplication::clipboard()->setText(QStringLiteral("http://www.example.com/a/b"));
    QTest::keyClick(dialog.URL(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialog.Titel()->text(), QStringLiteral("www.example.com"));

    // Selecting everything makes the typed text replace the derived title instead of adding to it.
    dialog.Titel()->selectAll();
    QTest::keyClicks(dialog.Titel(), QStringLiteral("Own title"));
    EXPECT_EQ(dialog.Titel()->text(), QStringLiteral("Own title"));
    QTest::keyClick(dialog.URL(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.Titel()->text(), QStringLiteral("www.example.com"));
}

TEST(URLEingabe, OkHandsOutTitleTextAndAddressAsTyped)
{
    URLEingabe dialog;
    dialog.show();
    // The spaces around the address, and those set on the title, come back unchanged, so OK trims
    // nothing.
    QTest::keyClicks(dialog.URL(), QStringLiteral(" www.example.com/x "));
    dialog.Titel()->setText(QStringLiteral("  Title "));
    QTest::keyClicks(dialog.Text(), QStringLiteral("free text"));
    dialog.OK()->click();

    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Asked twice, the same answer: title, free text, address in that order.
    for (int i = 0; i < 2; ++i) {
        const Werte w = Lies(dialog);
        EXPECT_TRUE(w.ok);
        EXPECT_EQ(w.titel, QStringLiteral("  Title "));
        EXPECT_EQ(w.text, QStringLiteral("free text"));
        EXPECT_EQ(w.adresse, QStringLiteral(" www.example.com/x "));
    }
}

TEST(URLEingabe, EveryWayOutButOkHandsOutNothing)
{
    struct Case {
        const char* what;
        std::function<void(URLEingabe&)> close;
        bool ok;
    };
    // OK and Return accept with all three texts empty; Cancel, Escape and closing refuse, and then
    // hand back empty texts even after typing.
    const Case cases[] = {
        {"OK on empty fields", [](URLEingabe& d) { d.OK()->click(); }, true},
        {"Return", [](URLEingabe& d) { QTest::keyClick(d.Text(), Qt::Key_Return); }, true},
        {"Cancel", [](URLEingabe& d) { d.Abbrechen()->click(); }, false},
        {"Escape", [](URLEingabe& d) { QTest::keyClick(d.URL(), Qt::Key_Escape); }, false},
        {"window manager", [](URLEingabe& d) { d.close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        URLEingabe dialog;
        dialog.show();
        // Text is typed only for the refusing exits, to show that typed text is thrown away.
        if (!c.ok) {
            QTest::keyClicks(dialog.URL(), QStringLiteral("http://www.example.com"));
            QTest::keyClicks(dialog.Text(), QStringLiteral("text"));
        }
        c.close(dialog);
        EXPECT_FALSE(dialog.isVisible());
        const Werte w = Lies(dialog);
        EXPECT_EQ(w.ok, c.ok);
        EXPECT_EQ(w.titel, QString());
        EXPECT_EQ(w.text, QString());
        EXPECT_EQ(w.adresse, QString());
    }
}

TEST(URLEingabe, TypingStopsAt250CharactersInEachField)
{
    URLEingabe dialog;
    dialog.show();
    for (fw::TextField* feld : {dialog.Titel(), dialog.URL(), dialog.Text()}) {
        SCOPED_TRACE(feld->objectName().toStdString());
        // 249 characters plus "bc": "b" becomes character 250 and "c" is dropped.
        feld->setText(QString(249, QLatin1Char('a')));
        QTest::keyClicks(feld, QStringLiteral("bc"));
        EXPECT_EQ(feld->text(), QString(249, QLatin1Char('a')) + QLatin1Char('b'));
    }
}

TEST(URLEingabe, RunsModallyThroughTheSeam)
{
    testsupport::ProgramScope programm;
    testsupport::ScriptedSeam& seam = programm.Seam();
    // The seam runs this script while the dialog is shown modally: it types an address and presses
    // OK, so ExecModal returns Accepted.
    seam.modalScripts << [](QDialog& shown) {
        auto& dialog = static_cast<URLEingabe&>(shown);
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClicks(dialog.URL(), QStringLiteral("https://www.example.com/docs"));
        dialog.OK()->click();
    };
    URLEingabe dialog;
    EXPECT_EQ(fw::ExecModal(dialog), QDialog::Accepted);
    const Werte w = Lies(dialog);
    EXPECT_TRUE(w.ok);
    EXPECT_EQ(w.titel, QStringLiteral("www.example.com"));
    EXPECT_EQ(w.adresse, QStringLiteral("https://www.example.com/docs"));
    // The seam logs each dialog it shows as "modal: " plus the class name, and this one appears
    // once.
    EXPECT_EQ(seam.shown, QStringList{QStringLiteral("modal: URLEingabe")});
}

} // namespace
