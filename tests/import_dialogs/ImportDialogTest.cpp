// The frame every import dialog stands on, on both engines: the checks'
// marks and scroll position in the preview, the OK road (the rows stored,
// the dialog closed and the open windows refreshed, or the import undone
// and the dialog shown again), the Update rebuild, the close paths and the
// painting of a marked cell.

#include "import_dialogs/ImportDialog.h"

#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "exchange/Import.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "import_dialogs/ImportDialogDatei.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "platform/windows/Desktop.h"
#include "support/ImportStamm.h"
#include "support/KeinSortierPlatz.h"
#include "support/OffeneHauptliste.h"
#include "support/PgProxy.h"
#include "support/ProgramScope.h"
#include "support/VorschauImport.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/Fortschritt.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The preview-only dialog, recording the frame's steps that a dialog
// provides.
class TestDialog : public testsupport::VorschauImport {
public:
    // Pads the cells with empty strings up to the 14 preview columns, so a call with {"a"} still
    // yields a full row, appends it and gives the new last row (index ListCount() - 1) the origin
    // text that row-level messages quote.
    void Zeile(const QStringList& zellen, const QString& herkunft = QString())
    {
        QStringList z = zellen;
        while (z.size() < 14)
            z << QString();
        Liste().AddRow(z);
        SetzeHerkunft(Liste(), Liste().ListCount() - 1, herkunft);
    }

    // Each overridden hook appends its name here, with "+" or "-" telling whether ButtonAenderung
    // was set at that moment; tests compare the whole list, so both order and count are checked.
    QStringList schritte;
    // Counts Event_Close calls so a close path that runs the handler twice, or not at all, shows
    // up as a value other than 1.
    int geschlossen = 0;
    void Event_Close() override { ++geschlossen; }

protected:
    // Reports no columns and only logs that it ran and the ButtonAenderung state.
    qint64 GetSpaltenAnzahl() override
    {
        schritte << QStringLiteral("GetSpaltenAnzahl") + (ButtonAenderung ? "+" : "-");
        return 0;
    }
    // The base rebuild runs between the "ErstelleVorschau" and "Ende" entries, so any step logged
    // between them is proven to happen inside the rebuild and not before or after it.
    void ErstelleVorschau() override
    {
        schritte << QStringLiteral("ErstelleVorschau");
        VorschauImport::ErstelleVorschau();
        schritte << QStringLiteral("Ende");
    }
    // Logs the text of the progress window's hint when one is open, which shows what the user
    // reads while the source is read; with no progress window only the flag and a trailing space
    // are logged.
    void LeseQuelle() override
    {
        Fortschritt* f = Fortschritt::IfOpen();
        schritte << QStringLiteral("LeseQuelle") + (ButtonAenderung ? "+ " : "- ") +
                        (f ? f->Hinweis()->text() : QString());
    }
};

// A row that PruefeVorschau accepts, with titel in it; tests change a single cell of it to make
// one check fail.
QStringList Gueltig(const QString& titel = QStringLiteral("t"))
{
    return testsupport::GueltigeImportZeile(titel);
}

// Turns the marks of row r into the list of marked column numbers, so an expectation of {"5"}
// reads as "column 5 and no other".
QStringList MarkierteSpalten(const fw::ListBox& l, int r)
{
    QStringList out;
    for (int c = 0; c < 14; ++c) {
        if (l.CellMark(r, c))
            out << QString::number(c);
    }
    return out;
}

// On the categories and creators of testsupport::LegeImportStammAn.
class ImportDialogTest : public testsupport::ProgrammTest {
protected:
    // Date format 0 makes "05.06.2024" read day first, which the import test expects to become 5
    // June 2024. The subscription counts each entries refresh in aktualisiert_, and the dialog is
    // built only after the import data exist.
    void SetUp() override
    {
        ProgrammTest::SetUp();
        Programm().VorEin().SetDatumFormat(0); // day.month.year
        testsupport::LegeImportStammAn(Db());
        eintraege_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [this] { ++aktualisiert_; });
        dialog_ = new TestDialog;
        dialog_->SetzeProjekte(dialog_->Liste());
    }
    void TearDown() override
    {
        // The subscription is dropped first, so no refresh reaches the counter while the dialog
        // and the program are being torn down.
        eintraege_ = {};
        delete dialog_;
        ProgrammTest::TearDown();
    }

    fw::Connection& Db() { return Programm().Db(); }
    // Counts the stored entries through a select of their IDs.
    int Eintraege() { return Db().SQLSelect(QStringLiteral("select ID from Projekte")).RecordCount(); }

    TestDialog& D() { return *dialog_; }
    fw::ListBox& L() { return dialog_->Liste(); }

    TestDialog* dialog_ = nullptr;
    int aktualisiert_ = 0;
    Aktualisierung::Abo eintraege_;
};

// Rows 3, 8 and 9 of 50 are broken in column 5, and the view starts at row 40. The check must move
// the view up to row 3, the first broken row, not to a later one, and mark column 5 alone.
TEST_P(ImportDialogTest, ChecksClearOldMarksAndScrollToTheFirstInvalidRow)
{
    for (int r = 0; r < 50; ++r)
        D().Zeile(Gueltig(QString::number(r)));
    for (int r : {3, 8, 9})
        L().SetCell(r, 5, QStringLiteral("Bug"));
    L().SetScrollPosition(40);
    EXPECT_FALSE(D().PruefeVorschau());
    EXPECT_EQ(L().ScrollPosition(), 3);
    EXPECT_EQ(MarkierteSpalten(L(), 8), QStringList{"5"});

    // With every cell mended, the check must pass, drop the old marks and move the view back to
    // row 0.
    for (int r : {3, 8, 9})
        L().SetCell(r, 5, QStringLiteral("Error"));
    EXPECT_TRUE(D().PruefeVorschau());
    EXPECT_EQ(MarkierteSpalten(L(), 8), QStringList{});
    EXPECT_EQ(L().ScrollPosition(), 0);

    // Another table: no marks, never valid.
    L().SetCell(3, 5, QStringLiteral("Bug"));
    // Row 3 is broken and checked again so that it carries a mark; with another table the check
    // must fail anyway and still clear that mark.
    D().PruefeVorschau();
    D().Tabelle = QStringLiteral("Kategorien");
    EXPECT_FALSE(D().PruefeVorschau());
    EXPECT_EQ(MarkierteSpalten(L(), 3), QStringList{});
}

TEST_P(ImportDialogTest, ImportStoresEveryRowInPreviewOrder)
{
    // A fixed clock makes the change time predictable; on the server only its day survives.
    const QDateTime jetzt(QDate(2026, 3, 4), QTime(10, 11, 12));
    Programm().SetzeJetzt(jetzt);
    QStringList leer = Gueltig(QStringLiteral("leer"));
    QStringList zwei = Gueltig(QStringLiteral("zwei"));
    // The stored values come from the import data that LegeImportStammAn set up, not the cell
    // texts as they are: "A" in column 0 is stored as N1, and the creator "Sam" leaves Ersteller
    // empty.
    zwei[0] = "A", zwei[1] = "B", zwei[5] = "function", zwei[6] = "Sam", zwei[7] = "05.06.2024";
    zwei[13] = QStringLiteral("Zeile 1\nZeile 2");
    D().Zeile(leer);
    D().Zeile(zwei);
    ASSERT_TRUE(D().PruefeVorschau());
    D().ImportiereVorschau();

    // Sorting by title puts "leer" first, so the first record holds the defaults and the second
    // holds the values set above.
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
    // The row that comes first in the preview gets the lower ID, so the rows are inserted in
    // preview order.
    EXPECT_LT(leerID.toLongLong(), rs.Text(QStringLiteral("ID")).toLongLong());

    // On success the dialog closes, is not shown again and the entries refresh runs exactly once.
    EXPECT_TRUE(D().IsClosed());
    EXPECT_FALSE(D().ErneutZeigen());
    EXPECT_EQ(aktualisiert_, 1);
}

TEST_P(ImportDialogTest, ARefusedRowUndoesTheWholeImportAndShowsTheDialogAgain)
{
    // Each engine gets a trigger that refuses only the row titled "row 57", so the 56 rows before
    // it are inserted before the failure.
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
    ASSERT_TRUE(D().PruefeVorschau());

    bool beschaeftigt = false;
    const int vorher = Eintraege();
    // The busy flag is looked at while the import runs, from the event loop.
    QTimer::singleShot(0, [&] { beschaeftigt = DatenbankBeschaeftigt::Aktiv(); });
    D().ImportiereVorschau();

    EXPECT_TRUE(beschaeftigt);
    EXPECT_FALSE(DatenbankBeschaeftigt::Aktiv());
    // The count is unchanged, so the 56 rows inserted before the refusal were undone along with
    // it.
    EXPECT_EQ(Eintraege(), vorher);
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    const QString meldung = Programm().Seam().messages.first();
    EXPECT_TRUE(meldung.contains(QStringLiteral("Row 57 ")));
    EXPECT_TRUE(meldung.contains(QStringLiteral("(line 67)")));
    EXPECT_TRUE(meldung.contains(QStringLiteral("row refused")));
    EXPECT_TRUE(D().ErneutZeigen());
    EXPECT_FALSE(D().IsClosed());
    EXPECT_EQ(L().ListCount(), 100);
    // The preview stays whole for a second try; index 56, column 12 holds the refused row's title.
    EXPECT_EQ(L().Cell(56, 12), QStringLiteral("row 57"));
    EXPECT_EQ(aktualisiert_, 0);
}

TEST_P(ImportDialogTest, AFailedCommitUndoesTheImportAndBlamesNoRow)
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
    ASSERT_TRUE(D().PruefeVorschau());
    const int vorher = Eintraege();
    D().ImportiereVorschau();

    EXPECT_EQ(Eintraege(), vorher);
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    const QString meldung = Programm().Seam().messages.first();
    EXPECT_TRUE(meldung.startsWith(QStringLiteral("The import was undone\r\rThe rows of the preview could not be "
                                                  "stored, so no row was imported.")))
        << meldung.toStdString();
    // The failure comes at commit and not at any single row, so the message must name no row.
    EXPECT_FALSE(meldung.contains(QStringLiteral("Row ")));
    EXPECT_TRUE(meldung.contains(IstServer() ? QStringLiteral("refused at commit") : QStringLiteral("FOREIGN KEY")))
        << meldung.toStdString();
    EXPECT_TRUE(D().ErneutZeigen());
    EXPECT_EQ(L().ListCount(), 3);
    EXPECT_EQ(aktualisiert_, 0);
}

// The connection to the server breaks during the import. At a middle row:
// nothing is stored, and the message names the connection, not the row.
// Just after the server committed it: the rows are stored, the message says
// so and the dialog closes, so that no second import doubles them; when the
// server cannot be asked afterwards, the message says the rows may be
// stored, not that they were undone.
TEST_P(ImportDialogTest, AConnectionBrokenDuringTheImportIsToldAsItEnded)
{
    if (!IstServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    // 1200 rows with the break placed at "row 600" put a middle break well inside the import.
    constexpr int Anzahl = 1200;
    using testsupport::Bruch;
    for (int r = 1; r <= Anzahl; ++r)
        D().Zeile(Gueltig(QStringLiteral("row %1").arg(r)), QStringLiteral("line %1").arg(r));
    ASSERT_TRUE(D().PruefeVorschau());
    // erwartet grows across the rounds below, because the rows of an import the server committed
    // stay stored for the next round.
    int erwartet = Eintraege();
    // The commit of the record IDs taken ahead, before the import's own
    // transaction, goes unanswered: nothing of the import is stored, and the
    // connection is named.
    {
        testsupport::ProgrammUeberRelais relais;
        relais.Relais().TrenneNachAntwort("COMMIT");
        D().ImportiereVorschau();
    }
    EXPECT_EQ(Eintraege(), erwartet);
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    EXPECT_TRUE(Programm().Seam().messages.first().startsWith(QStringLiteral("The import was undone\r\r")))
        << Programm().Seam().messages.first().toStdString();
    EXPECT_TRUE(D().ErneutZeigen());
    // The dialog comes back after each but the last with its preview as it was.
    for (const Bruch bruch : testsupport::Brueche) {
        SCOPED_TRACE(testsupport::BruchName(bruch));
        // Messages are cleared each round, so each break must produce exactly one message of its
        // own.
        Programm().Seam().messages.clear();
        {
            testsupport::ProgrammUeberRelais relais;
            // The import's COMMIT is the second: the IDs' comes first.
            testsupport::Stelle(relais.Relais(), bruch, "row 600", 2);
            D().ImportiereVorschau();
        }
        // The server had the COMMIT whenever it was its answer that was lost.
        if (bruch != Bruch::Mitte)
            erwartet += Anzahl;
        EXPECT_EQ(Eintraege(), erwartet);
        ASSERT_EQ(Programm().Seam().messages.size(), 1);
        const QString meldung = Programm().Seam().messages.first();
        // The message's opening follows the break kind: Mitte gives "undone", Antwort gives
        // "stored" and every other kind gives "may be stored".
        const char* anfang = bruch == Bruch::Mitte     ? "The import was undone\r\r"
                             : bruch == Bruch::Antwort ? "The import is stored\r\r"
                                                       : "The import may be stored\r\r";
        EXPECT_TRUE(meldung.startsWith(QString::fromUtf8(anfang))) << meldung.toStdString();
        EXPECT_FALSE(meldung.contains(QStringLiteral("Row "))) << meldung.toStdString();
        EXPECT_FALSE(meldung.contains(QStringLiteral("correct"))) << meldung.toStdString();
        if (bruch == Bruch::Antwort) {
            EXPECT_TRUE(meldung.contains(QStringLiteral("all 1200 rows"))) << meldung.toStdString();
            EXPECT_FALSE(D().ErneutZeigen());
            EXPECT_TRUE(D().IsClosed());
            EXPECT_EQ(aktualisiert_, 1);
        } else {
            // Whenever the outcome is not a known commit, the message names the lost connection
            // and the database it was on, and the dialog comes back.
            const auto* server = dynamic_cast<const fw::PostgreSQLConnection*>(&Db());
            ASSERT_TRUE(server);
            EXPECT_TRUE(meldung.contains(QStringLiteral("The connection to the server broke off")))
                << meldung.toStdString();
            EXPECT_TRUE(meldung.contains(QStringLiteral("DatabaseName: ") + server->Server().database));
            EXPECT_TRUE(D().ErneutZeigen());
            EXPECT_FALSE(D().IsClosed());
            EXPECT_EQ(aktualisiert_, 0);
        }
    }
}

TEST_P(ImportDialogTest, AnotherTableStoresNothingYetClosesAndRefreshes)
{
    // No check is run here; with another table, nothing reaches Projekte, yet the dialog still
    // closes and refreshes once.
    D().Zeile(Gueltig());
    D().Tabelle = QStringLiteral("Kategorien");
    D().ImportiereVorschau();
    EXPECT_EQ(Eintraege(), 0);
    EXPECT_TRUE(D().IsClosed());
    EXPECT_EQ(aktualisiert_, 1);
}

// The main list's refill after the import is stored finds no room for its
// sort: the rows are stored once, the user hears that they are, and the
// dialog does not come back to invite a second import, which would store
// them twice. The list offers Update, and Update with room shows them.
TEST_P(ImportDialogTest, ARefillThatFailsAfterTheImportSaysTheRowsAreStored)
{
    // The 1000 long entries fill the main list so that refilling it needs room for its sort. The
    // subscription is replaced, so the refresh now refills that open list instead of counting.
    testsupport::SchreibeLangeEintraege(Db(), 1000);
    testsupport::OffeneHauptliste hauptliste;
    Projekte& liste = *hauptliste;
    eintraege_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [&liste] { liste.Aktualisiere(); });
    for (int r = 1; r <= 100; ++r)
        D().Zeile(Gueltig(QStringLiteral("row %1").arg(r)), QStringLiteral("line %1").arg(r));
    ASSERT_TRUE(D().PruefeVorschau());
    const int vorher = Eintraege();
    {
        testsupport::KeinSortierPlatz voll;
        // The refill's failure must not escape the import, because the rows are already stored by
        // then.
        EXPECT_NO_THROW(D().ImportiereVorschau());
    }
    EXPECT_EQ(Eintraege(), vorher + 100);
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    const QString& meldung = Programm().Seam().messages.first();
    EXPECT_TRUE(meldung.startsWith(Aktualisierung::ResGespeichertNichtAktuell() + QStringLiteral("\n\n")))
        << meldung.toStdString();
    EXPECT_TRUE(testsupport::NenntKeinenSortierPlatz(meldung)) << meldung.toStdString();
    EXPECT_TRUE(D().IsClosed());
    EXPECT_FALSE(D().ErneutZeigen());
    EXPECT_TRUE(liste.Aktualisieren()->isEnabled());
    EXPECT_TRUE(liste.Hinweis()->isVisible());

    // Clicking Update after leaving the KeinSortierPlatz scope must add no message, show all
    // stored rows and disable Update again.
    liste.Aktualisieren()->click();
    EXPECT_EQ(Programm().Seam().messages.size(), 1);
    EXPECT_EQ(liste.GetListAnzahl(), vorher + 100);
    EXPECT_FALSE(liste.Aktualisieren()->isEnabled());
}

// Runs every TEST_P above once for each database engine; IstServer tells the tests which one.
ZOLVO_BEIDE_DATENBANKEN(ImportDialogTest);

TEST(ImportBase, UpdateRebuildsThePreviewUnderItsProgressTextWithThePopupsGuarded)
{
    testsupport::ProgramScope programm;
    TestDialog dialog;
    // The expected steps show that ButtonAenderung is set while the columns are counted and the
    // source is read, under the progress text "Create Preview...". Afterwards the flag is cleared,
    // the progress window is gone and the hint is hidden.
    dialog.AktualisiereVorschau();
    EXPECT_EQ(dialog.schritte,
              (QStringList{"ErstelleVorschau", "GetSpaltenAnzahl+", "LeseQuelle+ Create Preview...", "Ende"}));
    EXPECT_FALSE(dialog.ButtonAenderung);
    EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
    EXPECT_TRUE(dialog.Hinweis()->isHidden());
    // An empty preview: nothing to import, nothing to delete.
    EXPECT_FALSE(dialog.OK()->isEnabled());
    EXPECT_FALSE(dialog.Loeschen()->isEnabled());
}

TEST(ImportBase, TheSetUpAndTheSourceButtonCountTheSourceFieldsOnce)
{
    // Counting the fields reads the source (the first line of a text file):
    // each rebuild fills the popups once, inside the preview.
    testsupport::ProgramScope programm;
    TestDialog dialog;
    const QStringList eineVorschau = {"ErstelleVorschau", "GetSpaltenAnzahl+", "LeseQuelle+ Preview", "Ende"};
    // Both the setup and the source button must give exactly one rebuild, with one count and one
    // read inside it, under the progress text "Preview".
    dialog.SetzeProjekte(dialog.Liste());
    EXPECT_EQ(dialog.schritte, eineVorschau);
    dialog.schritte.clear();
    dialog.Quelle()->click();
    EXPECT_EQ(dialog.schritte, eineVorschau);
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
    // Each path gets a new dialog. The timer fires only once ExecModal's loop runs, then it
    // activates the window and closes it by that path; the handler must run exactly once.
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
    // Fixed colours give GetHintergrundFehlerFarbe a known value to compare pixels against.
    GlobaleDaten::HellRot = QColor(255, 220, 200);
    GlobaleDaten::DunkelRot = QColor(148, 17, 0);
    TestDialog dialog;
    dialog.Zeile({"a"});
    dialog.Zeile({"b"});
    dialog.Liste().SetCellMark(1, 3, true);
    const auto male = [&](int column) {
        QImage bild(20, 10, QImage::Format_RGB32);
        bild.fill(Qt::white);
        QPainter g(&bild);
        dialog.MaleZelle(dialog.Liste(), g, bild.size(), 1, column); // an odd row: no stripe
        return bild;
    };
    const QColor fehler = dialog.GetHintergrundFehlerFarbe();
    const QImage markiert = male(3);
    // In the 20 by 10 image the marked cell is filled from x = 1 to x = 18, leaving the outermost
    // pixel column on each side white; the unmarked column 2 stays white.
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
    // The rows of the text-file dialog's separator popup: "Semicolon",
    // "Comma", "Tabulator", "Blank"; none selected, or one it lacks.
    const QString erwartet[] = {";", ",", "\t", " "};
    // Indexes 0 to 3 give their separators; -1 and 4, just outside that range, give an empty
    // string.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ImportDialogDatei::GetTrennzeichen(i), erwartet[i]);
    EXPECT_EQ(ImportDialogDatei::GetTrennzeichen(-1), QString());
    EXPECT_EQ(ImportDialogDatei::GetTrennzeichen(4), QString());
    GlobaleDaten::HellRot = QColor(255, 220, 200); // as the application sets them
    GlobaleDaten::DunkelRot = QColor(148, 17, 0);
    // The error background is the dark red in dark mode and the light red otherwise.
    EXPECT_EQ(dialog.GetHintergrundFehlerFarbe(), fw::IsDarkMode() ? QColor(148, 17, 0) : QColor(255, 220, 200));
}

} // namespace
