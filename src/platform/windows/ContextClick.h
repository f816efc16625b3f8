#pragma once

#include <optional>

namespace fw {

// Whether the mouse-down being handled asks for a context menu: on Linux the
// secondary (right) button.
bool IsContextualClick();

// Tests say what kind of click is being handled instead of pressing a button.
class ContextClickForTest {
public:
    explicit ContextClickForTest(bool contextual);
    ~ContextClickForTest();
    ContextClickForTest(const ContextClickForTest&) = delete;
    ContextClickForTest& operator=(const ContextClickForTest&) = delete;

private:
    std::optional<bool> previous_;
};

} // namespace fw
