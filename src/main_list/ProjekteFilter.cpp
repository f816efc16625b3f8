// The filter bar: the category cascade, the creator popup and the Update
// button. A filter change does not rebuild the list; it lets the update state
// follow (DimAktualisiere).

#include "main_list/Projekte.h"

#include "platform/application/Application.h"
#include "platform/windows/MouseDown.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/CMRoutinen.h"
#include "ui_common/PopupFueller.h"

void Projekte::VerbindeFilter()
{
    for (fw::PopupMenu* popup :
         {ui_.Art, ui_.Implementiert, ui_.Dokumentiert, ui_.Getestet, ui_.Freigegeben, ui_.FilterArt})
        connect(popup, &fw::PopupMenu::Change, this, [this] { DimAktualisiere(); });
    connect(ui_.Filter, &QLineEdit::textChanged, this, [this] { DimAktualisiere(); });
    fw::OnMouseDown(ui_.Filter, [this](int, int) {
        CMRoutinen::CMEditDialog(ui_.Filter);
        return false;
    });
    connect(ui_.Ersteller, &fw::PopupMenu::Change, this, [this] { Ersteller_Change(); });
    for (int ebene = 1; ebene <= 5; ++ebene)
        connect(Kategorie(ebene), &fw::PopupMenu::Change, this, [this, ebene] { Kategorie_Change(ebene); });
    connect(ui_.Aktualisieren, &QPushButton::clicked, this, [this] { Aktualisiere(); });
}

// The level's popup under the category chosen one level up; its Change
// refills the level below.
void Projekte::ErstelleKategorienListe(int ebene)
{
    if (ebene < 1 || ebene > 5)
        return;
    Hilfsroutinen::ErstellePopKategorien(Kategorie(ebene), ebene, ebene > 1 ? Kategorie(ebene - 1) : nullptr);
}

void Projekte::Kategorie_Change(int ebene)
{
    ErstelleKategorienListe(ebene + 1);
    DimAktualisiere();
}

void Projekte::Ersteller_Open()
{
    // While the rows come in, the one row there may be the last one: no
    // choice of "Change menu".
    const bool vorher = erstellerFuellen_;
    erstellerFuellen_ = true;
    Hilfsroutinen::ErstellePopErstellerTexte(ui_.Ersteller, true, true);
    erstellerFuellen_ = vorher;
}

// The last row ("Change menu") opens the creators window; afterwards the
// popup offers the creators anew, on all creators, and the list is rebuilt.
// Once the window stored the creators, a rebuild that fails says so.
void Projekte::Ersteller_Change()
{
    fw::PopupMenu* popup = ui_.Ersteller;
    if (!erstellerFuellen_ && popup->ListIndex() >= 0 && popup->isEnabled() &&
        popup->ListIndex() == popup->ListCount() - 1) {
        const bool gespeichert = Hooks().ErstellerListe && Hooks().ErstellerListe();
        const auto neu = [this] {
            Fuelle([this] {
                Ersteller_Open();
                ErstelleListe();
            });
        };
        if (gespeichert)
            Aktualisierung::NachGespeichertem(neu);
        else
            neu();
    }
    DimAktualisiere();
}

void Projekte::GesamtAktualisiere()
{
    Fuelle([this] {
        for (int ebene = 1; ebene <= 5; ++ebene)
            ErstelleKategorienListe(ebene);
        Aktualisiere();
        DimAktualisiere();
    });
}
