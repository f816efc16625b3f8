// The spreadsheet scripts on the real LibreOffice Calc: the exports write
// .xlsx and .ods files that read back cell for cell, a broken file gives an
// error and not an end, and Calc is gone after the stop that ends the
// program. Skipped only where Calc or python3-uno is missing.

#include "exchange/Export.h"

#include "exchange/Skripte.h"
#include "platform/ListBox.h"
#include "platform/Scripts.h"
#include "support/ProgramScope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QStringList Ueberschriften = {
    "Categorie 1", "Categorie 2", "Categorie 3", "Categorie 4", "Categorie 5", "Type",  "Creator",
    "Created",     "Implemented", "Documented",  "Tested",      "Released",    "Title", "Text",
};

// The test's own Calc, installed as the program's host.
class Weiterleitung : public fw::ScriptHost {
public:
    explicit Weiterleitung(fw::CalcScriptHost& calc) : calc_(calc) {}
    bool CanRun() override { return calc_.CanRun(); }
    QString Run(const QString& script, const fw::ScriptParameters& parameters) override
    {
        return calc_.Run(script, parameters);
    }
    void Stop() override { calc_.Stop(); }

private:
    fw::CalcScriptHost& calc_;
};

bool ProzessLebt(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray zeile = stat.readAll();
    return zeile.mid(zeile.lastIndexOf(')') + 2, 1) != "Z";
}

TEST(CalcBridge, ExportsReadBackCellForCellAndCalcEndsWithTheProgram)
{
    fw::CalcScriptHost calc(QStringLiteral(ZOLVO_SOURCE_DIR "/resources"));
    if (!calc.CanRun())
        GTEST_SKIP() << "LibreOffice Calc or python3-uno is missing (scripts/setup installs libreoffice-calc-nogui "
                        "and python3-uno)";
    testsupport::ProgramScope programm;
    auto vorher = fw::SetScripts(std::make_unique<Weiterleitung>(calc));
    QTemporaryDir dir;

    fw::ListBox liste;
    liste.SetColumnCount(int(Ueberschriften.size()));
    liste.SetHeadings(Ueberschriften);
    liste.setWindowTitle(QStringLiteral("Projects"));
    const QList<QStringList> zeilen = {
        {"Web", "", "", "", "", "Error", "O'Brien", "05.03.2024", "", "", "", "", "=1+1", "Grüße\naus Köln"},
        {"'quoted", "", "", "", "", "Function", "Admin", "", "", "", "", "", "123", "ÄÖÜ äöü ß, and more"},
    };
    for (const QStringList& z : zeilen)
        liste.AddRow(z);

    programm.Seam().fileAnswers << dir.filePath("liste.xlsx") << dir.filePath("liste.ods");
    Export::ExportiereExcel(liste);
    Export::ExportiereNumbers(liste, QStringLiteral("Projects"));
    ASSERT_TRUE(programm.Seam().messages.isEmpty()) << programm.Seam().messages.join('\n').toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"liste.ods", "liste.xlsx"}));

    // Read back from disk: the Excel side has no heading row, the Numbers
    // side starts with the headings.
    ASSERT_TRUE(Skripte::OeffneQuelle(Skripte::Seite::Excel));
    for (int i = 0; i < zeilen.size(); ++i)
        for (int j = 0; j < 14; ++j)
            EXPECT_EQ(Skripte::LeseExcelWert({QString(QChar(u'A' + j)) + QString::number(i + 1)}), zeilen[i][j])
                << i << "/" << j;
    EXPECT_EQ(Skripte::LeseExcelWert({QStringLiteral("A3")}), QString());
    EXPECT_EQ(Skripte::LeseExcelWert({QStringLiteral("ZZ900")}), QString());

    ASSERT_TRUE(Skripte::OeffneQuelle(Skripte::Seite::Numbers));
    EXPECT_EQ(Skripte::LeseZeileNumbers({qint64(1)}), Ueberschriften.join(", "));
    EXPECT_EQ(Skripte::LeseZeileNumbers({qint64(2)}),
              "Web, missing value, missing value, missing value, missing value, Error, O'Brien, 05.03.2024, "
              "missing value, missing value, missing value, missing value, =1+1, Grüße\naus Köln");
    EXPECT_EQ(Skripte::LeseZeileNumbers({qint64(4)}), QString());

    // A file Calc cannot read is an error to report, and the bridge goes on.
    {
        QFile kaputt(dir.filePath("kaputt.xlsx"));
        ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly));
        kaputt.write("PK\x03\x04 not really a workbook");
    }
    Skripte::SetzeDatei(Skripte::Seite::Excel, dir.filePath("kaputt.xlsx"));
    EXPECT_THROW(Skripte::OeffneQuelle(Skripte::Seite::Excel), fw::ScriptError);
    EXPECT_THROW(Skripte::LeseExcelWert({QStringLiteral("not a cell")}), fw::ScriptError);
    EXPECT_EQ(Skripte::LeseZeileNumbers({qint64(3)}).left(9), QStringLiteral("'quoted, "));

    // The program's end stops Calc and everything it started.
    const qint64 pid = calc.OfficeProcessId();
    ASSERT_GT(pid, 0);
    fw::StopScripts();
    EXPECT_EQ(calc.OfficeProcessId(), 0);
    EXPECT_FALSE(ProzessLebt(pid));
    // Nothing of Calc's process group lives on; a process that only waits
    // to be reaped by its new parent has ended.
    EXPECT_FALSE(fw::GroupAlive(pid));
    fw::SetScripts(std::move(vorher));
}

} // namespace
