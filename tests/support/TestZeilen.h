#pragma once

// Rows of the entries, categories, creators, documents and deletion log
// tables as test fixtures and benchmarks fill a database: plain bound inserts
// of every column of the row type, so a fixture's rows never go through the
// program's own writes that a test examines.
//
// A value left empty (QVariant()) and a date-time without a date are stored
// as NULL, the same as leaving the column out: the tables have no defaults.
// Name what the test or the benchmark needs; the rest is NULL:
//
//   testzeilen::Schreibe(Db(), testzeilen::Eintrag{.id = "P1", .art = 1, .titel = "First"});
//
// Header-only, so that the benchmarks use it without the tests' library.

#include "platform/database/Database.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <array>

namespace testzeilen {

// The date the program writes for "not yet".
inline QDateTime KeinDatum()
{
    return QDateTime(QDate(1715, 1, 1), QTime(0, 0));
}

struct Ersteller {
    QVariant id{}, name{}, geaendert{}, eingearbeitet{};
};

struct Kategorie {
    QVariant id{}, nummer{}, motherNummer{}, ebene{}, wert{}, geaendert{}, eingearbeitet{};
};

// A row of Projekte; kategorie holds Kategorie1 to Kategorie5.
struct Eintrag {
    QVariant id{}, art{}, ersteller{}, erstellt{}, implementiert{}, dokumentiert{}, getestet{}, freigegeben{};
    std::array<QVariant, 5> kategorie{};
    QVariant titel{}, textfeld{}, textStyled{}, geaendert{}, eingearbeitet{};
};

struct Dokument {
    QVariant id{}, art{}, motherID{}, titel{}, url{}, dateiPfadAbs{}, dateiPfadShell{}, textfeld{}, textStyled{};
};

struct Geloescht {
    QVariant id{}, loeschDatum{}, loeschID{}, loeschTabelle{};
};

// A category path as an entry holds it: the levels after the path are
// empty texts, not NULL.
inline std::array<QVariant, 5> Pfad(const QStringList& ebenen)
{
    std::array<QVariant, 5> pfad;
    for (int i = 0; i < 5; ++i)
        pfad[i] = ebenen.value(i);
    return pfad;
}

namespace detail {

inline void Schreibe(fw::Connection& db, const char* tabelle,
                     std::initializer_list<std::pair<const char*, const QVariant*>> spalten)
{
    fw::DatabaseRecord r;
    for (const auto& [spalte, wert] : spalten)
        r.SetValue(QLatin1String(spalte), *wert);
    db.InsertRecord(QLatin1String(tabelle), r);
}

} // namespace detail

inline void Schreibe(fw::Connection& db, const Ersteller& e)
{
    detail::Schreibe(
        db, "Ersteller",
        {{"ID", &e.id}, {"Name", &e.name}, {"Geaendert", &e.geaendert}, {"Eingearbeitet", &e.eingearbeitet}});
}

inline void Schreibe(fw::Connection& db, const Kategorie& k)
{
    detail::Schreibe(db, "Kategorien",
                     {{"ID", &k.id},
                      {"Nummer", &k.nummer},
                      {"MotherNummer", &k.motherNummer},
                      {"Ebene", &k.ebene},
                      {"Wert", &k.wert},
                      {"Geaendert", &k.geaendert},
                      {"Eingearbeitet", &k.eingearbeitet}});
}

inline void Schreibe(fw::Connection& db, const Eintrag& e)
{
    detail::Schreibe(db, "Projekte",
                     {{"ID", &e.id},
                      {"Art", &e.art},
                      {"Ersteller", &e.ersteller},
                      {"Erstellt", &e.erstellt},
                      {"Implementiert", &e.implementiert},
                      {"Dokumentiert", &e.dokumentiert},
                      {"Getestet", &e.getestet},
                      {"Freigegeben", &e.freigegeben},
                      {"Kategorie1", &e.kategorie[0]},
                      {"Kategorie2", &e.kategorie[1]},
                      {"Kategorie3", &e.kategorie[2]},
                      {"Kategorie4", &e.kategorie[3]},
                      {"Kategorie5", &e.kategorie[4]},
                      {"Titel", &e.titel},
                      {"Textfeld", &e.textfeld},
                      {"TextStyled", &e.textStyled},
                      {"Geaendert", &e.geaendert},
                      {"Eingearbeitet", &e.eingearbeitet}});
}

inline void Schreibe(fw::Connection& db, const Dokument& d)
{
    detail::Schreibe(db, "Dokumente",
                     {{"ID", &d.id},
                      {"Art", &d.art},
                      {"MotherID", &d.motherID},
                      {"Titel", &d.titel},
                      {"URL", &d.url},
                      {"DateiPfadAbs", &d.dateiPfadAbs},
                      {"DateiPfadShell", &d.dateiPfadShell},
                      {"Textfeld", &d.textfeld},
                      {"TextStyled", &d.textStyled}});
}

inline void Schreibe(fw::Connection& db, const Geloescht& g)
{
    detail::Schreibe(db, "Geloescht",
                     {{"ID", &g.id},
                      {"LoeschDatum", &g.loeschDatum},
                      {"LoeschID", &g.loeschID},
                      {"LoeschTabelle", &g.loeschTabelle}});
}

// The columns the exchange carries, of each of its tables (the deletion log
// last): what a row brings back when it has gone out and come in again.
struct AustauschTabelle {
    const char* name;
    const char* spalten;
};
inline constexpr AustauschTabelle AustauschSpalten[] = {
    {"Ersteller", "ID, Name, Geaendert"},
    {"Kategorien", "ID, Nummer, MotherNummer, Ebene, Wert, Geaendert"},
    {"Projekte", "ID, Art, Ersteller, Erstellt, Implementiert, Dokumentiert, Getestet, Freigegeben, Kategorie1, "
                 "Kategorie2, Kategorie3, Kategorie4, Kategorie5, Textfeld, Titel, Geaendert"},
    {"Geloescht", "LoeschDatum, LoeschID, LoeschTabelle"},
};

} // namespace testzeilen
