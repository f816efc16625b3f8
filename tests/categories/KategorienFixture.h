#pragma once

// A small category tree on both engines for the category editor's tests:
//
//   Alpha N1 ── Eins N11 ── x N111 ── w N1111 ── v N11111
//            │           ├─ x N112   (used by entry E1)
//            │           └─ y N113
//            └─ Zwei N12 ── z N121
//   Beta N2 ─── Drei N21 ── a N211, b N212
//            └─ Vier N22 ── c N221   (used by entry E2), d N222
//
// Every row was last changed at Alt; "now" is Jetzt.

#include "categories/KategorienContainer.h"
#include "support/ProgramScope.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kategorientest {

// One row of table Kategorien as the tests compare it.
struct Zeile {
    QString id, nummer, mutter;
    qint64 ebene = 0;
    QString wert;
    QDateTime geaendert, eingearbeitet;
};

class KategorienTest : public testsupport::ProgrammTest {
protected:
    static const QDateTime Alt;
    static const QDateTime Jetzt;
    static const QDateTime KeinDatum;

    void SetUp() override;
    // The tree as above again, and an empty deletion log (between the cases
    // of a table).
    void Neu();

    fw::Connection& Db() { return Programm().Db(); }
    testsupport::ScriptedSeam& Seam() { return Programm().Seam(); }

    void Kategorie(const QString& nummer, const QString& mutter, int ebene, const QString& wert,
                   const QString& id = QString());
    void Eintrag(const QString& id, const QString& kategorie3);
    // Rows of Kategorien by ID; the deletion log's rows as "table:ID".
    std::map<QString, Zeile> Kategorien();
    QStringList Geloescht();
    int Anzahl(const QString& tabelle);

    // The editor as the user sees it, level by level: the names with the
    // chosen one starred, then "+" or "." and "-" or "." for the buttons.
    static QString Zustand(const KategorienContainer& c);
};

} // namespace kategorientest
