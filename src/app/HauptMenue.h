#pragma once

#include <memory>

namespace fw {
class MenuItem;
}

// The program's one menu bar: File, Edit, Graphic and Help with every
// submenu, command and separator, named by the constants of MenueNamen.h.
// Start-up makes it the application's menu bar; every window with a title
// bar shows that one bar (fw::Window), so a change of an item shows in all.
namespace HauptMenue {

// The bar, built on the first call and kept until the program ends.
std::shared_ptr<fw::MenuItem> Instance();
// Whether the bar is the one Instance() gave (builds nothing).
bool IstInstance(const fw::MenuItem* bar);
// Tests: the next Instance() builds a new bar (start-up changes the bar
// for good, by edition).
void Verwerfen();
// A bar built anew (tests that change items build their own).
std::shared_ptr<fw::MenuItem> Baue();

} // namespace HauptMenue
