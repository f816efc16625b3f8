// The text-file import dialog on both engines: its window and stored state,
// the file read into the preview, the allocation popups with the separator,
// the hint and OK protocol, a file that cannot be read, what is no file or
// past the preview's limits, and the menu item.

#include "import_dialogs/ImportDialogDatei.h"

#include "app/App.h"
#include "exchange/ImportLeser.h"
#include "import_dialogs/DateiImportFixture.h"
#include "import_dialogs/ImportDialogXML.h"
#include "platform/controls/PopupMenu.h"
#include "support/KeineDateien.h"
#include "ui_common/Fortschritt.h"
#include "ui_common/MenueNamen.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <vector>

namespace {

using testsupport::Editierbar;

const QString WertKey = QStringLiteral("DateiImportProjekte");

// The fixture behind every file-dialog test; ZOLVO_BEIDE_DATENBANKEN at the end runs each test on
// both engines.
class DateiImport : public testsupport::DateiImportTest {
protected:
    // Each call assigns a fresh dialog to dialog_, which destroys the one before it. A loop can
    // therefore open a new dialog per case without leftover state.
    ImportDialogDatei& Oeffne()
    {
        dialog_ = testsupport::NeuerDialog<ImportDialogDatei>();
        return *dialog_;
    }
    // Chooses the file through the file button.
    void Waehle(const QString& pfad)
    {
        // The answer is queued before the click so it is waiting when the file question comes. An
        // empty path is how ACancelledChoiceForgetsTheFile cancels.
        Seam().fileAnswers.enqueue(pfad);
        dialog_->Datei()->click();
    }
    fw::ListBox& L() { return *dialog_->Hauptliste(); }
    // Collects popup i's rows in order, including row 0, so comparisons see the leading empty
    // entry.
    QStringList Pop(int i)
    {
        QStringList zeilen;
        for (int r = 0; r < dialog_->SpaltePop(i)->ListCount(); ++r)
            zeilen << dialog_->SpaltePop(i)->List(r);
        return zeilen;
    }

    std::unique_ptr<ImportDialogDatei> dialog_;
};

TEST_P(DateiImport, OpensWithItsTextsAndNothingToDoBeforeAFileIsChosen)
{
    ImportDialogDatei& d = Oeffne();
    EXPECT_EQ(d.objectName(), QStringLiteral("DateiImport"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Import from file"));
    EXPECT_EQ(d.DateiText()->text(), QStringLiteral("File:"));
    EXPECT_EQ(d.Datei()->text(), QStringLiteral("..."));
    EXPECT_EQ(d.ImportTrennText()->text(), QStringLiteral("usage for  separation of columns"));
    // Four separator rows: row 0 is Semicolon and row 3 is Blank. Other tests use row 1 for the
    // comma and row 2 for the tab.
    ASSERT_EQ(d.ImportTrenn()->ListCount(), 4);
    EXPECT_EQ(d.ImportTrenn()->List(0), QStringLiteral("Semicolon"));
    EXPECT_EQ(d.ImportTrenn()->List(3), QStringLiteral("Blank"));
    EXPECT_EQ(d.ImportTrenn()->ListIndex(), 0);
    EXPECT_EQ(d.SpaltenBox()->title(), QStringLiteral("Column allocation"));
    EXPECT_EQ(d.Aktualisieren()->objectName(), QStringLiteral("Aktualisieren"));
    EXPECT_EQ(d.Aktualisieren()->text(), QStringLiteral("Update"));
    EXPECT_EQ(d.SpalteText(13)->text(), QStringLiteral("Title:"));
    // Only popups 1 to 14 take part in the allocation; popup 15 exists but stays hidden.
    EXPECT_TRUE(d.SpaltePop(15)->isHidden());

    EXPECT_FALSE(d.OK()->isEnabled());
    EXPECT_FALSE(d.Aktualisieren()->isEnabled());
    EXPECT_FALSE(d.Loeschen()->isEnabled());
    EXPECT_TRUE(d.Hinweis()->isHidden());
    EXPECT_EQ(L().ListCount(), 0);
    EXPECT_EQ(d.SpaltePop(1)->ListCount(), 0);
    // No progress window may be left open after the dialog is built.
    EXPECT_EQ(Fortschritt::IfOpen(), nullptr);

    // Until a file is chosen a separator choice makes nothing out of date.
    d.ImportTrenn()->SetListIndex(1);
    EXPECT_TRUE(d.Hinweis()->isHidden());
    EXPECT_FALSE(d.OK()->isEnabled());
}

// One preview case: raw file bytes, the separator row to use, the field count expected from the
// first line, and the first three cells of each preview row.
struct VorschauFall {
    const char* name;
    QByteArray inhalt;
    int trenn; // the separator popup's row
    int felder;
    std::vector<QStringList> zeilen; // the first three cells of each row
};

TEST_P(DateiImport, ThePreviewReadsEveryLineWithTheDefaultAllocation)
{
    // Trace of the first case: "a;b;c" has three fields, so three popups are filled. The short
    // line "g" is padded to "g","","". The last case shows that only the first line sets the
    // count: "p;q;r" keeps just "p".
    const std::vector<VorschauFall> faelle = {
        {"fields at the separator", "a;b;c\nd;;f\ng", 0, 3, {{"a", "b", "c"}, {"d", "", "f"}, {"g", "", ""}}},
        {"a final line end adds no row", "a;b\n", 0, 2, {{"a", "b", ""}}},
        {"an empty file is one empty row", "", 0, 1, {{"", "", ""}}},
        {"no quoting", "\"x,y\",z", 1, 3, {{"\"x", "y\"", "z"}}},
        {"a lone CR ends a line", "a;b\rc;d", 0, 2, {{"a", "b", ""}, {"c", "d", ""}}},
        {"CR LF and a byte-order mark",
         "\xEF\xBB\xBF"
         "a\tb\r\nc",
         2,
         2,
         {{"a", "b", ""}, {"c", "", ""}}},
        {"the count is the first line's", "x\np;q;r", 0, 1, {{"x", "", ""}, {"p", "", ""}}},
    };
    for (const VorschauFall& f : faelle) {
        SCOPED_TRACE(f.name);
        ImportDialogDatei& d = Oeffne();
        // The separator is set before the file is chosen so the first fill already uses it. With
        // no file yet, this does not raise the hint.
        d.ImportTrenn()->SetListIndex(f.trenn);
        Waehle(Datei("daten.txt", f.inhalt));
        EXPECT_EQ(d.Datei()->text(), QStringLiteral("daten.txt"));
        EXPECT_TRUE(d.Aktualisieren()->isEnabled());
        // The expected popup list is the empty entry, then "Column 1" up to "Column n" for n
        // fields.
        QStringList pop = {QString()};
        for (int j = 1; j <= f.felder; ++j)
            pop << QStringLiteral("Column %1").arg(j);
        EXPECT_EQ(Pop(1), pop);
        ASSERT_EQ(L().ListCount(), int(f.zeilen.size()));
        for (int r = 0; r < L().ListCount(); ++r) {
            EXPECT_EQ(testsupport::Zeile(L(), r).mid(0, 3), f.zeilen[std::size_t(r)]) << r;
            EXPECT_EQ(ImportDialog::Herkunft(L(), r), QStringLiteral("line %1").arg(r + 1));
            // Exactly the columns up to the field count are editable. The remaining columns of the
            // fourteen hold no data.
            for (int c = 0; c < 14; ++c)
                EXPECT_EQ(Editierbar(L(), r, c), c < f.felder) << r << "," << c;
        }
        // Popup i takes field i; beyond the fields there is nothing to select.
        for (int i = 1; i <= 14; ++i)
            EXPECT_EQ(d.SpaltePop(i)->ListIndex(), i <= f.felder ? i : -1) << i;
        EXPECT_TRUE(d.Hinweis()->isHidden());
        // A fresh fill leaves no pending change, so OK depends only on the row checks.
        EXPECT_FALSE(d.ButtonAenderung);
        EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
    }
}

// Stored popup rows apply only when the first file is read. Later reads keep whatever the user has
// chosen instead.
TEST_P(DateiImport, StoredAllocationsAtTheFirstFillAndChoicesKeptAfterwards)
{
    Programm().VorEin().SetFensterWert(WertKey, 14, QStringLiteral("3"));
    // "-1" stores no selection: popup 5 then feeds nothing, so cell (0,4) is empty and not
    // editable.
    Programm().VorEin().SetFensterWert(WertKey, 15, QStringLiteral("-1"));
    Programm().VorEin().SetFensterWert(WertKey, 2, QStringLiteral("2"));
    ImportDialogDatei& d = Oeffne();
    EXPECT_EQ(d.ImportTrenn()->ListIndex(), 2);
    Waehle(Datei("a.txt", "1\t2\t3\t4\t5\t6\n"));
    EXPECT_EQ(d.SpaltePop(4)->ListIndex(), 3);
    EXPECT_EQ(d.SpaltePop(5)->ListIndex(), -1);
    // Popup 6 has nothing stored and falls back to its own field, 6.
    EXPECT_EQ(d.SpaltePop(6)->ListIndex(), 6);
    EXPECT_EQ(L().Cell(0, 3), QStringLiteral("3"));
    EXPECT_EQ(L().Cell(0, 4), QString());
    EXPECT_FALSE(Editierbar(L(), 0, 4));

    // The user's choice survives a new file and a new separator.
    d.SpaltePop(1)->SetListIndex(5);
    EXPECT_FALSE(d.Hinweis()->isHidden());
    // A second file keeps popup 1 on Column 5, so cell (0,0) is the fifth field, "e".
    Waehle(Datei("b.txt", "a\tb\tc\td\te\tf\n"));
    EXPECT_EQ(d.SpaltePop(1)->ListIndex(), 5);
    EXPECT_EQ(L().Cell(0, 0), QStringLiteral("e"));
    // The file on disk is rewritten with semicolons before Update re-reads it. Field 5 becomes
    // "5", and popup 4, still on Column 3, gives "3".
    Datei("b.txt", "1;2;3;4;5;6\n");
    d.ImportTrenn()->SetListIndex(0);
    d.Aktualisieren()->click();
    EXPECT_EQ(d.SpaltePop(1)->ListIndex(), 5);
    EXPECT_EQ(L().Cell(0, 0), QStringLiteral("5"));
    EXPECT_EQ(L().Cell(0, 3), QStringLiteral("3"));
}

TEST_P(DateiImport, ASeparatorOrPopupChangeShowsTheHintUntilUpdate)
{
    // Two tab-separated lines of fourteen fields; field 6, field 7 and field 13 carry the values
    // the row checks need.
    const QByteArray gut = "\t\t\t\t\tError\tAnna\t\t\t\t\t\tT1\n\t\t\t\t\tFunction\tAnna\t\t\t\t\t\tT2\n";
    ImportDialogDatei& d = Oeffne();
    d.ImportTrenn()->SetListIndex(2);
    Waehle(Datei("gut.txt", gut));
    ASSERT_EQ(L().ListCount(), 2);
    EXPECT_TRUE(d.OK()->isEnabled());

    // Any separator change after a fill makes the preview stale: the hint shows and OK is disabled
    // until Update.
    d.ImportTrenn()->SetListIndex(0);
    EXPECT_FALSE(d.Hinweis()->isHidden());
    EXPECT_FALSE(d.OK()->isEnabled());
    d.ImportTrenn()->SetListIndex(2);
    d.Aktualisieren()->click();
    EXPECT_TRUE(d.Hinweis()->isHidden());
    EXPECT_TRUE(d.OK()->isEnabled());

    // Popup 6 is set to the empty entry, so the rows lose field 6.
    d.SpaltePop(6)->SetListIndex(0);
    EXPECT_FALSE(d.Hinweis()->isHidden());
    EXPECT_FALSE(d.OK()->isEnabled());
    d.Aktualisieren()->click();
    // The type is empty now: the rows fail the checks.
    EXPECT_TRUE(d.Hinweis()->isHidden());
    EXPECT_FALSE(d.OK()->isEnabled());
    // The failing check marks cell (0,5), the column popup 6 feeds.
    EXPECT_TRUE(L().CellMark(0, 5));
}

TEST_P(DateiImport, EveryRebuildChecksTheRowsOnce)
{
    // A check reads every row; a rebuild of a large file that checked twice
    // took twice as long for the same marks. A check asks the database each
    // of its questions once, and once the stored settings are read nothing
    // else of a rebuild asks anything: a rebuild costs one check's statements.
    const auto anweisungen = [&](const std::function<void()>& schritt) {
        const quint64 vorher = Db().StatementCount();
        schritt();
        return Db().StatementCount() - vorher;
    };
    // The same cost rule is checked for any dialog type passed in. It is reused below for the XML
    // dialog.
    const auto rebuilds = [&](auto& d, const QString& datei) {
        d.SetzeProjekte(Hauptliste());
        d.WaehleDatei(datei); // the first preview reads the stored settings
        // The statement count of one check, measured after the stored settings are already read,
        // is the baseline every rebuild is compared to.
        const quint64 pruefung = anweisungen([&] { d.PruefeVorschau(); });
        EXPECT_GT(pruefung, 0u);
        EXPECT_EQ(anweisungen([&] { d.WaehleDatei(datei); }), pruefung);
        EXPECT_TRUE(d.OK()->isEnabled());
        EXPECT_EQ(anweisungen([&] { d.Aktualisieren()->click(); }), pruefung);
        EXPECT_TRUE(d.OK()->isEnabled());
        return pruefung;
    };
    // Slot 2 set to "2" selects the tab, so the tab-separated rows split into their fields.
    Programm().VorEin().SetFensterWert(WertKey, 2, QStringLiteral("2"));
    ImportDialogDatei d;
    const QByteArray zeile = "A\t\t\t\t\tError\tAnna\t\t\t\t\t\tT1\n";
    const quint64 pruefung = rebuilds(d, Datei("gut.txt", zeile + zeile));
    d.Hauptliste()->SetListIndex(0);
    // Deleting a selected row also rebuilds and costs exactly one check. One of the two rows
    // remains.
    EXPECT_EQ(anweisungen([&] { d.Loeschen()->click(); }), pruefung);
    EXPECT_EQ(d.Hauptliste()->ListCount(), 1);
    EXPECT_TRUE(d.OK()->isEnabled());

    ImportDialogXML x;
    rebuilds(x, Datei("gut.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Mac-Zolvo><Liste><Zeile>"
                                 "<Type>Error</Type><Creator>Anna</Creator></Zeile></Liste></Mac-Zolvo>"));
    // Both dialogs were built directly rather than through Oeffne, so they are closed here.
    d.Schliesse();
    x.Schliesse();
}

TEST_P(DateiImport, ACancelledChoiceForgetsTheFile)
{
    ImportDialogDatei& d = Oeffne();
    Waehle(Datei("a.txt", "a;b\n"));
    ASSERT_EQ(L().ListCount(), 1);
    Waehle(QString());
    // Cancelling the question drops the chosen file, resets the label to "...", and empties the
    // preview and the popups.
    EXPECT_TRUE(d.ImportDatei().isEmpty());
    EXPECT_EQ(d.Datei()->text(), QStringLiteral("..."));
    EXPECT_FALSE(d.Aktualisieren()->isEnabled());
    EXPECT_FALSE(d.OK()->isEnabled());
    EXPECT_EQ(L().ListCount(), 0);
    EXPECT_EQ(d.SpaltePop(1)->ListCount(), 0);
}

TEST_P(DateiImport, AFileThatCannotBeReadSaysSoAndLeavesThePreviewEmpty)
{
    ImportDialogDatei& d = Oeffne();
    Waehle(Pfad("fehlt.txt"));
    // Exactly one message is expected for the missing file.
    EXPECT_EQ(Seam().messages.size(), 1);
    EXPECT_TRUE(Seam().messages.value(0).startsWith(QStringLiteral("It is not possible to read the file.")));
    EXPECT_EQ(L().ListCount(), 0);
    EXPECT_FALSE(d.OK()->isEnabled());
    // The file stays chosen, so Update tries again.
    EXPECT_TRUE(d.Aktualisieren()->isEnabled());
    // The file now exists with valid content. With the tab separator, Update reads one row and
    // raises no further message.
    Datei("fehlt.txt", "\t\t\t\t\tError\tAnna\t\t\t\t\t\tT\n");
    d.ImportTrenn()->SetListIndex(2);
    d.Aktualisieren()->click();
    EXPECT_EQ(L().ListCount(), 1);
    EXPECT_TRUE(d.OK()->isEnabled());
    EXPECT_EQ(Seam().messages.size(), 1);
}

TEST_P(DateiImport, WhatIsNoFileIsRefusedWithItsMessage)
{
    // KeineDateien supplies paths that exist but are no regular file; each case has its own path
    // and description.
    testsupport::KeineDateien keine(QDir(Pfad(".")), QStringLiteral(".txt"));
    for (const testsupport::KeineDatei& k : keine.Faelle()) {
        SCOPED_TRACE(k.was);
        Seam().messages.clear();
        ImportDialogDatei& d = Oeffne();
        Waehle(k.pfad);
        // The message shows the path with native separators.
        EXPECT_EQ(Seam().messages,
                  QStringList{QStringLiteral("\"%1\" is no file but a folder, a device or a pipe.\r\rPlease choose "
                                             "a file.")
                                  .arg(QDir::toNativeSeparators(k.pfad))});
        EXPECT_EQ(L().ListCount(), 0);
        EXPECT_FALSE(d.OK()->isEnabled());
        EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
        // A refused path imports no rows.
        EXPECT_EQ(Eintraege(), 0);
    }
}

TEST_P(DateiImport, AFilePastThePreviewsLimitsIsRefusedWithTheLimits)
{
    const QString zuGross = QStringLiteral("The file \"%1\" is too large for the preview.\r\rThe preview takes a file "
                                           "of up to 64 MB with up to 1,000,000 lines or records. Please split the "
                                           "file and import its parts one after the other.");
    const QString gross = Pfad("gross.txt");
    {
        QFile f(gross);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is one byte past ImportLeser::GroessteDatei, which is enough to trip the size
        // limit.
        ASSERT_TRUE(f.resize(ImportLeser::GroessteDatei + 1)); // sparse: nothing is written
    }
    const std::vector<std::pair<const char*, QString>> faelle = {
        {"one byte past the size", gross},
        {"one line past the lines", Datei("lang.txt", QByteArray(ImportLeser::MeisteZeilen + 1, '\n'))},
    };
    for (const auto& [was, pfad] : faelle) {
        SCOPED_TRACE(was);
        Seam().messages.clear();
        ImportDialogDatei& d = Oeffne();
        Waehle(pfad);
        EXPECT_EQ(Seam().messages, QStringList{zuGross.arg(QDir::toNativeSeparators(pfad))});
        EXPECT_EQ(L().ListCount(), 0);
        EXPECT_FALSE(d.OK()->isEnabled());
    }
    // The most lines a preview takes are all read.
    Seam().messages.clear();
    Oeffne();
    // Exactly MeisteZeilen lines pass without a message. The last row's label shows that this
    // limit is one million.
    Waehle(Datei("genau.txt", QByteArray(ImportLeser::MeisteZeilen, '\n')));
    EXPECT_TRUE(Seam().messages.isEmpty());
    EXPECT_EQ(L().ListCount(), ImportLeser::MeisteZeilen);
    EXPECT_EQ(ImportDialog::Herkunft(L(), int(ImportLeser::MeisteZeilen) - 1), QStringLiteral("line 1000000"));
}

TEST_P(DateiImport, CancelWithoutAFileStoresWidthsSeparatorAndNoAllocations)
{
    Oeffne();
    // The modal run shows the dialog without a file, checks that its action buttons are disabled,
    // and cancels.
    testsupport::ZeigeModal<ImportDialogDatei>(Seam(), *dialog_, [](ImportDialogDatei& d) {
        EXPECT_FALSE(d.OK()->isEnabled());
        EXPECT_FALSE(d.Aktualisieren()->isEnabled());
        EXPECT_FALSE(d.Loeschen()->isEnabled());
        d.Abbrechen()->click();
    });
    EXPECT_TRUE(dialog_->IsClosed());
    // Cancelling still stores fourteen widths and separator row 0. Each popup slot from 11 to 24
    // gets "-1" because none had a selection.
    EXPECT_EQ(Wert(WertKey, 1).split(u',').size(), 14);
    EXPECT_EQ(Wert(WertKey, 2), QStringLiteral("0"));
    for (int i = 11; i <= 24; ++i)
        EXPECT_EQ(Wert(WertKey, i), QStringLiteral("-1")) << i;
    EXPECT_EQ(Wert(WertKey, 25), QStringLiteral("<none>"));
    qint64 left = 0, top = 0, width = 0, height = 0;
    EXPECT_TRUE(Programm().VorEin().GetFensterInfo(QStringLiteral("DateiImport"), left, top, width, height));
    // The stored window size is expected to be 818 by 427.
    EXPECT_EQ(QSize(int(width), int(height)), QSize(818, 427));

    // The next dialog starts each popup without a selection.
    ImportDialogDatei& d = Oeffne();
    Waehle(Datei("a.txt", "a;b\n"));
    // The stored "-1" values then apply at the next first fill, so popup 1 has no selection and
    // column 0 is not editable.
    EXPECT_EQ(d.SpaltePop(1)->ListIndex(), -1);
    EXPECT_FALSE(Editierbar(L(), 0, 0));
}

TEST_P(DateiImport, TheFileItemImportsTheRowsAndTheMainListShowsThem)
{
    // The hooks are reset so the menu command runs the real dialog; they are emptied again at the
    // end.
    app::HooksZuruecksetzen();
    Projekte& liste = Projekte::Instance();
    Programm().VorEin().SetFensterWert(WertKey, 2, QStringLiteral("2"));
    const QString pfad = Datei("neu.txt", "A\tB\t\t\t\tError\tAnna\t05.03.2024\t\t\t\t\tEins\tText\n"
                                          "\t\t\t\t\tFunction\tAnna\t\t\t\t\t\tZwei\t\n");
    // The queued script runs when the menu opens the dialog modally. It chooses the file and
    // presses OK only once OK is enabled.
    Seam().modalScripts << [&](QDialog& dialog) {
        auto& d = dynamic_cast<ImportDialogDatei&>(dialog);
        Seam().fileAnswers.enqueue(pfad);
        d.Datei()->click();
        ASSERT_TRUE(d.OK()->isEnabled());
        d.OK()->click();
    };
    liste.MenuCommands().Run(MenueNamen::ImportierenDatei);
    // The dialog must have been shown modally exactly once, and the two file rows must be in the
    // database.
    EXPECT_EQ(Seam().shown.count(QStringLiteral("modal: DateiImport")), 1);
    EXPECT_EQ(Eintraege(), 2);
    // The row titled "Eins" is read back to check the two category columns the import wrote.
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select Kategorie1, Kategorie2, Titel from Projekte where Titel = ?"),
                                   {QStringLiteral("Eins")});
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.Text(QStringLiteral("Kategorie1")), QStringLiteral("K1"));
    EXPECT_EQ(rs.Text(QStringLiteral("Kategorie2")), QStringLiteral("K2"));
    Projekte::Hooks() = {};
}

ZOLVO_BEIDE_DATENBANKEN(DateiImport);

} // namespace
