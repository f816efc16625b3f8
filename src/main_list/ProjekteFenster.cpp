// Opening and closing the main window: its place, its column widths and its
// filters are kept under the window name "Projekte" from one run to the next
// (the creator filter is not); closing it by hand ends the program.

#include "main_list/Projekte.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Application.h"
#include "platform/windows/Keys.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/FensterRoutinen.h"

#include <QKeyEvent>

namespace {
const QString Name = QStringLiteral("Projekte");
} // namespace

// The window values of the filter popups, in the order they are restored and
// stored: type, three states, released, then the category levels 1 to 5.
std::vector<Projekte::PopupWert> Projekte::PopupWerte() const
{
    return {{2, ui_.Art},      {3, ui_.Implementiert}, {4, ui_.Dokumentiert}, {5, ui_.Getestet}, {11, ui_.Freigegeben},
            {6, Kategorie(1)}, {7, Kategorie(2)},      {8, Kategorie(3)},     {9, Kategorie(4)}, {10, Kategorie(5)}};
}

void Projekte::Event_Open()
{
    // The controls' own opening comes first.
    Ersteller_Open();
    for (int ebene = 1; ebene <= 5; ++ebene)
        ErstelleKategorienListe(ebene);
    DatumSetzen_Open();

    DialogHilfsroutinen::DialogPrepare(this);
    FensterRoutinen::LadeFensterInfo(this, Name);
    FensterRoutinen::SetzeSpaltenWerte(Name, 1, ui_.Hauptliste);
    // Each restored popup runs its change handling before the next value:
    // a restored category level fills the level below it first.
    for (const PopupWert& wert : PopupWerte())
        FensterRoutinen::GetFensterWert(Name, wert.nummer, wert.popup, 0);
    FensterRoutinen::GetFensterWert(Name, 12, ui_.Filter);
    FensterRoutinen::GetFensterWert(Name, 13, ui_.FilterArt, 0);
    SetzeLetztWerte();
    FindeInfo.clear();
    Voreinstellungen& vorEin = *GlobaleDaten::VorEin;
    if (Hooks().SyncServerRestart)
        Hooks().SyncServerRestart(vorEin.GetiOSSyncDirekt(), vorEin.GetPort());
    Aktualisiere();
}

void Projekte::Event_Activate()
{
    DimButtons();
}

void Projekte::Event_Close()
{
    FensterRoutinen::SpeichereFensterInfo(this, Name);
    FensterRoutinen::SetListenSpalten(Name, 1, ui_.Hauptliste);
    Voreinstellungen& vorEin = *GlobaleDaten::VorEin;
    for (const PopupWert& wert : PopupWerte())
        vorEin.SetFensterWert(Name, wert.nummer, QString::number(wert.popup->ListIndex()));
    vorEin.SetFensterWert(Name, 12, ui_.Filter->text());
    vorEin.SetFensterWert(Name, 13, QString::number(ui_.FilterArt->ListIndex()));
    if (GlobaleDaten::AutoBeenden)
        fw::Quit();
}

void Projekte::keyPressEvent(QKeyEvent* event)
{
    const QString taste = fw::KeyString(*event);
    if (Event_KeyDown(taste)) {
        event->accept();
        return;
    }
    // Return and Enter press Update, the window's default button, while it
    // is enabled.
    if ((taste == QString(QChar(13)) || taste == QString(QChar(3))) && ui_.Aktualisieren->isEnabled()) {
        ui_.Aktualisieren->click();
        event->accept();
        return;
    }
    fw::Window::keyPressEvent(event);
}
