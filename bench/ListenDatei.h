#pragma once

// The database file the main list's benchmarks open: 100,000 entries with
// about 2 KB of styled text each, of 3 creators and 5 categories on two
// levels, every fourth implemented, made by the program's own creation code;
// and the one query that gives the list's texts straight from the file, for
// the plain sqlite3 side.

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/Database.h"
#include "platform/Transaction.h"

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
    const QDateTime none(QDate(1715, 1, 1), QTime(0, 0));
    for (int k = 0; k < 3; ++k) {
        fw::DatabaseRecord r;
        r.SetText(QStringLiteral("ID"), QStringLiteral("c%1").arg(k));
        r.SetText(QStringLiteral("Name"), QStringLiteral("Creator %1").arg(k));
        c.InsertRecord(QStringLiteral("Ersteller"), r);
    }
    const char* kategorien[][4] = {{"1", "Top", "1", "Printing"},
                                   {"2", "Top", "1", "Export"},
                                   {"11", "1", "2", "Preview"},
                                   {"12", "1", "2", "Paper"},
                                   {"21", "2", "2", "HTML"}};
    for (const auto& k : kategorien) {
        fw::DatabaseRecord r;
        r.SetText(QStringLiteral("ID"), QStringLiteral("k") + QLatin1String(k[0]));
        r.SetText(QStringLiteral("Nummer"), QLatin1String(k[0]));
        r.SetText(QStringLiteral("MotherNummer"), QLatin1String(k[1]));
        r.SetInteger(QStringLiteral("Ebene"), QByteArray(k[2]).toInt());
        r.SetText(QStringLiteral("Wert"), QLatin1String(k[3]));
        c.InsertRecord(QStringLiteral("Kategorien"), r);
    }
    const char* paare[][2] = {{"1", "11"}, {"1", "12"}, {"2", "21"}, {"1", ""}, {"2", ""}};
    for (int i = 0; i < rows; ++i) {
        const QDateTime created = QDateTime(QDate(2015, 1, 1), QTime(9, 0)).addSecs(qint64(i) * 3571);
        fw::DatabaseRecord r;
        r.SetText(QStringLiteral("ID"), QString::number(3800000000LL + i));
        r.SetInteger(QStringLiteral("Art"), 1 + i % 2);
        r.SetDateTime(QStringLiteral("Eingearbeitet"), none);
        r.SetText(QStringLiteral("Ersteller"), QStringLiteral("c%1").arg(i % 3));
        r.SetDateTime(QStringLiteral("Erstellt"), created);
        r.SetDateTime(QStringLiteral("Implementiert"), i % 4 == 0 ? created.addDays(3 + i % 11) : none);
        r.SetDateTime(QStringLiteral("Dokumentiert"), none);
        r.SetDateTime(QStringLiteral("Freigegeben"), none);
        r.SetDateTime(QStringLiteral("Geaendert"), created);
        r.SetDateTime(QStringLiteral("Getestet"), none);
        r.SetText(QStringLiteral("Kategorie1"), QLatin1String(paare[i % 5][0]));
        r.SetText(QStringLiteral("Kategorie2"), QLatin1String(paare[i % 5][1]));
        for (const char* k : {"Kategorie3", "Kategorie4", "Kategorie5"})
            r.SetText(QLatin1String(k), QString());
        r.SetText(QStringLiteral("Textfeld"),
                  QStringLiteral("Plain text of entry %1, a sentence or two long about the program.").arg(i));
        r.SetText(QStringLiteral("TextStyled"), StyledText(i));
        r.SetText(QStringLiteral("Titel"), QStringLiteral("Title of entry %1").arg(i));
        c.InsertRecord(QStringLiteral("Projekte"), r);
    }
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
