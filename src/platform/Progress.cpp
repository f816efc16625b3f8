/*
 * ProgressScope shows a text for its lifetime through global hooks; SetProgressHooks swaps them in
 * and returns the previous ones for restoring.
 */
#include "platform/Progress.h"

#include <utility>

namespace fw {
namespace {
ProgressHooks g_hooks;
} // namespace

ProgressHooks SetProgressHooks(ProgressHooks hooks)
{
    return std::exchange(g_hooks, std::move(hooks));
}

ProgressScope::ProgressScope(const QString& text)
{
    if (g_hooks.show)
        g_hooks.show(text);
}

ProgressScope::~ProgressScope()
{
    if (g_hooks.close)
        g_hooks.close();
}

} // namespace fw
