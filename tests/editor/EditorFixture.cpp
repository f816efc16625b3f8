/*
 * Builds the same data for the editor tests on every engine and opens and closes the entry editor
 * for them. SetUp fixes the time for "now" and the date format, sets the shared colours the tests
 * compare against, and empties the creators, categories and entries. It then writes three
 * creators, a thirteen-node category tree and five entries, links the editor's list hooks to
 * liste_ and subscribes to the entries broadcast. TearDown closes any open editor before it drops
 * the hooks and the subscription. The other helpers turn what the editor shows or the database
 * stores into short strings that tests compare.
 */
#include "EditorFixture.h"

#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "support/TestZeilen.h"

#include <QCoreApplication>
#include <QPushButton>

namespace editortest {

// Today for the editor, 15.06.2024 10:30, from which the date tests' defaults come.
const QDateTime EditorTest::Jetzt(QDate(2024, 6, 15), QTime(10, 30));
// P1 to P4 leave their unset dates at this value. P5 passes invalid QDateTimes, which are stored
// as NULL.
const QDateTime EditorTest::KeinDatum = testzeilen::KeinDatum();

void EditorTest::SetUp()
{
    // The base runs first so that Programm() exists before it is configured.
    ProgrammTest::SetUp();
    Programm().SetzeJetzt(Jetzt);
    // Reset to format 0 (dd.mm.yyyy) here, because the date tests change the format.
    Programm().VorEin().SetDatumFormat(0);
    // Fixed values, so a test can compare a field's background, for example HellRot against
    // 255,220,200.
    GlobaleDaten::Weiss = QColor(255, 255, 255);
    GlobaleDaten::HellRot = QColor(255, 220, 200);
    GlobaleDaten::DunkelRot = QColor(148, 17, 0);
    GlobaleDaten::HellGrau = QColor(200, 200, 200);
    GlobaleDaten::Schwarz = QColor(0, 0, 0);

    // All three tables are emptied before writing, so every test starts from the same rows.
    DBInterface::DBDelErstellerAll();
    DBInterface::DBDelKategorienAll();
    DBInterface::DBDelProjekteAll();
    Ersteller(QStringLiteral("E-B"), QStringLiteral("Bert"));
    Ersteller(QStringLiteral("E-A"), QStringLiteral("Anna"));
    Ersteller(QStringLiteral("E-C"), QStringLiteral("Carl"));
    // Each row gives its number, its parent's number ("Top" for level 1), its level and its text.
    // K129, which P3 refers to, is not among them.
    const struct {
        const char *nummer, *mutter;
        int ebene;
        const char* wert;
    } baum[] = {
        {"K1", "Top", 1, "Hardware"}, {"K11", "K1", 2, "Drucker"}, {"K111", "K11", 3, "Laser"},
        {"K112", "K11", 3, "Tinte"},  {"K12", "K1", 2, "Monitor"}, {"K121", "K12", 3, "LCD"},
        {"K2", "Top", 1, "Software"}, {"K21", "K2", 2, "Editor"},  {"K211", "K21", 3, "Menue"},
        {"K22", "K2", 2, "Netz"},     {"K23", "K2", 2, "Zeit"},    {"K3", "Top", 1, "Sonstiges"},
        {"K31", "K3", 2, "Rest"},
    };
    // Each category is stored with the ID "k-" plus its number, for example "k-K11".
    for (const auto& k : baum)
        Kategorie(QString::fromLatin1(k.nummer), QString::fromLatin1(k.mutter), k.ebene, QString::fromLatin1(k.wert));

    // All five entries share this creation date.
    const QDateTime tag = QDateTime(QDate(2024, 1, 10), QTime(0, 0));
    Speichere({QStringLiteral("P1"),
               1,
               QStringLiteral("E-B"),
               {"K1", "K11", "K112"},
               tag,
               QDateTime(QDate(2024, 2, 1), QTime(0, 0)),
               KeinDatum,
               KeinDatum,
               KeinDatum,
               QStringLiteral("Erster"),
               QStringLiteral("Text eins"),
               QString()});
    Speichere({QStringLiteral("P2"),
               2,
               QStringLiteral("E-C"),
               {"K2", "K21", "K211"},
               tag,
               QDateTime(QDate(2024, 2, 1), QTime(0, 0)),
               QDateTime(QDate(2024, 3, 2), QTime(0, 0)),
               QDateTime(QDate(2024, 4, 3), QTime(0, 0)),
               QDateTime(QDate(2024, 5, 4), QTime(0, 0)),
               QStringLiteral("Zweiter"),
               QStringLiteral("Text zwei"),
               QString()});
    // P3's third level, K129, has no category row.
    Speichere({QStringLiteral("P3"),
               1,
               QStringLiteral("E-A"),
               {"K1", "K12", "K129"},
               tag,
               KeinDatum,
               KeinDatum,
               KeinDatum,
               KeinDatum,
               QStringLiteral("Dritter"),
               QString(),
               QString()});
    // P4 is written with no creator.
    Speichere({QStringLiteral("P4"),
               2,
               QString(),
               {"K2", "K22"},
               tag,
               KeinDatum,
               KeinDatum,
               KeinDatum,
               KeinDatum,
               QStringLiteral("Vierter"),
               QString(),
               QString()});
    Speichere({QStringLiteral("P5"),
               1,
               QStringLiteral("E-B"),
               {"K1"},
               tag,
               QDateTime(),
               QDateTime(),
               QDateTime(),
               QDateTime(),
               QStringLiteral("Fuenfter"),
               QString(),
               QString()});

    // The editor reads the main list from liste_ through these hooks: its size, the ID at a row,
    // and the row of an ID. The row is -1 for an unknown ID, as indexOf returns.
    ProjektBearbeiten::Hooks().ListAnzahl = [this] { return int(liste_.size()); };
    ProjektBearbeiten::Hooks().ListID = [this](int zeile) { return liste_.at(zeile); };
    ProjektBearbeiten::Hooks().ListZeile = [this](const QString& id, int) { return int(liste_.indexOf(id)); };
    // Answers the entries broadcast by counting calls in aktualisiert_ and refreshing the open
    // editor, if there is one.
    aktualisierung_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [this] {
        ++aktualisiert_;
        if (ProjektBearbeiten* e = ProjektBearbeiten::IfOpen())
            e->Aktualisiere();
    });
}

void EditorTest::TearDown()
{
    // Closing comes first so the editor is gone before the hooks it was given are cleared.
    Schliesse();
    ProjektBearbeiten::Hooks() = {};
    aktualisierung_ = {};
    ProgrammTest::TearDown();
}

void EditorTest::Ersteller(const QString& id, const QString& name)
{
    testzeilen::Schreibe(
        Db(), testzeilen::Ersteller{.id = id, .name = name, .geaendert = KeinDatum, .eingearbeitet = KeinDatum});
}

void EditorTest::Kategorie(const QString& nummer, const QString& mutter, int ebene, const QString& wert)
{
    // The ID is derived from the number, so the tree above needs no separate IDs.
    testzeilen::Schreibe(Db(), testzeilen::Kategorie{.id = QStringLiteral("k-") + nummer,
                                                     .nummer = nummer,
                                                     .motherNummer = mutter,
                                                     .ebene = ebene,
                                                     .wert = wert,
                                                     .geaendert = KeinDatum,
                                                     .eingearbeitet = KeinDatum});
}

void EditorTest::Speichere(const Eintrag& e)
{
    // The category levels are joined into one path by testzeilen::Pfad, and both bookkeeping dates
    // get KeinDatum.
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
                                                   .textfeld = e.text,
                                                   .textStyled = e.styled,
                                                   .geaendert = KeinDatum,
                                                   .eingearbeitet = KeinDatum});
}

ProjektBearbeiten& EditorTest::Einfuegen(const std::array<int, 7>& filter)
{
    // Opens the editor through the same entry point as the main list's command and returns the
    // window IfOpen reports. The reference is only good until Schliesse.
    ProjektBearbeiten::Einfuegen(filter);
    return *ProjektBearbeiten::IfOpen();
}

ProjektBearbeiten& EditorTest::Aendern(const QString& id)
{
    // The row passed is the ID's position in liste_, or -1 for an ID that is not in it.
    ProjektBearbeiten::Aendern(id, int(liste_.indexOf(id)));
    return *ProjektBearbeiten::IfOpen();
}

void EditorTest::Schliesse()
{
    if (ProjektBearbeiten* e = ProjektBearbeiten::IfOpen())
        e->close();
    // Deferred deletions are delivered at once, so a window released on close is gone before the
    // next step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString EditorTest::Zeilen(const fw::PopupMenu* popup)
{
    QStringList zeilen;
    for (int i = 0; i < popup->ListCount(); ++i) {
        // For example, rows Laser, a separator and Tinte, with row 2 selected, give
        // "Laser,-,Tinte*".
        QString text = popup->IsSeparator(i) ? QStringLiteral("-") : popup->List(i);
        if (i == popup->ListIndex())
            text += QLatin1Char('*');
        zeilen << text;
    }
    return zeilen.join(QLatin1Char(','));
}

QString EditorTest::Kategorien(const ProjektBearbeiten& e)
{
    QStringList ebenen;
    for (int ebene = 1; ebene <= 5; ++ebene) {
        const fw::PopupMenu* popup = e.Kategorie(ebene);
        const int zeile = popup->ListIndex();
        // For example, "Hardware/Drucker/Tinte/-/-" when levels 4 and 5 have no selected row.
        ebenen << (zeile < 0 ? QStringLiteral("-") : popup->IsSeparator(zeile) ? QStringLiteral("|") : popup->Text());
    }
    return ebenen.join(QLatin1Char('/'));
}

void EditorTest::HaengeDateiAn(ProjektBearbeiten& e, const QString& pfad)
{
    Seam().fileAnswers << pfad;
    // The file answer queued on the seam becomes the path that the Insert File button receives.
    e.Dokumente()->DateiEinfuegen()->click();
}

QStringList EditorTest::GespeicherteDokumente()
{
    QStringList dokumente;
    for (fw::RowSet rs = Db().SQLSelect(QStringLiteral("select MotherID, Titel from Dokumente")); !rs.IsEOF();
         rs.MoveNext())
        dokumente << rs.Text(QStringLiteral("MotherID")) + QLatin1Char(':') + rs.Text(QStringLiteral("Titel"));
    // Sorted, so the comparison does not depend on the order the database returns rows in.
    dokumente.sort();
    return dokumente;
}

QString EditorTest::FensterWert(int nummer)
{
    QString wert;
    // "(none)" marks a missing value, so it stays distinct from a stored empty one.
    return Programm().VorEin().GetFensterWert(QStringLiteral("ProjektBearbeiten"), nummer, wert)
               ? wert
               : QStringLiteral("(none)");
}

QString EditorTest::Einstellung(const QString& feld, int nummer)
{
    fw::RowSet rs =
        Db().SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = ?"), {feld, nummer});
    // As above, "(none)" means no stored row, not an empty Wert.
    return rs.IsEOF() ? QStringLiteral("(none)") : rs.Text(QStringLiteral("Wert"));
}

QString EditorTest::Gespeichert(const QString& id, const QStringList& spalten)
{
    // Columns are read by name from select *, so a caller may ask for any of the Projekte columns.
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Projekte where ID = ?"), {id});
    if (rs.IsEOF())
        return QStringLiteral("(none)");
    QStringList werte;
    for (const QString& spalte : spalten)
        werte << rs.Text(spalte);
    return werte.join(QLatin1Char('|'));
}

} // namespace editortest
