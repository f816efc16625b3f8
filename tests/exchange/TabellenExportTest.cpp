// The Excel and Numbers exports on a recording script host: which scripts
// run with which parameters, in which order, and how the new spreadsheet is
// saved and opened.

#include "exchange/Export.h"

#include "exchange/Skripte.h"
#include "platform/controls/ListBox.h"
#include "support/ProgramScope.h"
#include "support/RecordingScripts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fw::CautionAnswer;

// There are fourteen headings, so the list has 14 columns, which the sheet writes as columns A to
// N.
const QStringList Ueberschriften = {
    "Categorie 1", "Categorie 2", "Categorie 3", "Categorie 4", "Categorie 5", "Type",  "Creator",
    "Created",     "Implemented", "Documented",  "Tested",      "Released",    "Title", "Text",
};

QString Inhalt(const QString& pfad)
{
    QFile f(pfad);
    // "<missing>" stands for a file that cannot be opened, so a check of the content also proves
    // the file exists.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

class TabellenExport : public ::testing::Test {
protected:
    TabellenExport()
    {
        liste.SetColumnCount(int(Ueberschriften.size()));
        liste.SetHeadings(Ueberschriften);
        // Multiple selection lets a test select rows 1 and 4 alone.
        liste.SetMultipleSelection(true);
        liste.setWindowTitle(QStringLiteral("Projects"));
        // Calc writes the file it is asked to save.
        Skripte().answer = [](const testsupport::RecordingScripts::Call& call) {
            if (call.script == QLatin1String("SichereTabelle")) {
                // For SichereTabelle, parameter 1 is the path to write and parameter 0 the side's
                // name, so the file then reads "sheet of Excel" or "sheet of Numbers".
                QFile f(std::get<QString>(call.parameters.at(1)));
                if (f.open(QIODevice::WriteOnly))
                    f.write("sheet of " + std::get<QString>(call.parameters.at(0)).toUtf8());
            }
            return QString();
        };
    }

    // Rows "r<i>c<j>" in every cell.
    void Fuelle(int n)
    {
        for (int i = 0; i < n; ++i) {
            QStringList zeile;
            for (int j = 0; j < Ueberschriften.size(); ++j)
                zeile << QStringLiteral("r%1c%2").arg(i).arg(j);
            liste.AddRow(zeile);
        }
    }
    // SetzeExcelWert of every cell of list row i into sheet row r.
    static QStringList ExcelZeile(int i, int r)
    {
        QStringList z;
        for (int j = 0; j < 14; ++j)
            z << QStringLiteral("SetzeExcelWert %1%2 r%3c%4").arg(QChar(u'A' + j)).arg(r).arg(i).arg(j);
        return z;
    }
    static QStringList NumbersZeile(int i, int r)
    {
        QStringList z;
        for (int j = 0; j < 14; ++j)
            z << QStringLiteral("SetzeWertNumbers %1 %2 r%3c%4").arg(r).arg(QChar(u'A' + j)).arg(i).arg(j);
        return z;
    }
    QString Ziel(const QString& name) const { return dir.filePath(name); }
    testsupport::ScriptedSeam& Seam() { return programm.Seam(); }
    testsupport::RecordingScripts& Skripte() { return *skripte; }
    // The scripts run so far, the save step included.
    QStringList Aufrufe()
    {
        QStringList texte = Skripte().Texts();
        for (QString& t : texte)
            if (t.startsWith(QLatin1String("SichereTabelle")))
                t = t.section(u' ', 0, 1);
        return texte;
    }

    testsupport::ProgramScope programm;
    testsupport::ScriptsScope skripte;
    QTemporaryDir dir;
    fw::ListBox liste;
};

TEST_F(TabellenExport, ExcelWritesTheSelectedRowsFromA1WithoutHeadings)
{
    Fuelle(7);
    liste.SetSelected(1, true);
    liste.SetSelected(4, true);
    // Alternate is the answer that exports only the selected rows: list rows 1 and 4 become sheet
    // rows 1 and 2, with no heading row.
    Seam().cautionAnswers << CautionAnswer::Alternate;
    Seam().fileAnswers << Ziel("Projects.xlsx");
    Export::ExportiereExcel(liste);

    QStringList erwartet{"ErstelleExcelTabelle"};
    erwartet << ExcelZeile(1, 1) << ExcelZeile(4, 2) << "SichereTabelle Excel";
    EXPECT_EQ(Aufrufe(), erwartet);
    // Proposed in the documents folder, not in the program's own.
    EXPECT_EQ(Seam().suggestedPaths,
              QStringList{QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                              .filePath(QStringLiteral("Projects.xlsx"))});
    EXPECT_EQ(Inhalt(Ziel("Projects.xlsx")), QStringLiteral("sheet of Excel"));
    EXPECT_EQ(Skripte::Datei(Skripte::Seite::Excel), Ziel("Projects.xlsx"));
    EXPECT_TRUE(Seam().shown.contains("document: " + Ziel("Projects.xlsx")));
    // Only the saved file is in the folder, so the save left no other file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Projects.xlsx"});
    EXPECT_TRUE(Seam().messages.isEmpty());
}

TEST_F(TabellenExport, NumbersSizesTheTableForTheWholeListAndWritesHeadingsFirst)
{
    Fuelle(7);
    liste.SetSelected(1, true);
    liste.SetSelected(4, true);
    Seam().cautionAnswers << CautionAnswer::Alternate;
    Seam().fileAnswers << Ziel("Projects.ods");
    Export::ExportiereNumbers(liste, QStringLiteral("Projects"));

    // The table is sized for all 7 list rows plus the heading row, 8 in all, although only 2 rows
    // are written. The headings fill row 1, and list rows 1 and 4 follow in rows 2 and 3.
    QStringList erwartet{"ErstelleTabelleNumbers Mac-Zolvo Projects", "SetzeSpaltenNumbers 14", "SetzeZeilenNumbers 8"};
    for (int j = 0; j < 14; ++j)
        erwartet << QStringLiteral("SetzeWertNumbers 1 %1 %2").arg(QChar(u'A' + j)).arg(Ueberschriften.at(j));
    erwartet << NumbersZeile(1, 2) << NumbersZeile(4, 3) << "AktiviereNumbers"
             << "SichereTabelle Numbers";
    EXPECT_EQ(Aufrufe(), erwartet);
    EXPECT_EQ(Inhalt(Ziel("Projects.ods")), QStringLiteral("sheet of Numbers"));
    EXPECT_EQ(Skripte::Datei(Skripte::Seite::Numbers), Ziel("Projects.ods"));
    EXPECT_TRUE(Seam().shown.contains("document: " + Ziel("Projects.ods")));
}

TEST_F(TabellenExport, ParametersKeepTheirKinds)
{
    Fuelle(1);
    Seam().fileAnswers << Ziel("p.ods");
    Export::ExportiereNumbers(liste, QStringLiteral("Projects"));
    const auto& calls = Skripte().calls;
    // Calls 1 to 3 are the column count, the row count and the first heading. Their numbers must
    // reach the script as qint64, and the heading's column letter as a QString.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_TRUE(std::holds_alternative<qint64>(calls.at(1).parameters.at(0)));
    EXPECT_TRUE(std::holds_alternative<qint64>(calls.at(2).parameters.at(0)));
    EXPECT_TRUE(std::holds_alternative<qint64>(calls.at(3).parameters.at(0)));
    EXPECT_TRUE(std::holds_alternative<QString>(calls.at(3).parameters.at(1)));
}

TEST_F(TabellenExport, EmptyListAndCancelledQuestions)
{
    // An empty list: no question, Excel gets only its sheet, Numbers a table
    // of the heading row.
    Seam().fileAnswers << Ziel("leer.xlsx") << Ziel("leer.ods");
    Export::ExportiereExcel(liste);
    // An empty list asks nothing, and the ExportiereExcel side writes no cell before the save.
    EXPECT_EQ(Aufrufe(), (QStringList{"ErstelleExcelTabelle", "SichereTabelle Excel"}));
    Skripte().calls.clear();
    Export::ExportiereNumbers(liste, QStringLiteral("Projects"));
    EXPECT_EQ(Skripte().Names().mid(0, 3),
              (QStringList{"ErstelleTabelleNumbers", "SetzeSpaltenNumbers", "SetzeZeilenNumbers"}));
    EXPECT_EQ(Skripte().Texts("SetzeZeilenNumbers"), QStringList{"SetzeZeilenNumbers 1"});
    // Index 17 comes after the 3 setup calls and the 14 heading cells.
    EXPECT_EQ(Skripte().Names().mid(17), (QStringList{"AktiviereNumbers", "SichereTabelle"}));

    // Cancel in the selection question: no script runs.
    Fuelle(3);
    liste.SetSelected(0, true);
    Skripte().calls.clear();
    // One Cancel for each of the two exports.
    Seam().cautionAnswers << CautionAnswer::Cancel << CautionAnswer::Cancel;
    Export::ExportiereExcel(liste);
    Export::ExportiereNumbers(liste, QStringLiteral("Projects"));
    EXPECT_TRUE(Skripte().calls.empty());

    // Cancel in the save question: the spreadsheet is written but not saved
    // or opened.
    Seam().cautionAnswers << CautionAnswer::Action;
    Seam().fileAnswers << QString();
    Export::ExportiereExcel(liste);
    EXPECT_EQ(Skripte().Names().count("SetzeExcelWert"), 3 * 14);
    EXPECT_FALSE(Skripte().Names().contains("SichereTabelle"));
    // The two documents shown are the ones from the empty-list exports above; the cancelled save
    // adds none.
    EXPECT_EQ(Seam().shown.filter("document:").size(), 2);
    EXPECT_TRUE(Seam().messages.isEmpty());
}

TEST_F(TabellenExport, TheSavedFileGetsAnExtensionOfItsSide)
{
    struct Fall {
        const char* antwort;
        bool excel;
        const char* gesichert;
    };
    // ExportiereExcel keeps any extension it finds, in any case, and adds .xlsx only to a bare
    // name. ExportiereNumbers appends .ods even after .xlsx.
    const Fall faelle[] = {
        {"liste", true, "liste.xlsx"},
        {"liste.ods", true, "liste.ods"},
        {"alt.XLS", true, "alt.XLS"},
        {"tabelle", false, "tabelle.ods"},
        {"tabelle.xlsx", false, "tabelle.xlsx.ods"},
    };
    Fuelle(1);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.antwort);
        Seam().fileAnswers << Ziel(f.antwort);
        if (f.excel)
            Export::ExportiereExcel(liste);
        else
            Export::ExportiereNumbers(liste, QStringLiteral("Projects"));
        EXPECT_NE(Inhalt(Ziel(f.gesichert)), QStringLiteral("<missing>"));
        EXPECT_TRUE(Seam().shown.contains("document: " + Ziel(f.gesichert)));
    }
}

TEST_F(TabellenExport, AFailingScriptIsReportedAndLeavesTheOldFile)
{
    Fuelle(2);
    {
        QFile alt(Ziel("Projects.xlsx"));
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        // An old file at the target shows whether a failed export touches it.
        alt.write("old");
    }
    // Calc fails halfway: a message, nothing saved.
    Skripte().failOn = QStringLiteral("SetzeExcelWert");
    Export::ExportiereExcel(liste);
    ASSERT_EQ(Seam().messages.size(), 1);
    EXPECT_TRUE(Seam().messages.front().startsWith(QLatin1String("The spreadsheet could not be read or written")));
    EXPECT_TRUE(Seam().messages.front().endsWith(QLatin1String("Calc went away")));
    EXPECT_EQ(Skripte().Names(), (QStringList{"ErstelleExcelTabelle", "SetzeExcelWert"}));

    // Saving fails: the old file stays, no temporary file is left, nothing
    // is opened.
    Skripte().failOn = QStringLiteral("SichereTabelle");
    Skripte().answer = [](const testsupport::RecordingScripts::Call& call) {
        if (call.script == QLatin1String("SichereTabelle")) {
            // The save script writes "half" to the path it is given, so a failed save that wrote
            // to the target would replace "old".
            QFile f(std::get<QString>(call.parameters.at(1)));
            if (f.open(QIODevice::WriteOnly))
                f.write("half");
        }
        return QString();
    };
    Seam().fileAnswers << Ziel("Projects.xlsx");
    Export::ExportiereNumbers(liste, QStringLiteral("Projects"));
    // Each failed save adds one message and opens nothing.
    EXPECT_EQ(Seam().messages.size(), 2);
    Seam().fileAnswers << Ziel("Projects.xlsx");
    Export::ExportiereExcel(liste);
    EXPECT_EQ(Seam().messages.size(), 3);
    EXPECT_EQ(Inhalt(Ziel("Projects.xlsx")), QStringLiteral("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Projects.xlsx"});
    EXPECT_TRUE(Seam().shown.filter("document:").isEmpty());
}

} // namespace
