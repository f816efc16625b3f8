#pragma once

#include "support/ProgramScope.h"
#include "support/TestZeilen.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <array>

namespace charttest {

// A chart test's database: one made by the program's creation code on each
// engine, with rows of the test's own inserted with bound values, and "now"
// fixed at 15 March 2025, 10:00.
class ChartTest : public testsupport::ProgrammTest {
protected:
    void SetUp() override;

    fw::Connection& Db() { return Programm().Db(); }

    // An entry. A date is a QDateTime, a text as another program may have
    // stored it, or a null QVariant for NULL; the four status dates are
    // implemented, documented, tested, released.
    void Eintrag(const QString& id, int art, const QString& ersteller, const QVariant& erstellt,
                 const std::array<QVariant, 4>& status, const QStringList& kategorien = {});
    void Ersteller(const QString& id, const QString& name);
    void Kategorie(const QString& nummer, const QString& mutter, int ebene, const QString& wert);
    // Empties the categories the creation made, for a tree of the test's own.
    void OhneKategorien();

    static QDateTime Um(int jahr, int monat, int tag, int stunde = 12, int minute = 0, int sekunde = 0)
    {
        return QDateTime(QDate(jahr, monat, tag), QTime(stunde, minute, sekunde));
    }
    // The date every unset date holds.
    static QDateTime KeinDatum() { return testzeilen::KeinDatum(); }
};

} // namespace charttest
