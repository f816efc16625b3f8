#include "SyncFixture.h"

#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"

#include <span>

namespace synctest {

void SyncTest::SetUp()
{
    ProgrammTest::SetUp();
    Programm().SetzeJetzt(Jetzt());
    LeereTabellen();
    Programm().LeereLog();
}

void SyncTest::LeereTabellen()
{
    for (const char* table : {"Ersteller", "Kategorien", "Projekte", "Geloescht"})
        Db().SQLExecute(QStringLiteral("delete from ") + QLatin1String(table));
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
    for (const char* table : {"Ersteller", "Kategorien", "Projekte", "Geloescht", "Dokumente"})
        rows << Spalten(table, "*", "ID");
    return rows;
}

QStringList SyncTest::Austausch()
{
    // The tables before the deletion log, each by ID.
    const std::span tabellen(testzeilen::AustauschSpalten);
    QStringList zeilen;
    for (const auto& [tabelle, spalten] : tabellen.first(tabellen.size() - 1))
        zeilen << Spalten(tabelle, spalten, "ID");
    return zeilen;
}

QStringList SyncTest::Loeschungen()
{
    const char* spalten = std::span(testzeilen::AustauschSpalten).back().spalten;
    return Spalten("Geloescht", spalten, spalten);
}

QStringList SyncTest::MarkupWerte()
{
    return {
        QStringLiteral("</ProjekteTabelle>"),
        QStringLiteral("</ErstellerTabelle>"),
        QStringLiteral("</KategorienTabelle> and </GeloeschtTabelle>"),
        QStringLiteral("a<Zeile>b"),
        QStringLiteral("<Spalte>"),
        QStringLiteral("<GlobalReset>"),
        QStringLiteral("&#38;"),
        QStringLiteral("&#60;b&#62; &#38;#60;"),
        QStringLiteral("&amp;"),
        QStringLiteral("<"),
        QStringLiteral(">"),
        QStringLiteral("]]>"),
        QStringLiteral("</ZVX>"),
        QStringLiteral("<\u017Fpalte>"), // the long s: an s to the tag search
        QStringLiteral("x < y & z <3 \u00E4\r\nline<"),
    };
}

void SyncTest::FuelleMitWerten(const QStringList& werte)
{
    const QDateTime geaendert = At(2023, 12, 1);
    for (qsizetype i = 0; i < werte.size(); ++i) {
        const QString& wert = werte[i];
        const QString n = QString::number(i);
        Ersteller(n + wert, wert, geaendert);
        Kategorie(n + wert, wert + n, wert, int(i), wert, geaendert);
        Eintrag e;
        e.id = n + wert;
        e.ersteller = wert;
        e.kategorien = QStringList({wert, wert + n, QString(), wert, wert});
        e.textfeld = wert + QStringLiteral("\r\n") + wert;
        e.titel = wert;
        e.geaendert = geaendert;
        Projekt(e);
        Geloescht(QStringLiteral("G") + n, geaendert, wert, QStringLiteral("Dokumente"));
    }
}

QStringList SyncTest::Spalten(const char* tabelle, const char* spalten, const char* ordnung)
{
    QStringList zeilen;
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select %1 from %2 order by %3")
                                       .arg(QLatin1String(spalten), QLatin1String(tabelle), QLatin1String(ordnung)));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        QStringList zellen{QLatin1String(tabelle)};
        for (int i = 0; i < rs.FieldCount(); ++i)
            zellen << rs.Value(i).toString();
        zeilen << zellen.join(QLatin1Char('|'));
    }
    return zeilen;
}

} // namespace synctest
