#include "ChartFixture.h"

#include "db/DBInterface.h"

namespace charttest {

void ChartTest::SetUp()
{
    ProgrammTest::SetUp();
    Programm().SetzeJetzt(Um(2025, 3, 15, 10));
}

void ChartTest::Eintrag(const QString& id, int art, const QString& ersteller, const QVariant& erstellt,
                        const std::array<QVariant, 4>& status, const QStringList& kategorien)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetInteger(QStringLiteral("Art"), art);
    r.SetText(QStringLiteral("Ersteller"), ersteller);
    r.SetValue(QStringLiteral("Erstellt"), erstellt);
    const char* spalten[] = {"Implementiert", "Dokumentiert", "Getestet", "Freigegeben"};
    for (size_t i = 0; i < status.size(); ++i)
        r.SetValue(QLatin1String(spalten[i]), status[i]);
    for (int i = 0; i < 5; ++i)
        r.SetText(QStringLiteral("Kategorie%1").arg(i + 1), kategorien.value(i));
    r.SetText(QStringLiteral("Titel"), QStringLiteral("Entry ") + id);
    Db().InsertRecord(QStringLiteral("Projekte"), r);
}

void ChartTest::Ersteller(const QString& id, const QString& name)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), id);
    r.SetText(QStringLiteral("Name"), name);
    Db().InsertRecord(QStringLiteral("Ersteller"), r);
}

void ChartTest::Kategorie(const QString& nummer, const QString& mutter, int ebene, const QString& wert)
{
    fw::DatabaseRecord r;
    r.SetText(QStringLiteral("ID"), QStringLiteral("K") + nummer);
    r.SetText(QStringLiteral("Nummer"), nummer);
    r.SetText(QStringLiteral("MotherNummer"), mutter);
    r.SetInteger(QStringLiteral("Ebene"), ebene);
    r.SetText(QStringLiteral("Wert"), wert);
    Db().InsertRecord(QStringLiteral("Kategorien"), r);
}

void ChartTest::OhneKategorien()
{
    DBInterface::DBDelKategorienAll();
}

} // namespace charttest
