#pragma once

// The main list as a plain program builds it from the database file: a
// sqlite3 join of the entries with their creator and their five category
// rows in the list's order, each entry as the fourteen texts the list shows
// (the type's name, the dates as the list shows them in date format 0, an
// unset date empty) and its ID, held in memory. And the check that the
// program's main list shows the same.

#include "Umgebung.h"

#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"
#include "platform/controls/ListBox.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace schlichteliste {

// The date as the list shows it in format 0, from the stored text.
inline QString DatumText(const unsigned char* text)
{
    if (!text || std::strlen(reinterpret_cast<const char*>(text)) < 10)
        return QString();
    const int jahr = std::atoi(reinterpret_cast<const char*>(text));
    if (jahr <= 1715)
        return QString();
    const char* t = reinterpret_cast<const char*>(text);
    const char d[] = {t[8], t[9], '.', t[5], t[6], '.', t[0], t[1], t[2], t[3]};
    return QString::fromLatin1(d, 10);
}

// Every entry, or with begriffe only those whose texts hold every term
// (the list's word filter "And", without regard to case): the fourteen
// texts, then the ID.
inline std::vector<QStringList> Zeilen(sqlite3* db, const QStringList& begriffe = {})
{
    static const char* const sql =
        "select p.ID, p.Art, e.Name, p.Erstellt, p.Implementiert, p.Dokumentiert, p.Getestet, "
        "p.Freigegeben, k1.Wert, k2.Wert, k3.Wert, k4.Wert, k5.Wert, p.Titel, p.Textfeld "
        "from Projekte p left join Ersteller e on e.ID = p.Ersteller "
        "left join Kategorien k1 on k1.Nummer = p.Kategorie1 "
        "left join Kategorien k2 on k2.Nummer = p.Kategorie2 "
        "left join Kategorien k3 on k3.Nummer = p.Kategorie3 "
        "left join Kategorien k4 on k4.Nummer = p.Kategorie4 "
        "left join Kategorien k5 on k5.Nummer = p.Kategorie5 order by p.Erstellt";
    const QStringList arten = GlobaleDaten::Arten().split(QLatin1Char(';'));
    const auto text = [](sqlite3_stmt* s, int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    };
    std::vector<QStringList> zeilen;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList z;
        z.reserve(15);
        for (int k = 8; k <= 12; ++k)
            z << text(stmt, k);
        z << arten.value(sqlite3_column_int(stmt, 1) - 1) << text(stmt, 2);
        for (int d = 3; d <= 7; ++d)
            z << DatumText(sqlite3_column_text(stmt, d));
        z << text(stmt, 13) << text(stmt, 14);
        const auto haelt = [&](const QString& b) {
            return std::any_of(z.cbegin(), z.cend(),
                               [&](const QString& c) { return c.contains(b, Qt::CaseInsensitive); });
        };
        if (!std::all_of(begriffe.cbegin(), begriffe.cend(), haelt))
            continue;
        z << text(stmt, 0);
        zeilen.push_back(std::move(z));
    }
    sqlite3_finalize(stmt);
    return zeilen;
}

// Ends the benchmark unless the main list shows exactly these rows, cell by
// cell with their IDs. Entries created at the same moment may stand in
// either order, so rows are matched by their IDs.
inline void Vergleiche(const Projekte& fenster, const std::vector<QStringList>& zeilen)
{
    const int anzahl = fenster.GetListAnzahl();
    if (anzahl != int(zeilen.size()))
        benchumgebung::Fail(
            QStringLiteral("the main list shows %1 rows, the plain loop holds %2").arg(anzahl).arg(zeilen.size()));
    QHash<QString, const QStringList*> nachID;
    for (const QStringList& z : zeilen)
        nachID.insert(z.last(), &z);
    const fw::ListBox& liste = *fenster.Hauptliste();
    for (int r = 0; r < anzahl; ++r) {
        const QStringList* z = nachID.value(fenster.GetID(r));
        if (!z)
            benchumgebung::Fail(QStringLiteral("row %1 of the main list is no row of the plain loop").arg(r));
        for (int c = 0; c < 14; ++c)
            if (liste.Cell(r, c) != z->at(c))
                benchumgebung::Fail(
                    QStringLiteral("row %1, column %2: the main list shows \"%3\", the plain loop \"%4\"")
                        .arg(r)
                        .arg(c)
                        .arg(liste.Cell(r, c).left(60), z->at(c).left(60)));
    }
}

} // namespace schlichteliste
