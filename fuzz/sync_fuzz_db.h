#pragma once

// The database of the synchronisation's fuzz targets: the program's own
// schema in a file in memory (FuzzProgramm.h), a few rows of each
// exchanged table, and a copy of them, so that every input starts from the
// same rows; and the rows of a value written and read back.

#include "FuzzProgramm.h"

#include "foundation/StringUtils.h"
#include "platform/text/Characters.h"
#include "support/TestZeilen.h"
#include "sync/Synchronisieren.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <ctime>

namespace syncfuzz {

inline const char* const Tabellen[] = {"Ersteller", "Kategorien", "Projekte", "Geloescht"};

// Empties the four tables of the program's open database.
inline void LeereTabellen()
{
    for (const char* table : Tabellen)
        GlobaleDaten::Datenbank->SQLExecute(QStringLiteral("delete from ") + QLatin1String(table));
}

inline void LegeDatenbankAn(const char* ziel)
{
    // The clocks skip an hour here: the rows below hold a time of it.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    fw::Connection& db = fuzzprogramm::NeueDatenbank(ziel);
    LeereTabellen();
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
    LeereTabellen();
    for (const char* table : Tabellen)
        GlobaleDaten::Datenbank->SQLExecute(
            QStringLiteral("insert into %1 select * from Kopie%1").arg(QLatin1String(table)));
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

// ---- a value written and read back
// Every column of the exchange that carries text brings any value back as it
// went, the dialect's markup, references and line ends included. The
// dialect's own changes are left out of the value: a text column reads "≠",
// "…", the typographic single quotes and the ligatures fi and fl as plain
// characters, and a category "-undefined-" is the empty one.

// The value of a target's input.
inline QString Wert(const QByteArray& bytes)
{
    QString wert = QString::fromUtf8(fw::ValidUtf8(bytes));
    for (const char16_t c : {u'\u2260', u'\u2026', u'\u2018', u'\u2019', u'\uFB01', u'\uFB02'})
        wert.remove(QChar(c));
    return wert;
}

// The four tables hold one row each, with the value in every text column (a
// key after a digit, so that it is never empty) and dates at a time the
// clocks skip and one they repeat. The deletion is of a document: nothing
// is deleted where it is applied.
inline void SchreibeWert(const QString& wert)
{
    LeereTabellen();
    fw::Connection& db = *GlobaleDaten::Datenbank;
    const QDateTime luecke(QDate(2024, 3, 31), QTime(2, 30));
    const QDateTime doppelt(QDate(2024, 10, 27), QTime(2, 30));
    const QDateTime keins = testzeilen::KeinDatum();
    const QString kategorie = wert.toUtf8().compare("-undefined-", Qt::CaseInsensitive) == 0 ? QString() : wert;
    testzeilen::Schreibe(
        db, testzeilen::Ersteller{
                .id = QStringLiteral("1") + wert, .name = wert, .geaendert = luecke, .eingearbeitet = keins});
    testzeilen::Schreibe(db, testzeilen::Kategorie{.id = QStringLiteral("2") + wert,
                                                   .nummer = wert,
                                                   .motherNummer = wert,
                                                   .ebene = 1,
                                                   .wert = wert,
                                                   .geaendert = luecke,
                                                   .eingearbeitet = keins});
    testzeilen::Schreibe(db, testzeilen::Eintrag{.id = QStringLiteral("3") + wert,
                                                 .art = 2,
                                                 .ersteller = wert,
                                                 .erstellt = luecke,
                                                 .implementiert = keins,
                                                 .dokumentiert = doppelt,
                                                 .getestet = keins,
                                                 .freigegeben = keins,
                                                 .kategorie = {kategorie, kategorie, QString(), kategorie, kategorie},
                                                 .titel = wert,
                                                 .textfeld = wert,
                                                 .textStyled = QString(),
                                                 .geaendert = luecke,
                                                 .eingearbeitet = keins});
    testzeilen::Schreibe(db, testzeilen::Geloescht{.id = QStringLiteral("4"),
                                                   .loeschDatum = luecke,
                                                   .loeschID = wert,
                                                   .loeschTabelle = QStringLiteral("Dokumente")});
}

// The columns that travel, of every row of the four tables, sorted.
inline QList<QStringList> Austausch()
{
    QList<QStringList> rows;
    for (const auto& [table, spalten] : testzeilen::AustauschSpalten) {
        fw::RowSet rs = GlobaleDaten::Datenbank->SQLSelect(
            QStringLiteral("select %1 from %2").arg(QLatin1String(spalten), QLatin1String(table)));
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells{QLatin1String(table)};
            for (int i = 0; i < rs.FieldCount(); ++i)
                cells << rs.Value(i).toString();
            rows << cells;
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ---- what a peer reads that keeps the values as they came
// A value goes out as it is stored, but for a "<" that begins a tag that a
// reader of the dialect searches for and an "&" that begins a reference that
// the column's reader decodes. Found here in the decoded text, as a QString
// comparison with letter case ignored finds a tag and as
// StringUtils::ConvertFromXML (a text column) or the key's reader ("&#38;",
// "&#60;") takes a reference.

inline const QStringList& DialektMarken()
{
    static const QStringList marken = [] {
        QStringList m{QStringLiteral("<Zeile>"), QStringLiteral("<Spalte>"), QStringLiteral("<ZVX>"),
                      QStringLiteral("</ZVX>"), QStringLiteral("<GlobalReset>")};
        for (const char* name : Tabellen)
            m << QStringLiteral("<%1Tabelle>").arg(QLatin1String(name))
              << QStringLiteral("</%1Tabelle>").arg(QLatin1String(name));
        for (const char* befehl :
             {"TesteVerbindung", "GlobalReset", "AbgleichZeit", "GetErsteller", "SetErsteller", "GetKategorien",
              "SetKategorien", "GetProjekte", "SetProjekte", "GetGeloescht", "SetGeloescht", "SetAktualisieren"})
            m << QStringLiteral("<%1>").arg(QLatin1String(befehl))
              << QStringLiteral("</%1>").arg(QLatin1String(befehl));
        return m;
    }();
    return marken;
}

// The value as a column of a text column (or a key's) goes out.
inline QString WieGesendet(const QString& wert, bool text)
{
    QString out;
    for (qsizetype i = 0; i < wert.size(); ++i) {
        const QStringView rest = QStringView(wert).sliced(i);
        if (wert[i] == u'<' && std::any_of(DialektMarken().begin(), DialektMarken().end(), [&](const QString& m) {
                return rest.left(m.size()).compare(m, Qt::CaseInsensitive) == 0;
            })) {
            out += QLatin1String("&#60;");
            continue;
        }
        if (wert[i] == u'&') {
            qsizetype ende = 2;
            while (ende < rest.size() && rest[ende].isDigit() && rest[ende].unicode() < 0x80)
                ++ende;
            const QString referenz = rest.startsWith(u"&#") && ende < rest.size() && rest[ende] == u';'
                                         ? rest.left(ende + 1).toString()
                                         : QString();
            const bool liest = !referenz.isEmpty() &&
                               (text ? StringUtils::ConvertFromXML(referenz) != referenz
                                     : referenz == QLatin1String("&#38;") || referenz == QLatin1String("&#60;"));
            if (liest) {
                out += QLatin1String("&#38;");
                continue;
            }
        }
        out += wert[i];
    }
    return out;
}

// The rows of a row text as a peer reads them that keeps values as they
// came: cut where a QString search, letter case ignored, finds the
// separators; nothing decoded.
inline QList<QStringList> WieEmpfangen(const QString& zeilen)
{
    auto teile = [](const QString& text, const QString& trenner) {
        QStringList t;
        qsizetype von = 0;
        for (qsizetype bei; (bei = text.indexOf(trenner, von, Qt::CaseInsensitive)) >= 0; von = bei + trenner.size())
            t << text.sliced(von, bei - von);
        return t << text.sliced(von);
    };
    QList<QStringList> rows;
    if (!zeilen.isEmpty())
        for (const QString& zeile : teile(zeilen, QStringLiteral("<Zeile>")))
            rows << teile(zeile, QStringLiteral("<Spalte>"));
    return rows;
}

// Whether the row texts of the four tables (a missing deletion table is
// not checked), as SchreibeWert's rows give them, read as they came: one
// row each, every column there, and the value in the text columns, the key
// and the category level as WieGesendet writes it.
inline bool WieGesendetEmpfangen(const QString& wert, const QString (&zeilen)[4], bool mitGeloescht)
{
    const QString kategorie = wert.toUtf8().compare("-undefined-", Qt::CaseInsensitive) == 0 ? QString() : wert;
    const QString text = WieGesendet(wert, true);
    const QString schluessel = WieGesendet(wert, false);
    struct Erwartung {
        int tabelle;
        qsizetype spalten;
        qsizetype spalte;
        QString wert;
    };
    const Erwartung erwartungen[] = {
        {0, 3, 0, QStringLiteral("1") + schluessel},
        {0, 3, 1, text},
        {1, 6, 4, text},
        {2, 16, 0, QStringLiteral("3") + schluessel},
        {2, 16, 8, kategorie.isEmpty() ? QStringLiteral("-undefined-") : WieGesendet(kategorie, false)},
        {2, 16, 14, text},
        {3, 3, 1, text},
    };
    for (const Erwartung& e : erwartungen) {
        if (e.tabelle == 3 && !mitGeloescht)
            continue;
        const QList<QStringList> rows = WieEmpfangen(zeilen[e.tabelle]);
        if (rows.size() != 1 || rows[0].size() != e.spalten || rows[0][e.spalte] != e.wert)
            return false;
    }
    return true;
}

} // namespace syncfuzz
