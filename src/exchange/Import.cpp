#include "exchange/Import.h"

#include "db/DBInterface.h"
#include "db/Festschreibung.h"
#include "db/HilfsroutinenDB.h"
#include "db/UniqueID.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "platform/files/SystemCause.h"
#include "platform/text/Texts.h"

#include <QStringBuilder>

#include <array>
#include <optional>
#include <unordered_map>

namespace {

const QString Top = QStringLiteral("Top");

constexpr int TitelSpalte = 12;
constexpr int TextSpalte = 13;
constexpr int TypSpalte = 5;
constexpr int ErstellerSpalte = 6;
constexpr int ErsteDatumSpalte = 7;
constexpr int Ebenen = 5;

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

    // The Nummer of the one category with this value under the mother;
    // nullptr when there is no such category or more than one. The Nummer
    // stays in the lookup's tables for the whole run, so that the checks walk
    // every row's path without copying it at each level. first: the Nummer
    // of the first row whatever the count (the import's reading).
    const QString* Kind(const QString& wert, const QString& mother, QString* first = nullptr)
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
            return nullptr;
        return &it->second.erste;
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

std::uint32_t Bit(int spalte)
{
    return std::uint32_t(1) << spalte;
}

// The invalid level's bit, or 0 when the path leads down the tree.
std::uint32_t PruefeKategorie(const Import::Zeilen& zeilen, int r, Nachschlagen& n, QString& ablage)
{
    const QString* mother = &Top;
    for (int k = 1; k <= Ebenen; ++k) {
        const QString& v = zeilen.Lies(r, k - 1, ablage);
        if (v.isEmpty())
            continue;
        const QString* kind = n.WertAufEbene(v, k) ? n.Kind(v, *mother) : nullptr;
        if (!kind)
            return Bit(k - 1);
        mother = kind;
    }
    return 0;
}

bool DatumGueltig(const QString& text, Nachschlagen& n)
{
    return text.isEmpty() || n.Datum(text);
}

// Characters as the user sees them, not UTF-16 units: a surrogate pair is
// one character, a lone surrogate one as well.
bool TextPasst(const QString& zelle, qsizetype maximum)
{
    const QString text = StringUtils::TextEncode(zelle);
    qsizetype n = text.size();
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
            --n, ++i;
    }
    return n <= maximum;
}

// The invalid cells of a row; every check runs, so that each of them is found.
std::uint32_t PruefeZeile(const Import::Zeilen& zeilen, int r, Nachschlagen& n)
{
    // Each cell is done with before the next is read.
    QString ablage;
    std::uint32_t marken = PruefeKategorie(zeilen, r, n, ablage);
    if (n.ArtNummer(zeilen.Lies(r, TypSpalte, ablage)) == 0)
        marken |= Bit(TypSpalte);
    if (!n.ErstellerDa(zeilen.Lies(r, ErstellerSpalte, ablage)))
        marken |= Bit(ErstellerSpalte);
    for (int c = ErsteDatumSpalte; c < ErsteDatumSpalte + 5; ++c) {
        if (!DatumGueltig(zeilen.Lies(r, c, ablage), n))
            marken |= Bit(c);
    }
    if (!TextPasst(zeilen.Lies(r, TitelSpalte, ablage), 250))
        marken |= Bit(TitelSpalte);
    if (!TextPasst(zeilen.Lies(r, TextSpalte, ablage), 1000))
        marken |= Bit(TextSpalte);
    return marken;
}

// ---- the import of rows

// The category path of a row: the Nummer of each level's category under the
// one above it, "Top" for an empty level.
void ImportiereKategorie(DBInterface::NeuesProjekt& p, const Import::Zeilen& zeilen, int r, Nachschlagen& n)
{
    QString mother = Top;
    for (int k = 0; k < Ebenen; ++k) {
        const QString v = zeilen.Zelle(r, k);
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

using Stand = Festschreibung::Stand;

} // namespace

namespace Import {

ZOLVO_TEXT(Import, ResImportiere, "Importing data...")
ZOLVO_TEXT(Import, ResVorschau, "Create Preview...")
ZOLVO_TEXT(Import, ResImportFehler,
           "The import was undone\r\r"
           "Row ^1 of the preview (^2) could not be stored, so no row was imported. "
           "Please correct the row or cancel the import.\r\r^3")
ZOLVO_TEXT(Import, ResImportFehlerAlle,
           "The import was undone\r\r"
           "The rows of the preview could not be stored, so no row was imported. "
           "Please try again or cancel the import.\r\r^1")
ZOLVO_TEXT(Import, ResImportGespeichert,
           "The import is stored\r\r"
           "The connection to the server broke while the import was being completed, but the server had stored "
           "it: all ^1 rows of the preview are imported. Do not import them again.\r\r^2")
ZOLVO_TEXT(Import, ResImportUnbekannt,
           "The import may be stored\r\r"
           "The connection to the server broke while the import was being completed, and the server could not be "
           "asked afterwards whether it had stored the ^1 rows of the preview. Before you import them again, "
           "look in the main list whether they are there once the server can be reached.\r\r^2")

bool FuerProjekte(const QString& tabelle)
{
    return tabelle.compare(QLatin1String("Projekte"), Qt::CaseInsensitive) == 0;
}

Pruefung Teste(const Zeilen& zeilen)
{
    Nachschlagen n;
    Pruefung pruefung;
    const int anzahl = zeilen.Anzahl();
    for (int r = 0; r < anzahl; ++r) {
        if (const std::uint32_t marken = PruefeZeile(zeilen, r, n))
            pruefung.marken.push_back({r, marken});
    }
    return pruefung;
}

std::optional<Fehlschlag> Importiere(const Zeilen& zeilen, const std::function<void()>& nachZeile)
{
    // Nothing else may write while the transaction is open and the event
    // loop runs: the flag holds off the sync server.
    DatenbankBeschaeftigt beschaeftigt;
    const int anzahl = zeilen.Anzahl();
    int r = -1;
    const auto arbeit = [&] {
        // A run again after a deadlock looks everything up anew.
        Nachschlagen n;
        const QStringList ids = Hilfsroutinen::GetUniqueIDs(anzahl);
        const QString ungueltig = fw::Connection::DateTimeText(Hilfsroutinen::GetDatumUngueltig());
        Jetzt jetzt;
        for (r = 0; r < anzahl; ++r) {
            DBInterface::NeuesProjekt p;
            p.id = ids[r];
            ImportiereKategorie(p, zeilen, r, n);
            const qint64 art = n.ArtNummer(zeilen.Zelle(r, TypSpalte));
            p.art = art > 0 ? art : 1;
            p.ersteller = n.ErstellerID(zeilen.Zelle(r, ErstellerSpalte));
            for (int i = 0; i < 5; ++i) {
                const QString t = zeilen.Zelle(r, ErsteDatumSpalte + i);
                p.daten[i] = t.isEmpty() ? ungueltig : n.DatumText(t, ungueltig);
            }
            p.titel = zeilen.Zelle(r, TitelSpalte);
            p.textfeld = zeilen.Zelle(r, TextSpalte);
            p.geaendert = jetzt.Text();
            p.eingearbeitet = ungueltig;
            DBInterface::DBInsProjekt(p);
            if (nachZeile)
                nachZeile();
        }
        r = -1; // a failed commit belongs to no row
    };
    // The IDs of all rows are taken ahead, in one step: on a server the lock
    // on the counter is then held for that step, not for the whole import,
    // and other installations' IDs do not wait for the import.
    const Festschreibung::Ausgang ausgang = Festschreibung::Arbeitseinheit(DBInterface::Datenbank(), arbeit, anzahl);
    if (!ausgang.fehler)
        return std::nullopt;
    // Leaving the transaction's scope has undone every row. The log keeps
    // the error, and a database file another program holds ends this one,
    // as after every failed write.
    const fw::DatabaseError& e = *ausgang.fehler;
    Debug::DBErrorDebug(e);
    // Neither a broken connection nor a full disk is a fault of the row it
    // met: no row is named.
    if (e.ConnectionLost()) {
        // Stored, the server was reached again: the system's words say what
        // broke. Otherwise the connection is named with them.
        return Fehlschlag{-1, ausgang.stand == Stand::Gespeichert ? fw::LostConnectionCause(e) : Debug::Ursache(e),
                          ausgang.stand, anzahl};
    }
    if (const QString platz = fw::NoRoomCause(e); !platz.isEmpty())
        return Fehlschlag{-1, platz};
    // Nor is another installation that held what the import needed.
    if (e.LockWaitRanOut() || e.LostToConflict())
        return Fehlschlag{-1, Debug::Ursache(e)};
    return Fehlschlag{r, e.Message()};
}

QString Fehlschlag::Text(const QString& herkunft) const
{
    if (stand != Stand::Rueckgaengig) {
        const QString text = stand == Stand::Gespeichert ? ResImportGespeichert() : ResImportUnbekannt();
        return StringUtils::ErsetzeText(text, QString::number(zeilen)).replace(QStringLiteral("^2"), meldung);
    }
    if (zeile < 0) {
        // Every row was written and the commit failed: no row is to blame.
        QString text = ResImportFehlerAlle();
        return text.replace(QStringLiteral("^1"), meldung);
    }
    QString text = StringUtils::ErsetzeText(ResImportFehler(), QString::number(zeile + 1));
    return text.replace(QStringLiteral("^2"), herkunft.isEmpty() ? QStringLiteral("-") : herkunft)
        .replace(QStringLiteral("^3"), meldung);
}

HerkunftMuster::HerkunftMuster(const QString& muster)
{
    const qsizetype platz = muster.indexOf(QStringLiteral("^1"));
    nummer_ = platz >= 0;
    vor_ = nummer_ ? muster.left(platz) : muster;
    if (nummer_)
        nach_ = muster.mid(platz + 2);
}

QString HerkunftMuster::Text(qint64 nummer) const
{
    if (!nummer_)
        return vor_;
    return vor_ % QString::number(nummer) % nach_;
}

} // namespace Import
