// The five category popups, one per level of the tree, and the creator popup.

#include "editor/ProjektBearbeiten.h"

#include "editor/ErstellerListe.h"

#include "categories/KategorienBearbeiten.h"
#include "db/DBInterface.h"
#include "foundation/Resourcen.h"
#include "platform/application/Quit.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/PopupFueller.h"

void ProjektBearbeiten::Kategorie_Open(KategoriePop* popup)
{
    ErstelleKategorienListe(popup->Index());
}

// Any change of a level rebuilds the level below it, which in turn rebuilds
// the next; the last row ("Change") opens the category editor instead.
void ProjektBearbeiten::Kategorie_Change(KategoriePop* popup)
{
    const int ebene = popup->Index();
    const int zeile = popup->ListIndex();
    if (zeile >= 0 && zeile == popup->ListCount() - 1 && popup->ListCount() > 2) {
        fw::ExecModal(KategorienBearbeiten::Instance());
        ErstelleKategorienListe(ebene);
        const qint64 vorher = letztSelectedRowIndex_;
        if (vorher >= 0 && vorher < popup->ListCount() - 1)
            popup->SetListIndex(int(vorher));
        return;
    }
    ErstelleKategorienListe(ebene + 1);
}

bool ProjektBearbeiten::Kategorie_MouseDown(KategoriePop* popup)
{
    letztSelectedRowIndex_ = popup->ListIndex();
    return false;
}

void ProjektBearbeiten::ErstelleKategorienListe(int ebene)
{
    if (ebene < 1 || ebene > 5)
        return;
    KategoriePop* popup = ui_.Kategorie[std::size_t(ebene)];
    QString mutter = QStringLiteral("Top");
    if (ebene > 1) {
        const KategoriePop* oben = ui_.Kategorie[std::size_t(ebene - 1)];
        if (oben->ListIndex() >= 0)
            mutter = oben->SelectedTag();
    }
    const int f = popup->ListIndex();
    // The change to no row empties the levels below for the moment: they are
    // rebuilt under "Top", which no lower category has.
    popup->SetListIndex(-1);
    popup->DeleteAllRows();

    fw::RowSet rs = DBInterface::DBSelKategorienLevelMother(ebene, mutter);
    for (; !rs.IsEOF(); rs.MoveNext())
        popup->AddRow(rs.Text(QStringLiteral("Wert")), rs.Text(QStringLiteral("Nummer")));
    if (popup->ListCount() > 0) {
        popup->AddSeparator();
        popup->AddRow(Resourcen::ResAendern());
        // The previous position as far as it still holds a category or the
        // separator; the "Change" row becomes the last category.
        const int lc = popup->ListCount();
        int neu = 0;
        if (f >= 0 && f < lc)
            neu = f <= lc - 2 ? f : lc - 3;
        popup->SetListIndex(neu);
    }
    rs.Close();
    popup->setEnabled(popup->ListCount() > 0);
}

void ProjektBearbeiten::SetzeKategorienListe(int ebene, const QString& nummer)
{
    KategoriePop* popup = ui_.Kategorie[std::size_t(ebene)];
    for (int i = 0; i < popup->ListCount(); ++i) {
        if (popup->RowTag(i).toString().compare(nummer, Qt::CaseInsensitive) == 0) {
            popup->SetListIndex(i);
            return;
        }
    }
}

void ProjektBearbeiten::SetzeKategorie(const QString& k1, const QString& k2, const QString& k3, const QString& k4,
                                       const QString& k5)
{
    const QString nummern[] = {k1, k2, k3, k4, k5};
    for (int ebene = 1; ebene <= 5; ++ebene) {
        ErstelleKategorienListe(ebene);
        SetzeKategorienListe(ebene, nummern[ebene - 1]);
    }
}

void ProjektBearbeiten::Ersteller_Open()
{
    Hilfsroutinen::ErstellePopErstellerTexte(ui_.Ersteller, true, false);
}

// "Change menu" (the last row, in a popup with more than the one creator's
// row before it) runs the creators window; afterwards the popup is filled
// anew and shows the creator it showed before, while that still exists.
// Once the window stored the creators, a refill that fails says so.
void ProjektBearbeiten::Ersteller_Change()
{
    fw::PopupMenu* popup = ui_.Ersteller;
    const int zeile = popup->ListIndex();
    if (zeile < 0 || !popup->isEnabled() || zeile != popup->ListCount() - 1 || popup->ListCount() <= 2) {
        letzterErsteller_ = popup->SelectedTag();
        return;
    }
    const QString vorher = letzterErsteller_;
    const bool gespeichert = fw::ExecModal(ErstellerListe::Instance()) == QDialog::Accepted;
    const auto neu = [this, popup, &vorher] {
        Hilfsroutinen::ErstellePopErstellerTexte(popup, true, false);
        SetzeErsteller(vorher);
    };
    if (gespeichert)
        Aktualisierung::NachGespeichertem(neu);
    else
        neu();
}

void ProjektBearbeiten::SetzeErsteller(const QString& erstellerID)
{
    fw::PopupMenu* popup = ui_.Ersteller;
    if (erstellerID.isEmpty()) {
        for (int i = 0; i < popup->ListCount(); ++i) {
            if (popup->IsSeparator(i)) {
                popup->SetListIndex(i);
                return;
            }
        }
        return;
    }
    Hilfsroutinen::SetzeErstellerPop(popup, erstellerID);
}
