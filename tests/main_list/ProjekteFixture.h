#pragma once

// The main window over a database of either engine: rows of a test's own,
// written with bound values, and the window opened on them.

#include "main_list/Projekte.h"
#include "support/ProgramScope.h"
#include "support/TestZeilen.h"
#include "ui_common/Aktualisierung.h"

#include "platform/database/Database.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace projektetest {

class ProjekteTest : public testsupport::ProgrammTest {
protected:
    void TearDown() override;

    fw::Connection& Db() { return Programm().Db(); }
    testsupport::ScriptedSeam& Seam() { return Programm().Seam(); }

    // The main window, opened (its list built) on first use.
    Projekte& Fenster();
    // Closes it as the application does, without quitting.
    void Schliesse();

    static QDateTime KeinDatum() { return testzeilen::KeinDatum(); }
    static QDateTime Am(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

    // An entry; a status date given as nullopt is stored as NULL.
    struct Eintrag {
        QString id = {};
        int art = 1;
        QString ersteller = {};
        QDateTime erstellt = QDateTime(QDate(2020, 1, 1), QTime(12, 0));
        QStringList kategorien = {};
        std::optional<QDateTime> implementiert = KeinDatum();
        std::optional<QDateTime> dokumentiert = KeinDatum();
        std::optional<QDateTime> getestet = KeinDatum();
        std::optional<QDateTime> freigegeben = KeinDatum();
        QString titel = {};
        QString text = {};
        QDateTime eingearbeitet = KeinDatum();
    };
    void Neu(const Eintrag& e) { Neu(e, Db()); }
    // The same through another connection (another installation's).
    void Neu(const Eintrag& e, fw::Connection& db);
    void Ersteller(const QString& id, const QString& name);
    void Kategorie(const QString& nummer, const QString& mutter, int ebene, const QString& wert);
    void Dokument(const QString& id, const QString& mutter, const QString& titel);
    int Anzahl(const QString& tabelle, const QString& bedingung = QString(), const fw::Params& werte = {});

    // The list's cells of one column, row by row.
    QStringList Spalte(int spalte);
    // The entry IDs of the list, row by row.
    QStringList Ids() { return Spalte(Projekte::IDSpalte); }
    // The entry IDs of the selected rows, row by row.
    QStringList Gewaehlte();
    // Selects the list's rows of these entry IDs, and only them.
    void Waehle(const QStringList& ids);

    // The broadcast of changed entries as the application answers it, with
    // the main list the one registry window.
    Aktualisierung::Abo eintraege_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [] {
        if (Projekte* liste = Projekte::IfOpen())
            liste->Aktualisiere();
    });
};

} // namespace projektetest
