#pragma once

// The import of preview rows as a plain program does it, for the import
// benchmarks' baselines.
//
// The rows are held as the preview's list holds them: a text per column,
// each distinct text of a column made once (decoded from the source's bytes
// where the source is a file) and shared by every cell that holds it
// (Vorrat). Making every cell anew would cost the baseline more than the
// preview pays and flatter the program.
//
// The checks and conversions are the program's (the category path under
// "Top", the type name without regard to case, the creator by name,
// day.month.year dates, the lengths of title and text), with the category
// tree, the creators and the type names read once into hash tables instead
// of the program's cached lookups. OK's road runs the same two passes as the
// program's: every row checked, then every row bound to one prepared insert
// into the entries table, in one transaction.

#include "foundation/GlobaleDaten.h"
#include "platform/application/Clock.h"
#include "platform/database/Database.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace schlicht {

constexpr qsizetype Spalten = 14;

// A preview row, as the preview's reader makes it: a list of a text per
// column, an empty cell a null text.
using Texte = QStringList;

// The columns of the entries table in their order, as one stored row.
using Gespeichert = std::array<QByteArray, 18>;

// The rows of a preview and each row's line in its source, counted from 1.
struct Vorschau {
    std::vector<Texte> zeilen;
    std::vector<qint64> nummern;

    // Emptied for the next preview, its room kept, as the preview's list
    // keeps the room of its rows.
    void Leere()
    {
        zeilen.clear();
        nummern.clear();
    }
};

// The texts of a preview's cells by column: a text seen before in the column
// is the one made then. A column that has shown more different texts than the
// preview's reader keeps (titles, texts, dates of many days) is no longer
// looked through: each of its texts is made where it stands, as the preview
// makes it. The views the texts are looked up by point into the source, which
// outlives the Vorrat.
class Vorrat {
public:
    // The text of UTF-8 bytes.
    QString Text(qsizetype spalte, QByteArrayView utf8)
    {
        return Nimm(bytes_[size_t(spalte)], std::string_view(utf8.data(), size_t(utf8.size())),
                    [utf8] { return QString::fromUtf8(utf8); });
    }

    // The text of a piece of a text.
    QString Text(qsizetype spalte, QStringView text)
    {
        return Nimm(texte_[size_t(spalte)],
                    std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())),
                    [text] { return text.toString(); });
    }

private:
    // The preview's reader keeps as many per column; a baseline that kept
    // more would share texts the preview makes anew.
    static constexpr size_t Hoechstens = 32;

    template <typename Schluessel> struct Spalte {
        std::unordered_map<Schluessel, QString> texte;
        bool aus = false;
    };

    template <typename Schluessel, typename Mache>
    static QString Nimm(Spalte<Schluessel>& spalte, Schluessel schluessel, Mache&& mache)
    {
        if (schluessel.empty())
            return {};
        if (spalte.aus)
            return mache();
        auto [platz, neu] = spalte.texte.try_emplace(schluessel);
        if (!neu)
            return platz->second;
        QString text = mache();
        platz->second = text;
        if (spalte.texte.size() > Hoechstens) {
            spalte.aus = true;
            spalte.texte = {};
        }
        return text;
    }

    std::array<Spalte<std::string_view>, size_t(Spalten)> bytes_;
    std::array<Spalte<std::u16string_view>, size_t(Spalten)> texte_;
};

// A line cut at the separator into the columns: field k into column k, a
// missing field empty, a field past the last column dropped.
template <typename Sicht, typename Zeichen> Texte Felder(Sicht zeile, Zeichen trenn, Vorrat& vorrat)
{
    Texte z;
    z.reserve(Spalten);
    qsizetype von = 0;
    for (qsizetype k = 0; k < Spalten; ++k) {
        if (von > zeile.size()) {
            z.append(QString());
            continue;
        }
        qsizetype bis = zeile.indexOf(trenn, von);
        if (bis < 0)
            bis = zeile.size();
        z.append(vorrat.Text(k, zeile.sliced(von, bis - von)));
        von = bis + 1;
    }
    return z;
}

class Tabellen {
public:
    // arten: the type names, ";"-separated (GlobaleDaten::Arten).
    Tabellen(sqlite3* db, const QString& arten) : arten_(arten.split(QLatin1Char(';')))
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "select Nummer, MotherNummer, Ebene, Wert from Kategorien", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QString wert = Text(s, 3);
            Kind& kind = kinder_[Bytes(s, 1)][wert];
            if (kind.anzahl++ == 0)
                kind.nummer = Bytes(s, 0);
            const qint64 ebene = sqlite3_column_int64(s, 2);
            if (ebene >= 1 && ebene <= 5)
                ebenen_[size_t(ebene)].insert(wert);
        }
        sqlite3_finalize(s);
        sqlite3_prepare_v2(db, "select ID, Name from Ersteller", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            Kind& ersteller = ersteller_[Text(s, 1)];
            if (ersteller.anzahl++ == 0)
                ersteller.nummer = Bytes(s, 0);
        }
        sqlite3_finalize(s);
    }

    // Whether every check passes every row, as the preview asks.
    bool Pruefe(const std::vector<Texte>& zeilen) const
    {
        bool ok = true;
        for (const Texte& z : zeilen)
            ok = Zeile(z, {}, {}, nullptr) && ok;
        return ok;
    }

    // The row as stored under the ID, changed at jetzt, into g (when given);
    // false when a check refuses a cell.
    bool Zeile(const Texte& z, const QByteArray& id, const QByteArray& jetzt, Gespeichert* g) const
    {
        static const QByteArray Top("Top"), KeinDatum("1715-01-01 00:00:00"), Leer("");
        const QByteArray* mutter = &Top;
        for (qsizetype k = 0; k < 5; ++k) {
            const QString& wert = z[k];
            if (wert.isEmpty()) {
                if (g)
                    (*g)[size_t(10 + k)] = Top;
                continue;
            }
            const auto unter = kinder_.find(*mutter);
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
            art = !z[5].isEmpty() && arten_[i].compare(z[5], Qt::CaseInsensitive) == 0 ? i + 1 : 0;
        const auto ersteller = ersteller_.find(z[6]);
        bool ok = art > 0 && ersteller != ersteller_.end();
        // Created, implemented, documented, tested, released: the preview's
        // order; the table's is another.
        static const size_t Ziel[5] = {4, 5, 6, 9, 7};
        for (qsizetype i = 0; i < 5; ++i) {
            const QString& datum = z[7 + i];
            QByteArray* gespeichert = g ? &(*g)[Ziel[i]] : nullptr;
            if (!datum.isEmpty())
                ok = Datum(datum, gespeichert) && ok;
            else if (gespeichert)
                *gespeichert = KeinDatum;
        }
        ok = ok && Passt(z[12], 250) && Passt(z[13], 1000);
        if (ok && g) {
            Gespeichert& s = *g;
            s[0] = id;
            s[1] = QByteArray::number(art);
            s[2] = KeinDatum;
            s[3] = ersteller->second.anzahl == 1 ? ersteller->second.nummer : Leer;
            s[8] = jetzt;
            s[15] = z[13].toUtf8();
            s[16] = Leer;
            s[17] = z[12].toUtf8();
        }
        return ok;
    }

private:
    struct Kind {
        int anzahl = 0;
        QByteArray nummer;
    };

    static QByteArray Bytes(sqlite3_stmt* s, int i)
    {
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
    }

    static QString Text(sqlite3_stmt* s, int i) { return QString::fromUtf8(Bytes(s, i)); }

    // At most so many characters; a surrogate pair is one.
    static bool Passt(const QString& text, qsizetype maximum)
    {
        if (text.size() <= maximum)
            return true;
        qsizetype n = text.size();
        for (qsizetype i = 0; i + 1 < text.size(); ++i)
            if (text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
                --n, ++i;
        return n <= maximum;
    }

    // A day.month.year date, and its stored text (when asked).
    static bool Datum(const QString& text, QByteArray* gespeichert)
    {
        int teil[3] = {0, 0, 0};
        int n = 0, ziffern = 0;
        for (const QChar zeichen : text) {
            const char16_t c = zeichen.unicode();
            if (c == u'.' && ziffern > 0 && n < 2) {
                ++n;
                ziffern = 0;
            } else if (c >= u'0' && c <= u'9' && ziffern < 4) {
                teil[n] = teil[n] * 10 + (c - u'0');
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

    template <typename Wert> using Tabelle = std::unordered_map<QString, Wert>;

    QStringList arten_;
    std::unordered_map<QByteArray, Tabelle<Kind>> kinder_; // by mother's Nummer, then value
    std::array<std::unordered_set<QString>, 6> ebenen_;    // the values of each level
    Tabelle<Kind> ersteller_;                              // by name
};

// Inserts the rows, numbered from ersteID on, into the entries table of db
// in one transaction, with the category tree, the creators and the type
// names read first and the program's "now" as their change date; false, with
// nothing stored, when a check refuses a row.
inline bool Importiere(sqlite3* db, const std::vector<Texte>& zeilen, qint64 ersteID)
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

// OK after a preview: the rows checked, then stored (Importiere); false,
// with nothing stored, when a check refuses a row.
inline bool PruefeUndImportiere(sqlite3* db, const std::vector<Texte>& zeilen, qint64 ersteID)
{
    return Tabellen(db, GlobaleDaten::Arten()).Pruefe(zeilen) && Importiere(db, zeilen, ersteID);
}

} // namespace schlicht
