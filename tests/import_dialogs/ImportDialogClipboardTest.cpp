// The clipboard import dialog on both engines: its window and stored state,
// the clipboard text read into the preview, the allocation popups, the
// preview's handlers and the import itself. The frame it stands on is the
// one the spreadsheet and file import dialogs share.

#include "import_dialogs/ImportDialogClipboard.h"

#include "app/App.h"
#include "ui_common/MenueNamen.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "main_list/Projekte.h"
#include "platform/controls/ListBox.h"
#include "platform/database/Database.h"
#include "support/ProgramScope.h"
#include "ui_common/Fortschritt.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The dialog stores its values under this key: number 1 holds the column widths and 10 + i the row
// chosen in popup i.
const QString WertKey = QStringLiteral("ClipboardImportProjekte");

bool Editierbar(const fw::ListBox& l, int row, int column)
{
    return l.model()->flags(l.model()->index(row, column)) & Qt::ItemIsEditable;
}

// A row of the main list's 14 columns that passes the checks.
QString Zeile(const QString& titel, const QString& art = QStringLiteral("Error"))
{
    // Fourteen empty fields, of which only Type (5), Creator (6) and Title (12) are filled; the
    // creator is the one that SetUp inserts.
    QStringList z(14);
    z[5] = art;
    z[6] = QStringLiteral("Anna");
    z[12] = titel;
    return z.join(QLatin1Char('\t'));
}

class ClipboardImportTest : public testsupport::ProgrammTest {
protected:
    void SetUp() override
    {
        ProgrammTest::SetUp();
        Programm().VorEin().SetDatumFormat(0);
        // Creator E1 is the ID the import is expected to store for the name "Anna".
        Programm().Db().SQLExecute(QStringLiteral("insert into Ersteller (ID, Name) values (?, ?)"),
                                   {QStringLiteral("E1"), QStringLiteral("Anna")});
    }
    void TearDown() override
    {
        // The dialog goes first, before the main list it was set up from is closed.
        dialog_.reset();
        if (Projekte* offen = Projekte::IfOpen()) {
            // The flag is off only while the main list closes and is set back right after.
            GlobaleDaten::AutoBeenden = false;
            offen->close();
            GlobaleDaten::AutoBeenden = true;
        }
        // Runs the pending deleteLater deletions of the closed windows before the program scope is
        // torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProgrammTest::TearDown();
    }

    testsupport::ScriptedSeam& Seam() { return Programm().Seam(); }

    // A new dialog set up for the main list, with this text on the clipboard.
    ImportDialogClipboard& Oeffne(const QString& clipboard = QString())
    {
        // Set before the dialog is built, because the dialog reads the clipboard when it is set
        // up, as the tests that expect rows right after Oeffne show.
        Seam().clipboard = clipboard;
        // Assigning destroys any earlier dialog, so one test can open the dialog a second time.
        dialog_ = std::make_unique<ImportDialogClipboard>();
        dialog_->SetzeProjekte(*Projekte::Instance().Hauptliste());
        return *dialog_;
    }
    // Runs the dialog modally, the step acting on it as the user.
    void Zeige(const std::function<void(ImportDialogClipboard&)>& schritt)
    {
        // Queued before Zeige, so the seam has the step ready when the dialog runs modally; the
        // cast throws if a dialog of another type is shown.
        Seam().modalScripts << [schritt](QDialog& d) { schritt(dynamic_cast<ImportDialogClipboard&>(d)); };
        dialog_->Zeige();
    }
    QString Wert(qint64 nummer)
    {
        QString wert;
        Programm().VorEin().GetFensterWert(WertKey, nummer, wert);
        return wert;
    }
    fw::ListBox& L() { return *dialog_->Hauptliste(); }
    int Eintraege() { return Programm().Db().SQLSelect(QStringLiteral("select ID from Projekte")).RecordCount(); }

    std::unique_ptr<ImportDialogClipboard> dialog_;
};

TEST_P(ClipboardImportTest, OpensWithTheMainListsColumnsAndEachPopupOnItsOwnColumn)
{
    ImportDialogClipboard& d = Oeffne();
    EXPECT_EQ(d.objectName(), QStringLiteral("ClipboardImport"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Import from Clipboard"));
    EXPECT_EQ(d.SpaltenBox()->title(), QStringLiteral("Column allocation"));
    EXPECT_EQ(d.GetClipboard()->objectName(), QStringLiteral("GetClipboard"));
    EXPECT_EQ(d.GetClipboard()->text(), QStringLiteral("Update"));
    EXPECT_EQ(d.Loeschen()->text(), QStringLiteral("Delete"));
    EXPECT_EQ(d.Abbrechen()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(d.OK()->text(), QStringLiteral("OK"));

    const QStringList labels = {
        "Categorie 1:", "Categorie 2:", "Categorie 3:", "Categorie 4:", "Categorie 5:", "Type:",  "Creator:",
        "Created:",     "Implemented:", "Documented:",  "Tested:",      "Released:",    "Title:", "Text:"};
    ASSERT_EQ(d.FeldAnzahl, 14);
    ASSERT_EQ(L().ColumnCount(), 14);
    for (int i = 1; i <= 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.SpalteText(i)->text(), labels[i - 1]);
        // The heading is the label without its final colon.
        EXPECT_EQ(L().Heading(i - 1), labels[i - 1].chopped(1));
        EXPECT_FALSE(d.SpalteText(i)->isHidden());
        // Popup i starts on row i, which is column i; row 0 is the empty choice, and rows 1 to 14
        // are the columns.
        EXPECT_EQ(d.SpaltePop(i)->ListIndex(), i);
        ASSERT_EQ(d.SpaltePop(i)->ListCount(), 15);
        EXPECT_EQ(d.SpaltePop(i)->List(0), QString());
        EXPECT_EQ(d.SpaltePop(i)->List(14), QStringLiteral("Column 14"));
    }
    // The fifteenth popup exists but is hidden.
    EXPECT_TRUE(d.SpalteText(15)->isHidden());
    EXPECT_TRUE(d.SpaltePop(15)->isHidden());
    EXPECT_EQ(d.SpaltePop(15)->Index(), 15);
    // An empty clipboard: nothing to import, nothing to delete, no hint.
    EXPECT_EQ(L().ListCount(), 0);
    EXPECT_FALSE(d.OK()->isEnabled());
    EXPECT_FALSE(d.Loeschen()->isEnabled());
    EXPECT_TRUE(d.Hinweis()->isHidden());
    EXPECT_FALSE(d.ButtonAenderung);
    EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
}

TEST_P(ClipboardImportTest, AFirstCancelStoresWidthsAllocationsAndTheWindowState)
{
    Oeffne();
    Zeige([](ImportDialogClipboard& d) { d.Abbrechen()->click(); });
    EXPECT_TRUE(dialog_->IsClosed());
    // 13 columns are 54 wide and the last one, Text, is 61; numbers 11 to 24 hold each popup's
    // row, and 25, the slot of the hidden fifteenth popup, is not written.
    EXPECT_EQ(Wert(1), QStringLiteral("54,54,54,54,54,54,54,54,54,54,54,54,54,61"));
    for (int i = 1; i <= 14; ++i)
        EXPECT_EQ(Wert(10 + i), QString::number(i)) << i;
    QString wert;
    EXPECT_FALSE(Programm().VorEin().GetFensterWert(WertKey, 25, wert));
    qint64 left = 0, top = 0, width = 0, height = 0;
    EXPECT_TRUE(Programm().VorEin().GetFensterInfo(QStringLiteral("ClipboardImport"), left, top, width, height));
    EXPECT_EQ(QSize(int(width), int(height)), QSize(818, 430));
    EXPECT_FALSE(Programm().VorEin().IstOffen(QStringLiteral("ClipboardImport")));
}

TEST_P(ClipboardImportTest, KeysReturnOnlyWhileOKIsEnabledEscapeCancels)
{
    // One valid row would enable OK; it is disabled by hand to show that Return then leaves the
    // dialog open.
    Oeffne(Zeile("t") + "\n");
    Zeige([](ImportDialogClipboard& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.OK()->setEnabled(false);
        QTest::keyClick(&d, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        // Keys typed while the list has the focus reach the dialog too.
        d.Hauptliste()->setFocus();
        QTest::keyClick(d.Hauptliste(), Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(dialog_->IsClosed());
    EXPECT_EQ(Eintraege(), 0);
}

TEST_P(ClipboardImportTest, AnAllocationOnTheEmptyRowIsStoredAsZeroAndComesBack)
{
    ImportDialogClipboard& d = Oeffne(Zeile("a") + "\n" + Zeile("b"));
    ASSERT_TRUE(d.OK()->isEnabled());
    // Popup 6 is Creator; row 0 takes its column from the allocation.
    d.SpaltePop(6)->SetListIndex(0);
    // The user's change: the preview is out of date.
    EXPECT_FALSE(d.Hinweis()->isHidden());
    EXPECT_FALSE(d.OK()->isEnabled());
    d.GetClipboard()->click();
    EXPECT_TRUE(d.Hinweis()->isHidden());
    EXPECT_EQ(d.SpaltePop(6)->ListIndex(), 0);
    for (int r = 0; r < 2; ++r) {
        // Without a field the Creator cell is empty, read-only and marked, while the title cell
        // stays editable; OK stays off because the rows fail the checks.
        EXPECT_EQ(L().Cell(r, 5), QString());
        EXPECT_FALSE(Editierbar(L(), r, 5));
        EXPECT_TRUE(L().CellMark(r, 5));
        EXPECT_TRUE(Editierbar(L(), r, 12));
    }
    EXPECT_FALSE(d.OK()->isEnabled());
    d.Abbrechen()->click();
    // Number 16 is 10 + 6, the slot of popup 6.
    EXPECT_EQ(Wert(16), QStringLiteral("0"));

    // A stored row the popup does not have selects none; a value that is
    // no number counts as none stored.
    Programm().VorEin().SetFensterWert(WertKey, 18, QStringLiteral("99"));
    Programm().VorEin().SetFensterWert(WertKey, 19, QStringLiteral("x"));
    ImportDialogClipboard& wieder = Oeffne(Zeile("a"));
    EXPECT_EQ(wieder.SpaltePop(6)->ListIndex(), 0);
    EXPECT_EQ(wieder.SpaltePop(7)->ListIndex(), 7);
    EXPECT_EQ(wieder.SpaltePop(8)->ListIndex(), -1);
    EXPECT_EQ(wieder.SpaltePop(9)->ListIndex(), 9);
    EXPECT_FALSE(wieder.OK()->isEnabled());
}

TEST_P(ClipboardImportTest, TheStoredPositionIsUsedWhenItLiesOnAScreenTheSizeNever)
{
    struct Case {
        const char* name;
        QPoint gespeichert;
        bool verwendet;
    };
    // The stored position is taken only on a screen; the stored 900 x 500 is never used, so the
    // size stays 818 x 430.
    for (const Case& c : {Case{"on the screen", {100, 120}, true}, Case{"off every screen", {5000, 5000}, false}}) {
        SCOPED_TRACE(c.name);
        Programm().VorEin().SetFensterInfo(QStringLiteral("ClipboardImport"), c.gespeichert.x(), c.gespeichert.y(), 900,
                                           500);
        Oeffne();
        QPoint ort;
        QSize groesse;
        Zeige([&](ImportDialogClipboard& d) {
            ort = d.pos();
            groesse = d.size();
        });
        EXPECT_EQ(ort == c.gespeichert, c.verwendet);
        EXPECT_EQ(groesse, QSize(818, 430));
    }
}

TEST_P(ClipboardImportTest, EveryLineUpToTheFirstEmptyOneIsARow)
{
    struct Case {
        const char* name;
        QString text;
        int zeilen;
        std::vector<std::pair<QPoint, QString>> zellen; // (column, row) -> text
    };
    // A line end splits rows, a tab splits fields, and an empty line ends the data, even a first
    // one; CR alone is plain text.
    const std::vector<Case> cases = {
        {"empty", "", 0, {}},
        {"a leading line end", "\nA", 0, {}},
        {"one line without a line end", "A\tB", 1, {{{0, 0}, "A"}, {{1, 0}, "B"}}},
        {"a final line end adds no row", "A\nB\n", 2, {{{0, 0}, "A"}, {{0, 1}, "B"}}},
        {"an empty line ends the data", "A\n\nB", 1, {{{0, 0}, "A"}}},
        {"blanks are a line", "   ", 1, {{{0, 0}, "   "}, {{1, 0}, ""}}},
        {"tabs alone are a line", "\t\t", 1, {{{0, 0}, ""}, {{2, 0}, ""}}},
        {"CR LF keeps the CR", "A\tB\r\n", 1, {{{1, 0}, "B\r"}}},
        {"CR alone splits nothing", "A\rB", 1, {{{0, 0}, "A\rB"}}},
        {"fields beyond the columns are ignored",
         "1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15",
         1,
         {{{13, 0}, "14"}}},
    };
    ImportDialogClipboard& d = Oeffne();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seam().clipboard = c.text;
        d.GetClipboard()->click();
        ASSERT_EQ(L().ListCount(), c.zeilen);
        for (const auto& [wo, text] : c.zellen)
            EXPECT_EQ(L().Cell(wo.y(), wo.x()), text) << wo.x();
        for (int r = 0; r < c.zeilen; ++r) {
            // The origin of row r counts lines from 1.
            EXPECT_EQ(ImportDialog::Herkunft(L(), r), QStringLiteral("line %1").arg(r + 1));
            // Every allocated cell is editable, also where the line had no field.
            EXPECT_TRUE(Editierbar(L(), r, 13));
        }
        EXPECT_TRUE(d.Hinweis()->isHidden());
        EXPECT_FALSE(d.Loeschen()->isEnabled());
        EXPECT_FALSE(d.ButtonAenderung);
        EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
        // Only with no rows is OK surely off; the other cases' rows need not pass the checks.
        if (c.zeilen == 0) {
            EXPECT_FALSE(d.OK()->isEnabled());
        }
    }
}

TEST_P(ClipboardImportTest, PopupsNameTheFieldsOfTheirColumns)
{
    ImportDialogClipboard& d = Oeffne();
    // Popups 1 and 2 both name field 1, so both cells show "a".
    d.SpaltePop(1)->SetListIndex(1);
    d.SpaltePop(2)->SetListIndex(1);
    // Popup 3 names field 3, which the line lacks, and popup 4 names no field.
    d.SpaltePop(3)->SetListIndex(3);
    d.SpaltePop(4)->SetListIndex(0);
    Seam().clipboard = QStringLiteral("a\tb");
    d.GetClipboard()->click();
    ASSERT_EQ(L().ListCount(), 1);
    EXPECT_EQ(L().Cell(0, 0), QStringLiteral("a"));
    EXPECT_EQ(L().Cell(0, 1), QStringLiteral("a"));
    // Field 3 of a line of two fields: empty, yet editable.
    EXPECT_EQ(L().Cell(0, 2), QString());
    EXPECT_TRUE(Editierbar(L(), 0, 2));
    // No field: empty and not editable.
    EXPECT_EQ(L().Cell(0, 3), QString());
    EXPECT_FALSE(Editierbar(L(), 0, 3));
    // The choices survive the Update button.
    EXPECT_EQ(d.SpaltePop(3)->ListIndex(), 3);
    EXPECT_EQ(d.SpaltePop(4)->ListIndex(), 0);
}

TEST_P(ClipboardImportTest, DeleteRemovesTheSelectedRowsAndEditsHoldOKBack)
{
    QStringList zeilen;
    for (int i = 1; i <= 7; ++i)
        zeilen << Zeile(QString::number(i));
    ImportDialogClipboard& d = Oeffne(zeilen.join('\n'));
    ASSERT_EQ(L().ListCount(), 7);
    // Rows 1 and 4 hold the titles "2" and "5".
    L().SetSelected(1, true);
    L().SetSelected(4, true);
    EXPECT_TRUE(d.Loeschen()->isEnabled());
    d.Loeschen()->click();
    QStringList titel;
    for (int r = 0; r < L().ListCount(); ++r)
        titel << L().Cell(r, 12);
    EXPECT_EQ(titel, (QStringList{"1", "3", "4", "6", "7"}));
    // Nothing is selected after deleting, so Delete is off again.
    EXPECT_FALSE(d.Loeschen()->isEnabled());
    EXPECT_TRUE(d.OK()->isEnabled());

    // Typing holds OK back, even valid text; leaving the cell checks again.
    d.show();
    // Editing needs the dialog shown so the cell editor appears in the viewport.
    L().EditCell(0, 12);
    auto* editor = L().viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "x");
    EXPECT_FALSE(d.OK()->isEnabled());
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits on a queued call
    EXPECT_EQ(L().Cell(0, 12), QStringLiteral("x"));
    EXPECT_TRUE(d.OK()->isEnabled());
    d.Abbrechen()->click();
    EXPECT_EQ(Eintraege(), 0);
}

TEST_P(ClipboardImportTest, TypingJumpsToTheFirstRowOfThatLetterWithoutSelecting)
{
    QStringList zeilen = {"apple", "Banana", "berry"};
    // The 30 rows of "x" make the list tall enough to scroll.
    for (int i = 0; i < 30; ++i)
        zeilen << QStringLiteral("x");
    ImportDialogClipboard& d = Oeffne(zeilen.join('\n'));
    d.show();
    L().SetListIndex(0);
    // B finds "Banana" at row 1 regardless of case and scrolls it to the top, while the selection
    // stays on row 0.
    QTest::keyClick(d.Hauptliste(), Qt::Key_B);
    EXPECT_EQ(L().ScrollPosition(), 1);
    EXPECT_EQ(L().ListIndex(), 0);
    EXPECT_EQ(L().SelCount(), 1);
    d.Abbrechen()->click();
}

TEST_P(ClipboardImportTest, OKStoresEveryRowAsANewEntry)
{
    ImportDialogClipboard& d = Oeffne(Zeile("eins", "function") + "\n" + Zeile("zwei") + "\n" + Zeile("drei"));
    ASSERT_TRUE(d.OK()->isEnabled());
    Zeige([](ImportDialogClipboard& dialog) { dialog.OK()->click(); });
    EXPECT_TRUE(dialog_->IsClosed());
    fw::RowSet rs = Programm().Db().SQLSelect(QStringLiteral(
        "select Titel, Art, Ersteller, Kategorie1, Kategorie5, Erstellt, Freigegeben from Projekte order by Titel"));
    ASSERT_EQ(rs.RecordCount(), 3);
    QStringList titel;
    for (; !rs.IsEOF(); rs.MoveNext()) {
        titel << rs.Text(QStringLiteral("Titel"));
        // "function" is stored as Art 2 and "Error" as 1.
        EXPECT_EQ(rs.Integer(QStringLiteral("Art")), rs.Text(QStringLiteral("Titel")) == "eins" ? 2 : 1);
        EXPECT_EQ(rs.Text(QStringLiteral("Ersteller")), QStringLiteral("E1"));
        // Categories without a field are stored as "Top", and empty dates as the invalid date.
        EXPECT_EQ(rs.Text(QStringLiteral("Kategorie1")), QStringLiteral("Top"));
        EXPECT_EQ(rs.Text(QStringLiteral("Kategorie5")), QStringLiteral("Top"));
        EXPECT_EQ(rs.DateTime(QStringLiteral("Erstellt")), Hilfsroutinen::GetDatumUngueltig());
        EXPECT_EQ(rs.DateTime(QStringLiteral("Freigegeben")), Hilfsroutinen::GetDatumUngueltig());
    }
    EXPECT_EQ(titel, (QStringList{"drei", "eins", "zwei"}));
}

TEST_P(ClipboardImportTest, TheMainListsImportItemRunsANewDialogEachTime)
{
    // The hooks are reset before the runs and cleared again at the end of the test.
    app::HooksZuruecksetzen();
    Seam().clipboard = Zeile("a");
    Projekte& liste = Projekte::Instance();
    for (int i = 0; i < 2; ++i) {
        // One step per run, queued before each menu command, because each run shows a new dialog.
        Seam().modalScripts << [](QDialog& d) {
            auto& dialog = dynamic_cast<ImportDialogClipboard&>(d);
            EXPECT_EQ(dialog.Hauptliste()->ListCount(), 1);
            EXPECT_TRUE(dialog.OK()->isEnabled());
            dialog.OK()->click();
        };
        liste.MenuCommands().Run(MenueNamen::ImportierenClipboard);
    }
    // The seam logs each modal show, so two runs give two entries.
    EXPECT_EQ(Seam().shown.count(QStringLiteral("modal: ClipboardImport")), 2);
    EXPECT_EQ(Eintraege(), 2);
    Projekte::Hooks() = {};
}

// Runs every TEST_P case above on both database engines.
ZOLVO_BEIDE_DATENBANKEN(ClipboardImportTest);

} // namespace
