/*
 * Reports a contextual click from the pressed mouse buttons. A live ContextClickForTest overrides
 * that answer, and nested overrides are undone in reverse order.
 */
#include "platform/windows/ContextClick.h"

#include <QGuiApplication>

namespace fw {

namespace {
std::optional<bool> g_override;
}

bool IsContextualClick()
{
    if (g_override)
        return *g_override;
    return QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
}

ContextClickForTest::ContextClickForTest(bool contextual) : previous_(g_override)
{
    g_override = contextual;
}

// Restores the override that was active before, or none.
ContextClickForTest::~ContextClickForTest()
{
    g_override = previous_;
}

} // namespace fw
