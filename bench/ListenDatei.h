#pragma once

// The database file the main list's benchmarks open: 100,000 entries with
// about 2 KB of styled text each, of 3 creators and 5 categories on two
// levels, every fourth implemented, made by the program's own creation code
// and filled through the tests' row builder; and the one query that gives
// the list's texts straight from the file, for the plain sqlite3 side.

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "support/TestZeilen.h"

#include <QDateTime>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace listendatei {

constexpr int Rows = 100000;

inline QString StyledText(int i)
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}"
                                 "{\\colortbl;\\red0\\green0\\blue0;}\\f0\\fs24 Entry %1: ")
                      .arg(i);
    while (rtf.size() < 2000)
        rtf +=
            QStringLiteral("The list shows {\\b bold} and {\\i italic} words, \\'e4\\'f6\\'fc and more text. \\par ");
    return rtf + QLatin1Char('}');
}

// Entry `i` of the file: type 1 and 2 in turn, of creator c0 to c2 in turn,
// one created every hour or so from 2015 on, every fourth implemented a few
// days later, on five category paths in turn. Another benchmark's entries
// start from it and change only what they need.
inline testzeilen::Eintrag Eintrag(int i)
{
    const QDateTime none = testzeilen::KeinDatum();
    const QDateTime created = QDateTime(QDate(2015, 1, 1), QTime(9, 0)).addSecs(qint64(i) * 3571);
    static const char* const paare[][2] = {{"1", "11"}, {"1", "12"}, {"2", "21"}, {"1", ""}, {"2", ""}};
    const auto* paar = paare[i % 5];
    return testzeilen::Eintrag{
        .id = QString::number(3800000000LL + i),
        .art = 1 + i % 2,
        .ersteller = QStringLiteral("c%1").arg(i % 3),
        .erstellt = created,
        .implementiert = i % 4 == 0 ? created.addDays(3 + i % 11) : none,
        .dokumentiert = none,
        .getestet = none,
        .freigegeben = none,
        .kategorie = testzeilen::Pfad({QLatin1String(paar[0]), QLatin1String(paar[1])}),
        .titel = QStringLiteral("Title of entry %1").arg(i),
        .textfeld = QStringLiteral("Plain text of entry %1, a sentence or two long about the program.").arg(i),
        .textStyled = StyledText(i),
        .geaendert = created,
        .eingearbeitet = none};
}

// Makes the file at `pfad`; ends the program when it cannot.
inline void Anlegen(const QString& pfad, int rows = Rows)
{
    if (!DBSchema::DBAnlegen(pfad, DBSchema::TypLokal)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(pfad));
        std::exit(1);
    }
    fw::SQLiteConnection c(pfad);
    c.Connect();
    c.SQLExecute(QStringLiteral("delete from Kategorien"));
    c.SQLExecute(QStringLiteral("delete from Ersteller"));
    // Dates as "dd.MM.yyyy", whatever the locale of the machine.
    c.SQLExecute(QStringLiteral("insert into Voreinstellung (Feld, Nummer, Wert) values ('DatumFormat', 1, '0')"));
    fw::Transaction t(c);
    for (int k = 0; k < 3; ++k)
        testzeilen::Schreibe(
            c, testzeilen::Ersteller{.id = QStringLiteral("c%1").arg(k), .name = QStringLiteral("Creator %1").arg(k)});
    const struct {
        const char *nummer, *mother;
        int ebene;
        const char* wert;
    } kategorien[] = {{"1", "Top", 1, "Printing"},
                      {"2", "Top", 1, "Export"},
                      {"11", "1", 2, "Preview"},
                      {"12", "1", 2, "Paper"},
                      {"21", "2", 2, "HTML"}};
    for (const auto& k : kategorien)
        testzeilen::Schreibe(c, testzeilen::Kategorie{.id = QStringLiteral("k") + QLatin1String(k.nummer),
                                                      .nummer = QLatin1String(k.nummer),
                                                      .motherNummer = QLatin1String(k.mother),
                                                      .ebene = k.ebene,
                                                      .wert = QLatin1String(k.wert)});
    for (int i = 0; i < rows; ++i)
        testzeilen::Schreibe(c, Eintrag(i));
    t.Commit();
    c.Close();
}

// The file open as the program's database, with its settings object (kept
// by the caller for as long as the database is open); closing the main
// window does not quit.
inline std::unique_ptr<Voreinstellungen> Oeffne(const QString& pfad)
{
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(pfad);
    GlobaleDaten::Datenbank->Connect();
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    auto vorEin = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
    GlobaleDaten::VorEin = vorEin.get();
    GlobaleDaten::AutoBeenden = false;
    return vorEin;
}

// The fourteen texts of the list's columns in the list's order, as the list
// shows them in date format 0 (an unset date is empty), with the entry's ID
// last when `mitID`: the entries joined with their creator and their five
// category rows, in the list's order.
inline QString ListenAbfrage(bool mitID)
{
    const auto datum = [](const char* spalte) {
        return QStringLiteral("case when strftime('%Y', p.%1) > '1715' then strftime('%d.%m.%Y', p.%1) end")
            .arg(QLatin1String(spalte));
    };
    return QStringLiteral("select k1.Wert, k2.Wert, k3.Wert, k4.Wert, k5.Wert, "
                          "case p.Art when 1 then 'Error' when 2 then 'Function' end, e.Name, ") +
           datum("Erstellt") + QStringLiteral(", ") + datum("Implementiert") + QStringLiteral(", ") +
           datum("Dokumentiert") + QStringLiteral(", ") + datum("Getestet") + QStringLiteral(", ") +
           datum("Freigegeben") + QStringLiteral(", p.Titel, p.Textfeld") +
           (mitID ? QStringLiteral(", p.ID") : QString()) +
           QStringLiteral(" from Projekte p left join Ersteller e on e.ID = p.Ersteller "
                          "left join Kategorien k1 on k1.Nummer = p.Kategorie1 "
                          "left join Kategorien k2 on k2.Nummer = p.Kategorie2 "
                          "left join Kategorien k3 on k3.Nummer = p.Kategorie3 "
                          "left join Kategorien k4 on k4.Nummer = p.Kategorie4 "
                          "left join Kategorien k5 on k5.Nummer = p.Kategorie5 order by p.Erstellt");
}

} // namespace listendatei
