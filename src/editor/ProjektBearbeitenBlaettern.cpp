// Change detection and browsing through the main list's rows: the shown
// entry is compared with its stored row, saved (at once or after asking)
// when it differs, its documents are written, and the neighbouring row's
// entry is loaded.

#include "editor/ProjektBearbeiten.h"

#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/UserSeam.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <cstring>

namespace {

// Texts differ regardless of letter case. Equal texts are the usual case,
// and long ones (a megabyte of styled text): they are found by comparing
// their bytes, which is several times faster than a comparison of
// characters, before any case is folded.
bool Anders(const QString& a, const QString& b)
{
    if (a.size() == b.size() && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * sizeof(QChar)) == 0)
        return false;
    return a.compare(b, Qt::CaseInsensitive) != 0;
}

// Plain text with one line-end convention: stored notes may carry CR.
QString Zeilenenden(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Plain texts differ regardless of letter case and of line ends.
bool TextAnders(const QString& text, const QString& gespeichert)
{
    return Anders(text, gespeichert) && Anders(Zeilenenden(text), Zeilenenden(gespeichert));
}

} // namespace

bool ProjektBearbeiten::IsGeaendert()
{
    // No stored row (the entry was deleted meanwhile) counts as unchanged.
    return Vergleiche().value_or(false);
}

std::optional<bool> ProjektBearbeiten::Vergleiche()
{
    fw::RowSet rs = DBInterface::DBSelProjekteID(projektID_);
    if (rs.RecordCount() == 0)
        return std::nullopt;
    for (int ebene = 1; ebene <= 5; ++ebene) {
        if (Anders(ui_.Kategorie[std::size_t(ebene)]->SelectedTag(), rs.Text(QStringLiteral("Kategorie%1").arg(ebene))))
            return true;
    }
    if (ui_.Art->ListIndex() + 1 != rs.Integer(QStringLiteral("Art")))
        return true;
    if (Anders(ui_.Ersteller->SelectedTag(), rs.Text(QStringLiteral("Ersteller"))))
        return true;
    if (IsGeaendertDatum(rs, QStringLiteral("Implementiert"), ui_.Implementiert) ||
        IsGeaendertDatum(rs, QStringLiteral("Dokumentiert"), ui_.Dokumentiert) ||
        IsGeaendertDatum(rs, QStringLiteral("Getestet"), ui_.Getestet) ||
        IsGeaendertDatum(rs, QStringLiteral("Freigegeben"), ui_.Freigegeben))
        return true;
    if (Anders(ui_.Titel->text(), rs.Text(QStringLiteral("Titel"))))
        return true;
    // The text area does not give back the RTF (nor always the plain text)
    // of another program as stored: while the text is not edited, the texts
    // it was loaded from stand for it, and no RTF is written for the check.
    const QString textfeld = QStringLiteral("Textfeld");
    const QString textStyled = QStringLiteral("TextStyled");
    if (ui_.TextFeld->document()->isModified()) {
        if (TextAnders(ui_.TextFeld->Text(), rs.Text(textfeld)))
            return true;
        return Anders(StringUtils::KorrLinuxFromRTF(ui_.TextFeld->StyledText()), rs.Text(textStyled));
    }
    // The stored bytes against those loaded: equal bytes are equal texts, so
    // an unedited entry decodes neither text. Other bytes may still be the
    // same text but for letter case or line ends.
    if (rs.TextUtf8(textfeld) != geladenerText_ && TextAnders(QString::fromUtf8(geladenerText_), rs.Text(textfeld)))
        return true;
    return rs.TextUtf8(textStyled) != geladenesRtf_ && Anders(QString::fromUtf8(geladenesRtf_), rs.Text(textStyled));
}

// A set date against the field as display text in today's date format; the
// no-date value (or none at all) against an empty field.
bool ProjektBearbeiten::IsGeaendertDatum(const fw::RowSet& rs, const QString& spalte, const QLineEdit* feld) const
{
    const QDateTime datum = rs.DateTime(spalte);
    if (Hilfsroutinen::IstDatum(datum.date()))
        return Anders(feld->text(), StringUtils::Date2Text(datum));
    return !feld->text().isEmpty();
}

bool ProjektBearbeiten::DialogBlaettern(const QString& taste)
{
    if (taste.isEmpty())
        return false;
    switch (taste.at(0).unicode()) {
    case 11:
        WechselZurueck();
        return true;
    case 12:
        WechselVor();
        return true;
    default:
        return false;
    }
}

// Saves a changed entry, with AutoSpeichern at once, else when the user
// agrees; "Cancel" drops the edits. Either way the step goes on, unless the
// entry is gone (deleted by another installation before the step or while
// its save waited for the row) or the database refused the save
// (SchrittSichern). Then nothing is written, the user hears it as after OK,
// and the editor stays with what was typed.
ProjektBearbeiten::Sicherung ProjektBearbeiten::AenderungenSichern()
{
    const std::optional<bool> geaendert = Vergleiche();
    if (!geaendert) {
        fw::Seam().MessageBox(ResProjektGeloescht());
        return Sicherung::Nicht;
    }
    if (!*geaendert)
        return Sicherung::Ohne;
    if (GlobaleDaten::VorEin->GetAutoSpeichern() ||
        DialogHilfsroutinen::HazardCaution(ResGeandertHazardText(), Resourcen::ResAendern(), Resourcen::ResAbbrechen()))
        return DBAenderung();
    return Sicherung::Ohne;
}

// The documents go with every step, but never under an entry that is gone:
// the entry is held against another installation's deletion while they are
// written. All of them or, when one write fails, none, in a unit of work of
// their own, told as a save of the entry is. False when the entry is gone.
bool ProjektBearbeiten::DokumenteSichern()
{
    return Festschreiben([this] {
        if (!DBInterface::DBHaeltProjekt(projektID_))
            return false;
        ui_.Dokumente->SchreibeListe();
        return true;
    });
}

ProjektBearbeiten::Sicherung ProjektBearbeiten::SchrittSichern()
{
    Sicherung sicherung = Sicherung::Nicht;
    const bool weiter = Gesichert([&] {
        sicherung = AenderungenSichern();
        // A stored change took the documents with it, in its own unit of
        // work: after it nothing is left to write, and nothing that fails
        // now may read as a failed save.
        if (sicherung != Sicherung::Ohne)
            return sicherung != Sicherung::Nicht;
        // Deleted by another installation while the documents waited for
        // it: as when the step found it gone.
        if (!DokumenteSichern()) {
            fw::Seam().MessageBox(ResProjektGeloescht());
            return false;
        }
        return true;
    });
    return weiter ? sicherung : Sicherung::Nicht;
}

void ProjektBearbeiten::WechselZurueck()
{
    Blaettere(-1, ui_.RueckButton);
}

void ProjektBearbeiten::WechselVor()
{
    Blaettere(1, ui_.VorButton);
}

void ProjektBearbeiten::Blaettere(int richtung, const QWidget* knopf)
{
    if (!knopf->isEnabled() || !knopf->isVisibleTo(this))
        return;
    // The row it stands in before a save that may take it out of the list.
    if (const qint64 zeile = EintragsZeile(); zeile >= 0)
        selectedRowIndex_ = zeile;
    if (const Sicherung sicherung = SchrittSichern(); sicherung != Sicherung::Nicht)
        Schritt(richtung, sicherung);
}

// Once the step has stored the entry, its work is done, whatever the load
// of the next one meets (the server gone since the save): the window stays
// on the stored entry, and the user hears once that it is stored, from the
// refresh after the save or here. The row to go to is found after that
// refresh, which may have moved the entry.
void ProjektBearbeiten::Schritt(int richtung, Sicherung sicherung)
{
    const auto ziel = [&] {
        const Nachbarn nachbarn = Nachbarzeilen();
        return richtung < 0 ? nachbarn.zurueck : nachbarn.vor;
    };
    if (sicherung == Sicherung::Ohne) {
        ZeigeZeile(ziel());
        return;
    }
    const qint64 gespeicherteZeile = selectedRowIndex_;
    const auto zeige = [&] {
        try {
            ZeigeZeile(ziel());
        } catch (const fw::DatabaseError&) {
            selectedRowIndex_ = gespeicherteZeile;
            DimVorZurueck();
            throw;
        }
    };
    if (sicherung == Sicherung::Gespeichert) {
        Aktualisierung::NachGespeichertem(zeige, ResGespeichertNichtWeiter());
        return;
    }
    // The refresh after the save has told the user already that it is stored.
    try {
        zeige();
    } catch (const fw::DatabaseError& fehler) {
        if (fehler.IsDamage() || fehler.IsBusy())
            throw;
        Debug::SchreibeDebug(fehler.Message());
    }
}

// The main list may have been rebuilt with fewer rows while the editor
// stayed open: a row that no longer exists is not read, only the buttons
// are brought up to date.
void ProjektBearbeiten::ZeigeZeile(qint64 zeile)
{
    if (zeile < 0 || zeile >= ListAnzahl() || !Hooks().ListID) {
        DimVorZurueck();
        return;
    }
    selectedRowIndex_ = zeile;
    const QString id = Hooks().ListID(int(zeile));
    WerteEintragen(id);
    // Loaded, the load brought the arrows up to date; an entry gone
    // meanwhile left the editor as it was.
    if (projektID_ != id)
        DimVorZurueck();
}

// The main list is refilled while the editor stays open (another
// installation's entries, an incoming sync, Update, the editor's own save
// changing the sort): the neighbours are those of the row that shows the
// entry now. Where no row does (a save took it out of the list's filters),
// the row it stood in holds the entry that followed it.
ProjektBearbeiten::Nachbarn ProjektBearbeiten::Nachbarzeilen() const
{
    const qint64 zeile = EintragsZeile();
    if (zeile >= 0)
        return {zeile - 1, zeile + 1};
    return {selectedRowIndex_ - 1, selectedRowIndex_};
}

// A new entry (insert mode, without the arrows), which the list does not
// show, and an entry being loaded, whose row and ID do not match yet, are
// looked for nowhere: each look would go through every row, and the fields
// ask at each change.
qint64 ProjektBearbeiten::EintragsZeile() const
{
    if (laedt_ || projektID_.isEmpty() || !ui_.VorButton->isVisibleTo(this) || !Hooks().ListZeile)
        return -1;
    return Hooks().ListZeile(projektID_, int(selectedRowIndex_));
}
