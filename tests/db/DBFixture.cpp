/*
 * Provides the CreatedDatabase helpers that tests use to write and read rows. SetUp runs the base
 * program set-up and then empties the debug log. Each row helper builds one testzeilen record from
 * its arguments and passes it to testzeilen::Schreibe on the program's open connection. Count and
 * Ids read back through that same connection, so a test can write rows and check them without SQL
 * of its own.
 */
#include "DBFixture.h"

namespace dbtest {

void CreatedDatabase::SetUp()
{
    ProgrammTest::SetUp();
    // The log is emptied only after the base SetUp, so lines written while the database is created
    // never reach a test's LogLines.
    Programm().LeereLog();
}

void CreatedDatabase::Entry(const QString& id, int art, const QString& ersteller, const QDateTime& erstellt,
                            const QStringList& kategorien, const QDateTime& implementiert,
                            const QDateTime& dokumentiert, const QDateTime& getestet, const QDateTime& freigegeben)
{
    // The title is derived from the ID, so id "p2" gives "Entry p2". The category list becomes one
    // value through testzeilen::Pfad. The date arguments default to NoDate in the header.
    testzeilen::Schreibe(Db(), testzeilen::Eintrag{.id = id,
                                                   .art = art,
                                                   .ersteller = ersteller,
                                                   .erstellt = erstellt,
                                                   .implementiert = implementiert,
                                                   .dokumentiert = dokumentiert,
                                                   .getestet = getestet,
                                                   .freigegeben = freigegeben,
                                                   .kategorie = testzeilen::Pfad(kategorien),
                                                   .titel = QStringLiteral("Entry ") + id});
}

void CreatedDatabase::Creator(const QString& id, const QString& name)
{
    testzeilen::Schreibe(Db(), testzeilen::Ersteller{.id = id, .name = name});
}

void CreatedDatabase::Category(const QString& id, const QString& nummer, const QString& mother, int ebene,
                               const QString& wert)
{
    testzeilen::Schreibe(
        Db(), testzeilen::Kategorie{.id = id, .nummer = nummer, .motherNummer = mother, .ebene = ebene, .wert = wert});
}

void CreatedDatabase::Document(const QString& id, const QString& mother, int art, const QString& titel)
{
    // Both text fields are derived from the arguments. The URL is a fixed prefix followed by the
    // ID. The styled text wraps the title in RTF braces, so titel "one" gives {\rtf1 one}.
    testzeilen::Schreibe(Db(),
                         testzeilen::Dokument{.id = id,
                                              .art = art,
                                              .motherID = mother,
                                              .titel = titel,
                                              .url = QStringLiteral("https://example.org/") + id,
                                              .textStyled = QStringLiteral("{\\rtf1 ") + titel + QStringLiteral("}")});
}

int CreatedDatabase::Count(const QString& table)
{
    // count(*) always yields exactly one row, so column n can be read straight from the current
    // row. The qint64 value is narrowed to int.
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select count(*) as n from ") + table);
    return int(rs.Integer(QStringLiteral("n")));
}

QStringList CreatedDatabase::Ids(fw::RowSet rs, const char* column)
{
    QStringList ids;
    // The row set is a copy and is rewound first, so the IDs come from its first row onward in the
    // set's own order. An empty set gives an empty list.
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        ids << rs.Text(QLatin1String(column));
    return ids;
}

} // namespace dbtest
