// The main list: its build from the database and the word filter, its order,
// its row backgrounds, and the update state of the filter bar and the command
// buttons.

#include "main_list/Projekte.h"

#include "db/DBInterface.h"
#include "db/HilfsroutinenDB.h"
#include "db/Voreinstellungen.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "ui_common/DialogHilfsroutinen.h"

#include <QApplication>
#include <QHash>

#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The texts of the keys one build has looked up. A list holds few distinct
// categories and creators: its first keys are found by comparing texts, which
// costs less than hashing them for every cell; the rest by the table.
class Puffer {
public:
    template <class Holen> const QString& Wert(const QString& schluessel, Holen holen)
    {
        for (const auto& [k, wert] : erste_)
            if (k == schluessel)
                return wert;
        if (erste_.size() < ErsteAnzahl) {
            erste_.emplace_back(schluessel, holen(schluessel));
            return erste_.back().second;
        }
        auto it = weitere_.constFind(schluessel);
        if (it == weitere_.constEnd())
            it = weitere_.insert(schluessel, holen(schluessel));
        return *it;
    }

private:
    static constexpr std::size_t ErsteAnzahl = 16;
    std::vector<std::pair<QString, QString>> erste_;
    QHash<QString, QString> weitere_;
};

// What one build looks up again and again: the creator names and the
// category texts, those of numbers that name no category too, the type names
// and the date format. The cells come out exactly as without it.
class Nachschlag {
public:
    Nachschlag() : format_(ZeitUtils::DatumFormat().value_or(0)), arten_(GlobaleDaten::Arten().split(QLatin1Char(';')))
    {
    }

    QString Kategorie(const QString& nummer) { return kategorien_.Wert(nummer, &Hilfsroutinen::Nummer2Kategorie); }

    QString Ersteller(const QString& id) { return ersteller_.Wert(id, &Hilfsroutinen::GetErstellerText); }

    QString Art(qint64 art) const { return art >= 1 && art <= arten_.size() ? arten_.at(int(art - 1)) : QString(); }

    // A date as the list shows it; an unset date (none, or the no-date
    // value) is empty.
    QString Datum(const QVariant& wert) const
    {
        if (wert.isNull())
            return QString();
        if (wert.typeId() == QMetaType::QDateTime)
            return StringUtils::Date2Text(wert.toDateTime());
        const QString text = wert.toString();
        // A stored text of a year up to the no-date value's shows empty
        // whatever follows: most dates of a list are not reached yet.
        if (BisNichtDatum(text))
            return QString();
        QDate tag;
        QTime zeit;
        if (!fw::Connection::ParseDateTimeParts(text, tag, zeit))
            return QString();
        return StringUtils::Date2Text(tag, format_);
    }

private:
    // "yyyy-" with a year of 1715 or before.
    static bool BisNichtDatum(const QString& text)
    {
        if (text.size() < 5 || text.at(4) != QLatin1Char('-'))
            return false;
        int jahr = 0;
        for (int i = 0; i < 4; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            jahr = jahr * 10 + (c - u'0');
        }
        return jahr <= Hilfsroutinen::LetztesJahrOhneDatum;
    }

    int format_;
    QStringList arten_;
    Puffer kategorien_;
    Puffer ersteller_;
};

// The rows the list shows, found by their entry ID, so that a build can let
// a row that comes again unchanged share the shown one's texts
// (fw::ListBox::Rows): while it is read, the list holds the texts of its
// unchanged rows once. The rows come in the order they are shown unless the
// list is sorted: the row after the last one found is tried first, and only
// when it shows another entry do the IDs go into a table, once.
class Gezeigte {
public:
    explicit Gezeigte(const fw::ListBox& liste) : liste_(liste) {}

    // The row that shows the entry; -1 when none does.
    int Zeile(const QString& id)
    {
        if (naechste_ < liste_.ListCount() && liste_.CellText(naechste_, Projekte::IDSpalte) == id)
            return naechste_++;
        if (!tabelle_) {
            tabelle_.emplace();
            tabelle_->reserve(liste_.ListCount());
            for (int zeile = 0; zeile < liste_.ListCount(); ++zeile)
                tabelle_->insert(liste_.CellText(zeile, Projekte::IDSpalte), zeile);
        }
        const int zeile = tabelle_->value(id, -1);
        if (zeile >= 0)
            naechste_ = zeile + 1;
        return zeile;
    }

private:
    const fw::ListBox& liste_;
    int naechste_ = 0;
    std::optional<QHash<QString, int>> tabelle_;
};

// A category cell as a sort key: number texts (digits and "-" only, the
// empty text too) by their leading whole number, of any length; other texts
// by text. Numbers come before texts, so that every sort puts the rows in the
// same order.
struct KategorieSchluessel {
    bool zahl = false;
    int vorzeichen = 0; // -1, 0 or 1
    QString ziffern;    // the number's digits without leading zeros
    QString text;

    static KategorieSchluessel Aus(const QString& zelle);
    // Below 0, 0 or above 0, as a before, equal to or after b.
    static int Vergleiche(const KategorieSchluessel& a, const KategorieSchluessel& b);
};

constexpr int DatumErste = 7;
constexpr int DatumLetzte = 11;

KategorieSchluessel KategorieSchluessel::Aus(const QString& zelle)
{
    KategorieSchluessel s;
    if (!StringUtils::IstZahl(zelle)) {
        s.text = zelle;
        return s;
    }
    s.zahl = true;
    qsizetype i = 0;
    const bool minus = zelle.startsWith(QLatin1Char('-'));
    if (minus)
        i = 1;
    qsizetype ende = i;
    while (ende < zelle.size() && zelle.at(ende) != QLatin1Char('-'))
        ++ende;
    s.ziffern = zelle.mid(i, ende - i);
    while (s.ziffern.startsWith(QLatin1Char('0')))
        s.ziffern.remove(0, 1);
    s.vorzeichen = s.ziffern.isEmpty() ? 0 : (minus ? -1 : 1);
    return s;
}

int KategorieSchluessel::Vergleiche(const KategorieSchluessel& a, const KategorieSchluessel& b)
{
    if (a.zahl != b.zahl)
        return a.zahl ? -1 : 1;
    if (!a.zahl)
        return a.text.compare(b.text, Qt::CaseInsensitive);
    if (a.vorzeichen != b.vorzeichen)
        return a.vorzeichen < b.vorzeichen ? -1 : 1;
    int betrag = 0;
    if (a.ziffern.size() != b.ziffern.size())
        betrag = a.ziffern.size() < b.ziffern.size() ? -1 : 1;
    else
        betrag = a.ziffern.compare(b.ziffern);
    betrag = betrag < 0 ? -1 : (betrag > 0 ? 1 : 0);
    return a.vorzeichen < 0 ? -betrag : betrag;
}

} // namespace

Projekte::Dienste& Projekte::Hooks()
{
    static Dienste dienste;
    return dienste;
}

void Projekte::Aktualisiere()
{
    Fuelle([this] {
        ui_.InArbeit->show();
        SetzeKategorienTitel();
        ErstelleListe();
    });
}

void Projekte::Fuelle(const std::function<void()>& fuellen)
{
    try {
        fuellen();
    } catch (...) {
        NichtAktuell();
        throw;
    }
}

// A fill that broke off (no room for the temporary files its sort needs, the
// connection gone) leaves the list showing the rows it showed, with their
// selection and order, since they are read whole before the list changes
// (FuelleListe); after a change of the database it shows none, those being
// another database's. The wheel stops, and Update is offered again, as after a
// change of the filters, since the list no longer shows what they say. So it
// stays until a fill completes, also when the filters are changed and changed
// back meanwhile.
void Projekte::NichtAktuell()
{
    nichtAktuell_ = true;
    zeileVorher_.reset();
    ui_.InArbeit->hide();
    ui_.Aktualisieren->setEnabled(true);
    ui_.Hinweis->show();
    DimButtons();
}

void Projekte::SetzeKategorienTitel()
{
    if (!GlobaleDaten::VorEin)
        return;
    for (int ebene = 1; ebene <= 5; ++ebene)
        ui_.Hauptliste->SetHeading(ebene - 1, GlobaleDaten::VorEin->GetKategorienName(ebene));
}

void Projekte::ErstelleListe()
{
    Fuelle([this] { FuelleListe(); });
}

void Projekte::FuelleListe()
{
    Debug::SchreibeDebug(QStringLiteral("Projekte"));
    SetzeLetztWerte();
    nichtAktuell_ = false;
    DimAktualisiere();

    fw::ListBox* liste = ui_.Hauptliste;
    Textfilter& filter = textfilter_;
    filter.text = ui_.Filter->text();
    filter.art = ui_.FilterArt->ListIndex();
    filter.begriffe.clear();
    for (const QString& teil : filter.text.split(QLatin1Char(' '))) {
        const QString begriff = teil.trimmed();
        if (!begriff.isEmpty())
            filter.begriffe << begriff;
    }

    // The rows come one at a time and only those the word filter passes are
    // kept: a filtered build holds no more than it shows. They are read
    // whole before the list changes, so that a read that breaks off leaves
    // the list as it was; kept as the list keeps its rows, they then move in
    // without a copy, and those that come as they are shown share the shown
    // texts meanwhile. The columns are found by their place in the row set,
    // once, at the first row.
    struct Orte {
        int kategorie[5];
        int art, ersteller;
        int datum[5];
        int titel, text, id;
    };
    std::optional<Orte> sp;
    auto finde = [](const fw::RowSet& rs) {
        auto spalte = [&rs](const char* name) {
            for (int i = 0; i < rs.FieldCount(); ++i)
                if (rs.ColumnName(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return i;
            throw fw::DatabaseError(-1, QStringLiteral("Unknown column: %1").arg(QLatin1String(name)));
        };
        return Orte{{spalte("Kategorie1"), spalte("Kategorie2"), spalte("Kategorie3"), spalte("Kategorie4"),
                     spalte("Kategorie5")},
                    spalte("Art"),
                    spalte("Ersteller"),
                    {spalte("Erstellt"), spalte("Implementiert"), spalte("Dokumentiert"), spalte("Getestet"),
                     spalte("Freigegeben")},
                    spalte("Titel"),
                    spalte("Textfeld"),
                    spalte("ID")};
    };

    Nachschlag nachschlag;
    fw::ListBox::Rows zeilen(*liste);
    // A build mostly shows about as many rows as the one before.
    zeilen.Reserve(liste->ListCount());
    Gezeigte gezeigte(*liste);
    DBInterface::DBSelProjekteListe(Filterwerte(), [&](const fw::RowSet& rs) {
        if (!sp)
            sp = finde(rs);
        QStringList zellen;
        zellen.reserve(Spalten + 1);
        for (const int i : sp->kategorie)
            zellen << nachschlag.Kategorie(rs.Value(i).toString());
        zellen << nachschlag.Art(rs.Value(sp->art).toLongLong());
        zellen << nachschlag.Ersteller(rs.Value(sp->ersteller).toString());
        for (const int i : sp->datum)
            zellen << nachschlag.Datum(rs.Value(i));
        zellen << rs.Value(sp->titel).toString() << rs.Value(sp->text).toString();
        if (!IsAusgeben(zellen))
            return;
        const QString id = rs.Value(sp->id).toString();
        zellen << id;
        zeilen.Add(std::move(zellen), gezeigte.Zeile(id));
    });
    Debug::SchreibeDebug(QStringLiteral("Projekte Ende"));

    const int sortSpalte = liste->SortedColumn();
    // The entry selected (the first of several) is selected again wherever
    // it now stands, so that the next command acts on the entry the user
    // chose though others came or went above it. Where it is shown no more,
    // and after a change of the database, whose IDs name other entries, the
    // row at its place is.
    const std::optional<int> vorher = std::exchange(zeileVorher_, std::nullopt);
    const int zeile = vorher.value_or(liste->ListIndex());
    std::optional<QString> gewaehlt;
    if (!vorher && zeile >= 0)
        gewaehlt = liste->Cell(zeile, IDSpalte);
    liste->SetRows(std::move(zeilen));
    liste->setFont(DialogHilfsroutinen::ListenSchrift());
    liste->SetSortedColumn(sortSpalte);
    ui_.InArbeit->hide();
    int neu = gewaehlt ? ZeileVon(*gewaehlt, zeile) : -1;
    if (neu < 0)
        neu = zeile;
    if (neu >= 0 && neu < liste->ListCount())
        liste->SetListIndex(neu);
    DimButtons();
    ui_.Filter->setFocus();
}

// The database filters of the popups, once per build: a creator or a
// category by the tag of its row (empty for the empty row).
DBInterface::ProjektFilter Projekte::Filterwerte() const
{
    DBInterface::ProjektFilter filter;
    filter.art = ui_.Art->ListIndex();
    filter.ersteller = ui_.Ersteller->SelectedTag();
    filter.implementiert = ui_.Implementiert->ListIndex();
    filter.dokumentiert = ui_.Dokumentiert->ListIndex();
    filter.getestet = ui_.Getestet->ListIndex();
    filter.freigegeben = ui_.Freigegeben->ListIndex();
    for (int ebene = 1; ebene <= 5; ++ebene)
        filter.kategorien[std::size_t(ebene - 1)] = Kategorie(ebene)->SelectedTag();
    return filter;
}

bool Projekte::IsAusgeben(const QStringList& zellen) const
{
    const Textfilter& filter = textfilter_;
    if (filter.text.isEmpty())
        return true;
    switch (filter.art) {
    case 0: // or; blanks only find nothing
        for (const QString& begriff : filter.begriffe)
            if (IsAusgebenTeil(zellen, begriff))
                return true;
        return false;
    case 1: // and; blanks only refuse nothing
        for (const QString& begriff : filter.begriffe)
            if (!IsAusgebenTeil(zellen, begriff))
                return false;
        return true;
    case 2: // the text as typed, in one field
        return IsAusgebenTeil(zellen, filter.text);
    default:
        return false;
    }
}

bool Projekte::IsAusgebenTeil(const QStringList& zellen, const QString& begriff) const
{
    for (int i = 0; i < Spalten; ++i)
        if (zellen.at(i).contains(begriff, Qt::CaseInsensitive))
            return true;
    return false;
}

// Categories that are numbers by their number, dates by their day, the rest
// by the list's text order.
bool Projekte::Hauptliste_CompareRows(int zeile1, int zeile2, int spalte, int& ergebnis)
{
    const fw::ListBox* liste = ui_.Hauptliste;
    if (spalte >= 0 && spalte < 5) {
        ergebnis = KategorieSchluessel::Vergleiche(KategorieSchluessel::Aus(liste->Cell(zeile1, spalte)),
                                                   KategorieSchluessel::Aus(liste->Cell(zeile2, spalte)));
        return true;
    }
    if (spalte >= DatumErste && spalte <= DatumLetzte) {
        const qint64 a = qint64(ZeitUtils::Date2Seconds(liste->Cell(zeile1, spalte)));
        const qint64 b = qint64(ZeitUtils::Date2Seconds(liste->Cell(zeile2, spalte)));
        ergebnis = a < b ? -1 : (a > b ? 1 : 0);
        return true;
    }
    return false;
}

// The same order as one number per row, made once for all rows: the dates'
// seconds (an empty date is 0), the categories' ranks among their keys.
bool Projekte::Hauptliste_SortKeys(int spalte, std::vector<qint64>& schluessel)
{
    const fw::ListBox* liste = ui_.Hauptliste;
    const std::size_t zeilen = std::size_t(liste->ListCount());
    if (spalte >= DatumErste && spalte <= DatumLetzte) {
        schluessel.resize(zeilen);
        for (std::size_t z = 0; z < zeilen; ++z)
            schluessel[z] = qint64(ZeitUtils::Date2Seconds(liste->Cell(int(z), spalte)));
        return true;
    }
    if (spalte < 0 || spalte >= 5)
        return false;
    std::vector<KategorieSchluessel> werte(zeilen);
    for (std::size_t z = 0; z < zeilen; ++z)
        werte[z] = KategorieSchluessel::Aus(liste->Cell(int(z), spalte));
    std::vector<int> reihe(zeilen);
    std::iota(reihe.begin(), reihe.end(), 0);
    const auto vor = [&werte](int a, int b) {
        return KategorieSchluessel::Vergleiche(werte[std::size_t(a)], werte[std::size_t(b)]) < 0;
    };
    std::stable_sort(reihe.begin(), reihe.end(), vor);
    schluessel.resize(zeilen);
    qint64 rang = 0;
    for (std::size_t i = 0; i < reihe.size(); ++i) {
        if (i > 0 && vor(reihe[i - 1], reihe[i]))
            ++rang;
        schluessel[std::size_t(reihe[i])] = rang;
    }
    return true;
}

bool Projekte::Hauptliste_CellBackgroundPaint(QPainter& g, const QSize& groesse, int zeile, int)
{
    DialogHilfsroutinen::SchreibeListenHintergrund(g, groesse, zeile);
    return false;
}

void Projekte::SetzeLetztWerte()
{
    LetztArt = ui_.Art->ListIndex();
    LetztErsteller = ui_.Ersteller->ListIndex();
    LetztImplementiert = ui_.Implementiert->ListIndex();
    LetztDokumentiert = ui_.Dokumentiert->ListIndex();
    LetztGetestet = ui_.Getestet->ListIndex();
    LetztFreigegeben = ui_.Freigegeben->ListIndex();
    LetztFilter = ui_.Filter->text();
    LetztFilterArt = ui_.FilterArt->ListIndex();
    for (int i = 1; i <= 5; ++i)
        LetztKategorie[std::size_t(i)] = Kategorie(i)->ListIndex();
}

void Projekte::DimAktualisiere()
{
    bool anders = nichtAktuell_ || ui_.Art->ListIndex() != LetztArt || ui_.Ersteller->ListIndex() != LetztErsteller ||
                  ui_.Implementiert->ListIndex() != LetztImplementiert ||
                  ui_.Dokumentiert->ListIndex() != LetztDokumentiert || ui_.Getestet->ListIndex() != LetztGetestet ||
                  ui_.Freigegeben->ListIndex() != LetztFreigegeben ||
                  ui_.Filter->text().compare(LetztFilter, Qt::CaseInsensitive) != 0 ||
                  ui_.FilterArt->ListIndex() != LetztFilterArt;
    for (int i = 1; i <= 5 && !anders; ++i)
        anders = Kategorie(i)->ListIndex() != LetztKategorie[std::size_t(i)];
    if (anders && !ui_.Aktualisieren->isEnabled()) {
        ui_.Aktualisieren->setEnabled(true);
        ui_.Hauptliste->setEnabled(false);
        ui_.Hinweis->show();
        // The hint is on the screen before anything else runs.
        repaint();
    } else if (!anders && ui_.Aktualisieren->isEnabled()) {
        ui_.Aktualisieren->setEnabled(false);
        ui_.Hauptliste->setEnabled(true);
        ui_.Hinweis->hide();
    }
}

void Projekte::DimButtons()
{
    const int ausgewaehlt = ui_.Hauptliste->SelCount();
    ui_.Aendern->setEnabled(ausgewaehlt == 1);
    ui_.Loeschen->setEnabled(ausgewaehlt > 0);
    ui_.Kopieren->setEnabled(ausgewaehlt == 1);
    ui_.DatumSetzen->setEnabled(ausgewaehlt > 0);
    DialogHilfsroutinen::SetzeBevelDarkButton(ui_.DatumSetzen);
    Voreinstellungen* vorEin = GlobaleDaten::VorEin;
    const bool editorOffen = vorEin && (vorEin->IstOffen(QStringLiteral("ProjektAendern")) ||
                                        vorEin->IstOffen(QStringLiteral("ProjektEinfuegen")));
    if (editorOffen) {
        ui_.Aendern->setEnabled(false);
        ui_.Einfuegen->setEnabled(false);
        ui_.Kopieren->setEnabled(false);
        ui_.DatumSetzen->setEnabled(false);
        DialogHilfsroutinen::SetzeBevelDarkButton(ui_.DatumSetzen);
    } else {
        ui_.Einfuegen->setEnabled(true);
    }
}

QString Projekte::GetID(int zeile) const
{
    return ui_.Hauptliste->Cell(zeile, IDSpalte);
}

int Projekte::GetListAnzahl() const
{
    return ui_.Hauptliste->ListCount();
}

// Looked for first where it stood, where it mostly stays.
int Projekte::ZeileVon(const QString& id, int zuletzt) const
{
    const fw::ListBox& liste = *ui_.Hauptliste;
    if (zuletzt >= 0 && zuletzt < liste.ListCount() && liste.CellText(zuletzt, IDSpalte) == id)
        return zuletzt;
    for (int zeile = 0; zeile < liste.ListCount(); ++zeile)
        if (liste.CellText(zeile, IDSpalte) == id)
            return zeile;
    return -1;
}
