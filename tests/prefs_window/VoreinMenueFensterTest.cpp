// The preferences window as it is built: frame, the 46 controls with their
// texts and places, keyboard, the category editor on its page, and a build
// that fails.

#include "VoreinMenueFixture.h"

#include "app/App.h"
#include "db/Voreinstellungen.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/PopupMenu.h"
#include "platform/database/DatabaseError.h"
#include "support/ProgramScope.h"
#include "support/Werkzeuge.h"
#include "support/WindowShots.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using testsupport::Datenbank;

// The 46 controls in the order they are created, with their parents.
const std::vector<std::pair<const char*, const char*>> Steuerelemente = {
    {"VoreinTab", ""},
    {"KatContainer", "VoreinTab"},
    {"SonstigesBox", "VoreinTab"},
    {"AutoSpeichern", "SonstigesBox"},
    {"DruckPDF", "SonstigesBox"},
    {"Datumformat", "SonstigesBox"},
    {"DatumformatText", "SonstigesBox"},
    {"DruckCUPS", "SonstigesBox"},
    {"Rechtschreibkorrektur", "SonstigesBox"},
    {"DialogLinuxBox", "VoreinTab"},
    {"LinuxDistributionText", "DialogLinuxBox"},
    {"LinuxDistribution", "DialogLinuxBox"},
    {"ListenDrucker", "VoreinTab"},
    {"SchriftArtDruckerText", "ListenDrucker"},
    {"SchriftArtDrucker", "ListenDrucker"},
    {"SchriftGroesseDruckerText", "ListenDrucker"},
    {"SchriftGroesseDrucker", "ListenDrucker"},
    {"ListenBildchirmBox", "VoreinTab"},
    {"SchriftArtBildschirmText", "ListenBildchirmBox"},
    {"SchriftArtBildschirm", "ListenBildchirmBox"},
    {"SchriftGroesseBildschirmText", "ListenBildchirmBox"},
    {"SchriftGroesseBildschirm", "ListenBildchirmBox"},
    {"ListHintergrund", "ListenBildchirmBox"},
    {"ListFarbeText", "ListenBildchirmBox"},
    {"ListFarbe", "ListenBildchirmBox"},
    {"SemaphorenBox", "VoreinTab"},
    {"SemaDatei", "SemaphorenBox"},
    {"SemaMountText", "SemaphorenBox"},
    {"SemaMount", "SemaphorenBox"},
    {"SemaDateiText", "SemaphorenBox"},
    {"SemaDatenbank", "SemaphorenBox"},
    {"SemaDatenbankText", "SemaphorenBox"},
    {"SemaEjectText", "SemaphorenBox"},
    {"SemaEject", "SemaphorenBox"},
    {"SemaAktivBox", "SemaphorenBox"},
    {"SemaLetztNameText", "SemaphorenBox"},
    {"SemaLetztName", "SemaphorenBox"},
    {"SemaLetztAktiv", "SemaphorenBox"},
    {"MobilBox", "VoreinTab"},
    {"iOSSyncCheckDirekt", "MobilBox"},
    {"IPAdresseText", "MobilBox"},
    {"IPAdresse", "MobilBox"},
    {"IPPortText", "MobilBox"},
    {"IPPort", "MobilBox"},
    {"OK", ""},
    {"Abbrechen", ""},
};

// What the user sees of a control: caption, rows, tooltip, state.
QString Sichtbar(QWidget* w)
{
    // Builds one part per kind of control, tried in the order tab, group box, check box, push
    // button, label, line edit, popup, and joins the parts with "|". A widget of none of these
    // kinds gives only its tooltip part, or "" with no tooltip. Example: a checked check box
    // "Save" with tooltip "t" reads "Save|[x]|tip: t".
    QStringList teile;
    // A tab widget is described by its page captions alone, so a window with pages "A" and "B"
    // reads "A|B" whatever page is current.
    if (auto* tab = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < tab->count(); ++i)
            teile << tab->tabText(i);
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
        teile << box->title();
    } else if (auto* haken = qobject_cast<QCheckBox*>(w)) {
        // The check state is written as a separate part after the caption, so a caption change and
        // a state change show as different mismatches.
        teile << haken->text() << (haken->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]"));
    } else if (auto* knopf = qobject_cast<QPushButton*>(w)) {
        teile << knopf->text();
    } else if (auto* text = qobject_cast<QLabel*>(w)) {
        teile << text->text();
    } else if (auto* feld = qobject_cast<QLineEdit*>(w)) {
        teile << feld->text();
    } else if (auto* pop = qobject_cast<fw::PopupMenu*>(w)) {
        // Every popup row is listed and only the selected one gets a "*" in front: rows "a","b"
        // with index 0 read "*a|b"; with no selection (index -1) no row is marked.
        for (int i = 0; i < pop->ListCount(); ++i)
            teile << (i == pop->ListIndex() ? QStringLiteral("*") : QString()) + pop->List(i);
    }
    // The tooltip always comes last, after the kind's own parts, so the expected strings in the
    // tables put "tip: " at the end.
    if (!w->toolTip().isEmpty())
        teile << QStringLiteral("tip: ") + w->toolTip();
    return teile.join(QLatin1Char('|'));
}

std::map<QString, QString> AllesSichtbare(VoreinMenue& f)
{
    // The title is stored under the key "title" beside the control names, which is why a window of
    // 46 controls yields 47 entries.
    std::map<QString, QString> alles{{QStringLiteral("title"), f.windowTitle()}};
    // Keys are the names as placed, not the widgets' object names, and each placed control adds
    // exactly one entry.
    for (const fw::PlacedControl& c : f.Placed().Controls())
        alles[c.name] = Sichtbar(c.control);
    return alles;
}

// The window's build does not depend on the engine: SQLite alone.
class VoreinMenueFenster : public ::testing::Test {
protected:
    // Shows the window and waits until it is exposed; tests that only check the built controls
    // call VoreinMenue::Instance() directly and leave it unshown.
    VoreinMenue& Oeffne() { return umgebung_.Oeffne(); }

    // Declared before umgebung_, so the program scope is built first and destroyed last; the
    // Umgebung's destructor, which deletes a window still open, thus runs while the program scope
    // still exists.
    testsupport::ProgramScope programm_{Datenbank::Angelegt};
    voreinmenuetest::Umgebung umgebung_;
};

TEST_F(VoreinMenueFenster, AFixedModalDialogWithoutCloseBoxOnItsFirstPage)
{
    VoreinMenue& f = Oeffne();
    EXPECT_EQ(f.objectName(), QStringLiteral("VoreinMenue"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Preferences"));
    // Size, minimum and maximum all equal, so the window cannot be resized.
    EXPECT_EQ(f.size(), QSize(589, 499));
    EXPECT_EQ(f.minimumSize(), QSize(589, 499));
    EXPECT_EQ(f.maximumSize(), QSize(589, 499));
    // Only the minimize button is asked for; the close and maximize buttons must be absent.
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(f.FrameType(), fw::Frame::Modal);
    // findChild searches all descendants, so any menu bar anywhere in the window would fail this.
    EXPECT_EQ(f.findChild<QMenuBar*>(), nullptr);
    // A freshly built window must open on its first page, the one captioned "General".
    EXPECT_EQ(f.VoreinTab()->currentIndex(), 0);
    EXPECT_EQ(Sichtbar(f.VoreinTab()), QStringLiteral("General|Synchronization|Categories"));
}

// Edit > Preferences... runs the window modally; it is gone once closed.
TEST_F(VoreinMenueFenster, ThePreferencesItemRunsTheWindowModally)
{
    QPointer<VoreinMenue> gezeigt;
    // Each script queued here is handed the dialog that is run modally; clicking OK inside it is
    // what ends that run, so the call below returns.
    programm_.Seam().modalScripts << [&](QDialog& d) {
        gezeigt = qobject_cast<VoreinMenue*>(&d);
        // An ASSERT inside the lambda returns only from the lambda, not from the test, so a
        // failure here still lets the test go on.
        ASSERT_NE(gezeigt, nullptr);
        gezeigt->OK()->click();
    };
    // VoreinstellungenZeigen is a callable that must be set before it can be invoked; the test
    // stops here if it is empty.
    ASSERT_TRUE(app::VoreinstellungenZeigen);
    app::VoreinstellungenZeigen();
    EXPECT_TRUE(programm_.Seam().shown.contains(QStringLiteral("modal: VoreinMenue")));
    // The window is released with a deferred delete, so the posted DeferredDelete events are
    // flushed before the QPointer can read null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gezeigt, nullptr);
    // Besides being deleted, the window must no longer be reported as open.
    EXPECT_EQ(VoreinMenue::IfOpen(), nullptr);
}

TEST_F(VoreinMenueFenster, EveryControlIsMadeInOrderUnderItsNameAndParent)
{
    // Building without showing is enough here: names, parents and order do not depend on layout.
    VoreinMenue& f = VoreinMenue::Instance();
    const std::vector<fw::PlacedControl>& gebaut = f.Placed().Controls();
    // Checked as an ASSERT so the loop below never indexes past either list.
    ASSERT_EQ(gebaut.size(), Steuerelemente.size());
    for (std::size_t i = 0; i < gebaut.size(); ++i) {
        const auto& [name, eltern] = Steuerelemente[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(gebaut[i].name, QString::fromLatin1(name));
        EXPECT_EQ(gebaut[i].control->objectName(), QString::fromLatin1(name));
        EXPECT_EQ(gebaut[i].parent, QString::fromLatin1(eltern));
        // findChild searches recursively from the window, so a control nested under a page and a
        // group is still found; the same pointer back means the placed control is the first with
        // that name.
        EXPECT_EQ(f.findChild<QWidget*>(QString::fromLatin1(name)), gebaut[i].control.data());
    }
    // The accessors hand out the controls of their names.
    const std::pair<const char*, QWidget*> zugriffe[] = {
        {"VoreinTab", f.VoreinTab()}, {"KatContainer", f.KatContainer()},
        {"ListFarbe", f.ListFarbe()}, {"SemaLetztAktiv", f.SemaLetztAktiv()},
        {"IPPort", f.IPPort()},       {"Abbrechen", f.Abbrechen()},
    };
    // Each accessor must return the very widget that Placed() finds under the same name.
    for (const auto& [name, control] : zugriffe)
        EXPECT_EQ(control, f.Placed().Find(QString::fromLatin1(name))) << name;
    // The pages hold their groups; a group's controls go with it.
    EXPECT_EQ(f.ListenBildchirmBox()->parentWidget(), f.VoreinTab()->widget(0));
    EXPECT_EQ(f.MobilBox()->parentWidget(), f.VoreinTab()->widget(1));
    EXPECT_EQ(f.KatContainer()->parentWidget(), f.VoreinTab()->widget(2));
    // A control inside a group has the group itself as its widget parent, as its row says.
    EXPECT_EQ(f.IPPort()->parentWidget(), f.MobilBox());
    // The rows with an empty parent, OK and Abbrechen, sit directly on the window.
    EXPECT_EQ(f.OK()->parentWidget(), &f);
}

// As a new database's settings load them; the font popups are the fillers'.
TEST_F(VoreinMenueFenster, CaptionsRowsTooltipsAndInitialStatesAreTheTables)
{
    // Set before the window is built, so the date popup opens with row 0 selected, as
    // "*dd.mm.yyyy" below shows.
    programm_.VorEin().SetDatumFormat(0);
    VoreinMenue& f = VoreinMenue::Instance();
    // The four font popups have no entry: only listed names are compared, while the size check
    // below still counts all controls.
    const std::map<QString, QString> erwartet = {
        {"title", "Preferences"},
        {"VoreinTab", "General|Synchronization|Categories"},
        {"SonstigesBox", "Miscellaneous:"},
        {"AutoSpeichern", "Store changes automatic when going to next page|[ ]"},
        {"DruckPDF", "Redirect print output to a PDF file|[ ]|tip: With activated option the print output will be "
                     "redirected to a PDF-file. "},
        {"Datumformat", "*dd.mm.yyyy|dd/mm/yyyy|mm/dd/yyyy|yyyy/mm/dd"},
        {"DatumformatText", "Date:"},
        {"DruckCUPS", "Direct usage of CUPS for printing (Linux only)|[ ]|tip: On some Linux systems the printout may "
                      "be bad. The problem comes from a problem in the used frame-work, which we can't solve. To get "
                      "nevertheless a good printout you can activate this option."},
        {"Rechtschreibkorrektur", "Spell check while entering (only macOS)|[x]"},
        {"DialogLinuxBox", "Dialogs (Linux):"},
        {"LinuxDistributionText", "Distribution:"},
        {"LinuxDistribution", "*Ubuntu|Mint|Suse|Manjaro|Fedora"},
        {"ListenDrucker", "Lists (Printer):"},
        {"SchriftArtDruckerText", "Font:"},
        {"SchriftGroesseDruckerText", "Size:"},
        {"ListenBildchirmBox", "Lists (Monitor):"},
        {"SchriftArtBildschirmText", "Font:"},
        {"SchriftGroesseBildschirmText", "Size:"},
        {"ListHintergrund", "Colored background lines|[x]"},
        {"ListFarbeText", "Color:"},
        {"ListFarbe", ""},
        {"SemaphorenBox", "Semaphore:"},
        {"SemaDatei", "..."},
        {"SemaMountText", "Mount server (Terminal):"},
        {"SemaMount", ""},
        {"SemaDateiText", "Semaphore file:"},
        {"SemaDatenbank", "..."},
        {"SemaDatenbankText", "Database file (server):"},
        {"SemaEjectText", "Eject server (Terminal):"},
        {"SemaEject", ""},
        {"SemaAktivBox", "Synchronize database across multiple installations|[ ]"},
        {"SemaLetztNameText", "User name:"},
        {"SemaLetztName", ""},
        {"SemaLetztAktiv", "Show the user, who made the last change|[ ]"},
        {"MobilBox", "Mobile:"},
        {"iOSSyncCheckDirekt", "Synchronize with iOS direct|[ ]"},
        {"IPAdresseText", "IP address:"},
        {"IPAdresse", "192.0.2.7"},
        {"IPPortText", "Port:"},
        {"IPPort", "8080|tip: Change the port, if it is used by a web-server on this machine"},
        {"OK", "OK"},
        {"Abbrechen", "Cancel"},
        {"KatContainer", ""},
    };
    const std::map<QString, QString> sichtbar = AllesSichtbare(f);
    // 47 is the title plus one entry per control; this catches an extra or missing control that
    // the table below would not name.
    EXPECT_EQ(sichtbar.size(), 47u); // the title and 46 controls
    // at() throws if a listed name is not in the window, so a missing control ends the test with
    // an error rather than a mismatch.
    for (const auto& [name, text] : erwartet)
        EXPECT_EQ(sichtbar.at(name), text) << name.toStdString();

    // Masking with AlignHorizontal_Mask drops the vertical alignment bits, so only right alignment
    // is compared.
    EXPECT_EQ(f.ListFarbeText()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(f.OK()->isDefault());
    // In a QDialog a push button is auto-default unless turned off; both folder buttons must be
    // neither default nor auto-default so that Return reaches OK.
    EXPECT_FALSE(f.SemaDatei()->isDefault() || f.SemaDatei()->autoDefault());
    EXPECT_FALSE(f.SemaDatenbank()->isDefault() || f.SemaDatenbank()->autoDefault());
    EXPECT_EQ(f.ListFarbe()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(f.VoreinTab()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(f.KatContainer()->focusPolicy(), Qt::NoFocus);
    // A default-built QLineEdit carries Qt's default maximum length, so these three fields must
    // have no length limit of their own.
    for (QLineEdit* feld : {f.SemaMount(), f.SemaEject(), f.SemaLetztName()})
        EXPECT_EQ(feld->maxLength(), QLineEdit().maxLength()) << feld->objectName().toStdString();
}

// Where the table writes window coordinates, the controls are compared
// where they show in the window, also those on the pages and in the groups.
TEST_F(VoreinMenueFenster, EveryControlStandsWhereItsRowPutsItInTheWindow)
{
    // Shown and exposed first, so the layout has been applied before any position is read.
    VoreinMenue& f = Oeffne();
    for (int seite = 0; seite < 3; ++seite) {
        SCOPED_TRACE(seite);
        // Each page is made current and pending events processed before comparing, since a page's
        // controls are placed only when it shows; an empty difference list means every row
        // matched.
        f.VoreinTab()->setCurrentIndex(seite);
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::LayoutDifferences(f).join(QStringLiteral("; ")).toStdString(), "");
    }
    // mapTo the window's origin gives a control's place in window coordinates, however deep it is
    // nested in pages and groups.
    const auto imFenster = [&f](QWidget* w) { return QRect(w->mapTo(&f, QPoint(0, 0)), w->size()); };
    // Spot checks of one control per level: the tab widget, a control in a group on page 1, one on
    // page 0, and a button on the window.
    EXPECT_EQ(imFenster(f.VoreinTab()), QRect(20, 0, 559, 430));
    EXPECT_EQ(imFenster(f.IPPort()), QRect(281, 83, 50, 22));
    EXPECT_EQ(imFenster(f.Rechtschreibkorrektur()), QRect(39, 390, 499, 20));
    EXPECT_EQ(imFenster(f.OK()), QRect(503, 459, 60, 20));
}

TEST_F(VoreinMenueFenster, TheCategoryEditorFitsItsPage)
{
    VoreinMenue& f = Oeffne();
    // Page 2 is the Categories page holding the editor.
    f.VoreinTab()->setCurrentIndex(2);
    QCoreApplication::processEvents();
    KategorienContainer* editor = f.KatContainer();
    // The editor's rectangle is compared in window coordinates, as for the other controls.
    EXPECT_EQ(QRect(editor->mapTo(&f, QPoint(0, 0)), editor->size()), QRect(30, 38, 542, 381));
    EXPECT_FALSE(editor->autoFillBackground());
    const QRect seite = f.VoreinTab()->widget(2)->rect();
    // One column per level 1 to 5, each 110 wide: level 1 starts at x 1, level 5 at x 441, and
    // with width 100 it ends at 541, inside the editor's 542.
    for (int ebene = 1; ebene <= 5; ++ebene) {
        SCOPED_TRACE(ebene);
        // The lists 45 shorter, the buttons 45 higher than at 426.
        EXPECT_EQ(editor->Liste(ebene)->geometry(), QRect(110 * ebene - 109, 30, 100, 361 - 45));
        EXPECT_EQ(editor->LoeschenKnopf(ebene)->y(), 403 - 45);
        for (QWidget* w :
             std::initializer_list<QWidget*>{editor->NameFeld(ebene), editor->Liste(ebene),
                                             editor->EinfuegenKnopf(ebene), editor->LoeschenKnopf(ebene)}) {
            // Each part is mapped into page coordinates and must lie wholly inside the page's own
            // rectangle, so nothing is clipped at the page edge.
            const QRect aufSeite(w->mapTo(f.VoreinTab()->widget(2), QPoint(0, 0)), w->size());
            EXPECT_TRUE(seite.contains(aufSeite)) << w->objectName().toStdString();
        }
    }
}

TEST_F(VoreinMenueFenster, TheEditorNamesItsWindowWhileItLives)
{
    // A wrapper built apart from any window starts with no window.
    VoreinMenue::_wrapper_KatContainer lose;
    EXPECT_EQ(lose.Window(), nullptr);
    // The index set is the index read back.
    lose._SetIndex(7);
    EXPECT_EQ(lose._Index(), 7);

    auto* f = &VoreinMenue::Instance();
    // The window's editor must be this wrapper type, or the cast gives null and the test stops.
    auto* editor = dynamic_cast<VoreinMenue::_wrapper_KatContainer*>(f->KatContainer());
    ASSERT_NE(editor, nullptr);
    // The embedded editor points back to the window that holds it.
    EXPECT_EQ(editor->Window(), f);
    // The link keeps nothing alive: the window's end ends it.
    lose._SetWindow(f);
    // Deleted directly, without a deferred delete: the loose wrapper's link and the open instance
    // must both read null right away.
    delete f;
    EXPECT_EQ(lose.Window(), nullptr);
    EXPECT_EQ(VoreinMenue::IfOpen(), nullptr);
}

TEST_F(VoreinMenueFenster, TabFollowsTheTablesOrderWithinEachParent)
{
    // Built unshown; the focus chain exists without showing the window.
    VoreinMenue& f = VoreinMenue::Instance();
    // The keyboard stops as the focus chain meets them; the editor's name
    // fields stand where the editor stands.
    const QStringList erwartet = {
        "SchriftArtBildschirm",
        "SchriftGroesseBildschirm",
        "ListHintergrund",
        "SchriftArtDrucker",
        "SchriftGroesseDrucker",
        "LinuxDistribution",
        "AutoSpeichern",
        "DruckPDF",
        "Datumformat",
        "DruckCUPS",
        "Rechtschreibkorrektur",
        "iOSSyncCheckDirekt",
        "IPPort",
        "SemaAktivBox",
        "SemaDatei",
        "SemaDatenbank",
        "SemaMount",
        "SemaEject",
        "SemaLetztName",
        "SemaLetztAktiv",
        "KatContainer/KategorienName(1)",
        "KatContainer/KategorienName(2)",
        "KatContainer/KategorienName(3)",
        "KatContainer/KategorienName(4)",
        "KatContainer/KategorienName(5)",
        "OK",
        "Abbrechen",
    };
    // Walks the focus chain from the window once round back to the window, keeping only widgets
    // that take focus by Tab.
    QStringList folge;
    QWidget* w = &f;
    do {
        if (w->focusPolicy() & Qt::TabFocus) {
            // Widgets inside the editor are not in the table, so they are listed under the prefix
            // "KatContainer/" with their object name.
            if (f.KatContainer()->isAncestorOf(w))
                folge << QStringLiteral("KatContainer/") + w->objectName();
            else if (f.Placed().Find(w->objectName()) == w)
                folge << w->objectName();
        }
        w = w->nextInFocusChain();
    } while (w != &f);
    // Compared as one joined string, so a failure shows the whole order at once.
    EXPECT_EQ(folge.join(QLatin1Char(' ')).toStdString(), erwartet.join(QLatin1Char(' ')).toStdString());
}

TEST_F(VoreinMenueFenster, ReturnIsOKAndEscapeOrAWindowCloseIsCancel)
{
    struct Fall {
        const char* name;
        std::function<void(VoreinMenue&)> tue;
        int ergebnis;
    };
    // Five ways to end the window, each with the result code that finished() must carry.
    const Fall faelle[] = {
        {"Return", [](VoreinMenue& f) { QTest::keyClick(f.IPPort(), Qt::Key_Return); }, QDialog::Accepted},
        {"Escape", [](VoreinMenue& f) { QTest::keyClick(f.IPPort(), Qt::Key_Escape); }, QDialog::Rejected},
        {"the window system", [](VoreinMenue& f) { f.close(); }, QDialog::Rejected},
        {"OK", [](VoreinMenue& f) { f.OK()->click(); }, QDialog::Accepted},
        {"Cancel", [](VoreinMenue& f) { f.Abbrechen()->click(); }, QDialog::Rejected},
    };
    // Each case opens its own window, ends it and cleans up, so no case sees the window of
    // another.
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        VoreinMenue& f = Oeffne();
        // Page 1 is selected so the check below can show that the next opening starts again on
        // page 0.
        f.VoreinTab()->setCurrentIndex(1);
        QPointer<VoreinMenue> alt(&f);
        // Stays -1 if finished() is never emitted, which fails the comparison for both results.
        int ergebnis = -1;
        QObject::connect(&f, &QDialog::finished, [&ergebnis](int r) { ergebnis = r; });
        fall.tue(f);
        EXPECT_EQ(ergebnis, fall.ergebnis);
        // Hidden and no longer reported as open at once, before its deletion has run.
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(VoreinMenue::IfOpen(), nullptr);
        // Deleting is deferred, so the posted deletes are flushed before checking that the old
        // window is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alt.isNull());
        // The next opening is a new window on its first page.
        EXPECT_EQ(VoreinMenue::Instance().VoreinTab()->currentIndex(), 0);
        // The window built for the page check is deleted here, so the next case builds a fresh
        // one.
        delete VoreinMenue::IfOpen();
    }
}

TEST_F(VoreinMenueFenster, ThePortTakesUpToFourDigitsAndNothingElse)
{
    VoreinMenue& f = VoreinMenue::Instance();
    const QValidator* pruefer = f.IPPort()->validator();
    // The test stops here if the field has no validator.
    ASSERT_NE(pruefer, nullptr);
    // Empty is acceptable, so the field may be cleared; five digits, a letter or a sign are not.
    const std::pair<const char*, bool> faelle[] = {
        {"", true}, {"1", true}, {"9999", true}, {"12345", false}, {"80a", false}, {"-1", false},
    };
    for (const auto& [text, genommen] : faelle) {
        QString t = QString::fromLatin1(text);
        // The cursor is put at the end, as after typing the whole text.
        int pos = int(t.size());
        EXPECT_EQ(pruefer->validate(t, pos) == QValidator::Acceptable, genommen) << text;
    }
    // Typed, the fifth digit and a letter go nowhere.
    f.iOSSyncCheckDirekt()->click();
    f.IPPort()->clear();
    // Traced: "8" and "0" are taken, "a" is refused, "1" and "2" make four digits, and "3" would
    // be a fifth, so the field ends as "8012".
    QTest::keyClicks(f.IPPort(), QStringLiteral("80a123"));
    EXPECT_EQ(f.IPPort()->text(), QStringLiteral("8012"));
}

// Every building of the window looks its texts up anew; a translation of
// some keys changes those and nothing else.
TEST_F(VoreinMenueFenster, ATranslationChangesItsKeysOnlyAndKeysUnderTheEditorNothing)
{
    // The English texts come from a first build, which is then deleted so the next Instance()
    // builds anew after the translation is loaded.
    const std::map<QString, QString> englisch = AllesSichtbare(VoreinMenue::Instance());
    delete VoreinMenue::IfOpen();

    // One key and its text per line, separated by a tab.
    ASSERT_TRUE(testsupport::LadeUebersetzung("VoreinMenue.ResFarbe\tFarbe:\n"
                                              "VoreinMenue.HlpPort\tAnderer Port\n"
                                              "VoreinMenue.KatContainer.ResSonstiges\tVerschiedenes:\n"));

    // Expected is the English map with exactly two entries changed; any other difference fails the
    // comparison of the whole map.
    std::map<QString, QString> erwartet = englisch;
    erwartet[QStringLiteral("ListFarbeText")] = QStringLiteral("Farbe:");
    // Only the tooltip part changes; the port's own text stays "8080".
    erwartet[QStringLiteral("IPPort")] = QStringLiteral("8080|tip: Anderer Port");
    // A key under the embedded editor's name is none of the window's: it
    // changes nothing that shows.
    EXPECT_EQ(AllesSichtbare(VoreinMenue::Instance()), erwartet);
    // The window's own key for this text stays untranslated, since only the key under the editor's
    // name was given.
    EXPECT_EQ(VoreinMenue::ResSonstiges(), QStringLiteral("Miscellaneous:"));
}

TEST_F(VoreinMenueFenster, TheTwoUnshownTextsHaveTheirDefaults)
{
    // The defaults are compared exactly as they stand, letter for letter.
    EXPECT_EQ(VoreinMenue::ResListenHintergrund(), QStringLiteral("List backgound"));
    EXPECT_EQ(VoreinMenue::ResRechtschreibungStore(), QStringLiteral("Spell check while entering"));
}

TEST_F(VoreinMenueFenster, AFailedBuildLeavesNoWindow)
{
    // With the Kategorien table gone, building the window must throw fw::DatabaseError.
    programm_.Db().SQLExecute(QStringLiteral("DROP TABLE Kategorien"));
    EXPECT_THROW(VoreinMenue::Instance(), fw::DatabaseError);
    // No half-built window is remembered as the open instance.
    EXPECT_EQ(VoreinMenue::IfOpen(), nullptr);
    // Deferred deletes are flushed first, so a window only waiting to be deleted is not counted
    // among the top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("VoreinMenue"));
}

} // namespace
