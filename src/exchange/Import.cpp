#include "exchange/Import.h"

#include "db/DBInterface.h"
#include "db/HilfsroutinenDB.h"
#include "db/UniqueID.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Texts.h"
#include "platform/Transaction.h"
#include "platform/UserSeam.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/DialogHilfsroutinen.h"
#include "ui_common/Fortschritt.h"

#include <QComboBox>
#include <QPainter>
#include <QShortcut>
#include <QStringBuilder>

#include <array>
#include <optional>
#include <unordered_map>

namespace {

const QString ProjekteTabelle = QStringLiteral("Projekte");
const QString Top = QStringLiteral("Top");

constexpr int TitelSpalte = 12;
constexpr int TextSpalte = 13;
constexpr int TypSpalte = 5;
constexpr int ErstellerSpalte = 6;
constexpr int ErsteDatumSpalte = 7;
constexpr int Ebenen = 5;

bool IstProjekte(const QString& tabelle)
{
    return tabelle.compare(ProjekteTabelle, Qt::CaseInsensitive) == 0;
}

// The category lookups of one run of the checks or of the import: each
// distinct question goes to the database once. Answers stay the database's
// own (its comparison, its rows), so the result is the one without the cache.
// The type names and the dates a run reads are kept the same way.
class Nachschlagen {
public:
    // 1-based position of a type name in the ";"-separated type names,
    // compared without regard to letter case; 0 when none matches.
    qint64 ArtNummer(const QString& name)
    {
        if (name.isEmpty())
            return 0;
        if (arten_.isEmpty())
            arten_ = GlobaleDaten::Arten().split(QLatin1Char(';'));
        for (int i = 0; i < arten_.size(); ++i) {
            if (arten_[i].compare(name, Qt::CaseInsensitive) == 0)
                return i + 1;
        }
        return 0;
    }

    // The date a non-empty date cell names, as the checks accept it and the
    // import stores it; none when it names no date the database can keep. A
    // year past 9999 would be stored as a text that never reads back as a date.
    const std::optional<QDateTime>& Datum(const QString& text) { return LiesDatum(text).datum; }

    // The text a non-empty date cell is stored as: its date, or keinDatum
    // (the no-date value's text) when it names none.
    const QString& DatumText(const QString& text, const QString& keinDatum)
    {
        DatumEintrag& e = LiesDatum(text);
        if (e.gespeichert.isNull())
            e.gespeichert = e.datum ? fw::Connection::DateTimeText(*e.datum) : keinDatum;
        return e.gespeichert;
    }

    bool WertAufEbene(const QString& wert, qint64 ebene)
    {
        Tabelle<bool>& werte = wertLevel_.at(std::size_t(ebene));
        auto it = werte.find(wert);
        if (it == werte.end())
            it = werte.emplace(wert, DBInterface::DBAvailKategorieWertLevel(wert, ebene)).first;
        return it->second;
    }

    // The Nummer of the one category with this value under the mother; none
    // when there is no such category or more than one. first: the Nummer of
    // the first row whatever the count (the import's reading).
    std::optional<QString> Kind(const QString& wert, const QString& mother, QString* first = nullptr)
    {
        Tabelle<Antwort>& kinder = kinder_[mother];
        auto it = kinder.find(wert);
        if (it == kinder.end()) {
            fw::RowSet rs = DBInterface::DBSelKategorienWertMother(wert, mother);
            Antwort a;
            a.anzahl = rs.RecordCount();
            if (!rs.IsEOF())
                a.erste = rs.Text(QStringLiteral("Nummer"));
            it = kinder.emplace(wert, a).first;
        }
        if (first)
            *first = it->second.erste;
        if (it->second.anzahl != 1)
            return std::nullopt;
        return it->second.erste;
    }

    bool ErstellerDa(const QString& name)
    {
        auto it = ersteller_.find(name);
        if (it == ersteller_.end())
            it = ersteller_.emplace(name, DBInterface::DBAvailErstellerName(name)).first;
        return it->second;
    }

    QString ErstellerID(const QString& name)
    {
        auto it = erstellerID_.find(name);
        if (it == erstellerID_.end())
            it = erstellerID_.emplace(name, Hilfsroutinen::GetErstellerID(name)).first;
        return it->second;
    }

private:
    struct Antwort {
        int anzahl = 0;
        QString erste;
    };
    struct DatumEintrag {
        std::optional<QDateTime> datum;
        QString gespeichert; // null until the import asks for it
    };
    DatumEintrag& LiesDatum(const QString& text)
    {
        auto it = daten_.find(text);
        if (it == daten_.end()) {
            QDateTime datum;
            DatumEintrag e;
            if (ZeitUtils::ParseDatum(StringUtils::TextEncode(text), datum) && datum.date().year() <= 9999)
                e.datum = datum;
            it = daten_.emplace(text, e).first;
        }
        return it->second;
    }

    // Keyed by level, and by mother, then value: a lookup builds no key.
    // The standard library's hash tables: with Qt's, the lookups of every
    // cell cost the preview of a large file several times as much.
    template <typename Wert> using Tabelle = std::unordered_map<QString, Wert, StringUtils::TextHash>;
    std::array<Tabelle<bool>, Ebenen + 1> wertLevel_;
    Tabelle<Tabelle<Antwort>> kinder_;
    Tabelle<bool> ersteller_;
    Tabelle<QString> erstellerID_;
    QStringList arten_;
    Tabelle<DatumEintrag> daten_;
};

// "Now" as an import stores it, to the second. The local time is read only
// when the system clock has moved on to another second: reading it costs a
// time-zone lookup, and an import stores it with every row.
class Jetzt {
public:
    const QString& Text()
    {
        const qint64 sekunde = QDateTime::currentSecsSinceEpoch();
        if (sekunde != sekunde_ || text_.isNull()) {
            sekunde_ = sekunde;
            text_ = fw::Connection::DateTimeText(Hilfsroutinen::GetDatumHeute());
        }
        return text_;
    }

private:
    qint64 sekunde_ = 0;
    QString text_;
};

// ---- the row checks

void SetzeListeKorrekt(fw::ListBox& liste)
{
    const int spalten = liste.ColumnCount();
    const int zeilen = liste.ListCount();
    for (int c = 0; c < spalten; ++c) {
        for (int r = 0; r < zeilen; ++r)
            Import::SetzeMarke(liste, r, c, false);
    }
}

bool TesteKategorie(fw::ListBox& liste, int r, Nachschlagen& n)
{
    QString mother = Top;
    for (int k = 1; k <= Ebenen; ++k) {
        const QString v = liste.Cell(r, k - 1);
        if (v.isEmpty())
            continue;
        std::optional<QString> kind;
        if (n.WertAufEbene(v, k))
            kind = n.Kind(v, mother);
        if (!kind) {
            Import::SetzeMarke(liste, r, k - 1, true);
            return false;
        }
        mother = *kind;
    }
    return true;
}

bool TesteArt(fw::ListBox& liste, int r, Nachschlagen& n)
{
    const bool ok = n.ArtNummer(liste.Cell(r, TypSpalte)) > 0;
    Import::SetzeMarke(liste, r, TypSpalte, !ok);
    return ok;
}

bool TesteErsteller(fw::ListBox& liste, int r, Nachschlagen& n)
{
    const bool ok = n.ErstellerDa(liste.Cell(r, ErstellerSpalte));
    Import::SetzeMarke(liste, r, ErstellerSpalte, !ok);
    return ok;
}

bool TesteDatum(fw::ListBox& liste, int r, int c, Nachschlagen& n)
{
    const QString t = liste.Cell(r, c);
    const bool ok = t.isEmpty() || n.Datum(t);
    Import::SetzeMarke(liste, r, c, !ok);
    return ok;
}

bool TesteText(fw::ListBox& liste, int r, int c, qsizetype maximum)
{
    // Characters as the user sees them, not UTF-16 units: a surrogate pair
    // is one character, a lone surrogate one as well.
    const QString text = StringUtils::TextEncode(liste.Cell(r, c));
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
            --n, ++i;
    }
    if (n <= maximum)
        return true;
    Import::SetzeMarke(liste, r, c, true);
    return false;
}

bool TesteProjekte(fw::ListBox& liste)
{
    Nachschlagen n;
    bool alle = true;
    int erste = 0;
    const int zeilen = liste.ListCount();
    for (int r = 0; r < zeilen; ++r) {
        // Every check runs, so that every invalid cell of the row gets its mark.
        bool ok = TesteKategorie(liste, r, n);
        ok = TesteArt(liste, r, n) && ok;
        ok = TesteErsteller(liste, r, n) && ok;
        for (int c = ErsteDatumSpalte; c < ErsteDatumSpalte + 5; ++c)
            ok = TesteDatum(liste, r, c, n) && ok;
        ok = TesteText(liste, r, TitelSpalte, 250) && ok;
        ok = TesteText(liste, r, TextSpalte, 1000) && ok;
        if (alle && !ok)
            erste = r;
        alle = alle && ok;
    }
    liste.SetScrollPosition(erste);
    return alle;
}

// ---- the import of rows

// The category path of a row: the Nummer of each level's category under the
// one above it, "Top" for an empty level.
void ImportiereKategorie(DBInterface::NeuesProjekt& p, const fw::ListBox& liste, int r, Nachschlagen& n)
{
    QString mother = Top;
    for (int k = 0; k < Ebenen; ++k) {
        const QString v = liste.Cell(r, k);
        if (v.isEmpty()) {
            p.kategorien[k] = Top;
            continue;
        }
        QString erste;
        n.Kind(v, mother, &erste);
        mother = erste;
        p.kategorien[k] = erste;
    }
}

ZOLVO_TEXT(Import, ResImportiereText, "Importing data...")
ZOLVO_TEXT(Import, ResVorschauText, "Create Preview...")
ZOLVO_TEXT(Import, ResImportFehlerText,
           "The import was undone\r\r"
           "Row ^1 of the preview (^2) could not be stored, so no row was imported. "
           "Please correct the row or cancel the import.\r\r^3")
ZOLVO_TEXT(Import, ResImportFehlerAlleText,
           "The import was undone\r\r"
           "The rows of the preview could not be stored, so no row was imported. "
           "Please try again or cancel the import.\r\r^1")

} // namespace

QString Import::ResImportiere()
{
    return ResImportiereText();
}

QString Import::ResVorschau()
{
    return ResVorschauText();
}

QString Import::ResImportFehler()
{
    return ResImportFehlerText();
}

void Import::SetzeHerkunft(fw::ListBox& liste, int row, const QString& herkunft)
{
    liste.SetRowTag(row, herkunft);
}

Import::HerkunftMuster::HerkunftMuster(const QString& muster)
{
    const qsizetype platz = muster.indexOf(QStringLiteral("^1"));
    nummer_ = platz >= 0;
    vor_ = nummer_ ? muster.left(platz) : muster;
    if (nummer_)
        nach_ = muster.mid(platz + 2);
}

QString Import::HerkunftMuster::Text(qint64 nummer) const
{
    if (!nummer_)
        return vor_;
    return vor_ % QString::number(nummer) % nach_;
}

void Import::SetzeHerkunft(fw::ListBox& liste, int row, qint64 nummer)
{
    liste.SetRowTag(row, nummer);
}

QString Import::Herkunft(const fw::ListBox& liste, int row)
{
    const QVariant tag = liste.RowTag(row);
    if (tag.typeId() != QMetaType::LongLong)
        return tag.toString();
    // A number: the pattern is the one of the dialog whose preview this is.
    const auto* dialog = qobject_cast<const Import*>(liste.window());
    return dialog ? dialog->herkunftMuster_.Text(tag.toLongLong()) : tag.toString();
}

bool Import::Markiert(const fw::ListBox& liste, int row, int column)
{
    return liste.CellMark(row, column);
}

void Import::SetzeMarke(fw::ListBox& liste, int row, int column, bool markiert)
{
    liste.SetCellMark(row, column, markiert);
}

int Import::Zeige()
{
    int ergebnis = 0;
    do {
        erneutZeigen_ = false;
        ergebnis = fw::ExecModal(*this);
    } while (erneutZeigen_ && !IsClosed());
    return ergebnis;
}

bool Import::Teste(fw::ListBox& liste)
{
    SetzeListeKorrekt(liste);
    if (!IstProjekte(Tabelle))
        return false;
    return TesteProjekte(liste);
}

void Import::SetzeDialog(fw::ListBox&) {}

void Import::SetzeProjekte(fw::ListBox& liste)
{
    Tabelle = ProjekteTabelle;
    SetzeDialog(liste);
}

void Import::Importiere(fw::ListBox& liste)
{
    erneutZeigen_ = false;
    hide();
    Fehler fehler;
    bool ok = true;
    {
        // Nothing else may write while the transaction is open and the event
        // loop runs: the progress window blocks the other windows, the flag
        // holds off the sync server.
        DatenbankBeschaeftigt beschaeftigt;
        Fortschritt& fortschritt = Fortschritt::Instance();
        fortschritt.SetzeStart(ResImportiere(), 0);
        fortschritt.SetzeRefreshRate(50);
        if (IstProjekte(Tabelle))
            ok = ImportiereProjekte(liste, fehler);
        fortschritt.close();
    }
    if (!ok) {
        QString text;
        if (fehler.zeile < 0) {
            // Every row was written and the commit failed: no row is to blame.
            text = ResImportFehlerAlleText();
            text.replace(QStringLiteral("^1"), fehler.meldung);
        } else {
            QString herkunft = Herkunft(liste, fehler.zeile);
            if (herkunft.isEmpty())
                herkunft = QStringLiteral("-");
            text = StringUtils::ErsetzeText(ResImportFehler(), QString::number(fehler.zeile + 1));
            text.replace(QStringLiteral("^2"), herkunft).replace(QStringLiteral("^3"), fehler.meldung);
        }
        fw::Seam().MessageBox(text);
        // The dialog comes back with its preview as it was.
        erneutZeigen_ = true;
        return;
    }
    Schliesse();
    Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege);
}

bool Import::ImportiereProjekte(fw::ListBox& liste, Fehler& fehler)
{
    fw::Connection& db = DBInterface::Datenbank();
    Nachschlagen n;
    int r = -1;
    try {
        fw::Transaction transaktion(db);
        const QString ungueltig = fw::Connection::DateTimeText(Hilfsroutinen::GetDatumUngueltig());
        Jetzt jetzt;
        const int zeilen = liste.ListCount();
        // One step for all IDs: on a server the transaction holds the lock
        // on the counter to its end anyway.
        const QStringList ids = Hilfsroutinen::GetUniqueIDs(zeilen);
        for (r = 0; r < zeilen; ++r) {
            DBInterface::NeuesProjekt p;
            p.id = ids[r];
            ImportiereKategorie(p, liste, r, n);
            const qint64 art = n.ArtNummer(liste.Cell(r, TypSpalte));
            p.art = art > 0 ? art : 1;
            p.ersteller = n.ErstellerID(liste.Cell(r, ErstellerSpalte));
            for (int i = 0; i < 5; ++i) {
                const QString t = liste.Cell(r, ErsteDatumSpalte + i);
                p.daten[i] = t.isEmpty() ? ungueltig : n.DatumText(t, ungueltig);
            }
            p.titel = liste.Cell(r, TitelSpalte);
            p.textfeld = liste.Cell(r, TextSpalte);
            p.geaendert = jetzt.Text();
            p.eingearbeitet = ungueltig;
            DBInterface::DBInsProjekt(p);
            Fortschritt::Instance().Bewege();
        }
        r = -1; // a failed commit belongs to no row
        transaktion.Commit();
    } catch (const fw::DatabaseError& e) {
        // Leaving the transaction's scope has undone every row.
        Debug::DBErrorDebug(e, db.GetEngine());
        fehler.zeile = r;
        fehler.meldung = e.Message();
        return false;
    }
    return true;
}

QString Import::GetTrennzeichen(QComboBox& popup)
{
    switch (popup.currentIndex()) {
    case 0:
        return QStringLiteral(";");
    case 1:
        return QStringLiteral(",");
    case 2:
        return QStringLiteral("\t");
    case 3:
        return QStringLiteral(" ");
    default:
        return QString();
    }
}

void Import::Aktualisiere()
{
    ButtonAenderung = true;
    Fortschritt& fortschritt = Fortschritt::Instance();
    fortschritt.SetzeStart(ResVorschau(), 0);
    const qint64 n = GetSpaltenAnzahl();
    ErstellePopUp(n);
    ErstelleVorschau();
    DimOK();
    // The base's own: a dialog's Delete enabling of the same name is its own
    // and is not reached from here.
    Import::DimLoeschen();
    if (Fortschritt* offen = Fortschritt::IfOpen())
        offen->close();
    ButtonAenderung = false;
}

qint64 Import::GetSpaltenAnzahl()
{
    return 0;
}

void Import::ErstellePopUp(qint64) {}

void Import::ErstelleVorschau() {}

void Import::DimOK() {}

void Import::DimLoeschen() {}

QColor Import::GetHintergrundFehlerFarbe()
{
    return fw::IsDarkMode() ? GlobaleDaten::DunkelRot : GlobaleDaten::HellRot;
}

bool Import::MaleZelle(const fw::ListBox& liste, QPainter& g, const QSize& size, int row, int column)
{
    DialogHilfsroutinen::SchreibeListenHintergrund(g, size, row);
    if (Markiert(liste, row, column))
        g.fillRect(QRect(1, 0, size.width() - 2, size.height()), GetHintergrundFehlerFarbe());
    return false;
}

Import::Import(QWidget* parent) : fw::ModalWindow(parent)
{
    // A modal dialog shows no menu bar: File > Close's shortcut is its own.
    auto* schliessen = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(schliessen, &QShortcut::activated, this, &Import::Schliesse);
}

void Import::Schliesse()
{
    close();
}

void Import::reject()
{
    // Escape and Cancel end the modal run; the close then runs the close
    // handler. Inside a close already under way the second close does nothing.
    fw::ModalWindow::reject();
    if (!IsClosed())
        close();
}
