/*
 * Writes a test's own rows into the database, opens the main window on them, and reads the list
 * back row by row. Neu, Ersteller, Kategorie and Dokument each turn their arguments into a
 * testzeilen row and write it with testzeilen::Schreibe. Anzahl counts rows with a plain query.
 * Spalte, Gewaehlte and Waehle all get the main list through Fenster() and pick out entries by the
 * cell at Projekte::IDSpalte. TearDown closes the window first and only then runs the base class's
 * teardown.
 */
#include "ProjekteFixture.h"

#include "support/OffeneHauptliste.h"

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
    testsupport::OffeneHauptliste::Schliesse();
}

void ProjekteTest::Neu(const Eintrag& e, fw::Connection& db)
{
    // An absent date becomes a null QVariant, while a set date is passed on as its value.
    const auto datum = [](const std::optional<QDateTime>& d) { return d ? QVariant(*d) : QVariant(); };
    // The modification date is always the creation date and the styled text is always empty; an
    // empty title becomes "Entry " plus the ID, so ID "e1" gets the title "Entry e1".
    testzeilen::Schreibe(db, testzeilen::Eintrag{.id = e.id,
                                                 .art = e.art,
                                                 .ersteller = e.ersteller,
                                                 .erstellt = e.erstellt,
                                                 .implementiert = datum(e.implementiert),
                                                 .dokumentiert = datum(e.dokumentiert),
                                                 .getestet = datum(e.getestet),
                                                 .freigegeben = datum(e.freigegeben),
                                                 .kategorie = testzeilen::Pfad(e.kategorien),
                                                 .titel = e.titel.isEmpty() ? QStringLiteral("Entry ") + e.id : e.titel,
                                                 .textfeld = e.text,
                                                 .textStyled = QString(),
                                                 .geaendert = e.erstellt,
                                                 .eingearbeitet = e.eingearbeitet});
}

void ProjekteTest::Ersteller(const QString& id, const QString& name)
{
    // A creator carries no change dates: both are KeinDatum().
    testzeilen::Schreibe(
        Db(), testzeilen::Ersteller{.id = id, .name = name, .geaendert = KeinDatum(), .eingearbeitet = KeinDatum()});
}

void ProjekteTest::Kategorie(const QString& nummer, const QString& mutter, int ebene, const QString& wert)
{
    // The row ID is "k" followed by the number, so "110" is stored as "k110". Entries name their
    // categories by the number itself.
    testzeilen::Schreibe(Db(), testzeilen::Kategorie{.id = QStringLiteral("k") + nummer,
                                                     .nummer = nummer,
                                                     .motherNummer = mutter,
                                                     .ebene = ebene,
                                                     .wert = wert,
                                                     .geaendert = KeinDatum(),
                                                     .eingearbeitet = KeinDatum()});
}

void ProjekteTest::Dokument(const QString& id, const QString& mutter, const QString& titel)
{
    // Every document is of art 1, and its URL ends in the document's own ID.
    testzeilen::Schreibe(Db(), testzeilen::Dokument{.id = id,
                                                    .art = 1,
                                                    .motherID = mutter,
                                                    .titel = titel,
                                                    .url = QStringLiteral("https://example.com/") + id});
}

int ProjekteTest::Anzahl(const QString& tabelle, const QString& bedingung, const fw::Params& werte)
{
    // Only the values in werte are bound. Table and condition go into the SQL text as given, e.g.
    // Anzahl("Projekte", "ID = ?", {x}) runs "select count(*) as Anzahl from Projekte where ID =
    // ?".
    QString sql = QStringLiteral("select count(*) as Anzahl from ") + tabelle;
    if (!bedingung.isEmpty())
        sql += QStringLiteral(" where ") + bedingung;
    fw::RowSet rs = Db().SQLSelect(sql, werte);
    // count(*) always yields one row, so the first row holds the answer.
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

QStringList ProjekteTest::Gewaehlte()
{
    QStringList ids;
    fw::ListBox* liste = Fenster().Hauptliste();
    for (int r = 0; r < liste->ListCount(); ++r)
        if (liste->Selected(r))
            ids << liste->Cell(r, Projekte::IDSpalte);
    return ids;
}

void ProjekteTest::Waehle(const QStringList& ids)
{
    fw::ListBox* liste = Fenster().Hauptliste();
    // Index -1 clears any earlier selection first, so only listed IDs end up selected. IDs that
    // are not in the list select nothing.
    liste->SetListIndex(-1);
    for (int r = 0; r < liste->ListCount(); ++r)
        if (ids.contains(liste->Cell(r, Projekte::IDSpalte)))
            liste->SetSelected(r, true);
}

} // namespace projektetest
