#pragma once

// The database of the synchronisation's fuzz targets: the program's own
// schema in a file in memory (FuzzProgramm.h), a few rows of each
// exchanged table, and a copy of them, so that every input starts from the
// same rows.

#include "FuzzProgramm.h"

#include "sync/Synchronisieren.h"

#include <QString>
#include <QStringList>

namespace syncfuzz {

inline const char* const Tabellen[] = {"Ersteller", "Kategorien", "Projekte", "Geloescht"};

inline void LegeDatenbankAn(const char* ziel)
{
    fw::Connection& db = fuzzprogramm::NeueDatenbank(ziel);
    for (const char* table : Tabellen)
        db.SQLExecute(QStringLiteral("delete from ") + QLatin1String(table));
    db.SQLExecute(QStringLiteral("insert into Ersteller (ID, Name, Geaendert) values ('1', 'A<B', '2024-03-05 "
                                 "10:00:00'), ('2', '', NULL)"));
    db.SQLExecute(QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert, Geaendert) values "
                                 "('3', '10000', '00000', 1, 'W', '2024-03-31 02:30:00'), ('4', '', '', NULL, NULL, "
                                 "'1715-01-01 00:00:00')"));
    db.SQLExecute(QStringLiteral("insert into Projekte (ID, Art, Ersteller, Erstellt, Implementiert, Geaendert, "
                                 "Kategorie1, Textfeld, Titel) values ('5', 2, '1', '2024-03-05 10:00:00', "
                                 "'1715-01-01 00:00:00', '2024-03-06 00:00:00', '10000', 'a\r\nb', 'T'), ('6', "
                                 "NULL, NULL, NULL, 'no date', NULL, NULL, NULL, NULL)"));
    db.SQLExecute(QStringLiteral("insert into Geloescht (ID, LoeschDatum, LoeschID, LoeschTabelle) values ('7', "
                                 "'2024-03-05 00:00:00', '9', 'Projekte')"));
    for (const char* table : Tabellen)
        db.SQLExecute(QStringLiteral("create table Kopie%1 as select * from %1").arg(QLatin1String(table)));
}

// The four tables' rows back as they were made, and the run state as at start.
inline void SetzeZurueck()
{
    Synchronisieren::Zuruecksetzen();
    for (const char* table : Tabellen) {
        GlobaleDaten::Datenbank->SQLExecute(QStringLiteral("delete from ") + QLatin1String(table));
        GlobaleDaten::Datenbank->SQLExecute(
            QStringLiteral("insert into %1 select * from Kopie%1").arg(QLatin1String(table)));
    }
}

// Every row of the four tables, as text, sorted. The deletion log's own IDs
// are left out: each recorded deletion gets a new record ID.
inline QStringList Inhalt()
{
    QStringList rows;
    for (const char* table : Tabellen) {
        const bool log = QLatin1String(table) == QLatin1String("Geloescht");
        fw::RowSet rs = GlobaleDaten::Datenbank->SQLSelect(QStringLiteral("select * from ") + QLatin1String(table));
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells{QLatin1String(table)};
            for (int i = 0; i < rs.FieldCount(); ++i)
                if (!log || rs.ColumnName(i).compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                    cells << rs.Value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
    }
    rows.sort();
    return rows;
}

} // namespace syncfuzz
