#pragma once

#include <QKeySequence>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace fw {

// One node of the program's menus: a menu bar, a title, a submenu, a command
// or a separator (caption "-"). Items are found and bound by name; the same
// tree is shown in every window's own menu bar, so a change of caption,
// enabling or a removal shows everywhere at once.
class MenuItem : public std::enable_shared_from_this<MenuItem> {
public:
    // What the item does beyond its handlers: choosing the quit item also
    // quits the application once the handlers have run.
    enum class Role { Command, Quit, Preferences, ApplicationMenu };

    static std::shared_ptr<MenuItem> Create(const QString& name, const QString& text, const QString& shortcut = {},
                                            Role role = Role::Command);
    static std::shared_ptr<MenuItem> Separator(const QString& name = {});

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    const QString& Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }
    bool IsSeparator() const { return text_ == QLatin1String("-"); }
    Role ItemRole() const { return role_; }

    // "Cmd+" and one character, empty for none; "Cmd" is the Control key here.
    const QString& Shortcut() const { return shortcut_; }
    void SetShortcut(const QString& shortcut) { shortcut_ = shortcut; }
    QKeySequence KeySequence() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Enabled at each menu update while the front window or the application
    // has a handler bound to the item's name.
    bool AutoEnabled() const { return autoEnabled_; }
    void SetAutoEnabled(bool on) { autoEnabled_ = on; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // No tag reads as 0.
    const QVariant& Tag() const { return tag_; }
    void SetTag(const QVariant& tag) { tag_ = tag; }
    int TagNumber() const { return tag_.isValid() ? tag_.toInt() : 0; }

    int Count() const { return int(children_.size()); }
    MenuItem* Item(int index) const;
    MenuItem* LastItem() const { return children_.empty() ? nullptr : children_.back().get(); }
    bool HasChildren() const { return !children_.empty(); }

    // Appends the item. An item that already sits in another menu (the menu
    // bar's own items appended to a context menu) stays owned by that menu:
    // it is shown here too, but a removal or lookup still goes to its home.
    MenuItem* Append(std::shared_ptr<MenuItem> item);
    // The direct child of that name (names compare without regard to case).
    MenuItem* Child(const QString& name) const;
    // The item of that name anywhere below this one.
    MenuItem* Find(const QString& name) const;
    // The menu the item was built into; none for a root.
    MenuItem* Parent() const { return parent_; }
    // Takes the item out of its menu for good.
    void Close();

private:
    MenuItem() = default;

    QString name_;
    QString text_;
    QString shortcut_;
    Role role_ = Role::Command;
    bool enabled_ = true;
    bool autoEnabled_ = false;
    bool visible_ = true;
    QVariant tag_;
    MenuItem* parent_ = nullptr;
    std::vector<std::shared_ptr<MenuItem>> children_;
};

// Menu handlers bound by item name. A handler that returns false lets the
// command go on to the next handler (front window, then application).
class MenuHandlers {
public:
    void Bind(const QString& name, std::function<void()> handler);
    void BindConditional(const QString& name, std::function<bool()> handler);
    void Unbind(const QString& name);
    bool Has(const QString& name) const;
    bool Run(const QString& name) const;

private:
    std::vector<std::pair<QString, std::function<bool()>>> handlers_;
};

// Every name bound through any MenuHandlers since the last call, in the
// order of binding; empties the record. Tests hold the names against the
// menu bar: a handler bound to a name the bar lacks is never reached.
QStringList TakeBoundMenuItemNames();

// A window that takes menu commands: its handlers and its own enabling,
// which runs at every menu update while it is the front window.
class MenuWindow {
public:
    virtual ~MenuWindow();
    virtual MenuHandlers& MenuCommands() = 0;
    virtual void EnableMenuItems() {}
};

// The application's menu bar, shared by every window that shows one.
void SetApplicationMenuBar(std::shared_ptr<MenuItem> bar);
MenuItem* ApplicationMenuBar();
// The item of that name anywhere in the application's menu bar; none when
// there is no bar or no such item.
MenuItem* FindMenuItem(const QString& name);

// The application's own handlers and its enabling rules, which run after the
// automatic enabling and the front window's.
MenuHandlers& ApplicationMenuCommands();
void SetApplicationMenuEnabler(std::function<void()> enabler);

// The window that gets commands first: the active window when it takes menu
// commands. Tests may name it instead of activating a window.
MenuWindow* FrontMenuWindow();
void SetFrontMenuWindowForTest(MenuWindow* window);

// Brings the enabled state of the menu bar's items up to date: automatic
// enabling, then the front window's rules, then the application's. Runs
// before a menu opens and before a shortcut is matched.
void UpdateMenuEnabling();

// Carries out the choice of an item: the front window's handler of its name,
// else the application's; the quit item then quits. False when nobody
// handled it and it is no quit item.
bool DispatchMenuItem(const MenuItem& item);
// How the quit item quits: the application object installs the program's
// quit (fw::Quit), so that the menus include nothing of the application.
void SetQuitItemAction(std::function<void()> action);

// Fills a Qt menu with the entries of the root; each action keeps a weak
// reference to its item so that a choice maps back to the model. With
// dispatch, triggering a command carries it out (menu bars); without, the
// caller reads the choice (context menus).
void FillQtMenu(QMenu* menu, const MenuItem& root, bool dispatch = false);
MenuItem* ItemOfAction(const QAction* action);

// Shows the application's menu bar in a window's Qt menu bar. Each menu is
// brought up to date before it opens; choices are dispatched by name.
void ShowApplicationMenuBar(QMenuBar* bar);

} // namespace fw
