#include "SyncFixture.h"

#include "sync/Synchronisieren.h"

namespace synctest {

void SyncTest::SetUp()
{
    ProgrammTest::SetUp();
    Programm().SetzeJetzt(Jetzt());
    for (const char* table : {"Ersteller", "Kategorien", "Projekte", "Geloescht"})
        Db().SQLExecute(QStringLiteral("delete from ") + QLatin1String(table));
    Programm().LeereLog();
}

QString SyncTest::Befehl(const QString& name, const QString& parameter)
{
    return Synchronisieren::Synchronisiere(QLatin1Char('<') + name + QLatin1Char('>') + parameter +
                                           QStringLiteral("</") + name + QLatin1Char('>'));
}

void SyncTest::Ersteller(const QString& id, const QString& name, const QDateTime& geaendert)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetText(QStringLiteral("Name"), name);
    r.SetDateTime(QStringLiteral("Geaendert"), geaendert);
    r.SetDateTime(QStringLiteral("Eingearbeitet"), NoDate());
    Db().InsertRecord(QStringLiteral("Ersteller"), r);
}

void SyncTest::Kategorie(const QString& id, const QString& nummer, const QString& mother, int ebene,
                         const QString& wert, const QDateTime& geaendert)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetText(QStringLiteral("Nummer"), nummer);
    r.SetText(QStringLiteral("MotherNummer"), mother);
    r.SetInteger(QStringLiteral("Ebene"), ebene);
    r.SetText(QStringLiteral("Wert"), wert);
    r.SetDateTime(QStringLiteral("Geaendert"), geaendert);
    Db().InsertRecord(QStringLiteral("Kategorien"), r);
}

void SyncTest::Projekt(const Eintrag& e)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), e.id);
    r.SetInteger(QStringLiteral("Art"), e.art);
    r.SetText(QStringLiteral("Ersteller"), e.ersteller);
    r.SetDateTime(QStringLiteral("Erstellt"), e.erstellt);
    r.SetDateTime(QStringLiteral("Implementiert"), e.implementiert);
    r.SetDateTime(QStringLiteral("Dokumentiert"), e.dokumentiert);
    r.SetDateTime(QStringLiteral("Getestet"), e.getestet);
    r.SetDateTime(QStringLiteral("Freigegeben"), e.freigegeben);
    for (int i = 0; i < 5; ++i)
        r.SetText(QStringLiteral("Kategorie%1").arg(i + 1), e.kategorien.value(i));
    r.SetText(QStringLiteral("Textfeld"), e.textfeld);
    r.SetText(QStringLiteral("TextStyled"), QStringLiteral("{\\rtf1 styled}"));
    r.SetText(QStringLiteral("Titel"), e.titel);
    r.SetDateTime(QStringLiteral("Geaendert"), e.geaendert);
    r.SetDateTime(QStringLiteral("Eingearbeitet"), NoDate());
    Db().InsertRecord(QStringLiteral("Projekte"), r);
}

void SyncTest::Dokument(const QString& id, const QString& mother)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetText(QStringLiteral("MotherID"), mother);
    r.SetInteger(QStringLiteral("Art"), 1);
    r.SetText(QStringLiteral("Titel"), QStringLiteral("doc ") + id);
    Db().InsertRecord(QStringLiteral("Dokumente"), r);
}

void SyncTest::Geloescht(const QString& id, const QDateTime& datum, const QString& loeschID, const QString& tabelle)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetDateTime(QStringLiteral("LoeschDatum"), datum);
    r.SetText(QStringLiteral("LoeschID"), loeschID);
    r.SetText(QStringLiteral("LoeschTabelle"), tabelle);
    Db().InsertRecord(QStringLiteral("Geloescht"), r);
}

int SyncTest::Count(const QString& table)
{
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select count(*) as n from ") + table);
    return int(rs.Integer(QStringLiteral("n")));
}

fw::RowSet SyncTest::Row(const QString& table, const QString& id)
{
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from ") + table + QStringLiteral(" where ID = ?"), {id});
    EXPECT_EQ(rs.RecordCount(), 1) << table.toStdString() << " " << id.toStdString();
    rs.MoveFirst();
    return rs;
}

QStringList SyncTest::Inhalt()
{
    QStringList rows;
    for (const char* table : {"Ersteller", "Kategorien", "Projekte", "Geloescht", "Dokumente"}) {
        fw::RowSet rs =
            Db().SQLSelect(QStringLiteral("select * from ") + QLatin1String(table) + QStringLiteral(" order by ID"));
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells{QLatin1String(table)};
            for (int i = 0; i < rs.FieldCount(); ++i)
                cells << rs.Value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

} // namespace synctest
