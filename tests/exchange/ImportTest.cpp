// The import engine on both engines: the row checks with their marks and
// scroll position, the import of rows with all or nothing, and the order of
// the preview rebuild.

#include "exchange/Import.h"
#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "support/ProgramScope.h"
#include "support/VorschauImport.h"
#include "ui_common/Aktualisierung.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The preview-only dialog, recording the base's steps.
class TestDialog : public testsupport::VorschauImport {
public:
    void Zeile(const QStringList& zellen, const QString& herkunft = QString())
    {
        QStringList z = zellen;
        while (z.size() < 14)
            z << QString();
        Liste().AddRow(z);
        Import::SetzeHerkunft(Liste(), Liste().ListCount() - 1, herkunft);
    }

    using Import::Aktualisiere;
    using Import::GetHintergrundFehlerFarbe;
    using Import::GetTrennzeichen;
    using Import::Importiere;
    using Import::Teste;

    QStringList schritte;
    std::function<void()> waehrendVorschau;
    int geschlossen = 0;
    void Event_Close() override { ++geschlossen; }

protected:
    qint64 GetSpaltenAnzahl() override
    {
        schritte << QStringLiteral("GetSpaltenAnzahl") + (ButtonAenderung ? "+" : "-");
        return 7;
    }
    void ErstellePopUp(qint64 n) override { schritte << QStringLiteral("ErstellePopUp %1").arg(n); }
    void ErstelleVorschau() override
    {
        schritte << QStringLiteral("ErstelleVorschau");
        if (waehrendVorschau)
            waehrendVorschau();
    }
    void DimOK() override { schritte << QStringLiteral("DimOK"); }
    // The dialog's own Delete enabling: the rebuild must not reach it.
    void DimLoeschen() override { schritte << QStringLiteral("eigenes DimLoeschen"); }
};

// A row with a valid type and creator and nothing else.
QStringList Gueltig(const QString& titel = QStringLiteral("t"))
{
    QStringList z(14);
    z[5] = QStringLiteral("Error");
    z[6] = QStringLiteral("Admin");
    z[12] = titel;
    return z;
}

QStringList MarkierteSpalten(const fw::ListBox& l, int r)
{
    QStringList out;
    for (int c = 0; c < 14; ++c) {
        if (Import::Markiert(l, r, c))
            out << QString::number(c);
    }
    return out;
}

//   A N1 ── B N2 ── C N3
//        └─ D N5, D N6 (the same value twice under one parent)
//   X N4 ── B N7
// Creators: Admin, and Sam twice.
class ImportTest : public testsupport::ProgrammTest {
protected:
    void SetUp() override
    {
        ProgrammTest::SetUp();
        Programm().VorEin().SetDatumFormat(0); // day.month.year
        DBInterface::DBDelKategorienAll();
        DBInterface::DBDelErstellerAll();
        Kategorie("N1", "Top", 1, "A");
        Kategorie("N2", "N1", 2, "B");
        Kategorie("N3", "N2", 3, "C");
        Kategorie("N4", "Top", 1, "X");
        Kategorie("N5", "N1", 2, "D");
        Kategorie("N6", "N1", 2, "D");
        Kategorie("N7", "N4", 2, "B");
        Ersteller("E1", "Admin");
        Ersteller("E2", "Sam");
        Ersteller("E3", "Sam");
        eintraege_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [this] { ++aktualisiert_; });
        dialog_ = new TestDialog;
        dialog_->SetzeProjekte(dialog_->Liste());
    }
    void TearDown() override
    {
        eintraege_ = {};
        delete dialog_;
        ProgrammTest::TearDown();
    }

    fw::Connection& Db() { return Programm().Db(); }
    void Kategorie(const char* nummer, const char* mutter, int ebene, const char* wert)
    {
        Db().SQLExecute(QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert) "
                                       "values (?, ?, ?, ?, ?)"),
                        {QString::fromLatin1(nummer), QString::fromLatin1(nummer), QString::fromLatin1(mutter), ebene,
                         QString::fromLatin1(wert)});
    }
    void Ersteller(const char* id, const char* name)
    {
        Db().SQLExecute(QStringLiteral("insert into Ersteller (ID, Name) values (?, ?)"),
                        {QString::fromLatin1(id), QString::fromLatin1(name)});
    }
    int Eintraege() { return Db().SQLSelect(QStringLiteral("select ID from Projekte")).RecordCount(); }

    TestDialog& D() { return *dialog_; }
    fw::ListBox& L() { return dialog_->Liste(); }

    TestDialog* dialog_ = nullptr;
    int aktualisiert_ = 0;
    Aktualisierung::Abo eintraege_;
};

TEST_P(ImportTest, ChecksMarkEveryInvalidCellOfARow)
{
    const QString e250(250, QChar(0xE9));
    const QString e1000(1000, QChar(0xE9));
    struct Case {
        const char* name;
        std::function<void(QStringList&)> setze;
        QStringList marken;
    };
    const std::vector<Case> cases = {
        {"valid", [](QStringList&) {}, {}},
        {"title of 250 characters", [&](QStringList& z) { z[12] = e250; }, {}},
        {"title of 251 characters", [&](QStringList& z) { z[12] = e250 + QChar(0xE9); }, {"12"}},
        {"text of 1000 characters", [&](QStringList& z) { z[13] = e1000; }, {}},
        {"text of 1001 characters", [&](QStringList& z) { z[13] = e1000 + QChar(0xE9); }, {"13"}},
        {"path A B C", [](QStringList& z) { z[0] = "A", z[1] = "B", z[2] = "C"; }, {}},
        {"level 1 empty", [](QStringList& z) { z[1] = "B"; }, {"1"}},
        {"level 2 empty", [](QStringList& z) { z[0] = "A", z[2] = "C"; }, {"2"}},
        {"B under the other parent then bad C", [](QStringList& z) { z[0] = "X", z[1] = "B", z[2] = "C"; }, {"2"}},
        {"unknown value stops the walk", [](QStringList& z) { z[0] = "Q", z[1] = "nonsense"; }, {"0"}},
        {"duplicate under one parent", [](QStringList& z) { z[0] = "A", z[1] = "D"; }, {"1"}},
        {"quote in a category", [](QStringList& z) { z[0] = "O'Brien"; }, {"0"}},
        {"type in lower case", [](QStringList& z) { z[5] = "function"; }, {}},
        {"empty type", [](QStringList& z) { z[5] = ""; }, {"5"}},
        {"unknown creator", [](QStringList& z) { z[6] = "Nobody"; }, {"6"}},
        {"quote in a creator", [](QStringList& z) { z[6] = "O'Brien"; }, {"6"}},
        {"shared creator name", [](QStringList& z) { z[6] = "Sam"; }, {}},
        {"valid date", [](QStringList& z) { z[8] = "29.02.2024"; }, {}},
        {"impossible date", [](QStringList& z) { z[7] = "31.02.2024"; }, {"7"}},
        {"letter in a date", [](QStringList& z) { z[11] = "1.x.2024"; }, {"11"}},
        // Its stored text would not read back as a date.
        {"year past 9999", [](QStringList& z) { z[9] = "1.1.10000"; }, {"9"}},
        {"year 9999", [](QStringList& z) { z[9] = "31.12.9999"; }, {}},
        {"several cells of one row",
         [&](QStringList& z) { z[0] = "A", z[1] = "Z", z[5] = "Bug", z[6] = "", z[12] = e250 + "x"; },
         {"1", "5", "6", "12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        L().DeleteAllRows();
        QStringList z = Gueltig();
        c.setze(z);
        D().Zeile(z);
        EXPECT_EQ(D().Teste(L()), c.marken.isEmpty());
        EXPECT_EQ(MarkierteSpalten(L(), 0), c.marken);
    }
}

TEST_P(ImportTest, ChecksClearOldMarksAndScrollToTheFirstInvalidRow)
{
    for (int r = 0; r < 50; ++r)
        D().Zeile(Gueltig(QString::number(r)));
    for (int r : {3, 8, 9})
        L().SetCell(r, 5, QStringLiteral("Bug"));
    L().SetScrollPosition(40);
    EXPECT_FALSE(D().Teste(L()));
    EXPECT_EQ(L().ScrollPosition(), 3);
    EXPECT_EQ(MarkierteSpalten(L(), 8), QStringList{"5"});

    for (int r : {3, 8, 9})
        L().SetCell(r, 5, QStringLiteral("Error"));
    EXPECT_TRUE(D().Teste(L()));
    EXPECT_EQ(MarkierteSpalten(L(), 8), QStringList{});
    EXPECT_EQ(L().ScrollPosition(), 0);

    // Another table: no marks, never valid.
    L().SetCell(3, 5, QStringLiteral("Bug"));
    D().Teste(L());
    D().Tabelle = QStringLiteral("Kategorien");
    EXPECT_FALSE(D().Teste(L()));
    EXPECT_EQ(MarkierteSpalten(L(), 3), QStringList{});
}

TEST_P(ImportTest, ImportStoresEveryRowInPreviewOrder)
{
    const QDateTime jetzt(QDate(2026, 3, 4), QTime(10, 11, 12));
    Programm().SetzeJetzt(jetzt);
    QStringList leer = Gueltig(QStringLiteral("leer"));
    QStringList zwei = Gueltig(QStringLiteral("zwei"));
    zwei[0] = "A", zwei[1] = "B", zwei[5] = "function", zwei[6] = "Sam", zwei[7] = "05.06.2024";
    zwei[13] = QStringLiteral("Zeile 1\nZeile 2");
    D().Zeile(leer);
    D().Zeile(zwei);
    ASSERT_TRUE(D().Teste(L()));
    D().Importiere(L());

    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Projekte order by Titel"));
    ASSERT_EQ(rs.RecordCount(), 2);
    const QString leerID = rs.Text(QStringLiteral("ID"));
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(rs.Text(QStringLiteral("Kategorie%1").arg(k)), QStringLiteral("Top"));
    EXPECT_EQ(rs.Text(QStringLiteral("Ersteller")), QStringLiteral("E1"));
    EXPECT_EQ(rs.Integer(QStringLiteral("Art")), 1);
    EXPECT_EQ(rs.Text(QStringLiteral("TextStyled")), QString());
    EXPECT_EQ(rs.DateTime(QStringLiteral("Eingearbeitet")), Hilfsroutinen::GetDatumUngueltig());
    EXPECT_EQ(rs.DateTime(QStringLiteral("Erstellt")), Hilfsroutinen::GetDatumUngueltig());
    // The server's Date column keeps the day only.
    EXPECT_EQ(rs.DateTime(QStringLiteral("Geaendert")), IstServer() ? QDateTime(jetzt.date(), QTime(0, 0)) : jetzt);
    rs.MoveNext();
    EXPECT_EQ(rs.Text(QStringLiteral("Kategorie1")), QStringLiteral("N1"));
    EXPECT_EQ(rs.Text(QStringLiteral("Kategorie2")), QStringLiteral("N2"));
    for (int k = 3; k <= 5; ++k)
        EXPECT_EQ(rs.Text(QStringLiteral("Kategorie%1").arg(k)), QStringLiteral("Top"));
    EXPECT_EQ(rs.Integer(QStringLiteral("Art")), 2);
    EXPECT_EQ(rs.Text(QStringLiteral("Ersteller")), QString());
    EXPECT_EQ(rs.DateTime(QStringLiteral("Erstellt")), QDateTime(QDate(2024, 6, 5), QTime(0, 0)));
    EXPECT_EQ(rs.Text(QStringLiteral("Textfeld")), QStringLiteral("Zeile 1\nZeile 2"));
    EXPECT_LT(leerID.toLongLong(), rs.Text(QStringLiteral("ID")).toLongLong());

    EXPECT_TRUE(D().IsClosed());
    EXPECT_FALSE(D().ErneutZeigen());
    EXPECT_EQ(aktualisiert_, 1);
}

TEST_P(ImportTest, ARefusedRowUndoesTheWholeImportAndShowsTheDialogAgain)
{
    if (IstServer()) {
        Db().SQLExecute(QStringLiteral("create function nein() returns trigger as $$ begin "
                                       "if new.Titel = 'row 57' then raise exception 'row refused'; end if; "
                                       "return new; end $$ language plpgsql"));
        Db().SQLExecute(QStringLiteral("create trigger nein before insert on Projekte "
                                       "for each row execute function nein()"));
    } else {
        Db().SQLExecute(QStringLiteral("create trigger nein before insert on Projekte when new.Titel = 'row 57' "
                                       "begin select raise(abort, 'row refused'); end"));
    }
    for (int r = 1; r <= 100; ++r)
        D().Zeile(Gueltig(QStringLiteral("row %1").arg(r)), QStringLiteral("line %1").arg(r + 10));
    ASSERT_TRUE(D().Teste(L()));

    bool beschaeftigt = false;
    const int vorher = Eintraege();
    // The busy flag is looked at while the import runs, from the event loop.
    QTimer::singleShot(0, [&] { beschaeftigt = DatenbankBeschaeftigt::Aktiv(); });
    D().Importiere(L());

    EXPECT_TRUE(beschaeftigt);
    EXPECT_FALSE(DatenbankBeschaeftigt::Aktiv());
    EXPECT_EQ(Eintraege(), vorher);
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    const QString meldung = Programm().Seam().messages.first();
    EXPECT_TRUE(meldung.contains(QStringLiteral("Row 57 ")));
    EXPECT_TRUE(meldung.contains(QStringLiteral("(line 67)")));
    EXPECT_TRUE(meldung.contains(QStringLiteral("row refused")));
    EXPECT_TRUE(D().ErneutZeigen());
    EXPECT_FALSE(D().IsClosed());
    EXPECT_EQ(L().ListCount(), 100);
    EXPECT_EQ(L().Cell(56, 12), QStringLiteral("row 57"));
    EXPECT_EQ(aktualisiert_, 0);
}

TEST_P(ImportTest, AFailedCommitUndoesTheImportAndBlamesNoRow)
{
    // Checked only when the transaction commits.
    if (IstServer()) {
        Db().SQLExecute(QStringLiteral("create function spaet() returns trigger as $$ begin "
                                       "raise exception 'refused at commit'; end $$ language plpgsql"));
        Db().SQLExecute(QStringLiteral("create constraint trigger spaet after insert on Projekte "
                                       "deferrable initially deferred for each row execute function spaet()"));
    } else {
        Db().SQLExecute(QStringLiteral("PRAGMA foreign_keys = ON"));
        Db().SQLExecute(QStringLiteral("create table Eltern (ID integer primary key)"));
        Db().SQLExecute(QStringLiteral("create table Kind (E integer references Eltern (ID) "
                                       "deferrable initially deferred)"));
        Db().SQLExecute(QStringLiteral("create trigger spaet after insert on Projekte "
                                       "begin insert into Kind values (1); end"));
    }
    for (int r = 1; r <= 3; ++r)
        D().Zeile(Gueltig(QStringLiteral("row %1").arg(r)), QStringLiteral("line %1").arg(r));
    ASSERT_TRUE(D().Teste(L()));
    const int vorher = Eintraege();
    D().Importiere(L());

    EXPECT_EQ(Eintraege(), vorher);
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    const QString meldung = Programm().Seam().messages.first();
    EXPECT_TRUE(meldung.startsWith(QStringLiteral("The import was undone\r\rThe rows of the preview could not be "
                                                  "stored, so no row was imported.")))
        << meldung.toStdString();
    EXPECT_FALSE(meldung.contains(QStringLiteral("Row ")));
    EXPECT_TRUE(meldung.contains(IstServer() ? QStringLiteral("refused at commit") : QStringLiteral("FOREIGN KEY")))
        << meldung.toStdString();
    EXPECT_TRUE(D().ErneutZeigen());
    EXPECT_EQ(L().ListCount(), 3);
    EXPECT_EQ(aktualisiert_, 0);
}

TEST_P(ImportTest, AnotherTableStoresNothingYetClosesAndRefreshes)
{
    D().Zeile(Gueltig());
    D().Tabelle = QStringLiteral("Kategorien");
    D().Importiere(L());
    EXPECT_EQ(Eintraege(), 0);
    EXPECT_TRUE(D().IsClosed());
    EXPECT_EQ(aktualisiert_, 1);
}

ZOLVO_BEIDE_DATENBANKEN(ImportTest);

TEST(ImportBase, ARowsSourceTakesItsNumberWhereThePatternSaysSo)
{
    const struct {
        const char* muster;
        const char* text;
    } cases[] = {
        {"line ^1", "line 42"},
        {"^1. record", "42. record"},
        {"row ^1 (^1)", "row 42 (^1)"},
        {"no number", "no number"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Import::HerkunftMuster(QString::fromUtf8(c.muster)).Text(42), QString::fromUtf8(c.text)) << c.muster;
}

TEST(ImportBase, RebuildRunsItsStepsInOrderWithoutTheDialogsOwnDeleteEnabling)
{
    testsupport::ProgramScope programm;
    TestDialog dialog;
    dialog.Aktualisiere();
    EXPECT_EQ(dialog.schritte, (QStringList{"GetSpaltenAnzahl+", "ErstellePopUp 7", "ErstelleVorschau", "DimOK"}));
    EXPECT_FALSE(dialog.ButtonAenderung);
}

TEST(ImportBase, EveryClosePathRunsTheCloseHandlerOnce)
{
    testsupport::ProgramScope programm;
    struct Case {
        const char* name;
        std::function<void(TestDialog&)> schliesse;
    };
    const Case cases[] = {
        {"Escape", [](TestDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"Ctrl+W", [](TestDialog& d) { QTest::keyClick(&d, Qt::Key_W, Qt::ControlModifier); }},
        {"Cancel", [](TestDialog& d) { d.reject(); }},
        {"the window system", [](TestDialog& d) { d.close(); }},
        {"the program", [](TestDialog& d) { d.Schliesse(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDialog dialog;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            c.schliesse(dialog);
        });
        fw::ExecModal(dialog);
        EXPECT_TRUE(dialog.IsClosed());
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.geschlossen, 1);
    }
}

TEST(ImportBase, AMarkedCellIsFilledInTheErrorColourInsideOnePointOfItsEdges)
{
    testsupport::ProgramScope programm;
    GlobaleDaten::HellRot = QColor(255, 220, 200);
    GlobaleDaten::DunkelRot = QColor(148, 17, 0);
    TestDialog dialog;
    dialog.Zeile({"a"});
    dialog.Zeile({"b"});
    Import::SetzeMarke(dialog.Liste(), 1, 3, true);
    const auto male = [&](int column) {
        QImage bild(20, 10, QImage::Format_RGB32);
        bild.fill(Qt::white);
        QPainter g(&bild);
        dialog.MaleZelle(dialog.Liste(), g, bild.size(), 1, column); // an odd row: no stripe
        return bild;
    };
    const QColor fehler = dialog.GetHintergrundFehlerFarbe();
    const QImage markiert = male(3);
    EXPECT_EQ(markiert.pixelColor(0, 5), QColor(Qt::white));
    EXPECT_EQ(markiert.pixelColor(1, 5), fehler);
    EXPECT_EQ(markiert.pixelColor(18, 5), fehler);
    EXPECT_EQ(markiert.pixelColor(19, 5), QColor(Qt::white));
    EXPECT_EQ(male(2).pixelColor(10, 5), QColor(Qt::white));
}

TEST(ImportBase, SeparatorAndErrorColour)
{
    testsupport::ProgramScope programm;
    TestDialog dialog;
    QComboBox popup;
    popup.addItems({"Semicolon", "Comma", "Tabulator", "Blank"});
    const QString erwartet[] = {";", ",", "\t", " "};
    for (int i = 0; i < 4; ++i) {
        popup.setCurrentIndex(i);
        EXPECT_EQ(dialog.GetTrennzeichen(popup), erwartet[i]);
    }
    popup.setCurrentIndex(-1);
    EXPECT_EQ(dialog.GetTrennzeichen(popup), QString());
    GlobaleDaten::HellRot = QColor(255, 220, 200); // as the application sets them
    GlobaleDaten::DunkelRot = QColor(148, 17, 0);
    EXPECT_EQ(dialog.GetHintergrundFehlerFarbe(), fw::IsDarkMode() ? QColor(148, 17, 0) : QColor(255, 220, 200));
}

} // namespace
