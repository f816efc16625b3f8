#include "platform/application/Progress.h"

#include <utility>

namespace fw {
namespace {
ProgressHooks g_hooks;
} // namespace

ProgressHooks SetProgressHooks(ProgressHooks hooks)
{
    return std::exchange(g_hooks, std::move(hooks));
}

void ProgressStep()
{
    if (g_hooks.step)
        g_hooks.step();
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
