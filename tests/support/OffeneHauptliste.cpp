#include "support/OffeneHauptliste.h"

#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"

#include <QCoreApplication>

namespace testsupport {

OffeneHauptliste::OffeneHauptliste() : fenster_(Projekte::Instance()) {}

OffeneHauptliste::~OffeneHauptliste()
{
    Schliesse();
}

void OffeneHauptliste::Schliesse()
{
    if (Projekte* offen = Projekte::IfOpen()) {
        GlobaleDaten::AutoBeenden = false;
        offen->close();
        GlobaleDaten::AutoBeenden = true;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace testsupport
