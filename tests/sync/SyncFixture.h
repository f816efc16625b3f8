#pragma once

#include "support/ProgramScope.h"
#include "support/TestZeilen.h"

#include "platform/application/Clock.h"
#include "platform/database/Database.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace synctest {

// The program's scope on a database made by its own creation code, with the
// four exchanged tables emptied and the clock fixed at Jetzt().
class SyncTest : public testsupport::ProgrammTest {
protected:
    void SetUp() override;

    fw::Connection& Db() { return Programm().Db(); }
    bool IsServer() const { return IstServer(); }

    // "<name>parameter</name>" through the dispatcher.
    static QString Befehl(const QString& name, const QString& parameter = QString());

    void Ersteller(const QString& id, const QString& name, const QDateTime& geaendert);
    void Kategorie(const QString& id, const QString& nummer, const QString& mother, int ebene, const QString& wert,
                   const QDateTime& geaendert);
    // An entry with every column set; the fields not given are plain values.
    struct Eintrag {
        QString id;
        int art = 1;
        QString ersteller = QStringLiteral("E1");
        QDateTime erstellt = At(2024, 1, 10);
        QDateTime implementiert = NoDate();
        QDateTime dokumentiert = NoDate();
        QDateTime getestet = NoDate();
        QDateTime freigegeben = NoDate();
        QStringList kategorien = {QStringLiteral("10000"), QStringLiteral("11000"), QStringLiteral("11100"),
                                  QStringLiteral("11110"), QStringLiteral("11111")};
        QString textfeld = QStringLiteral("text");
        QString titel = QStringLiteral("title");
        QDateTime geaendert = At(2024, 1, 10);
    };
    void Projekt(const Eintrag& e);
    void Dokument(const QString& id, const QString& mother);
    void Geloescht(const QString& id, const QDateTime& datum, const QString& loeschID, const QString& tabelle);

    // Empties the four exchanged tables.
    void LeereTabellen();
    int Count(const QString& table);
    // The one row of a table with that ID (fails the test when there is none).
    fw::RowSet Row(const QString& table, const QString& id);
    // Every row of the four exchanged tables, as text, to see that nothing changed.
    QStringList Inhalt();
    // The travelling columns of creators, categories and entries, by ID.
    QStringList Austausch();
    // The travelling columns of the deletion log (the log's own IDs are new
    // where a deletion is applied).
    QStringList Loeschungen();

    // A value, and how it goes out in a text column and in a key or
    // category column.
    struct Wertfall {
        QString wert;
        QString text;
        QString schluessel;
    };
    // Values that go out as stored: "<" and "&" before anything but a tag of
    // the dialect or a reference its readers decode, and near misses of
    // both. Values that go out with references: every tag that a reader of
    // the dialect searches for, inside a value, as written, in small and in
    // capital letters and with the long s and the Kelvin sign for its s and
    // k; and the references a column's reader would decode.
    static QList<Wertfall> Wertfaelle();
    // A creator, a category, an entry and a deletion (of a document: nothing
    // is deleted where it is applied) for each case, its value in every text
    // column, IDs and category levels included; changed on 1 December 2023.
    void FuelleMitWerten(const QList<Wertfall>& faelle);
    // The rows of a row text as a peer reads them that keeps the values as
    // they came: cut at the separators, found as a QString search finds them
    // with letter case ignored, and nothing decoded.
    static QList<QStringList> WieEmpfangen(const QString& zeilen);
    // The text between a file's first "<name>" and "</name>", found so.
    static QString Abschnitt(const QString& datei, const QString& name);
    // Checks the row texts of the tables (as the Get commands or a file give
    // them; a missing one is not checked) against the cases FuelleMitWerten
    // wrote: every row with all its columns, each value as its case says it
    // goes out.
    static void PruefeWieEmpfangen(const QList<Wertfall>& faelle, const QString& ersteller, const QString& kategorien,
                                   const QString& projekte, const std::optional<QString>& geloescht);

    static QDateTime NoDate() { return testzeilen::KeinDatum(); }
    static QDateTime At(int y, int m, int d, int h = 12, int mi = 0, int s = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, mi, s));
    }
    // The moment the test runs at.
    static QDateTime Jetzt() { return At(2025, 3, 15, 10, 30, 0); }

    // What the debug log received since the set-up.
    const QStringList& Log() { return Programm().LogLines(); }

private:
    // The columns of every row of the table, as text, in the order given.
    QStringList Spalten(const char* tabelle, const char* spalten, const char* ordnung);
};

} // namespace synctest
