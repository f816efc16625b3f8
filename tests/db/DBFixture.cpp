#include "DBFixture.h"

namespace dbtest {

void CreatedDatabase::SetUp()
{
    ProgrammTest::SetUp();
    Programm().LeereLog();
}

void CreatedDatabase::Entry(const QString& id, int art, const QString& ersteller, const QDateTime& erstellt,
                            const QStringList& kategorien, const QDateTime& implementiert,
                            const QDateTime& dokumentiert, const QDateTime& getestet, const QDateTime& freigegeben)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetInteger(QStringLiteral("Art"), art);
    r.SetText(QStringLiteral("Ersteller"), ersteller);
    r.SetDateTime(QStringLiteral("Erstellt"), erstellt);
    r.SetDateTime(QStringLiteral("Implementiert"), implementiert);
    r.SetDateTime(QStringLiteral("Dokumentiert"), dokumentiert);
    r.SetDateTime(QStringLiteral("Getestet"), getestet);
    r.SetDateTime(QStringLiteral("Freigegeben"), freigegeben);
    for (int i = 0; i < 5; ++i)
        r.SetText(QStringLiteral("Kategorie%1").arg(i + 1), kategorien.value(i));
    r.SetText(QStringLiteral("Titel"), QStringLiteral("Entry ") + id);
    Db().InsertRecord(QStringLiteral("Projekte"), r);
}

void CreatedDatabase::Creator(const QString& id, const QString& name)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetText(QStringLiteral("Name"), name);
    Db().InsertRecord(QStringLiteral("Ersteller"), r);
}

void CreatedDatabase::Category(const QString& id, const QString& nummer, const QString& mother, int ebene,
                               const QString& wert)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetText(QStringLiteral("Nummer"), nummer);
    r.SetText(QStringLiteral("MotherNummer"), mother);
    r.SetInteger(QStringLiteral("Ebene"), ebene);
    r.SetText(QStringLiteral("Wert"), wert);
    Db().InsertRecord(QStringLiteral("Kategorien"), r);
}

void CreatedDatabase::Document(const QString& id, const QString& mother, int art, const QString& titel)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetText(QStringLiteral("MotherID"), mother);
    r.SetInteger(QStringLiteral("Art"), art);
    r.SetText(QStringLiteral("Titel"), titel);
    r.SetText(QStringLiteral("URL"), QStringLiteral("https://example.org/") + id);
    r.SetText(QStringLiteral("TextStyled"), QStringLiteral("{\\rtf1 ") + titel + QStringLiteral("}"));
    Db().InsertRecord(QStringLiteral("Dokumente"), r);
}

int CreatedDatabase::Count(const QString& table)
{
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select count(*) as n from ") + table);
    return int(rs.Integer(QStringLiteral("n")));
}

QStringList CreatedDatabase::Ids(fw::RowSet rs, const char* column)
{
    QStringList ids;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        ids << rs.Text(QLatin1String(column));
    return ids;
}

} // namespace dbtest
