#include "SyncFixture.h"

#include "sync/SyncIntern.h"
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
    return Synchronisieren::intern::Synchronisiere(
        (QLatin1Char('<') + name + QLatin1Char('>') + parameter + QStringLiteral("</") + name + QLatin1Char('>'))
            .toUtf8());
}

void SyncTest::Ersteller(const QString& id, const QString& name, const QDateTime& geaendert)
{
    testzeilen::Schreibe(
        Db(), testzeilen::Ersteller{.id = id, .name = name, .geaendert = geaendert, .eingearbeitet = NoDate()});
}

void SyncTest::Kategorie(const QString& id, const QString& nummer, const QString& mother, int ebene,
                         const QString& wert, const QDateTime& geaendert)
{
    testzeilen::Schreibe(
        Db(),
        testzeilen::Kategorie{
            .id = id, .nummer = nummer, .motherNummer = mother, .ebene = ebene, .wert = wert, .geaendert = geaendert});
}

void SyncTest::Projekt(const Eintrag& e)
{
    testzeilen::Schreibe(Db(), testzeilen::Eintrag{.id = e.id,
                                                   .art = e.art,
                                                   .ersteller = e.ersteller,
                                                   .erstellt = e.erstellt,
                                                   .implementiert = e.implementiert,
                                                   .dokumentiert = e.dokumentiert,
                                                   .getestet = e.getestet,
                                                   .freigegeben = e.freigegeben,
                                                   .kategorie = testzeilen::Pfad(e.kategorien),
                                                   .titel = e.titel,
                                                   .textfeld = e.textfeld,
                                                   .textStyled = QStringLiteral("{\\rtf1 styled}"),
                                                   .geaendert = e.geaendert,
                                                   .eingearbeitet = NoDate()});
}

void SyncTest::Dokument(const QString& id, const QString& mother)
{
    testzeilen::Schreibe(
        Db(), testzeilen::Dokument{.id = id, .art = 1, .motherID = mother, .titel = QStringLiteral("doc ") + id});
}

void SyncTest::Geloescht(const QString& id, const QDateTime& datum, const QString& loeschID, const QString& tabelle)
{
    testzeilen::Schreibe(
        Db(), testzeilen::Geloescht{.id = id, .loeschDatum = datum, .loeschID = loeschID, .loeschTabelle = tabelle});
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
