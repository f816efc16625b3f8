#pragma once

// The application's rules for the menu bar: part of namespace Menue, whose
// texts and items every window shares (ui_common/Menue.h). They stay with the
// application because they look at its windows, its edition and its
// services (the spreadsheet scripts).
namespace Menue {

// Once at start-up, when the edition is known: the store edition loses the
// database submenu and its separator, every edition the privacy item, and
// the program name goes into the About and web page items.
void SetMenuOS();

// The application's menu rules, run at every menu update once the settings
// object exists: DisableModal, then with at most one window open Cut, Copy,
// Paste and Close off, then the user guide by its presence and the database
// file's export and import by the database type. EnableAll and
// SetGlobalItems change nothing; they are kept where the rules call them.
void AdjustMenu();
void EnableAll();
void DisableModal();
void SetGlobalItems();
void DisableTextEdit();
// The visible top-level windows of the program.
int WindowCount();

} // namespace Menue
