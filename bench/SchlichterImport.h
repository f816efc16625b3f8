#pragma once

// The import of preview rows as a plain program does it, for the import
// benchmarks' baselines: the same checks and conversions as the program's
// (the category path under "Top", the type name without regard to case, the
// creator by name, day.month.year dates, the lengths of title and text),
// with the category tree, the creators and the type names read once into
// hash tables instead of the program's cached lookups, and every row bound
// to one prepared insert into the entries table. Rows are UTF-8, a text per
// preview column.

#include "foundation/GlobaleDaten.h"
#include "platform/Clock.h"
#include "platform/Database.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace schlicht {

using Zellen = std::array<QByteArray, 14>;

// The columns of the entries table in their order, as one stored row.
using Gespeichert = std::array<QByteArray, 18>;

class Tabellen {
public:
    // arten: the type names, ";"-separated (GlobaleDaten::Arten).
    Tabellen(sqlite3* db, const QString& arten)
    {
        for (const QString& art : arten.split(QLatin1Char(';')))
            arten_ << art.toUtf8();
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "select Nummer, MotherNummer, Ebene, Wert from Kategorien", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const std::string wert(Spalte(s, 3));
            Kind& kind = kinder_[std::string(Spalte(s, 1))][wert];
            if (kind.anzahl++ == 0)
                kind.nummer = Spalte(s, 0);
            const qint64 ebene = sqlite3_column_int64(s, 2);
            if (ebene >= 1 && ebene <= 5)
                ebenen_[size_t(ebene)].insert(wert);
        }
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, "select ID, Name from Ersteller", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            Kind& ersteller = ersteller_[std::string(Spalte(s, 1))];
            if (ersteller.anzahl++ == 0)
                ersteller.nummer = Spalte(s, 0);
        }
        sqlite3_finalize(s);
    }

    // Whether every check passes the row, as the preview asks.
    bool Pruefe(const Zellen& z) const { return Zeile(z, {}, {}, nullptr); }

    // The row as stored under the ID, changed at jetzt, into g (when given);
    // false when a check refuses a cell.
    bool Zeile(const Zellen& z, const QByteArray& id, const QByteArray& jetzt, Gespeichert* g) const
    {
        static const QByteArray Top("Top"), KeinDatum("1715-01-01 00:00:00"), Leer("");
        const QByteArray* mutter = &Top;
        for (int k = 0; k < 5; ++k) {
            const std::string_view wert = Sicht(z[size_t(k)]);
            if (wert.empty()) {
                if (g)
                    (*g)[size_t(10 + k)] = Top;
                continue;
            }
            const auto unter = kinder_.find(Sicht(*mutter));
            if (!ebenen_[size_t(k + 1)].contains(wert) || unter == kinder_.end())
                return false;
            const auto kind = unter->second.find(wert);
            if (kind == unter->second.end() || kind->second.anzahl != 1)
                return false;
            mutter = &kind->second.nummer;
            if (g)
                (*g)[size_t(10 + k)] = *mutter;
        }
        int art = 0;
        for (int i = 0; i < arten_.size() && !art; ++i)
            art = qstricmp(arten_[i].constData(), z[5].constData()) == 0 ? i + 1 : 0;
        const auto ersteller = ersteller_.find(Sicht(z[6]));
        bool ok = art > 0 && ersteller != ersteller_.end();
        // Created, implemented, documented, tested, released: the preview's
        // order; the table's is another.
        static const int Ziel[5] = {4, 5, 6, 9, 7};
        for (int i = 0; i < 5; ++i) {
            const QByteArray& datum = z[size_t(7 + i)];
            QByteArray* gespeichert = g ? &(*g)[size_t(Ziel[i])] : nullptr;
            if (!datum.isEmpty())
                ok = Datum(datum, gespeichert) && ok;
            else if (gespeichert)
                *gespeichert = KeinDatum;
        }
        ok = ok && Zeichen(z[12]) <= 250 && Zeichen(z[13]) <= 1000;
        if (ok && g) {
            Gespeichert& s = *g;
            s[0] = id;
            s[1] = QByteArray::number(art);
            s[2] = KeinDatum;
            s[3] = ersteller->second.anzahl == 1 ? ersteller->second.nummer : Leer;
            s[8] = jetzt;
            s[15] = z[13];
            s[16] = Leer;
            s[17] = z[12];
        }
        return ok;
    }

private:
    struct Kind {
        int anzahl = 0;
        QByteArray nummer;
    };

    // Hash tables of texts that a lookup finds without making a key.
    struct Streuung {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    template <typename Wert> using Tabelle = std::unordered_map<std::string, Wert, Streuung, std::equal_to<>>;
    using Menge = std::unordered_set<std::string, Streuung, std::equal_to<>>;

    static std::string_view Sicht(const QByteArray& text) { return {text.constData(), size_t(text.size())}; }

    static QByteArray Spalte(sqlite3_stmt* s, int i)
    {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    }

    // Characters, not bytes: UTF-8 continuation bytes do not count.
    static qsizetype Zeichen(const QByteArray& text)
    {
        qsizetype n = 0;
        for (const char c : text)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    }

    // A day.month.year date, and its stored text (when asked).
    static bool Datum(const QByteArray& text, QByteArray* gespeichert)
    {
        int teil[3] = {0, 0, 0};
        int n = 0, ziffern = 0;
        for (const char c : text) {
            if (c == '.' && ziffern > 0 && n < 2) {
                ++n;
                ziffern = 0;
            } else if (c >= '0' && c <= '9' && ziffern < 4) {
                teil[n] = teil[n] * 10 + (c - '0');
                ++ziffern;
            } else {
                return false;
            }
        }
        static const int Tage[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const int tag = teil[0], monat = teil[1], jahr = teil[2];
        if (n != 2 || ziffern != 4 || monat < 1 || monat > 12 || tag < 1 ||
            tag > Tage[monat - 1] + (monat == 2 && jahr % 4 == 0))
            return false;
        if (gespeichert) {
            char t[24];
            std::snprintf(t, sizeof t, "%04d-%02d-%02d 00:00:00", jahr, monat, tag);
            *gespeichert = QByteArray(t, 19);
        }
        return true;
    }

    QList<QByteArray> arten_;
    Tabelle<Tabelle<Kind>> kinder_; // by mother, then value
    std::array<Menge, 6> ebenen_;   // the values of each level
    Tabelle<Kind> ersteller_;       // by name
};

// Inserts the rows, numbered from ersteID on, into the entries table of db
// in one transaction, with the category tree, the creators and the type
// names read first and the program's "now" as their change date; false, with
// nothing stored, when a check refuses a row.
inline bool Importiere(sqlite3* db, const std::vector<Zellen>& zeilen, qint64 ersteID)
{
    const Tabellen tabellen(db, GlobaleDaten::Arten());
    const QByteArray jetzt = fw::Connection::DateTimeText(fw::Now()).toUtf8();
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "insert into Projekte values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &stmt, nullptr);
    Gespeichert g;
    bool ok = true;
    for (size_t r = 0; ok && r < zeilen.size(); ++r) {
        ok = tabellen.Zeile(zeilen[r], QByteArray::number(ersteID + qint64(r)), jetzt, &g);
        for (int i = 0; ok && i < 18; ++i)
            sqlite3_bind_text(stmt, i + 1, g[size_t(i)].constData(), int(g[size_t(i)].size()), SQLITE_STATIC);
        ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, ok ? "commit" : "rollback", nullptr, nullptr, nullptr);
    return ok;
}

} // namespace schlicht
