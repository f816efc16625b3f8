#pragma once

#include "support/ProgramScope.h"
#include "support/TestZeilen.h"

#include "platform/database/Database.h"

#include <QDateTime>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace dbtest {

// A new database made by the program's own creation code on one engine,
// installed as the program's open database with its settings object for the
// length of a test (testsupport::ProgrammTest). The debug log starts empty
// after the creation.
class CreatedDatabase : public testsupport::ProgrammTest {
protected:
    void SetUp() override;

    fw::Connection& Db() { return Programm().Db(); }
    qint64 Typ() { return Programm().Typ(); }
    bool IsServer() const { return IstServer(); }
    testsupport::ScriptedSeam& Seam() { return Programm().Seam(); }

    // Rows of a test's own, inserted with bound values.
    void Entry(const QString& id, int art, const QString& ersteller, const QDateTime& erstellt,
               const QStringList& kategorien = {}, const QDateTime& implementiert = NoDate(),
               const QDateTime& dokumentiert = NoDate(), const QDateTime& getestet = NoDate(),
               const QDateTime& freigegeben = NoDate());
    void Creator(const QString& id, const QString& name);
    void Category(const QString& id, const QString& nummer, const QString& mother, int ebene, const QString& wert);
    void Document(const QString& id, const QString& mother, int art, const QString& titel);
    int Count(const QString& table);

    static QDateTime NoDate() { return testzeilen::KeinDatum(); }
    static QDateTime At(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

    // IDs of a row set's rows, in its order.
    static QStringList Ids(fw::RowSet rs, const char* column = "ID");

    // What the debug log received during the test.
    QStringList LogLines() { return Programm().LogLines(); }
};

} // namespace dbtest
