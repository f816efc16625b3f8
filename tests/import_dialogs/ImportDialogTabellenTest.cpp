// The Excel and Numbers import dialogs on a recording script host, on both
// engines: what each reading asks the scripts, which rows and cells it makes
// of the answers, a failing script, their windows at the design and minimum
// sizes, and an import through OK.

#include "import_dialogs/ImportDialogExcel.h"
#include "import_dialogs/ImportDialogNumbers.h"

#include "db/Voreinstellungen.h"
#include "exchange/Skripte.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "main_list/Projekte.h"
#include "platform/controls/ListBox.h"
#include "platform/database/Database.h"
#include "support/ProgramScope.h"
#include "support/RecordingScripts.h"
#include "support/WindowShots.h"
#include "ui_common/Fortschritt.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

using Call = testsupport::RecordingScripts::Call;

// A cell counts as editable when the list's model gives its index the editable flag.
bool Editierbar(const fw::ListBox& l, int row, int column)
{
    return l.model()->flags(l.model()->index(row, column)) & Qt::ItemIsEditable;
}

QRect Im(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

class TabellenImportTest : public testsupport::ProgrammTest {
protected:
    // SetUp gives each test a recording script host, a fixed red for the Numbers hint check, date
    // format 0 and a creator named Anna for the imported rows.
    void SetUp() override
    {
        ProgrammTest::SetUp();
        skripte_.emplace();
        GlobaleDaten::Rot = QColor(200, 0, 0);
        Programm().VorEin().SetDatumFormat(0);
        Programm().Db().SQLExecute(QStringLiteral("insert into Ersteller (ID, Name) values (?, ?)"),
                                   {QStringLiteral("E1"), QStringLiteral("Anna")});
        // The sheet: cell name -> text; the table: rows from 1.
        Skripte().answer = [this](const Call& call) -> QString {
            if (call.script == QLatin1String("LeseExcelWert")) {
                const auto it = zellen.find(std::get<QString>(call.parameters.at(0)));
                return it == zellen.end() ? QString() : it->second;
            }
            if (call.script == QLatin1String("LeseZeileNumbers")) {
                const qint64 r = std::get<qint64>(call.parameters.at(0));
                return r >= 1 && r <= zeilen.size() ? zeilen.at(r - 1) : QString();
            }
            return QString();
        };
        Dateien();
        // Empty files are created at both paths so the file names set by Dateien exist on disk.
        for (const char* name : {"/tabelle.xlsx", "/tabelle.ods"}) {
            QFile f(Programm().Ordner() + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override
    {
        // The dialogs are destroyed before the main list is closed. AutoBeenden is cleared only
        // around that close and then restored.
        excel_.reset();
        numbers_.reset();
        if (Projekte* offen = Projekte::IfOpen()) {
            GlobaleDaten::AutoBeenden = false;
            offen->close();
            GlobaleDaten::AutoBeenden = true;
        }
        // Deferred deletions, including the dialog handed to deleteLater in OKImportsTheReadRows,
        // run before the script host is reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        skripte_.reset();
        ProgrammTest::TearDown();
    }

    testsupport::ScriptedSeam& Seam() { return Programm().Seam(); }
    // Both sides have a file, so that no reading asks for one.
    void Dateien()
    {
        Skripte::SetzeDatei(Skripte::Seite::Excel, Programm().Ordner() + QStringLiteral("/tabelle.xlsx"));
        Skripte::SetzeDatei(Skripte::Seite::Numbers, Programm().Ordner() + QStringLiteral("/tabelle.ods"));
    }
    testsupport::RecordingScripts& Skripte() { return **skripte_; }

    // Each call replaces the previous Excel dialog and links the new one to the main list.
    ImportDialogExcel& Excel()
    {
        excel_ = std::make_unique<ImportDialogExcel>();
        excel_->SetzeProjekte(*Projekte::Instance().Hauptliste());
        return *excel_;
    }
    ImportDialogNumbers& Numbers()
    {
        numbers_ = std::make_unique<ImportDialogNumbers>();
        numbers_->SetzeProjekte(*Projekte::Instance().Hauptliste());
        return *numbers_;
    }
    // The popups of target columns 1 to 14 on these source columns, then
    // Update with a fresh record of the calls.
    template <class Dialog> void Zuordne(Dialog& d, const std::vector<int>& quellen)
    {
        // Index 0 is the empty entry, so targets past the given sources are left unallocated.
        for (int i = 1; i <= 14; ++i)
            d.SpaltePop(i)->SetListIndex(i <= int(quellen.size()) ? quellen[std::size_t(i - 1)] : 0);
        // The record is cleared so the checks see only the calls of this reading.
        Skripte().calls.clear();
        d.Quelle_Action();
    }
    // Collects the first spalten cells of a row for comparison.
    static QStringList Zeile(const fw::ListBox& l, int row, int spalten = 14)
    {
        QStringList z;
        for (int c = 0; c < spalten; ++c)
            z << l.Cell(row, c);
        return z;
    }

    std::optional<testsupport::ScriptsScope> skripte_;
    // Sheet cells by name, used by the Excel answer.
    std::map<QString, QString> zellen;
    // Table rows in order, used by the Numbers answer.
    QStringList zeilen;
    std::unique_ptr<ImportDialogExcel> excel_;
    std::unique_ptr<ImportDialogNumbers> numbers_;
};

TEST_P(TabellenImportTest, ExcelReadsTheAllocatedCellsRowByRowUpToTheFirstEmptyRow)
{
    for (const char* zelle : {"A1", "B1", "C1", "A2", "B2", "C2", "A3", "B3", "C3"})
        zellen[QLatin1String(zelle)] = QLatin1String(zelle).toString().toLower();
    zellen["D1"] = "not allocated";
    ImportDialogExcel& d = Excel();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Import from Excel"));
    EXPECT_EQ(d.objectName(), QStringLiteral("ExcelImport"));
    EXPECT_EQ(d.GetExcel()->objectName(), QStringLiteral("GetExcel"));

    Zuordne(d, {1, 2, 3});
    // One open, then A, B and C for each row. Row 4 is still asked and is empty in every allocated
    // cell, which ends the reading at three rows.
    QStringList erwartet{"OeffneTabelle Excel " + Skripte::Datei(Skripte::Seite::Excel)};
    for (int r = 1; r <= 4; ++r)
        for (const char* s : {"A", "B", "C"})
            erwartet << QStringLiteral("LeseExcelWert %1%2").arg(QLatin1String(s)).arg(r);
    EXPECT_EQ(Skripte().Texts(), erwartet);
    fw::ListBox& l = *d.Hauptliste();
    ASSERT_EQ(l.ListCount(), 3);
    EXPECT_EQ(Zeile(l, 1, 4), (QStringList{"a2", "b2", "c2", ""}));
    EXPECT_EQ(ImportDialog::Herkunft(l, 2), QStringLiteral("sheet row 3"));
    EXPECT_TRUE(Editierbar(l, 0, 2));
    // Target column 4 has no source, so its cells are not editable.
    EXPECT_FALSE(Editierbar(l, 0, 3));
    EXPECT_TRUE(d.Hinweis()->isHidden());
    EXPECT_FALSE(d.ButtonAenderung);
    EXPECT_EQ(Fortschritt::IfOpen(), nullptr);

    // Blanks are data; a row empty in every allocated cell ends the reading,
    // whatever follows it.
    zellen["B4"] = "  ";
    zellen["A6"] = "after the gap";
    // The blank in B4 keeps row 4 as data, giving four rows. With sources {1,2,2}, columns 2 and 3
    // both show B; row 5 is empty, so A6 is never read.
    Zuordne(d, {1, 2, 2});
    EXPECT_EQ(l.ListCount(), 4);
    EXPECT_EQ(Zeile(l, 3, 3), (QStringList{"", "  ", "  "}));
    zellen.erase("B2");
    zellen.erase("A2");
    zellen.erase("C2");
    // With row 2 gone the reading stops after row 1. Sources {3,1} give "c1" then "a1".
    Zuordne(d, {3, 1});
    EXPECT_EQ(l.ListCount(), 1);
    EXPECT_EQ(Zeile(l, 0, 2), (QStringList{"c1", "a1"}));

    // No column allocated: no script at all, an empty preview, no OK.
    Zuordne(d, {});
    EXPECT_TRUE(Skripte().calls.empty());
    EXPECT_EQ(l.ListCount(), 0);
    EXPECT_FALSE(d.OK()->isEnabled());
}

TEST_P(TabellenImportTest, NumbersSplitsEachRowAndReadsUpToTheEmptyAnswer)
{
    // Fields are split at ", ", and "missing value" is removed from the text. Row 2 thus keeps the
    // two spaces around it: "a  b".
    zeilen = {"A, missing value, C, D", "missing value, missing value", "a missing value b, x, y, z", "1, 2"};
    ImportDialogNumbers& d = Numbers();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Import from Numbers"));
    EXPECT_EQ(d.GetNumbers()->objectName(), QStringLiteral("GetNumbers"));
    EXPECT_EQ(d.NumbersHinweis()->text(), QStringLiteral("To import date values and numbers, it is necessary to "
                                                         "set the format in Numbers to \"Text\"."));
    EXPECT_EQ(d.NumbersHinweis()->palette().color(QPalette::WindowText), QColor(200, 0, 0));

    Zuordne(d, {1, 2, 3, 0, 5, 3});
    // One open, then five row reads; the fifth gets the empty answer and ends the reading.
    EXPECT_EQ(Skripte().Texts(),
              (QStringList{"OeffneTabelle Numbers " + Skripte::Datei(Skripte::Seite::Numbers), "LeseZeileNumbers 1",
                           "LeseZeileNumbers 2", "LeseZeileNumbers 3", "LeseZeileNumbers 4", "LeseZeileNumbers 5"}));
    fw::ListBox& l = *d.Hauptliste();
    ASSERT_EQ(l.ListCount(), 4);
    // Trace of row 0 with sources {1,2,3,0,5,3}: A, empty, C, the empty entry, source 5 past the
    // four fields, and C again.
    EXPECT_EQ(Zeile(l, 0, 6), (QStringList{"A", "", "C", "", "", "C"}));
    EXPECT_TRUE(Editierbar(l, 0, 1));  // an empty cell of the table is a field
    EXPECT_FALSE(Editierbar(l, 0, 3)); // the empty entry
    EXPECT_FALSE(Editierbar(l, 0, 4)); // source 5 of a four-field row
    EXPECT_EQ(Zeile(l, 1, 3), (QStringList{"", "", ""}));
    // Row 1 has only two fields, so source 3 in column 3 is not editable.
    EXPECT_FALSE(Editierbar(l, 1, 2));
    EXPECT_EQ(Zeile(l, 2, 3), (QStringList{"a  b", "x", "y"}));
    EXPECT_EQ(ImportDialog::Herkunft(l, 3), QStringLiteral("sheet row 4"));

    // With no popup on a column every row is still read.
    Zuordne(d, {});
    // The reading stops only at the empty answer, not when no popup is allocated.
    EXPECT_EQ(Skripte().Names().count("LeseZeileNumbers"), 5);
    EXPECT_EQ(l.ListCount(), 4);
}

TEST_P(TabellenImportTest, TheFirstReadingAsksForTheFileAndUpdateReadsItAgain)
{
    Skripte::SetzeDatei(Skripte::Seite::Excel, QString());
    zellen["A1"] = "x";
    // With no Excel file set, building the dialog asks for one through the queued answer and reads
    // it at once.
    const QString datei = Programm().Ordner() + QStringLiteral("/tabelle.xlsx");
    Seam().fileAnswers << datei;
    ImportDialogExcel& d = Excel();
    ASSERT_EQ(Seam().fileFilters.size(), 1);
    EXPECT_EQ(Seam().fileFilters.front().front().extensions, (QStringList{"xlsx", "xls", "ods"}));
    EXPECT_EQ(d.Hauptliste()->ListCount(), 1);
    Skripte().calls.clear();
    d.Quelle_Action();
    EXPECT_EQ(Skripte().Texts().front(), "OeffneTabelle Excel " + datei);
    // Update reuses the chosen file and opens no second file question.
    EXPECT_EQ(Seam().fileFilters.size(), 1);

    // The question cancelled: no script, an empty preview.
    Skripte::SetzeDatei(Skripte::Seite::Numbers, QString());
    Seam().fileAnswers << QString();
    Skripte().calls.clear();
    ImportDialogNumbers& n = Numbers();
    EXPECT_TRUE(Skripte().calls.empty());
    EXPECT_EQ(n.Hauptliste()->ListCount(), 0);
    // The Numbers question offers only "ods". Cancelling it leaves no file, so no script runs.
    EXPECT_EQ(Seam().fileFilters.back().front().extensions, QStringList{"ods"});
}

TEST_P(TabellenImportTest, AFailingScriptLeavesAnEmptyPreviewAndAMessage)
{
    zeilen = {"A, B", "C, D"};
    // Each script fails in turn. Excel uses OeffneTabelle and LeseExcelWert, Numbers uses
    // OeffneTabelle and LeseZeileNumbers, so one message comes per dialog whose script failed.
    for (const char* skript : {"OeffneTabelle", "LeseZeileNumbers", "LeseExcelWert"}) {
        SCOPED_TRACE(skript);
        Seam().messages.clear();
        Dateien();
        Skripte().failOn = QLatin1String(skript);
        zellen["A1"] = "x";
        ImportDialogExcel& e = Excel();
        ImportDialogNumbers& n = Numbers();
        const bool excelFaellt = std::string(skript) != "LeseZeileNumbers";
        const bool numbersFaellt = std::string(skript) != "LeseExcelWert";
        EXPECT_EQ(Seam().messages.size(), int(excelFaellt) + int(numbersFaellt));
        for (const QString& m : Seam().messages)
            EXPECT_TRUE(m.startsWith(QLatin1String("The spreadsheet could not be read or written"))) << m.toStdString();
        // The dialog that did not fail reads normally: one Excel row from A1, two Numbers rows.
        EXPECT_EQ(e.Hauptliste()->ListCount(), excelFaellt ? 0 : 1);
        EXPECT_EQ(n.Hauptliste()->ListCount(), numbersFaellt ? 0 : 2);
        for (ImportDialog* d : {static_cast<ImportDialog*>(&e), static_cast<ImportDialog*>(&n)}) {
            EXPECT_FALSE(d->ButtonAenderung);
            EXPECT_TRUE(d->Hinweis()->isHidden());
        }
        EXPECT_FALSE(e.OK()->isEnabled() && excelFaellt);
        EXPECT_EQ(Fortschritt::IfOpen(), nullptr);
        // The same dialog reads again once the script works; a file that
        // would not open is asked for again.
        Skripte().failOn.clear();
        if (std::string(skript) == "OeffneTabelle")
            Seam().fileAnswers << Programm().Ordner() + QStringLiteral("/tabelle.xlsx");
        e.Quelle_Action();
        EXPECT_EQ(e.Hauptliste()->ListCount(), 1);
    }
}

TEST_P(TabellenImportTest, OKImportsTheReadRows)
{
    zellen = {{"A1", "Error"}, {"B1", "Anna"}, {"C1", "From a sheet"}, {"A2", "Function"}, {"B2", "Anna"}};
    ImportDialogExcel& d = Excel();
    // Every target is cleared first, then targets 6, 7 and 13 take sources 1, 2 and 3. Row 2 still
    // counts because A2 and B2 hold text.
    for (int i = 1; i <= 14; ++i)
        d.SpaltePop(i)->SetListIndex(0);
    d.SpaltePop(6)->SetListIndex(1);
    d.SpaltePop(7)->SetListIndex(2);
    d.SpaltePop(13)->SetListIndex(3);
    d.Quelle_Action();
    ASSERT_EQ(d.Hauptliste()->ListCount(), 2);
    ASSERT_TRUE(d.OK()->isEnabled());
    d.OK_Action();
    const fw::RowSet rs =
        Programm().Db().SQLSelect(QStringLiteral("select Art, Ersteller, Titel from Projekte order by Art"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.Text(QStringLiteral("Titel")), QStringLiteral("From a sheet"));
    // The dialog is released from excel_ and handed to deleteLater, so the deferred deletion flush
    // in TearDown destroys it.
    excel_.release()->deleteLater();
}

ZOLVO_BEIDE_DATENBANKEN(TabellenImportTest);

TEST(TabellenImportLayout, BothDialogsAtTheirDesignAndMinimumSizes)
{
    testsupport::ProgramScope programm;
    testsupport::ScriptsScope skripte;
    ImportDialogExcel excel;
    ImportDialogNumbers numbers;
    struct Fall {
        const char* name;
        ImportDialog* d;
        QSize size;
        QRect liste, hinweis, quelle;
    };
    // The Numbers list starts 22 pixels lower than Excel's to make room for NumbersHinweis at y
    // 207. Its minimum height is 350, not 320.
    const Fall faelle[] = {
        {"Excel, design", &excel, {818, 430}, {20, 215, 778, 155}, {19, 232, 780, 138}, {20, 390, 105, 20}},
        {"Excel, minimum", &excel, {818, 320}, {20, 215, 778, 45}, {19, 232, 780, 28}, {20, 280, 105, 20}},
        {"Numbers, design", &numbers, {818, 430}, {20, 237, 778, 133}, {19, 254, 780, 116}, {20, 390, 105, 20}},
        {"Numbers, minimum", &numbers, {818, 350}, {20, 237, 778, 53}, {19, 254, 780, 36}, {20, 310, 105, 20}},
    };
    for (ImportDialog* d : {static_cast<ImportDialog*>(&excel), static_cast<ImportDialog*>(&numbers)}) {
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        EXPECT_EQ(testsupport::LayoutDifferences(*d).join("; ").toStdString(), "") << d->objectName().toStdString();
    }
    EXPECT_EQ(excel.minimumSize(), QSize(818, 320));
    EXPECT_EQ(numbers.minimumSize(), QSize(818, 350));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        f.d->resize(f.size);
        QCoreApplication::processEvents();
        EXPECT_EQ(Im(f.d->Hauptliste()), f.liste);
        EXPECT_EQ(Im(f.d->Hinweis()), f.hinweis);
        EXPECT_EQ(Im(f.d->Quelle()), f.quelle);
        EXPECT_EQ(Im(f.d->SpaltenBox()), QRect(20, 20, 778, 175));
        EXPECT_EQ(Im(f.d->SpalteText(1)), QRect(35, 47, 120, 18));
    }
    EXPECT_EQ(Im(numbers.NumbersHinweis()), QRect(20, 207, 778, 20));
    // NumbersHinweis lies outside the allocation box.
    EXPECT_FALSE(numbers.NumbersHinweis()->parentWidget() == numbers.SpaltenBox());
    excel.Schliesse();
    numbers.Schliesse();
}

} // namespace
