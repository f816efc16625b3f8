// Saving the entry with its documents, and the date cascade that runs first.

#include "editor/ProjektBearbeiten.h"

#include "db/DBInterface.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "platform/Transaction.h"
#include "platform/UserSeam.h"
#include "ui_common/Aktualisierung.h"

namespace {

fw::Connection& Db()
{
    return *GlobaleDaten::Datenbank;
}

QString Spalte(const char* name)
{
    return QString::fromLatin1(name);
}

// A status date field's text as the stored date: midnight of its day, the
// no-date value for an empty field.
QDateTime Datum(const QLineEdit* feld)
{
    return StringUtils::Text2Date(feld->text());
}

} // namespace

void ProjektBearbeiten::OK_Action()
{
    if (!aendern_) {
        DBEinfuegen();
        return;
    }
    // The entry being gone, the typed values stay for the user to keep.
    if (DBAenderung())
        close();
}

void ProjektBearbeiten::DBEinfuegen()
{
    {
        fw::Transaction transaktion(Db());
        SetzeDatumGetestet();
        SetzeDatumDokumentiert();
        SetzeDatumImplementiert();
        fw::DatabaseRecord zeile;
        SetzeWerte(zeile);
        Db().InsertRecord(QStringLiteral("Projekte"), zeile);
        Debug::DBErrorDebug();
        ui_.Dokumente->SchreibeListe();
        Debug::SchreibeDebug(QStringLiteral("Insert Projekte bearbeiten"));
        transaktion.Commit();
    }
    Debug::SchreibeDebug(QStringLiteral("Aktualisiere Projekte bearbeiten"));
    Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege);
    close();
}

bool ProjektBearbeiten::DBAenderung()
{
    bool geschrieben = false;
    {
        fw::Transaction transaktion(Db());
        SetzeDatumGetestet();
        SetzeDatumDokumentiert();
        SetzeDatumImplementiert();
        fw::RowSet rs = DBInterface::DBSelProjekteID(projektID_);
        if (rs.RecordCount() == 1) {
            rs.Edit();
            SetzeWerte(rs);
            rs.Update();
            rs.Close();
            ui_.Dokumente->SchreibeListe();
            Debug::SchreibeDebug(QStringLiteral("Modify Projekte bearbeiten"));
            geschrieben = true;
        }
        Debug::DBErrorDebug();
        transaktion.Commit();
    }
    Debug::SchreibeDebug(QStringLiteral("Aktualisiere Projekte bearbeiten"));
    Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege);
    if (!geschrieben)
        fw::Seam().MessageBox(ResProjektGeloescht());
    return geschrieben;
}

// A new entry's columns, in the order they have always been written.
void ProjektBearbeiten::SetzeWerte(fw::DatabaseRecord& zeile) const
{
    zeile.SetText(Spalte("ID"), projektID_);
    zeile.SetInteger(Spalte("Art"), ui_.Art->ListIndex() + 1);
    zeile.SetText(Spalte("Ersteller"), ui_.Ersteller->SelectedTag());
    zeile.SetDateTime(Spalte("Erstellt"),
                      erstellt_.isValid() ? ZeitUtils::TagesAnfang(erstellt_) : Hilfsroutinen::GetDatumUngueltig());
    zeile.SetDateTime(Spalte("Dokumentiert"), Datum(ui_.Dokumentiert));
    zeile.SetDateTime(Spalte("Getestet"), Datum(ui_.Getestet));
    zeile.SetDateTime(Spalte("Implementiert"), Datum(ui_.Implementiert));
    zeile.SetDateTime(Spalte("Freigegeben"), Datum(ui_.Freigegeben));
    for (int ebene = 1; ebene <= 5; ++ebene)
        zeile.SetText(QStringLiteral("Kategorie%1").arg(ebene), ui_.Kategorie[std::size_t(ebene)]->SelectedTag());
    zeile.SetText(Spalte("Titel"), ui_.Titel->text());
    zeile.SetText(Spalte("Textfeld"), ui_.TextFeld->Text());
    zeile.SetText(Spalte("TextStyled"), StringUtils::KorrLinuxFromRTF(ui_.TextFeld->StyledText()));
    zeile.SetDateTime(Spalte("Geaendert"), Hilfsroutinen::GetDatumHeute());
    zeile.SetDateTime(Spalte("Eingearbeitet"), Hilfsroutinen::GetDatumUngueltig());
}

// A stored entry's columns; ID, created date and Eingearbeitet stay.
void ProjektBearbeiten::SetzeWerte(fw::RowSet& zeile) const
{
    for (int ebene = 1; ebene <= 5; ++ebene)
        zeile.SetValue(QStringLiteral("Kategorie%1").arg(ebene), ui_.Kategorie[std::size_t(ebene)]->SelectedTag());
    zeile.SetValue(Spalte("Art"), ui_.Art->ListIndex() + 1);
    zeile.SetValue(Spalte("Ersteller"), ui_.Ersteller->SelectedTag());
    zeile.SetValue(Spalte("Implementiert"), Datum(ui_.Implementiert));
    zeile.SetValue(Spalte("Dokumentiert"), Datum(ui_.Dokumentiert));
    zeile.SetValue(Spalte("Getestet"), Datum(ui_.Getestet));
    zeile.SetValue(Spalte("Freigegeben"), Datum(ui_.Freigegeben));
    zeile.SetValue(Spalte("Titel"), ui_.Titel->text());
    zeile.SetValue(Spalte("Textfeld"), ui_.TextFeld->Text());
    zeile.SetValue(Spalte("TextStyled"), StringUtils::KorrLinuxFromRTF(ui_.TextFeld->StyledText()));
    zeile.SetValue(Spalte("Geaendert"), Hilfsroutinen::GetDatumHeute());
}

// ---- the date cascade

void ProjektBearbeiten::SetzeDatumImplementiert()
{
    if (ui_.Implementiert->text().isEmpty())
        ui_.Implementiert->setText(ui_.Dokumentiert->text());
}

void ProjektBearbeiten::SetzeDatumDokumentiert()
{
    if (ui_.Dokumentiert->text().isEmpty())
        ui_.Dokumentiert->setText(ui_.Getestet->text());
}

void ProjektBearbeiten::SetzeDatumGetestet()
{
    if (ui_.Getestet->text().isEmpty())
        ui_.Getestet->setText(ui_.Freigegeben->text());
}

// The cascade steps below a field, from the latest to the earliest: a date
// runs down into every empty earlier field until one holds text.
void ProjektBearbeiten::Kaskade(int feld)
{
    if (feld >= 3)
        SetzeDatumGetestet();
    if (feld >= 2)
        SetzeDatumDokumentiert();
    if (feld >= 1)
        SetzeDatumImplementiert();
}
