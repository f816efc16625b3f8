#include "ProjekteFixture.h"

#include "foundation/GlobaleDaten.h"

#include <QCoreApplication>

namespace projektetest {

void ProjekteTest::TearDown()
{
    Schliesse();
    ProgrammTest::TearDown();
}

Projekte& ProjekteTest::Fenster()
{
    return Projekte::Instance();
}

void ProjekteTest::Schliesse()
{
    if (Projekte* offen = Projekte::IfOpen()) {
        GlobaleDaten::AutoBeenden = false;
        offen->close();
        GlobaleDaten::AutoBeenden = true;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ProjekteTest::Neu(const Eintrag& e)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), e.id);
    r.SetInteger(QStringLiteral("Art"), e.art);
    r.SetText(QStringLiteral("Ersteller"), e.ersteller);
    r.SetDateTime(QStringLiteral("Erstellt"), e.erstellt);
    const std::pair<const char*, std::optional<QDateTime>> daten[] = {{"Implementiert", e.implementiert},
                                                                      {"Dokumentiert", e.dokumentiert},
                                                                      {"Getestet", e.getestet},
                                                                      {"Freigegeben", e.freigegeben}};
    for (const auto& [spalte, datum] : daten) {
        if (datum)
            r.SetDateTime(QLatin1String(spalte), *datum);
        else
            r.SetNull(QLatin1String(spalte));
    }
    r.SetDateTime(QStringLiteral("Eingearbeitet"), e.eingearbeitet);
    r.SetDateTime(QStringLiteral("Geaendert"), e.erstellt);
    for (int i = 0; i < 5; ++i)
        r.SetText(QStringLiteral("Kategorie%1").arg(i + 1), e.kategorien.value(i));
    r.SetText(QStringLiteral("Titel"), e.titel.isEmpty() ? QStringLiteral("Entry ") + e.id : e.titel);
    r.SetText(QStringLiteral("Textfeld"), e.text);
    r.SetText(QStringLiteral("TextStyled"), QString());
    Db().InsertRecord(QStringLiteral("Projekte"), r);
}

void ProjekteTest::Ersteller(const QString& id, const QString& name)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetText(QStringLiteral("Name"), name);
    r.SetDateTime(QStringLiteral("Eingearbeitet"), KeinDatum());
    r.SetDateTime(QStringLiteral("Geaendert"), KeinDatum());
    Db().InsertRecord(QStringLiteral("Ersteller"), r);
}

void ProjekteTest::Kategorie(const QString& nummer, const QString& mutter, int ebene, const QString& wert)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), QStringLiteral("k") + nummer);
    r.SetText(QStringLiteral("Nummer"), nummer);
    r.SetText(QStringLiteral("MotherNummer"), mutter);
    r.SetInteger(QStringLiteral("Ebene"), ebene);
    r.SetText(QStringLiteral("Wert"), wert);
    r.SetDateTime(QStringLiteral("Eingearbeitet"), KeinDatum());
    r.SetDateTime(QStringLiteral("Geaendert"), KeinDatum());
    Db().InsertRecord(QStringLiteral("Kategorien"), r);
}

void ProjekteTest::Dokument(const QString& id, const QString& mutter, const QString& titel)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetInteger(QStringLiteral("Art"), 1);
    r.SetText(QStringLiteral("MotherID"), mutter);
    r.SetText(QStringLiteral("Titel"), titel);
    r.SetText(QStringLiteral("URL"), QStringLiteral("https://example.com/") + id);
    Db().InsertRecord(QStringLiteral("Dokumente"), r);
}

int ProjekteTest::Anzahl(const QString& tabelle, const QString& bedingung, const fw::Params& werte)
{
    QString sql = QStringLiteral("select count(*) as Anzahl from ") + tabelle;
    if (!bedingung.isEmpty())
        sql += QStringLiteral(" where ") + bedingung;
    fw::RowSet rs = Db().SQLSelect(sql, werte);
    rs.MoveFirst();
    return int(rs.Integer(QStringLiteral("Anzahl")));
}

QStringList ProjekteTest::Spalte(int spalte)
{
    QStringList zellen;
    fw::ListBox* liste = Fenster().Hauptliste();
    for (int r = 0; r < liste->ListCount(); ++r)
        zellen << liste->Cell(r, spalte);
    return zellen;
}

} // namespace projektetest
