#include "support/OffeneHauptliste.h"

#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"

#include <QCoreApplication>

namespace testsupport {

// Painted once, as the screen shows a window that opens: the paint reads the
// list's colours from the settings, which later paints find kept.
OffeneHauptliste::OffeneHauptliste() : fenster_(Projekte::Instance())
{
    fenster_.grab();
}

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

void OffeneHauptliste::Waehle(const QStringList& ids)
{
    fw::ListBox* liste = Projekte::Instance().Hauptliste();
    liste->SetListIndex(-1);
    for (int r = 0; r < liste->ListCount(); ++r)
        if (ids.contains(liste->Cell(r, Projekte::IDSpalte)))
            liste->SetSelected(r, true);
}

} // namespace testsupport
