// The rows of the four exchanged tables: what is sent, and how the peer's
// rows are applied. Part of namespace Synchronisieren.

#include "sync/Synchronisieren.h"

#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/WertText.h"
#include "platform/application/Clock.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"

#include "sync/SyncIntern.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace Synchronisieren {
namespace {

// How a column travels.
enum class Form {
    Schluessel, // the ID: as it is, but for the dialect's tags and references (intern::Maskiere), both ways
    Text,       // as stored out (but for the dialect's tags and references), un-escaped in
    Zahl,       // decimal digits out, the leading number (cut to a whole one) in
    Datum,      // the exchange date text
    Kategorie,  // "-undefined-" for the empty category
};

struct Spalte {
    QString name; // made once: a Get reads it for every row
    Form form;
};

// The columns in the order they travel; the first is the key.
const Spalte ErstellerSpalten[] = {{QStringLiteral("ID"), Form::Schluessel},
                                   {QStringLiteral("Name"), Form::Text},
                                   {QStringLiteral("Geaendert"), Form::Datum}};

const Spalte KategorienSpalten[] = {
    {QStringLiteral("ID"), Form::Schluessel},     {QStringLiteral("Nummer"), Form::Text},
    {QStringLiteral("MotherNummer"), Form::Text}, {QStringLiteral("Ebene"), Form::Zahl},
    {QStringLiteral("Wert"), Form::Text},         {QStringLiteral("Geaendert"), Form::Datum},
};

// The status dates in life-cycle order and the plain text before the title:
// not the order of the table's columns.
const Spalte ProjekteSpalten[] = {
    {QStringLiteral("ID"), Form::Schluessel},        {QStringLiteral("Art"), Form::Zahl},
    {QStringLiteral("Ersteller"), Form::Text},       {QStringLiteral("Erstellt"), Form::Datum},
    {QStringLiteral("Implementiert"), Form::Datum},  {QStringLiteral("Dokumentiert"), Form::Datum},
    {QStringLiteral("Getestet"), Form::Datum},       {QStringLiteral("Freigegeben"), Form::Datum},
    {QStringLiteral("Kategorie1"), Form::Kategorie}, {QStringLiteral("Kategorie2"), Form::Kategorie},
    {QStringLiteral("Kategorie3"), Form::Kategorie}, {QStringLiteral("Kategorie4"), Form::Kategorie},
    {QStringLiteral("Kategorie5"), Form::Kategorie}, {QStringLiteral("Textfeld"), Form::Text},
    {QStringLiteral("Titel"), Form::Text},           {QStringLiteral("Geaendert"), Form::Datum},
};

const Spalte GeloeschtSpalten[] = {{QStringLiteral("LoeschDatum"), Form::Datum},
                                   {QStringLiteral("LoeschID"), Form::Text},
                                   {QStringLiteral("LoeschTabelle"), Form::Text}};

using Zeilenfunktion = std::function<void(const fw::RowSet&)>;

// Hands every row of the row set to the function, in its order.
void Jede(fw::RowSet rs, const Zeilenfunktion& zeile)
{
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        zeile(rs);
    rs.Close();
}

struct Tabelle {
    const char* name;
    std::span<const Spalte> spalten;
    void (*alle)(const Zeilenfunktion& zeile);
    const char* antwort;
    bool ohneFormat; // the styled text is emptied: only the plain text travels
};

const Tabelle Ersteller{"Ersteller", ErstellerSpalten,
                        [](const Zeilenfunktion& zeile) { Jede(DBInterface::DBSelErsteller(), zeile); },
                        "<ZVX><SetErstellerOK></ZVX>", false};
const Tabelle Kategorien{"Kategorien", KategorienSpalten,
                         [](const Zeilenfunktion& zeile) { Jede(DBInterface::DBSelKategorien(), zeile); },
                         "<ZVX><SetKategorienOK></ZVX>", false};
const Tabelle Projekte{"Projekte", ProjekteSpalten,
                       // A whole table of entries is 100 MB and more: read
                       // one entry at a time, without the styled texts.
                       DBInterface::DBSelProjekteAbgleich, "<ZVX><SetProjekteOK></ZVX>", true};

const QString TrennerZeile = QString::fromLatin1(ZeilenTrenner);
const QString TrennerSpalte = QString::fromLatin1(SpaltenTrenner);

// ---------------------------------------------------------------- sending

// Which rows count as changed, decided with the run state as it is when the
// Get begins (nothing changes it while a Get runs).
class Auswahl {
public:
    Auswahl()
        : alle_(GlobalReset), basis_(intern::Sekunde(intern::Basiszeitpunkt(
                                  LetztAbgleich.isValid() ? LetztAbgleich : Hilfsroutinen::GetDatumUngueltig()))),
          stempel_(EingearbeitetDatum), tage_(GlobaleDaten::IstServerDB()), basisWand_(Wand(basis_)),
          stempelWand_(stempel_.isValid() ? Wand(stempel_) : std::nullopt)
    {
    }

    bool Gesendet(const fw::RowSet& rs) const
    {
        if (alle_)
            return true;
        QDate tag;
        QTime zeit;
        // A row without a change date is no change on either engine.
        if (!rs.WallClock(QStringLiteral("Geaendert"), tag, zeit) || !Hilfsroutinen::IstDatum(tag))
            return false;
        // Two days from the baseline and the run stamp on the wall clock,
        // no offset and no repeat of the clocks can change the order: the
        // digits decide, and no local time needs to be made (most rows).
        if (!tage_ && basisWand_) {
            const qint64 wand = intern::Wanduhrsekunden(tag, zeit);
            if (!stempelWand_ || std::abs(wand - *stempelWand_) > Spanne) {
                if (wand > *basisWand_ + Spanne)
                    return true;
                if (wand < *basisWand_ - Spanne)
                    return false;
            }
        }
        // A change dated in an hour the clocks repeat counts by its later
        // reading, and a baseline in such an hour from the hour's start
        // (intern::Basiszeitpunkt): a change made in the second pass after
        // an exchange in the first goes out.
        const QDateTime zeitpunkt = intern::Aenderungszeitpunkt(tag, zeit);
        // Change dates and the baseline hold whole seconds: a change saved
        // in the baseline's second may have been saved after it, so it
        // counts. A server database keeps days only: a change made later on
        // the baseline's day reads as that day's midnight, and comparing to
        // the second would lose it. Sending a row again is harmless (the last
        // write wins); losing a change is not.
        const bool nachher = tage_ ? zeitpunkt.date() >= basis_.date() : zeitpunkt >= basis_;
        return nachher && (!stempel_.isValid() || zeitpunkt != stempel_);
    }

private:
    static constexpr qint64 Spanne = 2 * 24 * 3600;

    // The local wall-clock time of a moment, in seconds.
    static std::optional<qint64> Wand(const QDateTime& zeitpunkt)
    {
        const QDateTime lokal = zeitpunkt.toLocalTime();
        if (!lokal.date().isValid())
            return std::nullopt;
        return intern::Wanduhrsekunden(lokal.date(), lokal.time());
    }

    bool alle_;
    QDateTime basis_;
    QDateTime stempel_;
    bool tage_;
    std::optional<qint64> basisWand_;
    std::optional<qint64> stempelWand_;
};

void Schreibe(QString& text, const fw::RowSet& rs, const Spalte& spalte)
{
    const QString& name = spalte.name;
    switch (spalte.form) {
    case Form::Schluessel:
        intern::Maskiere(text, rs.Text(name), intern::Wertform::Schluessel);
        break;
    case Form::Text:
        intern::Maskiere(text, rs.Text(name), intern::Wertform::Text);
        break;
    case Form::Zahl:
        text += QString::number(rs.Integer(name));
        break;
    case Form::Datum: {
        // Only the digits travel: no local date-time is made of them.
        QDate tag;
        QTime zeit;
        text += rs.WallClock(name, tag, zeit) ? intern::DatumText(tag, zeit) : QLatin1String(KeinDatum);
        break;
    }
    case Form::Kategorie:
        intern::Maskiere(text, Kategorie2SQLKategorie(rs.Text(name)), intern::Wertform::Schluessel);
        break;
    }
}

// The rows that pass the test, in the order they come, as row text. The
// text is appended to, never rebuilt: a whole table of entries is 100 MB and
// more.
template <typename Test>
QString Zeilen(void (*alle)(const Zeilenfunktion&), std::span<const Spalte> spalten, bool umschlag, Test gesendet)
{
    QString text;
    if (umschlag)
        text += QLatin1String(UmschlagAnfang);
    bool erste = true;
    alle([&](const fw::RowSet& rs) {
        if (!gesendet(rs))
            return;
        if (!erste)
            text += TrennerZeile;
        erste = false;
        for (size_t i = 0; i < spalten.size(); ++i) {
            if (i > 0)
                text += TrennerSpalte;
            Schreibe(text, rs, spalten[i]);
        }
    });
    if (umschlag)
        text += QLatin1String(UmschlagEnde);
    return text;
}

QString Hole(const Tabelle& tabelle, bool umschlag)
{
    const Auswahl auswahl;
    return Zeilen(tabelle.alle, tabelle.spalten, umschlag, [&](const fw::RowSet& rs) { return auswahl.Gesendet(rs); });
}

// ---------------------------------------------------------------- applying
// On UTF-8 text (see SyncIntern.h): a text column is bound as the bytes it
// came in, not copied, unless un-escaping changes it.

QList<QByteArrayView> Teile(QByteArrayView text, QByteArrayView trenner)
{
    QList<QByteArrayView> teile;
    qsizetype anfang = 0;
    for (intern::Fund fund = intern::FindeMarke(text, trenner); fund.pos >= 0;
         fund = intern::FindeMarke(text, trenner, anfang)) {
        teile << text.sliced(anfang, fund.pos - anfang);
        anfang = fund.pos + fund.laenge;
    }
    teile << text.sliced(anfang);
    return teile;
}

QString AlsText(QByteArrayView utf8)
{
    return QString::fromUtf8(utf8);
}

// The bytes where they stand, not copied.
QByteArray Roh(QByteArrayView utf8)
{
    return QByteArray::fromRawData(utf8.data(), utf8.size());
}

// The dates of one run of rows as the values they are stored from: the
// wall-clock digits that came, as the database keeps them
// (fw::Connection::DateTimeText), also for a time that the local clocks skip
// or repeat: it names the same time of day wherever it was written. No local
// date-time is made of them.
class Datumswerte {
public:
    QVariant Wert(QByteArrayView text)
    {
        QDate tag;
        QTime zeit;
        if (intern::Wanduhr(text, tag, zeit))
            return fw::Connection::DateTimeText(tag, zeit);
        if (!keinDatum_.isValid())
            keinDatum_ = Hilfsroutinen::GetDatumUngueltig();
        return keinDatum_;
    }

private:
    QVariant keinDatum_;
};

QVariant Wert(Form form, QByteArrayView text, Datumswerte& daten)
{
    switch (form) {
    case Form::Schluessel:
        return AlsText(intern::Demaskiere(Roh(text)));
    case Form::Text:
        return fw::Utf8TextValue(intern::DemaskiereText(Roh(text)));
    case Form::Zahl: {
        // Reading stops at the first character that no number holds: what
        // follows it is not decoded.
        const qsizetype ende =
            std::find_if(text.begin(), text.end(), [](char c) { return !std::strchr(" +-.0123456789eE", c) || !c; }) -
            text.begin();
        return WertText::Ganzzahl(QString::fromLatin1(text.first(ende)));
    }
    case Form::Datum:
        return daten.Wert(text);
    case Form::Kategorie:
        // The marker holds no letter that a character beyond ASCII matches.
        if (text.compare(KeineKategorie, Qt::CaseInsensitive) == 0)
            return QString();
        return fw::Utf8TextValue(intern::Demaskiere(Roh(text)));
    }
    return QVariant();
}

// A row of the peer's, cut into its columns, with its ID.
struct Gekommen {
    QString id;
    QList<QByteArrayView> spalten;
};

// The rows of the right column count with an ID, in the order they came.
std::vector<Gekommen> Gekommene(QByteArrayView zeilen, qsizetype anzahl)
{
    std::vector<Gekommen> gekommen;
    for (const QByteArrayView zeile : Teile(zeilen, ZeilenTrenner)) {
        QList<QByteArrayView> spalten = Teile(zeile, SpaltenTrenner);
        if (spalten.size() != anzahl || spalten[0].isEmpty())
            continue;
        gekommen.push_back({AlsText(intern::Demaskiere(Roh(spalten[0]))), std::move(spalten)});
    }
    return gekommen;
}

QStringList IDs(const std::vector<Gekommen>& gekommen)
{
    QStringList ids;
    ids.reserve(qsizetype(gekommen.size()));
    for (const Gekommen& zeile : gekommen)
        ids << zeile.id;
    return ids;
}

// A table's rows as they came, cut, and their IDs in the order of the row
// locks: made before the transaction, as cutting and ordering a large
// section is the program's own work, which the server would count as its
// transaction left idle.
struct Schnitt {
    std::vector<Gekommen> zeilen;
    DBInterface::Sperrliste folge;
};

Schnitt SchneideTabelle(const Tabelle& tabelle, QByteArrayView zeilen)
{
    Schnitt schnitt;
    schnitt.zeilen = Gekommene(zeilen, qsizetype(tabelle.spalten.size()));
    schnitt.folge = DBInterface::SperrlisteAus(IDs(schnitt.zeilen));
    return schnitt;
}

void WendeTabelle(const Tabelle& tabelle, const Schnitt& schnitt)
{
    if (schnitt.zeilen.empty())
        return;
    fw::Connection& db = intern::Datenbank();
    fw::Transaction transaktion(db);
    const QDateTime stempel = EingearbeitetDatum.isValid() ? EingearbeitetDatum : fw::Now();
    const qsizetype anzahl = qsizetype(tabelle.spalten.size());
    Datumswerte daten;
    // The stored rows are locked first, in the order of the row locks, and
    // written in the order they came: a table sent back reads as it came.
    QSet<QString> vorhanden = DBInterface::DBSperreVorhandene(QLatin1String(tabelle.name), schnitt.folge);
    for (const Gekommen& zeile : schnitt.zeilen) {
        const QList<QByteArrayView>& spalten = zeile.spalten;
        const QString& id = zeile.id;
        // Every value is decoded before anything of the row is written.
        QVariantList werte;
        for (qsizetype i = 1; i < anzahl; ++i)
            werte << Wert(tabelle.spalten[i].form, spalten[i], daten);

        auto fuelle = [&](auto&& setze) {
            for (qsizetype i = 1; i < anzahl; ++i)
                setze(tabelle.spalten[i].name, werte[i - 1]);
            setze(QStringLiteral("Eingearbeitet"), stempel);
            if (tabelle.ohneFormat)
                setze(QStringLiteral("TextStyled"), QStringLiteral(""));
        };
        fw::DatabaseRecord neu;
        neu.SetText(QStringLiteral("ID"), id);
        fuelle([&](const QString& name, const QVariant& wert) { neu.SetValue(name, wert); });
        // The stored row is written without being read first: inside the
        // transaction its texts would come back over the path, and the
        // server counts the time that takes as its transaction left idle.
        if (vorhanden.contains(id)) {
            db.UpdateRecord(QLatin1String(tabelle.name), neu, QStringLiteral("ID"));
        } else {
            db.InsertRecord(QLatin1String(tabelle.name), neu);
            vorhanden.insert(id);
        }
    }
    transaktion.Commit();
}

} // namespace

QString GetErsteller(bool umschlag)
{
    return Hole(Ersteller, umschlag);
}

QString GetKategorien(bool umschlag)
{
    return Hole(Kategorien, umschlag);
}

QString GetProjekte(bool umschlag)
{
    return Hole(Projekte, umschlag);
}

QString GetGeloescht(bool umschlag)
{
    // Chosen by the database on the deletion day alone: every deletion of the
    // baseline's day is sent again.
    auto alle = [](const Zeilenfunktion& zeile) {
        if (GlobalReset)
            Jede(DBInterface::DBSelGeloescht(), zeile);
        else
            Jede(DBInterface::DBSelGeloeschtDatum(LetztAbgleich.isValid() ? LetztAbgleich
                                                                          : Hilfsroutinen::GetDatumUngueltig()),
                 zeile);
    };
    return Zeilen(alle, GeloeschtSpalten, umschlag, [](const fw::RowSet&) { return true; });
}

QString intern::SetErsteller(QByteArrayView zeilen)
{
    return Wende(*Schneide(0, zeilen), 0);
}

QString intern::SetKategorien(QByteArrayView zeilen)
{
    return Wende(*Schneide(1, zeilen), 1);
}

QString intern::SetProjekte(QByteArrayView zeilen)
{
    return Wende(*Schneide(2, zeilen), 2);
}

bool intern::SpaltenStimmen(std::size_t abschnitt, QByteArrayView zeilen)
{
    const std::span<const Spalte> spalten[] = {ErstellerSpalten, KategorienSpalten, ProjekteSpalten, GeloeschtSpalten};
    static_assert(std::size(spalten) == std::size(AbschnittNamen));
    if (zeilen.isEmpty())
        return true;
    const QList<QByteArrayView> alle = Teile(zeilen, ZeilenTrenner);
    // An empty piece (a trailing "<Zeile>", or two in a row) holds no value:
    // skipping it loses nothing, as it always did.
    return std::all_of(alle.begin(), alle.end(), [&](QByteArrayView zeile) {
        return zeile.isEmpty() || Teile(zeile, SpaltenTrenner).size() == qsizetype(spalten[abschnitt].size());
    });
}

qsizetype intern::GeloeschtAnzahl(QByteArrayView zeilen)
{
    qsizetype anzahl = 0;
    for (const QByteArrayView zeile : Teile(zeilen, ZeilenTrenner))
        anzahl += Teile(zeile, SpaltenTrenner).size() == 3 ? 1 : 0;
    return anzahl;
}

namespace {

// An incoming deletion: the row's table and ID, and the deletion's time.
struct Loeschung {
    QDateTime datum;
    QString id;
    QString tabelle;
    int rang;
};

// The deletions of the rows of three columns, in the order they came.
std::vector<Loeschung> Loeschungen(QByteArrayView zeilen)
{
    std::vector<Loeschung> loeschungen;
    for (const QByteArrayView zeile : Teile(zeilen, ZeilenTrenner)) {
        const QList<QByteArrayView> spalten = Teile(zeile, SpaltenTrenner);
        if (spalten.size() != 3)
            continue;
        // The deletion's wall-clock digits, as an entry's dates keep theirs.
        QDate tag;
        QTime zeit;
        const QDateTime datum =
            intern::Wanduhr(spalten[0], tag, zeit) ? QDateTime(tag, zeit) : Hilfsroutinen::GetDatumUngueltig();
        const QString tabelle = AlsText(intern::DemaskiereText(Roh(spalten[2])));
        loeschungen.push_back(
            {datum, AlsText(intern::DemaskiereText(Roh(spalten[1]))), tabelle, DBInterface::SperrRang(tabelle)});
    }
    return loeschungen;
}

// The IDs of the program's tables that the deletions name, table by table.
void GeloeschteIDs(const std::vector<Loeschung>& loeschungen, QStringList (&ids)[3])
{
    for (const Loeschung& l : loeschungen) {
        if (l.rang < 3)
            ids[l.rang] << l.id;
    }
}

const Tabelle* const Gesperrte[3] = {&Ersteller, &Kategorien, &Projekte};

// The deletions as they came, and the stored rows they name in the order of
// the row locks, table by table; cut before the transaction, as a Schnitt.
struct Loeschschnitt {
    std::vector<Loeschung> loeschungen;
    DBInterface::Sperrliste folge[3];
};

Loeschschnitt SchneideLoeschungen(QByteArrayView zeilen)
{
    Loeschschnitt schnitt;
    schnitt.loeschungen = Loeschungen(zeilen);
    QStringList ids[3];
    GeloeschteIDs(schnitt.loeschungen, ids);
    for (int t = 0; t < 3; ++t)
        schnitt.folge[t] = DBInterface::SperrlisteAus(ids[t]);
    return schnitt;
}

void Loesche(const Loeschschnitt& schnitt)
{
    if (schnitt.loeschungen.empty())
        return;
    // All or nothing: a deletion logged but not done (or done but not
    // logged) would never reach the other side again.
    fw::Transaction transaktion(intern::Datenbank());
    for (int t = 0; t < 3; ++t)
        DBInterface::DBSperreZeilen(QLatin1String(Gesperrte[t]->name), schnitt.folge[t]);
    for (const Loeschung& loeschung : schnitt.loeschungen) {
        const QString& id = loeschung.id;
        const QString& tabelle = loeschung.tabelle;
        const QDateTime& datum = loeschung.datum;
        // A row deleted here meanwhile (by this installation or another one)
        // has its row in the log already; the deletion of a table the
        // program does not know is logged as it came.
        qint64 geloescht = 1;
        if (tabelle.compare(QLatin1String("Ersteller"), Qt::CaseInsensitive) == 0)
            geloescht = DBInterface::DBDelErsteller(id);
        else if (tabelle.compare(QLatin1String("Kategorien"), Qt::CaseInsensitive) == 0)
            geloescht = DBInterface::DBDelKategorien(id);
        else if (tabelle.compare(QLatin1String("Projekte"), Qt::CaseInsensitive) == 0)
            geloescht = DBInterface::DBDelProjekteID(id);
        if (geloescht > 0)
            Hilfsroutinen::SetzeGeloescht(tabelle, id, datum);
    }
    transaktion.Commit();
}

} // namespace

struct intern::Geschnitten {
    Schnitt tabellen[3];
    Loeschschnitt geloescht;
    // Every stored row that the four sections name, table by table.
    DBInterface::Sperrliste alle[3];
};

std::shared_ptr<const intern::Geschnitten> intern::Schneide(QByteArrayView ersteller, QByteArrayView kategorien,
                                                            QByteArrayView projekte, QByteArrayView geloescht)
{
    auto geschnitten = std::make_shared<Geschnitten>();
    const QByteArrayView abschnitte[3] = {ersteller, kategorien, projekte};
    for (int t = 0; t < 3; ++t)
        geschnitten->tabellen[t] = SchneideTabelle(*Gesperrte[t], abschnitte[t]);
    geschnitten->geloescht = SchneideLoeschungen(geloescht);
    // A table that only its own section or only the deletions name has
    // its list made already.
    for (int t = 0; t < 3; ++t) {
        const DBInterface::Sperrliste& eigene = geschnitten->tabellen[t].folge;
        const DBInterface::Sperrliste& geloeschte = geschnitten->geloescht.folge[t];
        geschnitten->alle[t] = geloeschte.ids.isEmpty() ? eigene
                               : eigene.ids.isEmpty()   ? geloeschte
                                                        : DBInterface::SperrlisteAus(eigene.ids + geloeschte.ids);
    }
    return geschnitten;
}

std::shared_ptr<const intern::Geschnitten> intern::Schneide(std::size_t abschnitt, QByteArrayView zeilen)
{
    QByteArrayView abschnitte[4];
    abschnitte[abschnitt] = zeilen;
    return Schneide(abschnitte[0], abschnitte[1], abschnitte[2], abschnitte[3]);
}

void intern::SperreZeilen(const Geschnitten& geschnitten)
{
    for (int t = 0; t < 3; ++t)
        DBInterface::DBSperreZeilen(QLatin1String(Gesperrte[t]->name), geschnitten.alle[t]);
}

QString intern::Wende(const Geschnitten& geschnitten, std::size_t abschnitt)
{
    if (abschnitt < 3) {
        WendeTabelle(*Gesperrte[abschnitt], geschnitten.tabellen[abschnitt]);
        return QLatin1String(Gesperrte[abschnitt]->antwort);
    }
    Loesche(geschnitten.geloescht);
    return QStringLiteral("<ZVX><SetGeloeschtOK></ZVX>");
}

QString intern::SetGeloescht(QByteArrayView zeilen)
{
    // The deletion log's IDs before the transaction: the lock on the IDs is
    // not held while the rows are deleted. Inside the dispatcher's unit of
    // work or an import of an exchange file they come from its own reserve.
    std::optional<Hilfsroutinen::IDVorrat> vorrat;
    if (!zeilen.isEmpty())
        vorrat.emplace(GeloeschtAnzahl(zeilen));
    return Wende(*Schneide(3, zeilen), 3);
}

void BereinigeGeloescht()
{
    DBInterface::DBDelGeloeschtVor(Hilfsroutinen::GetDatumHeute().date().addYears(-1));
}

} // namespace Synchronisieren
