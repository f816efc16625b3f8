// Preparing the two modes and loading a stored entry into the controls.

#include "editor/ProjektBearbeiten.h"

#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "foundation/WertText.h"
#include "ui_common/FensterRoutinen.h"

#include <QScopedValueRollback>

namespace {

const QString FensterName = QStringLiteral("ProjektBearbeiten");

// The stored window value n as a row index; none when nothing is stored.
std::optional<int> FensterZeile(qint64 nummer)
{
    QString wert;
    if (!GlobaleDaten::VorEin->GetFensterWert(FensterName, nummer, wert))
        return std::nullopt;
    return WertText::GanzzahlBegrenzt(wert);
}

} // namespace

void ProjektBearbeiten::SetzeEinfuegen(int kategorie1, int kategorie2, int kategorie3, int kategorie4, int kategorie5,
                                       int art, int ersteller)
{
    const int breite = width();
    fensterSchluessel_ = QStringLiteral("ProjektEinfuegen");
    FensterRoutinen::LadeFensterInfo(this, fensterSchluessel_);
    resize(breite, height());
    ui_.RueckButton->setVisible(false);
    ui_.VorButton->setVisible(false);

    // Each level's row belongs to the rows the level above has just given it.
    const int kategorien[] = {kategorie1, kategorie2, kategorie3, kategorie4, kategorie5};
    for (int ebene = 1; ebene <= 5; ++ebene) {
        if (const int k = kategorien[ebene - 1]; k > 0)
            ui_.Kategorie[std::size_t(ebene)]->SetListIndex(k - 1);
    }

    if (art > 0)
        WaehleZeile(ui_.Art, art - 1);
    else if (const std::optional<int> zeile = FensterZeile(1))
        WaehleZeile(ui_.Art, *zeile);
    if (ersteller > 0)
        WaehleZeile(ui_.Ersteller, ersteller - 1);
    else if (const std::optional<int> zeile = FensterZeile(2))
        WaehleZeile(ui_.Ersteller, *zeile);

    projektID_ = Hilfsroutinen::GetUniqueID();
    eintrag_ = Eintrag::Neu;
    ui_.Dokumente->ErstelleListe(projektID_);
    erstellt_ = Hilfsroutinen::GetDatumHeute().date();
    ui_.Erstellt->setText(StringUtils::Date2Text(Hilfsroutinen::GetDatumHeute()));
}

// A row chosen by a number from elsewhere (a filter, a stored window value)
// is taken only when it is one of the popup's own choices: a type, or a
// creator. The separator and "Change menu" of the creator popup are never
// taken, since choosing "Change menu" opens the creators window.
void ProjektBearbeiten::WaehleZeile(fw::PopupMenu* popup, int zeile)
{
    if (zeile < 0 || zeile >= popup->ListCount() || popup->IsSeparator(zeile))
        return;
    if (popup->objectName() == QLatin1String("Ersteller") && !popup->RowTag(zeile).isValid())
        return;
    popup->SetListIndex(zeile);
}

void ProjektBearbeiten::SetzeAendern(const QString& id, qint64 zeile)
{
    setWindowTitle(ResAendernTitel());
    const int breite = width();
    fensterSchluessel_ = QStringLiteral("ProjektAendern");
    FensterRoutinen::LadeFensterInfo(this, fensterSchluessel_);
    resize(breite, height());
    selectedRowIndex_ = zeile;
    ui_.RueckButton->setVisible(true);
    ui_.VorButton->setVisible(true);
    DimVorZurueck();
    implementiertOK_ = dokumentiertOK_ = getestetOK_ = freigegebenOK_ = true;
    eintrag_ = Eintrag::Gespeichert;
    ui_.OK->setText(Resourcen::ResAendern());
    ui_.OK->setEnabled(true);
    WerteEintragen(id);
}

void ProjektBearbeiten::WerteEintragen(const QString& id)
{
    fw::RowSet rs = DBInterface::DBSelProjekteID(id);
    // A select without a row (the entry was deleted meanwhile) changes
    // nothing, as one without a row set.
    if (rs.RecordCount() == 0)
        return;
    {
        // Until the fields hold the entry, its row is not looked for.
        const QScopedValueRollback laden(laedt_, true);
        LadeFelder(rs);
    }
    projektID_ = id;
    DatenTesten();
    ui_.Dokumente->ErstelleListe(projektID_);
    DimOK();
}

void ProjektBearbeiten::LadeFelder(fw::RowSet& rs)
{
    SetzeKategorie(rs.Text(QStringLiteral("Kategorie1")), rs.Text(QStringLiteral("Kategorie2")),
                   rs.Text(QStringLiteral("Kategorie3")), rs.Text(QStringLiteral("Kategorie4")),
                   rs.Text(QStringLiteral("Kategorie5")));
    ui_.Implementiert->setText(StringUtils::Date2Text(rs.DateTime(QStringLiteral("Implementiert"))));
    ui_.Art->SetListIndex(int(rs.Integer(QStringLiteral("Art"))) - 1);
    SetzeErsteller(rs.Text(QStringLiteral("Ersteller")));
    const QDateTime erstellt = rs.DateTime(QStringLiteral("Erstellt"));
    erstellt_ = Hilfsroutinen::IstDatum(erstellt.date()) ? erstellt.date() : QDate();
    ui_.Erstellt->setText(StringUtils::Date2Text(erstellt));
    ui_.Dokumentiert->setText(StringUtils::Date2Text(rs.DateTime(QStringLiteral("Dokumentiert"))));
    ui_.Getestet->setText(StringUtils::Date2Text(rs.DateTime(QStringLiteral("Getestet"))));
    ui_.Freigegeben->setText(StringUtils::Date2Text(rs.DateTime(QStringLiteral("Freigegeben"))));
    ui_.Titel->setText(rs.Text(QStringLiteral("Titel")));
    // Taken as stored before the text area's filling decodes them.
    geladenesRtf_ = rs.TextUtf8(QStringLiteral("TextStyled"));
    geladenerText_ = rs.TextUtf8(QStringLiteral("Textfeld"));
    StringUtils::SetzeStyledText(&rs, QStringLiteral("Textfeld"), QStringLiteral("TextStyled"),
                                 ui_.TextFeld->document());
    ui_.TextFeld->document()->setModified(false);
    rs.Close();
}
