/*
 * Keeps an automatic spell checking flag as a dynamic property on the widget; a null widget reads
 * as off and ignores setting.
 */
#include "platform/controls/SpellChecking.h"

#include <QVariant>
#include <QWidget>

namespace fw {
namespace {
constexpr const char* Property = "fwAutomaticSpellChecking";
}

bool AutomaticSpellChecking(const QWidget* control)
{
    return control && control->property(Property).toBool();
}

void SetAutomaticSpellChecking(QWidget* control, bool on)
{
    if (control)
        control->setProperty(Property, on);
}

} // namespace fw
