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
};

// Installs the hooks and returns the ones installed before.
ProgressHooks SetProgressHooks(ProgressHooks hooks);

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
