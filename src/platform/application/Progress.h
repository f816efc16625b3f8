#pragma once

#include <QString>

#include <functional>

namespace fw {

// The core shows the program's progress window through these hooks, which the
// window installs when the program starts: the core holds no window itself.
// Without installed hooks a progress scope shows nothing.
struct ProgressHooks {
    std::function<void(const QString& text)> show; // shows the window and starts it with the text
    std::function<void()> close;
    // One step of long work while the window shows (ProgressStep).
    std::function<void()> step;
};

// Installs the hooks and returns the ones installed before.
ProgressHooks SetProgressHooks(ProgressHooks hooks);

// One step of long work while a progress scope shows the window: the window
// moves on and the windows are redrawn now and then, so that the program
// does not look hung. The event loop may run in it (and a forced quit
// unwind from it): only for work that holds no transaction open. Without
// an installed step it does nothing.
void ProgressStep();

// Shows the progress window with the text for the lifetime of the scope and
// closes it however the scope is left.
class ProgressScope {
public:
    explicit ProgressScope(const QString& text);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

} // namespace fw
