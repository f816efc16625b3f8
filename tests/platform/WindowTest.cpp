// The window base: windows built from their layout tables, their frames and
// menu bars, their stored state and events, and single instances.

#include "platform/windows/Window.h"
#include "platform/application/Application.h"
#include "platform/controls/BevelButton.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/StyledTextArea.h"
#include "platform/windows/MenuModel.h"
#include "support/WindowShots.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <array>

namespace {

// One control of every kind, a control set, and controls inside a group box,
// a container and the second page of a tab panel.
struct Alles {
    // Each pointer stays null until the window's Build fills it from the layout row that names its
    // member; the first test asserts that every top-level one is set.
    QLabel* Titel = nullptr;
    QPushButton* OK = nullptr;
    fw::BevelButton* Knopf = nullptr;
    fw::PopupMenu* Auswahl = nullptr;
    fw::ListBox* Liste = nullptr;
    QLineEdit* Feld = nullptr;
    QTextEdit* Text = nullptr;
    fw::StyledTextArea* Styled = nullptr;
    QCheckBox* Haken = nullptr;
    QRadioButton* Radio = nullptr;
    QGroupBox* Gruppe = nullptr;
    fw::Canvas* Bild = nullptr;
    QProgressBar* Balken = nullptr;
    QTabWidget* Panel = nullptr;
    fw::Container* Behaelter = nullptr;
    // Two rows, one for index 0 and one for index 1, fill this array; both share the name "Satz",
    // and each control is named with its index in parentheses, as in "Satz(1)".
    std::array<QLineEdit*, 2> Satz{};
    // These three controls have rows that name a parent instead of the content: the group box, the
    // container and page 1 of the tab panel.
    QCheckBox* InGruppe = nullptr;
    QLabel* ImBehaelter = nullptr;
    QLineEdit* AufSeite = nullptr;
};

// The content is 600x400 with a 300x200 minimum. Each row gives member, name, x, y, width, height,
// then an optional lock and parent. For OK at 510,366 80x24, LockRightBottom keeps a 10-pixel
// right margin (600-590) and a 10-pixel bottom margin (400-390).
fw::WindowLayout<Alles> AllesLayout(fw::Frame frame, fw::KeepState keep = fw::KeepState::Nothing)
{
    // Any field left out of the designated initializers keeps its default, so this window has no
    // maximum and uses parent-relative coordinates.
    return {
        .key = "Alles",
        .frame = frame,
        .size = {600, 400},
        .minimum = {300, 200},
        .keep = keep,
        .buttons = Qt::WindowCloseButtonHint,
        .controls =
            {
                {&Alles::Titel, "Titel", 10, 10, 200, 18},
                {&Alles::OK, "OK", 510, 366, 80, 24, fw::LockRightBottom},
                {&Alles::Knopf, "Knopf", 10, 40, 26, 26},
                {&Alles::Auswahl, "Auswahl", 40, 40, 150, 24},
                {&Alles::Liste, "Liste", 10, 80, 280, 150, fw::LockAll},
                {&Alles::Feld, "Feld", 300, 10, 200, 22, fw::LockLeftTopRight},
                {&Alles::Text, "Text", 300, 40, 140, 60},
                {&Alles::Styled, "Styled", 450, 40, 140, 60},
                {&Alles::Haken, "Haken", 10, 240, 100, 20, fw::LockLeftBottom},
                {&Alles::Radio, "Radio", 120, 240, 100, 20},
                {&Alles::Gruppe, "Gruppe", 10, 270, 200, 80},
                {&Alles::Bild, "Bild", 220, 240, 32, 32},
                {&Alles::Balken, "Balken", 10, 370, 280, 16},
                {&Alles::Panel, "Panel", 300, 110, 290, 240, fw::LockAll},
                {&Alles::Behaelter, "Behaelter", 220, 280, 70, 70},
                {&Alles::Satz, 0, "Satz", 10, 200, 60, 22},
                {&Alles::Satz, 1, "Satz", 80, 200, 60, 22},
                {&Alles::InGruppe, "InGruppe", 10, 30, 120, 20, {}, {"Gruppe"}},
                {&Alles::ImBehaelter, "ImBehaelter", 5, 5, 60, 18, {}, {"Behaelter"}},
                {&Alles::AufSeite, "AufSeite", 10, 10, 200, 22, fw::LockLeftTopRight, {"Panel", 1}},
            },
    };
}

// A window that writes down its events.
template <class Base> class Muster : public Base {
public:
    // Build runs in the constructor, so `ui` is filled before any test code reads it. The window's
    // events are logged only after Build has finished.
    explicit Muster(const fw::WindowLayout<Alles>& layout) { this->Build(layout, ui); }

    Alles ui;
    QStringList events;
    // When this is true, only a close that the user asks for is refused; a close from the program
    // still goes through.
    bool refuseUserClose = false;

    void Event_Open() override { events << QStringLiteral("open"); }
    // Returning true cancels the close. Both kinds of close are logged, so the test can see that
    // the program's own close is asked about too.
    bool Event_CancelClose(bool byUser) override
    {
        events << (byUser ? QStringLiteral("cancel close? user") : QStringLiteral("cancel close? program"));
        return byUser && refuseUserClose;
    }
    void Event_Close() override { events << QStringLiteral("close"); }
};

// A window of its table alone.
template <class Ui> struct NurTabelle : fw::Window {
    // This window has only its table, with no event overrides, for tests that check placement
    // alone.
    explicit NurTabelle(const fw::WindowLayout<Ui>& l) { this->Build(l, ui); }
    Ui ui;
};

// Records the state hooks' calls into the window's event list.
class StateHooks {
public:
    // SetWindowStateHooks hands back the hooks it replaces, and they are kept so the destructor
    // can put them back. The lambdas capture `events` by reference, so the list must outlive this
    // object; in the tests it is declared after the window that owns the list.
    explicit StateHooks(QStringList& events)
        : before_(fw::SetWindowStateHooks({
              [&events](QWidget& window, const QString& key, fw::KeepState keep) {
                  // The visibility flag shows when the load happens. The expected "visible=0"
                  // proves that state is loaded before the window first appears. In the cases
                  // below, Rectangle logs as 2 and Position as 1.
                  events << QStringLiteral("load %1 %2 visible=%3").arg(key).arg(int(keep)).arg(window.isVisible());
              },
              [&events](QWidget&, const QString& key) { events << QStringLiteral("save ") + key; },
          }))
    {
    }
    // The previous hooks are restored, so the next test sees the hooks it had before this one.
    ~StateHooks() { fw::SetWindowStateHooks(before_); }

private:
    fw::WindowStateHooks before_;
};

// An application menu bar for the case, the one before afterwards.
class MenuBarScope {
public:
    // The current bar is held through shared_from_this so that it stays alive while it is
    // replaced. If there is no bar, `before_` stays empty and the destructor sets that empty
    // pointer back.
    MenuBarScope()
    {
        if (fw::MenuItem* bar = fw::ApplicationMenuBar())
            before_ = bar->shared_from_this();
        // The root item has an empty name and title; only its children appear as menus, "File" and
        // "Edit".
        auto bar = fw::MenuItem::Create(QString(), QString());
        // Append returns the item it was given, so a submenu can be filled right after it is
        // attached.
        fw::MenuItem* ablage = bar->Append(fw::MenuItem::Create(QStringLiteral("AblageMenu"), QStringLiteral("File")));
        ablage->Append(fw::MenuItem::Create(QStringLiteral("AblageSchliessen"), QStringLiteral("Close"), "Cmd+W"));
        bar->Append(fw::MenuItem::Create(QStringLiteral("BearbeitenMenu"), QStringLiteral("Edit")))
            ->Append(fw::MenuItem::Create(QStringLiteral("EditCopy"), QStringLiteral("Copy")));
        fw::SetApplicationMenuBar(bar);
    }
    ~MenuBarScope() { fw::SetApplicationMenuBar(before_); }

private:
    std::shared_ptr<fw::MenuItem> before_;
};

// The differences from the table, readable in a failure.
std::string Differences(const fw::AnyWindow& window)
{
    // An empty string means that every control sits where its table row and locks put it.
    // Otherwise each difference reads as "name: table …, shown …", and the differences are joined
    // by "; ".
    return testsupport::LayoutDifferences(window).join(QStringLiteral("; ")).toStdString();
}

// An ASSERT inside this helper returns only from the helper, not from the test. Waiting for
// exposure makes the geometry and visibility final before anything is checked.
void Show(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

// The document frame gets a menu bar, so the menu bar scope is needed for this window.
TEST(Window, EveryKindIsCreatedNamedAndPlacedFromTheTable)
{
    MenuBarScope menus;
    Muster<fw::Window> window(AllesLayout(fw::Frame::Document));
    Show(window);

    // Both the object name and the key come from the layout's `.key`.
    EXPECT_EQ(window.objectName(), QStringLiteral("Alles"));
    EXPECT_EQ(window.Key(), QStringLiteral("Alles"));
    EXPECT_EQ(Differences(window), "");

    struct Kind {
        const char* name;
        QWidget* control;
        const char* className;
    };
    const Alles& ui = window.ui;
    // The nested controls are left out because their parent is not the content; they are checked
    // separately below.
    const Kind kinds[] = {
        {"Titel", ui.Titel, "QLabel"},
        {"OK", ui.OK, "QPushButton"},
        {"Knopf", ui.Knopf, "fw::BevelButton"},
        {"Auswahl", ui.Auswahl, "fw::PopupMenu"},
        {"Liste", ui.Liste, "fw::ListBox"},
        {"Feld", ui.Feld, "QLineEdit"},
        {"Text", ui.Text, "QTextEdit"},
        {"Styled", ui.Styled, "fw::StyledTextArea"},
        {"Haken", ui.Haken, "QCheckBox"},
        {"Radio", ui.Radio, "QRadioButton"},
        {"Gruppe", ui.Gruppe, "QGroupBox"},
        {"Bild", ui.Bild, "fw::Canvas"},
        {"Balken", ui.Balken, "QProgressBar"},
        {"Panel", ui.Panel, "QTabWidget"},
        {"Behaelter", ui.Behaelter, "fw::Container"},
        {"Satz(0)", ui.Satz[0], "QLineEdit"},
        {"Satz(1)", ui.Satz[1], "QLineEdit"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.control, nullptr);
        // findChild searches by object name, which is why set members appear here as "Satz(0)" and
        // "Satz(1)".
        EXPECT_EQ(window.findChild<QWidget*>(QString::fromLatin1(k.name)), k.control);
        // The class names of the fw controls carry their namespace.
        EXPECT_STREQ(k.control->metaObject()->className(), k.className);
        // Controls hang under the content widget, not the window itself, because the content sits
        // below any menu bar.
        EXPECT_EQ(k.control->parentWidget(), window.Content());
        EXPECT_TRUE(k.control->isVisible());
    }
    EXPECT_NE(ui.Satz[0], ui.Satz[1]);
    // Placed() finds a set member by the same indexed name that findChild uses.
    EXPECT_EQ(window.Placed().Find(QStringLiteral("Satz(1)")), ui.Satz[1]);

    EXPECT_EQ(ui.InGruppe->parentWidget(), ui.Gruppe);
    // The row's 10,30 is kept relative to the group box, because this table uses parent-relative
    // coordinates.
    EXPECT_EQ(ui.InGruppe->geometry(), QRect(10, 30, 120, 20));
    EXPECT_EQ(ui.ImBehaelter->parentWidget(), ui.Behaelter);
    // The panel gets the pages its rows name; the window captions them.
    ASSERT_EQ(ui.Panel->count(), 2);
    EXPECT_EQ(ui.AufSeite->parentWidget(), ui.Panel->widget(1));
    // The page position is 10,10, exactly as in the row; the page's own offset inside the panel
    // plays no part here.
    EXPECT_EQ(ui.AufSeite->pos(), QPoint(10, 10));
}

// Members of a control set that carry their index, with no member 0.
struct Satzweise {
    // Knopf inherits SetMember's constructors, so Build can hand each button its index, which
    // Index() returns later.
    class Knopf : public fw::SetMember<fw::BevelButton> {
    public:
        using SetMember::SetMember;
    };
    // Only the rows for indexes 1 and 2 exist, so slot 0 stays null.
    std::array<Knopf*, 3> Knoepfe{};
    std::array<QLabel*, 2> Texte{};
};

TEST(Window, SetMembersAreCreatedWithTheirIndex)
{
    const fw::WindowLayout<Satzweise> layout{
        .key = "Satzweise",
        .frame = fw::Frame::PlainBox,
        .size = {100, 50},
        .controls =
            {
                {&Satzweise::Knoepfe, 1, "Knopf", 0, 0, 20, 20},
                {&Satzweise::Knoepfe, 2, "Knopf", 20, 0, 20, 20},
                {&Satzweise::Texte, 0, "Text", 0, 30, 40, 20},
            },
    };
    NurTabelle<Satzweise> fenster(layout);
    EXPECT_EQ(fenster.ui.Knoepfe[0], nullptr);
    ASSERT_NE(fenster.ui.Knoepfe[2], nullptr);
    EXPECT_EQ(fenster.ui.Knoepfe[1]->Index(), 1);
    EXPECT_EQ(fenster.ui.Knoepfe[2]->Index(), 2);
    // The object name carries the index in parentheses.
    EXPECT_EQ(fenster.ui.Knoepfe[2]->objectName(), QStringLiteral("Knopf(2)"));
    EXPECT_NE(fenster.ui.Texte[0], nullptr);
}

// The window grows by 40x30 over the 600x400 table. OK (LockRightBottom) moves to 550,396; Liste
// and Panel (LockAll) grow to 320x180 and 330x270; Feld widens to 240; Haken (LockLeftBottom)
// moves down to y 270; Titel, with no lock, stays put.
TEST(Window, ControlsFollowTheirLocksWhenTheWindowIsResized)
{
    Muster<fw::Window> window(AllesLayout(fw::Frame::Sheet));
    Show(window);
    window.resize(640, 430);
    // Page 1 is switched to so that its control has been shown and laid out before its geometry is
    // read.
    window.ui.Panel->setCurrentIndex(1);
    QCoreApplication::processEvents();

    const Alles& ui = window.ui;
    EXPECT_EQ(window.Content()->size(), QSize(640, 430));
    EXPECT_EQ(ui.Titel->geometry(), QRect(10, 10, 200, 18));
    EXPECT_EQ(ui.OK->geometry(), QRect(550, 396, 80, 24));
    EXPECT_EQ(ui.Liste->geometry(), QRect(10, 80, 320, 180));
    EXPECT_EQ(ui.Feld->geometry(), QRect(300, 10, 240, 22));
    EXPECT_EQ(ui.Haken->geometry(), QRect(10, 270, 100, 20));
    EXPECT_EQ(ui.Panel->geometry(), QRect(300, 110, 330, 270));
    // On a tab page the width grows with the panel, whatever the tab bar takes.
    EXPECT_EQ(ui.AufSeite->geometry(), QRect(10, 10, 240, 22));
    EXPECT_EQ(Differences(window), "content: table 600x400, shown 640x430");

    // A control moved by anything but its layout is reported by name.
    ui.Titel->move(12, 10);
    // The moved title is reported with both its table place and the place where it is shown; the
    // content's size difference is listed first.
    EXPECT_EQ(Differences(window),
              "content: table 600x400, shown 640x430; Titel: table 10,10 200x18, shown 12,10 200x18");
}

// A table drawn in window coordinates: a group box on a tab page, its
// control, and a button locked to the bottom right.
struct Gezeichnet {
    QTabWidget* Panel = nullptr;
    QLineEdit* Feld = nullptr;
    QGroupBox* Gruppe = nullptr;
    QCheckBox* Haken = nullptr;
    QPushButton* OK = nullptr;
};

// With Coordinates::Window, each row gives its place within the content, even when the control is
// nested in a page or group. Build converts that place into the parent's coordinates. The window
// can be sized only between 400x300 and 600x500.
TEST(Window, RowsInWindowCoordinatesLandWhereTheTableDrawsThem)
{
    const fw::WindowLayout<Gezeichnet> layout{
        .key = "Gezeichnet",
        .frame = fw::Frame::Sheet,
        .size = {400, 300},
        .minimum = {400, 300},
        .maximum = {600, 500},
        .coordinates = fw::Coordinates::Window,
        .controls =
            {
                {&Gezeichnet::Panel, "Panel", 10, 5, 380, 250, fw::LockAll},
                {&Gezeichnet::Feld, "Feld", 20, 50, 100, 22, {}, {"Panel", 0}},
                {&Gezeichnet::Gruppe, "Gruppe", 20, 60, 300, 120, {}, {"Panel", 1}},
                {&Gezeichnet::Haken, "Haken", 40, 90, 150, 20, {}, {"Gruppe"}},
                {&Gezeichnet::OK, "OK", 310, 265, 80, 24, fw::LockRightBottom},
            },
    };
    NurTabelle<Gezeichnet> fenster(layout);
    Show(fenster);
    fenster.ui.Panel->setCurrentIndex(1);
    QCoreApplication::processEvents();

    QWidget* inhalt = fenster.Content();
    // The widget's origin is mapped to the content, so each rectangle reads in the same
    // coordinates as the table.
    const auto imFenster = [inhalt](QWidget* w) { return QRect(w->mapTo(inhalt, QPoint(0, 0)), w->size()); };
    EXPECT_EQ(imFenster(fenster.ui.Gruppe), QRect(20, 60, 300, 120));
    EXPECT_EQ(imFenster(fenster.ui.Haken), QRect(40, 90, 150, 20));
    EXPECT_EQ(imFenster(fenster.ui.OK), QRect(310, 265, 80, 24));
    // Inside the group the control keeps its distance to the group; the
    // page's own place in the panel is the style's.
    EXPECT_EQ(fenster.ui.Haken->pos(), QPoint(20, 30));
    // The group's position on its page is not simply its row minus the panel's 10,5, because the
    // page's inset depends on the style.
    EXPECT_NE(fenster.ui.Gruppe->pos(), QPoint(10, 55));
    EXPECT_EQ(Differences(fenster), "");

    fenster.ui.Panel->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(imFenster(fenster.ui.Feld), QRect(20, 50, 100, 22));

    // The window grows by 50x20. OK (LockRightBottom) moves from 310,265 to 360,285, while Feld,
    // with no lock, keeps its window place.
    fenster.resize(450, 320);
    QCoreApplication::processEvents();
    EXPECT_EQ(imFenster(fenster.ui.OK), QRect(360, 285, 80, 24));
    EXPECT_EQ(imFenster(fenster.ui.Feld), QRect(20, 50, 100, 22));
    // The check compares where a control shows in the window.
    fenster.ui.Haken->move(21, 30);
    // Haken moved to 21,30 inside the group shows up as 41,90 in window coordinates, and it is
    // reported in those coordinates.
    EXPECT_EQ(Differences(fenster),
              "content: table 400x300, shown 450x320; Haken: table 40,90 150x20, shown 41,90 150x20");
}

// A container of its own table whose list follows its bottom edge.
class Behaelter : public fw::Container {
public:
    // The container builds its own 100x100 table. Liste is 80 high with LockLeftTopBottom, which
    // leaves a bottom margin of 20.
    explicit Behaelter(QWidget* parent) : fw::Container(parent) { Build(Table, ui); }
    struct Ui {
        QLabel* Liste = nullptr;
    } ui;
    static inline const fw::LayoutTable<Ui> Table{{100, 100},
                                                  {{&Ui::Liste, "Liste", 0, 0, 50, 80, fw::LockLeftTopBottom}}};
};

// The container sits on page 1, which is never shown in the test below.
struct MitBehaelter {
    QTabWidget* Panel = nullptr;
    Behaelter* Kasten = nullptr;
};

// The container is placed at 100x60, so the bottom lock gives Liste 60 - 20 = 40 in height, even
// though the page stays hidden.
TEST(Window, AContainerOnAHiddenPageIsLaidOutForItsSize)
{
    const fw::WindowLayout<MitBehaelter> layout{
        .key = "MitBehaelter",
        .frame = fw::Frame::Sheet,
        .size = {300, 200},
        .controls =
            {
                {&MitBehaelter::Panel, "Panel", 0, 0, 300, 200, fw::LockAll},
                {&MitBehaelter::Kasten, "Kasten", 10, 10, 100, 60, {}, {"Panel", 1}},
            },
    };
    NurTabelle<MitBehaelter> fenster(layout);
    Show(fenster);
    // The page was never shown, so the container never heard of its size.
    EXPECT_FALSE(fenster.ui.Kasten->isVisible());
    EXPECT_EQ(fenster.ui.Kasten->ui.Liste->geometry(), QRect(0, 0, 50, 40));
    EXPECT_EQ(Differences(fenster), "");
}

TEST(Window, TheFrameDecidesTitleBarMenuBarAndSize)
{
    MenuBarScope menus;
    struct Case {
        const char* name;
        fw::Frame frame;
        bool modal; // on fw::ModalWindow
        bool menuBar;
        bool titleBar;
        Qt::WindowModality modality;
    };
    // Only the document frame gets the application's menu bar, and only the sheet is
    // application-modal on show. The modal frame reaches Show here without ExecModal, so it is
    // still non-modal.
    const Case cases[] = {
        {"document", fw::Frame::Document, false, true, true, Qt::NonModal},
        {"sheet", fw::Frame::Sheet, false, false, true, Qt::ApplicationModal},
        {"plain box", fw::Frame::PlainBox, false, false, false, Qt::NonModal},
        {"frameless", fw::Frame::Frameless, false, false, false, Qt::NonModal},
        {"modal dialog", fw::Frame::Modal, true, false, true, Qt::NonModal},
        {"modal plain box", fw::Frame::PlainBox, true, false, false, Qt::NonModal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The unique_ptr holds either window type. WindowOf then gives the shared AnyWindow view
        // used for every check.
        std::unique_ptr<QWidget> widget;
        if (c.modal)
            widget = std::make_unique<Muster<fw::ModalWindow>>(AllesLayout(c.frame));
        else
            widget = std::make_unique<Muster<fw::Window>>(AllesLayout(c.frame));
        fw::AnyWindow* window = fw::WindowOf(widget.get());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->FrameType(), c.frame);
        Show(*widget);

        QMenuBar* bar = widget->findChild<QMenuBar*>();
        EXPECT_EQ(bar != nullptr, c.menuBar);
        if (bar) {
            // The application's menus, above the content.
            QStringList titles;
            for (QAction* action : bar->actions())
                titles << action->text();
            EXPECT_EQ(titles, QStringList({QStringLiteral("File"), QStringLiteral("Edit")}));
            // The content begins on the first row below the menu bar.
            EXPECT_EQ(window->Content()->y(), bar->geometry().bottom() + 1);
        }
        EXPECT_EQ(bool(widget->windowFlags() & Qt::WindowTitleHint), c.titleBar);
        // The close button appears only with a title bar, even though the layout asks for
        // Qt::WindowCloseButtonHint in every case.
        EXPECT_EQ(bool(widget->windowFlags() & Qt::WindowCloseButtonHint), c.titleBar);
        EXPECT_EQ(widget->windowModality(), c.modality);
        // The content has the table's size, the menu bar comes on top.
        EXPECT_EQ(window->Content()->size(), QSize(600, 400));
        // The minimum is the table's 300x200 plus the height of any menu bar above the content.
        EXPECT_EQ(widget->minimumSize(), QSize(300, 200 + (bar ? bar->height() : 0)));
        EXPECT_EQ(Differences(*window), "");
    }
}

TEST(Window, WithoutMinimumTheWindowKeepsItsSize)
{
    fw::WindowLayout<Alles> layout = AllesLayout(fw::Frame::Document);
    // An invalid QSize means no minimum; the window then fixes its size, since its minimum equals
    // its maximum.
    layout.minimum = QSize();
    layout.controls.clear();
    Muster<fw::Window> window(layout);
    Show(window);
    EXPECT_EQ(window.Content()->size(), QSize(600, 400));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
}

TEST(Window, StateIsLoadedBeforeTheFirstShowAndSavedWhenTheWindowCloses)
{
    struct Case {
        const char* name;
        fw::KeepState keep;
        QStringList hooks; // besides the window's own events
    };
    // For each case, the first hook entry is expected before "open" and the second after "close".
    // KeepState::Nothing calls neither hook.
    const Case cases[] = {
        {"rectangle", fw::KeepState::Rectangle, {"load Alles 2 visible=0", "save Alles"}},
        {"position", fw::KeepState::Position, {"load Alles 1 visible=0", "save Alles"}},
        {"nothing", fw::KeepState::Nothing, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Muster<fw::Window> window(AllesLayout(fw::Frame::Document, c.keep));
        StateHooks hooks(window.events);
        Show(window);
        window.hide();
        // Showing the window again after hiding it logs no second "open".
        Show(window); // opens once
        // The user's close is asked about and can be refused; the program's
        // close is asked about too.
        window.refuseUserClose = true;
        // The close event is sent to the native window, as the window system would send it, so it
        // counts as the user's close and is refused.
        QCloseEvent request;
        QCoreApplication::sendEvent(window.windowHandle(), &request);
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.IsClosed());
        // This close comes from the program, so Event_CancelClose is asked with byUser false and
        // does not refuse.
        window.close();
        EXPECT_TRUE(window.IsClosed());
        // Closing an already closed window adds nothing more to the log.
        window.close();

        QStringList expected{"open", "cancel close? user", "cancel close? program", "close"};
        if (!c.hooks.isEmpty()) {
            expected.prepend(c.hooks[0]);
            expected.append(c.hooks[1]);
        }
        EXPECT_EQ(window.events, expected);
    }
}

// A container that writes down its opening and closing, with a button it
// can move to another place (a layout that differs by edition).
class Protokoll : public fw::Container {
public:
    struct Ui {
        QPushButton* Knopf = nullptr;
    };
    // The event list pointer is null until the owning window sets it, and that has to happen
    // before the window opens, since the open hook dereferences it.
    explicit Protokoll(QWidget* parent) : fw::Container(parent) { Build(Layout, ui); }
    void Event_Open() override { *events << QStringLiteral("container open"); }
    void Event_Close() override { *events << QStringLiteral("container close"); }
    // MoveControl also changes the control's table place, so the layout check accepts the new
    // position and later resizes follow the locks from there.
    void Verschiebe() { MoveControl(ui.Knopf, 50, 20); }

    // Knopf is locked left and bottom in a 100x50 table, which keeps its bottom margin at 50 - 40
    // = 10.
    static inline const fw::LayoutTable<Ui> Layout{{100, 50},
                                                   {{&Ui::Knopf, "Knopf", 10, 20, 40, 20, fw::LockLeftBottom}}};
    Ui ui;
    QStringList* events = nullptr;
};

class Gast : public fw::Window {
public:
    struct Ui {
        Protokoll* Behaelter = nullptr;
    };
    // Build fills `ui` first, so the container exists when its event list is connected here.
    Gast()
    {
        Build(Layout, ui);
        ui.Behaelter->events = &events;
    }
    void Event_Open() override { events << QStringLiteral("open"); }
    void Event_Close() override { events << QStringLiteral("close"); }

    // The container fills 100x50 of the 200x100 window and grows with it, because it is locked on
    // all sides.
    static inline const fw::WindowLayout<Ui> Layout{
        .key = "Gast",
        .frame = fw::Frame::PlainBox,
        .size = {200, 100},
        .minimum = {200, 100},
        .controls = {{&Ui::Behaelter, "Behaelter", 0, 0, 100, 50, fw::LockAll}},
    };
    Ui ui;
    QStringList events;
};

// The order checked at the end shows that a container opens before its window and closes after it.
TEST(Window, ContainersOpenBeforeAndCloseAfterTheirWindowAndCanMoveAControl)
{
    Gast gast;
    gast.show();
    gast.ui.Behaelter->Verschiebe();
    EXPECT_EQ(gast.ui.Behaelter->ui.Knopf->pos(), QPoint(50, 20));
    EXPECT_EQ(testsupport::LayoutDifferences(gast).join(QStringLiteral("; ")).toStdString(), "");
    // The moved control keeps to its locks from its new place.
    gast.resize(300, 130);
    // After the 300x130 resize the container grows by 100x30, and the button, locked to the bottom
    // from y 20, moves to y 50.
    QCoreApplication::processEvents();
    EXPECT_EQ(gast.ui.Behaelter->ui.Knopf->pos(), QPoint(50, 50));
    EXPECT_EQ(testsupport::LayoutDifferences(gast).size(), 1); // only the content's size
    // A control of a container off its place is found.
    gast.ui.Behaelter->ui.Knopf->move(0, 0);
    // A control inside a container is reported under the container's name and its own, joined with
    // a slash.
    EXPECT_EQ(
        testsupport::LayoutDifferences(gast).join(QStringLiteral("; ")),
        QStringLiteral("content: table 200x100, shown 300x130; Behaelter/Knopf: table 50,50 40x20, shown 0,0 40x20"));
    gast.close();
    EXPECT_EQ(gast.events, QStringList({"container open", "open", "close", "container close"}));
}

TEST(Window, AModalWindowRunsThroughExecModalAndClosesWhenItEnds)
{
    Muster<fw::ModalWindow> dialog(AllesLayout(fw::Frame::Modal, fw::KeepState::Position));
    StateHooks hooks(dialog.events);
    // Clicking OK accepts the dialog, which ends the modal run.
    QObject::connect(dialog.ui.OK, &QPushButton::clicked, &dialog, &QDialog::accept);
    // A zero-delay timer fires only inside the event loop that ExecModal runs, so the dialog is
    // already modal when the lambda runs.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.events << QStringLiteral("running modal=%1").arg(QApplication::activeModalWidget() == &dialog);
        dialog.ui.OK->click();
    });

    EXPECT_EQ(fw::ExecModal(dialog), QDialog::Accepted);

    EXPECT_TRUE(dialog.IsClosed());
    EXPECT_FALSE(dialog.isVisible());
    // Position state is loaded while the dialog is still hidden and saved after it closes.
    EXPECT_EQ(dialog.events, QStringList({"load Alles 1 visible=0", "open", "running modal=1", "close", "save Alles"}));
}

TEST(Window, TheActiveWindowTakesTheMenuCommands)
{
    MenuBarScope menus;
    Muster<fw::Window> window(AllesLayout(fw::Frame::Document));
    bool closed = false;
    // The command is bound on this window alone and runs only when this window is the front menu
    // window.
    window.MenuCommands().Bind(QStringLiteral("AblageSchliessen"), [&] { closed = true; });
    Show(window);
    window.activateWindow();
    // Menu commands go to the active window, so the test waits until the window really is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EXPECT_EQ(fw::FrontMenuWindow(), static_cast<fw::MenuWindow*>(&window));
    // DispatchMenuItem returns true once a window has handled the item.
    EXPECT_TRUE(fw::DispatchMenuItem(*fw::FindMenuItem(QStringLiteral("AblageSchliessen"))));
    EXPECT_TRUE(closed);
}

// Windows reached through their class name.
class Einzel : public fw::Window, public fw::ImplicitInstance<Einzel> {
public:
    // `made` counts constructions across all instances; the test resets it first.
    static inline int made = 0;
    int refreshes = 0;
    void Aktualisiere() { ++refreshes; }

private:
    friend class fw::ImplicitInstance<Einzel>;
    // The constructor is private and ImplicitInstance is a friend, so instances are made only
    // through Instance().
    Einzel()
    {
        Build(fw::WindowLayout<Ui>{.key = "Einzel", .frame = fw::Frame::Document, .size = {200, 100}}, ui_);
        ++made;
    }
    struct Ui {};
    Ui ui_;
};

class EinzelDialog : public fw::ModalWindow, public fw::ImplicitInstance<EinzelDialog> {
public:
    // The field's text can still be read after ExecModal has returned, because the dialog's
    // deletion is deferred.
    QString Wert() const { return ui_.Eingabe->text(); }
    QLineEdit* Eingabe() const { return ui_.Eingabe; }

private:
    friend class fw::ImplicitInstance<EinzelDialog>;
    EinzelDialog()
    {
        Build(fw::WindowLayout<Ui>{.key = "EinzelDialog",
                                   .frame = fw::Frame::Modal,
                                   .size = {200, 60},
                                   .controls = {{&Ui::Eingabe, "Eingabe", 10, 10, 180, 22}}},
              ui_);
    }
    struct Ui {
        QLineEdit* Eingabe = nullptr;
    };
    Ui ui_;
};

// A refresh broadcast as the program sends it: only to open windows.
void Refresh()
{
    // IfOpen returns null when no instance is open and never creates one, so a refresh reaches
    // only open windows.
    if (Einzel* open = Einzel::IfOpen())
        open->Aktualisiere();
}

int ShownEinzel()
{
    // Each visible top-level window named "Einzel" adds one, since the bool converts to 0 or 1.
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<fw::Window*>(widget) && widget->objectName() == QStringLiteral("Einzel") &&
                 widget->isVisible();
    return count;
}

TEST(ImplicitInstance, IfOpenNeverCreatesAndAClosedWindowIsNotBroughtBack)
{
    Einzel::made = 0;
    EXPECT_EQ(Einzel::IfOpen(), nullptr);
    Refresh();
    EXPECT_EQ(Einzel::made, 0);

    // Instance() creates the window on first use and shows it; later calls return the same object.
    Einzel& first = Einzel::Instance();
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(&Einzel::Instance(), &first);
    EXPECT_EQ(Einzel::IfOpen(), &first);
    Refresh();
    EXPECT_EQ(first.refreshes, 1);

    QPointer<Einzel> closed(&first);
    // Once the window is closed, IfOpen returns null right away, although the object itself is
    // deleted only when the deferred delete runs.
    first.close();
    EXPECT_EQ(Einzel::IfOpen(), nullptr);
    Refresh();
    // Running the posted deferred deletes destroys the closed window, which the QPointer then
    // reports as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(Einzel::IfOpen(), nullptr);
    EXPECT_EQ(ShownEinzel(), 0);
    EXPECT_EQ(Einzel::made, 1);

    // After the old window is gone, Instance() builds a fresh one, with its own count of
    // refreshes.
    Einzel& second = Einzel::Instance();
    EXPECT_EQ(Einzel::made, 2);
    EXPECT_EQ(second.refreshes, 0);
    EXPECT_EQ(ShownEinzel(), 1);
    second.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ImplicitInstance, AModalOneIsShownOnlyByItsRunAndReadableAfterIt)
{
    // A modal instance is created without being shown, yet IfOpen already returns it.
    EinzelDialog& dialog = EinzelDialog::Instance();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(EinzelDialog::IfOpen(), &dialog);
    QTimer::singleShot(0, &dialog, [&] {
        dialog.Eingabe()->setText(QStringLiteral("typed"));
        dialog.accept();
    });

    // Instance() returns the same dialog object, and ExecModal shows it and closes it when the run
    // ends.
    EXPECT_EQ(fw::ExecModal(EinzelDialog::Instance()), QDialog::Accepted);

    // The caller reads the values after the run; the instance is over.
    EXPECT_EQ(dialog.Wert(), QStringLiteral("typed"));
    // After the run the instance no longer counts as open, but it stays readable until the
    // deferred delete runs.
    EXPECT_EQ(EinzelDialog::IfOpen(), nullptr);
    QPointer<EinzelDialog> gone(&dialog);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    // The new instance is built from scratch, so it holds none of the text typed into the last
    // one.
    EinzelDialog& next = EinzelDialog::Instance();
    EXPECT_EQ(next.Wert(), QString());
    next.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
