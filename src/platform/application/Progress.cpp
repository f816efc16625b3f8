#include "platform/application/Progress.h"

#include <utility>

namespace fw {
namespace {
ProgressHooks g_hooks;
std::function<void()> g_step;
} // namespace

ProgressHooks SetProgressHooks(ProgressHooks hooks)
{
    return std::exchange(g_hooks, std::move(hooks));
}

void ProgressStep()
{
    if (g_step)
        g_step();
}

std::function<void()> SetProgressStep(std::function<void()> step)
{
    return std::exchange(g_step, std::move(step));
}

ProgressScope::ProgressScope(const QString& text)
{
    if (!g_hooks.show)
        return;
    try {
        g_hooks.show(text);
    } catch (...) {
        // Showing runs the event loop, where a forced quit unwinds; a scope
        // left from its constructor is never destroyed.
        if (g_hooks.close)
            g_hooks.close();
        throw;
    }
}

ProgressScope::~ProgressScope()
{
    if (g_hooks.close)
        g_hooks.close();
}

} // namespace fw
