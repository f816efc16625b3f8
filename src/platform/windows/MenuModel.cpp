/*
 * Keeps the program's menus as a tree of shared MenuItem nodes, binds item names to handlers of
 * the front window and of the application, and mirrors the tree into Qt menus. UpdateMenuEnabling
 * first enables each auto-enabled leaf that has a handler, then lets the front window and the
 * application enabler adjust the result. A chosen item runs the front window's handler first and
 * the application's second. Qt actions keep only weak references to their items, so an item closed
 * in the meantime neither runs nor stays alive. Bar menus are rebuilt each time they open, and an
 * application-wide event filter brings enabling up to date before Qt matches a shortcut.
 */
#include "platform/windows/MenuModel.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <utility>

namespace fw {

namespace {

// Wraps a weak pointer so that it can ride in a QAction's QVariant data without keeping a closed
// item alive.
struct ItemRef {
    std::weak_ptr<MenuItem> item;
};

// g_frontForTest, when set, replaces the active-window lookup; a MenuWindow's destructor clears
// it.
std::shared_ptr<MenuItem> g_bar;
MenuHandlers g_appHandlers;
std::function<void()> g_appEnabler;
MenuWindow* g_frontForTest = nullptr;
std::function<void()> g_quitAction;

// Names match without regard to case, so "Save" finds an item or handler named "save".
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Submenus are entered but not enabled themselves; only named, auto-enabled leaves that are not
// separators change, and they are enabled exactly when the front window or the application has
// bound their name.
void AutoEnable(MenuItem& item, MenuWindow* front)
{
    for (int i = 0; i < item.Count(); ++i) {
        MenuItem* child = item.Item(i);
        if (child->HasChildren()) {
            AutoEnable(*child, front);
        } else if (child->AutoEnabled() && !child->IsSeparator() && !child->Name().isEmpty()) {
            const bool bound = (front && front->MenuCommands().Has(child->Name())) || g_appHandlers.Has(child->Name());
            child->SetEnabled(bound);
        }
    }
}

} // namespace

} // namespace fw

Q_DECLARE_METATYPE(fw::ItemRef)

namespace fw {

// Items live in shared pointers because Close relies on shared_from_this and the Qt actions on
// weak_from_this.
std::shared_ptr<MenuItem> MenuItem::Create(const QString& name, const QString& text, const QString& shortcut, Role role)
{
    std::shared_ptr<MenuItem> item(new MenuItem);
    item->name_ = name;
    item->text_ = text;
    item->shortcut_ = shortcut;
    item->role_ = role;
    return item;
}

std::shared_ptr<MenuItem> MenuItem::Separator(const QString& name)
{
    return Create(name, QStringLiteral("-"));
}

QKeySequence MenuItem::KeySequence() const
{
    // Only a "Cmd+" shortcut with something after it becomes a key sequence: "Cmd+Shift+S" gives
    // Ctrl+Shift+S, while "Cmd+" alone or "Alt+X" gives none.
    static const QString cmd = QStringLiteral("Cmd+");
    if (!shortcut_.startsWith(cmd) || shortcut_.size() <= cmd.size())
        return QKeySequence();
    return QKeySequence::fromString(QStringLiteral("Ctrl+") + shortcut_.mid(cmd.size()), QKeySequence::PortableText);
}

MenuItem* MenuItem::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return children_[size_t(index)].get();
}

MenuItem* MenuItem::Append(std::shared_ptr<MenuItem> item)
{
    if (!item)
        return nullptr;
    // The first menu an item is appended to stays its home; appending it to a context menu later
    // shares the item without moving it.
    if (!item->parent_)
        item->parent_ = this;
    children_.push_back(std::move(item));
    return children_.back().get();
}

MenuItem* MenuItem::Child(const QString& name) const
{
    for (const auto& child : children_) {
        if (SameName(child->name_, name))
            return child.get();
    }
    return nullptr;
}

// Depth-first, in child order; the first match wins, and a matching direct child is found before
// anything beneath it.
MenuItem* MenuItem::Find(const QString& name) const
{
    for (const auto& child : children_) {
        if (SameName(child->name_, name))
            return child.get();
        // Only an item's home menu searches below it: a context menu that
        // borrows a bar item does not make the bar's tree its own.
        if (child->parent_ == this) {
            if (MenuItem* found = child->Find(name))
                return found;
        }
    }
    return nullptr;
}

// Removes the item from its home menu only; menus that borrowed it still hold it. Without the
// local owner, erasing could drop the last owner and the write to parent_ would touch a destroyed
// item.
void MenuItem::Close()
{
    MenuItem* parent = parent_;
    if (!parent)
        return;
    // Keep ourselves alive until the end of this call.
    std::shared_ptr<MenuItem> self = shared_from_this();
    auto& siblings = parent->children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it) {
        if (it->get() == this) {
            siblings.erase(it);
            break;
        }
    }
    parent_ = nullptr;
}

void MenuHandlers::Bind(const QString& name, std::function<void()> handler)
{
    // A plain handler always reports the item as handled.
    BindConditional(name, [handler = std::move(handler)] {
        handler();
        return true;
    });
}

namespace {
// Each bind adds its name, so rebinding the same name adds it again; taking the names empties the
// list.
QStringList g_boundNames;
} // namespace

void MenuHandlers::BindConditional(const QString& name, std::function<bool()> handler)
{
    // Unbinding first leaves at most one handler per name, so binding again replaces the older
    // handler.
    Unbind(name);
    handlers_.emplace_back(name, std::move(handler));
    g_boundNames << name;
}

QStringList TakeBoundMenuItemNames()
{
    return std::exchange(g_boundNames, {});
}

void MenuHandlers::Unbind(const QString& name)
{
    std::erase_if(handlers_, [&](const auto& entry) { return SameName(entry.first, name); });
}

bool MenuHandlers::Has(const QString& name) const
{
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [&](const auto& entry) { return SameName(entry.first, name); });
}

// The handler's own result decides whether the item counts as handled; a name with no handler
// gives false.
bool MenuHandlers::Run(const QString& name) const
{
    for (const auto& entry : handlers_) {
        if (SameName(entry.first, name)) {
            // A copy: the handler may rebind or unbind itself.
            const std::function<bool()> handler = entry.second;
            return handler();
        }
    }
    return false;
}

MenuWindow::~MenuWindow()
{
    if (g_frontForTest == this)
        g_frontForTest = nullptr;
}

void SetApplicationMenuBar(std::shared_ptr<MenuItem> bar)
{
    g_bar = std::move(bar);
}

MenuItem* ApplicationMenuBar()
{
    return g_bar.get();
}

MenuItem* FindMenuItem(const QString& name)
{
    return g_bar ? g_bar->Find(name) : nullptr;
}

MenuHandlers& ApplicationMenuCommands()
{
    return g_appHandlers;
}

void SetApplicationMenuEnabler(std::function<void()> enabler)
{
    g_appEnabler = std::move(enabler);
}

// An open modal dialog is preferred to the active window; a widget that is not a MenuWindow gives
// null.
MenuWindow* FrontMenuWindow()
{
    if (g_frontForTest)
        return g_frontForTest;
    QWidget* active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    return dynamic_cast<MenuWindow*>(active);
}

void SetFrontMenuWindowForTest(MenuWindow* window)
{
    g_frontForTest = window;
}

// The order lets the front window override automatic enabling and the application enabler have the
// last word; the enabler is copied so that it can replace itself while it runs.
void UpdateMenuEnabling()
{
    MenuWindow* front = FrontMenuWindow();
    if (g_bar)
        AutoEnable(*g_bar, front);
    if (front)
        front->EnableMenuItems();
    if (g_appEnabler) {
        const std::function<void()> enabler = g_appEnabler;
        enabler();
    }
}

// The Quit item runs the quit action even after a handler has run, and then always counts as
// handled.
bool DispatchMenuItem(const MenuItem& item)
{
    bool handled = false;
    if (!item.Name().isEmpty()) {
        MenuWindow* front = FrontMenuWindow();
        handled = front && front->MenuCommands().Run(item.Name());
        if (!handled)
            handled = g_appHandlers.Run(item.Name());
    }
    if (item.ItemRole() == MenuItem::Role::Quit) {
        if (g_quitAction)
            g_quitAction();
        return true;
    }
    return handled;
}

void SetQuitItemAction(std::function<void()> action)
{
    g_quitAction = std::move(action);
}

// Invisible items are skipped. With dispatch off, choosing an item does nothing here, and the
// caller learns the item through ItemOfAction. The connection's context is the action, so it ends
// with the action.
void FillQtMenu(QMenu* menu, const MenuItem& root, bool dispatch)
{
    for (int i = 0; i < root.Count(); ++i) {
        MenuItem* item = root.Item(i);
        if (!item->Visible())
            continue;
        QAction* action = nullptr;
        if (item->IsSeparator()) {
            action = menu->addSeparator();
        } else if (item->HasChildren()) {
            QMenu* sub = menu->addMenu(item->Text());
            FillQtMenu(sub, *item, dispatch);
            action = sub->menuAction();
        } else {
            action = menu->addAction(item->Text());
            action->setShortcut(item->KeySequence());
            // Context menus show the shortcut as the menu bar does.
            action->setShortcutVisibleInContextMenu(true);
            if (dispatch) {
                std::weak_ptr<MenuItem> weak = item->weak_from_this();
                QObject::connect(action, &QAction::triggered, action, [weak] {
                    if (std::shared_ptr<MenuItem> chosen = weak.lock())
                        DispatchMenuItem(*chosen);
                });
            }
        }
        // Every action, separators and submenus included, gets the item's enabled state and a
        // reference back to it.
        action->setEnabled(item->Enabled());
        action->setData(QVariant::fromValue(ItemRef{item->weak_from_this()}));
    }
}

MenuItem* ItemOfAction(const QAction* action)
{
    // Null for actions that FillQtMenu did not make, and for those whose item is gone.
    if (!action || !action->data().canConvert<ItemRef>())
        return nullptr;
    return action->data().value<ItemRef>().item.lock().get();
}

namespace {

void ClearQtMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        // Submenus are freed only after the signal now being handled has returned, and the menu's
        // own actions are cleared at once.
        if (QMenu* sub = action->menu())
            sub->deleteLater();
    }
    menu->clear();
}

// Changes only the enabled state; texts and visibility are updated when a menu is rebuilt on
// opening.
void SyncEnabled(const QList<QAction*>& actions)
{
    for (QAction* action : actions) {
        if (MenuItem* item = ItemOfAction(action))
            action->setEnabled(item->Enabled());
        if (QMenu* sub = action->menu())
            SyncEnabled(sub->actions());
    }
}

// Brings the enabling up to date before Qt matches a shortcut: Qt sends the
// override event to the focus object first and matches afterwards, and a
// disabled action's shortcut does not match.
class ShortcutEnabling : public QObject {
public:
    QList<QPointer<QMenuBar>> bars;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride && g_bar) {
            UpdateMenuEnabling();
            // Bars that have been destroyed are dropped before their actions are read.
            bars.removeIf([](const QPointer<QMenuBar>& bar) { return bar.isNull(); });
            for (const QPointer<QMenuBar>& bar : bars)
                SyncEnabled(bar->actions());
        }
        // The event is never consumed, so Qt goes on to match the shortcut.
        return QObject::eventFilter(watched, event);
    }
};

ShortcutEnabling* ShortcutWatcher()
{
    // Created once, parented to the application and filtering all of its events; a new one is made
    // if the old one has been deleted.
    static QPointer<ShortcutEnabling> watcher;
    if (!watcher) {
        watcher = new ShortcutEnabling;
        watcher->setParent(qApp);
        qApp->installEventFilter(watcher);
    }
    return watcher;
}

} // namespace

void ShowApplicationMenuBar(QMenuBar* bar)
{
    if (!g_bar || !bar)
        return;
    // The bar owns the menus it made: showing it again replaces them.
    for (QAction* action : bar->actions()) {
        // Only menus that the bar itself owns are deleted; menus owned elsewhere are left alone.
        if (QMenu* menu = action->menu(); menu && menu->parent() == bar)
            menu->deleteLater();
    }
    bar->clear();
    for (int i = 0; i < g_bar->Count(); ++i) {
        MenuItem* title = g_bar->Item(i);
        QMenu* menu = bar->addMenu(title->Text());
        FillQtMenu(menu, *title, true);
        std::weak_ptr<MenuItem> weakTitle = title->weak_from_this();
        // Each time the menu opens it is rebuilt from the tree after enabling is updated, so items
        // added, closed or renamed since the last opening appear as they now are.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, weakTitle] {
            std::shared_ptr<MenuItem> t = weakTitle.lock();
            if (!t)
                return;
            UpdateMenuEnabling();
            ClearQtMenu(menu);
            menu->setTitle(t->Text());
            FillQtMenu(menu, *t, true);
        });
    }
    // A bar is registered only once, however often it is shown.
    if (!ShortcutWatcher()->bars.contains(bar))
        ShortcutWatcher()->bars << QPointer<QMenuBar>(bar);
}

} // namespace fw
