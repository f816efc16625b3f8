// The spreadsheet scripts on the real LibreOffice Calc: the exports write
// .xlsx and .ods files that read back cell for cell, through the scripts and
// through both import dialogs into a database of either engine; a broken
// file gives an error and not an end, and Calc is gone after the stop that
// ends the program. Skipped only where Calc or python3-uno is missing.

#include "exchange/Export.h"

#include "db/Voreinstellungen.h"
#include "exchange/Skripte.h"
#include "foundation/GlobaleDaten.h"
#include "import_dialogs/ImportDialogExcel.h"
#include "import_dialogs/ImportDialogNumbers.h"
#include "main_list/Projekte.h"
#include "platform/application/Scripts.h"
#include "platform/controls/ListBox.h"
#include "platform/database/Database.h"
#include "support/ProgramScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <unistd.h>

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

QStringList Zeile(const fw::ListBox& l, int row)
{
    QStringList z;
    for (int c = 0; c < l.ColumnCount(); ++c)
        z << l.Cell(row, c);
    return z;
}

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

// From a process's NUL-separated /proc file (cmdline, environ): what
// follows the marker, up to the end character; empty when it is not there.
QString ProzessWert(qint64 pid, const char* datei, const char* marke, char ende)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(datei)));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray inhalt = f.readAll();
    const qsizetype anfang = inhalt.indexOf(marke);
    if (anfang < 0)
        return QString();
    const qsizetype von = anfang + qsizetype(qstrlen(marke));
    qsizetype bis = inhalt.indexOf(ende, von);
    if (bis < 0)
        bis = inhalt.size();
    return QString::fromLocal8Bit(inhalt.mid(von, bis - von));
}

TEST(CalcBridge, ExportsReadBackCellForCellAndCalcEndsWithTheProgram)
{
    fw::CalcScriptHost calc(QStringLiteral(ZOLVO_SOURCE_DIR "/resources"));
    if (!calc.CanRun())
        GTEST_SKIP() << "LibreOffice Calc or python3-uno is missing (scripts/setup installs libreoffice-calc-nogui "
                        "and python3-uno)";
    std::optional<testsupport::ProgramScope> programm(std::in_place);
    auto vorher = fw::SetScripts(std::make_unique<Weiterleitung>(calc));
    QTemporaryDir dir;

    fw::ListBox liste;
    liste.SetColumnCount(int(Ueberschriften.size()));
    liste.SetHeadings(Ueberschriften);
    liste.setWindowTitle(QStringLiteral("Projects"));
    // Rows that import: no category, a known type and creator, a valid date.
    const QList<QStringList> zeilen = {
        {"", "", "", "", "", "Error", "O'Brien", "05.03.2024", "", "", "", "", "=1+1", "Grüße\naus Köln"},
        {"", "", "", "", "", "Function", "O'Brien", "", "", "", "", "", "'quoted' 123", "ÄÖÜ äöü ß and more"},
    };
    for (const QStringList& z : zeilen)
        liste.AddRow(z);

    programm->Seam().fileAnswers << dir.filePath("liste.xlsx") << dir.filePath("liste.ods");
    Export::ExportiereExcel(liste);
    Export::ExportiereNumbers(liste, QStringLiteral("Projects"));
    ASSERT_TRUE(programm->Seam().messages.isEmpty()) << programm->Seam().messages.join('\n').toStdString();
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

    // What one reading saw of the sheet does not outlive a write, a new
    // sheet, or the file changed on disk and opened anew.
    const auto lies = [](const char* zelle) { return Skripte::LeseExcelWert({QLatin1String(zelle)}); };
    Skripte::ErstelleExcelTabelle();
    EXPECT_EQ(lies("A1"), QString());
    Skripte::SetzeExcelWert({QStringLiteral("A1"), QStringLiteral("eins")});
    EXPECT_EQ(lies("A1"), QStringLiteral("eins"));
    EXPECT_EQ(lies("C3"), QString());
    Skripte::SetzeExcelWert({QStringLiteral("C3"), QStringLiteral("drei")});
    EXPECT_EQ(lies("C3"), QStringLiteral("drei"));
    const QString klein = dir.filePath("klein.xlsx");
    const QString wechsel = dir.filePath("wechsel.xlsx");
    fw::Scripts().Run(QStringLiteral("SichereTabelle"), {QStringLiteral("Excel"), klein});
    ASSERT_TRUE(QFile::copy(dir.filePath("liste.xlsx"), wechsel));
    Skripte::SetzeDatei(Skripte::Seite::Excel, wechsel);
    ASSERT_TRUE(Skripte::OeffneQuelle(Skripte::Seite::Excel));
    EXPECT_EQ(lies("M1"), zeilen[0][12]);
    EXPECT_EQ(lies("C3"), QString());
    ASSERT_TRUE(QFile::remove(wechsel) && QFile::copy(klein, wechsel));
    ASSERT_TRUE(Skripte::OeffneQuelle(Skripte::Seite::Excel));
    EXPECT_EQ(lies("C3"), QStringLiteral("drei"));
    EXPECT_EQ(lies("M1"), QString());

    ASSERT_TRUE(Skripte::OeffneQuelle(Skripte::Seite::Numbers));
    EXPECT_EQ(Skripte::LeseZeileNumbers({qint64(1)}), Ueberschriften.join(", "));
    EXPECT_EQ(Skripte::LeseZeileNumbers({qint64(2)}),
              "missing value, missing value, missing value, missing value, missing value, Error, O'Brien, 05.03.2024, "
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
    EXPECT_EQ(Skripte::LeseZeileNumbers({qint64(3)}).right(18), QStringLiteral("ÄÖÜ äöü ß and more"));
    programm.reset();

    // Both dialogs read the saved files back and import them, on each engine.
    Skripte::SetzeDatei(Skripte::Seite::Excel, dir.filePath("liste.xlsx"));
    for (const testsupport::Engine engine : {testsupport::Engine::SQLite, testsupport::Engine::PostgreSQL}) {
        SCOPED_TRACE(engine == testsupport::Engine::SQLite ? "SQLite" : "PostgreSQL");
        testsupport::ProgramScope datenbank(testsupport::Datenbank::Angelegt, engine);
        datenbank.VorEin().SetDatumFormat(0);
        datenbank.Db().SQLExecute(QStringLiteral("insert into Ersteller (ID, Name) values (?, ?)"),
                                  {QStringLiteral("E1"), QStringLiteral("O'Brien")});
        fw::ListBox& hauptliste = *Projekte::Instance().Hauptliste();

        auto excel = std::make_unique<ImportDialogExcel>();
        excel->SetzeProjekte(hauptliste);
        ASSERT_EQ(excel->Hauptliste()->ListCount(), 2) << datenbank.Seam().messages.join('\n').toStdString();
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Zeile(*excel->Hauptliste(), i), zeilen[i]);
        ASSERT_TRUE(excel->OK()->isEnabled());
        excel->OK_Action();

        auto numbers = std::make_unique<ImportDialogNumbers>();
        numbers->SetzeProjekte(hauptliste);
        fw::ListBox& vorschau = *numbers->Hauptliste();
        ASSERT_EQ(vorschau.ListCount(), 3) << datenbank.Seam().messages.join('\n').toStdString();
        EXPECT_EQ(Zeile(vorschau, 0), Ueberschriften);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Zeile(vorschau, i + 1), zeilen[i]);
        // The heading row is no entry.
        vorschau.SetListIndex(0);
        numbers->Loeschen_Action();
        ASSERT_TRUE(numbers->OK()->isEnabled());
        numbers->OK_Action();

        fw::RowSet rs =
            datenbank.Db().SQLSelect(QStringLiteral("select Titel, Textfeld from Projekte order by Titel, ID"));
        QStringList titel;
        for (; !rs.IsEOF(); rs.MoveNext())
            titel << rs.Text(QStringLiteral("Titel")) + QLatin1Char('|') + rs.Text(QStringLiteral("Textfeld"));
        EXPECT_EQ(titel, (QStringList{"'quoted' 123|ÄÖÜ äöü ß and more", "'quoted' 123|ÄÖÜ äöü ß and more",
                                      "=1+1|Grüße\naus Köln", "=1+1|Grüße\naus Köln"}));
        EXPECT_TRUE(datenbank.Seam().messages.isEmpty());
        excel.release()->deleteLater();
        numbers.release()->deleteLater();
        if (Projekte* offen = Projekte::IfOpen()) {
            GlobaleDaten::AutoBeenden = false;
            offen->close();
            GlobaleDaten::AutoBeenden = true;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The program's end stops Calc and everything it started.
    const qint64 pid = calc.OfficeProcessId();
    ASSERT_GT(pid, 0);
    // Calc's pipe lies in /tmp (LibreOffice puts it nowhere else), its
    // temporary files in a folder of the bridge's own.
    const QString pipe =
        QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(ProzessWert(pid, "cmdline", "pipe,name=", ';'));
    const QString temp = ProzessWert(pid, "environ", "TMPDIR=", '\0');
    ASSERT_TRUE(QFileInfo::exists(pipe)) << pipe.toStdString();
    EXPECT_TRUE(QFileInfo(temp).isDir()) << temp.toStdString();
    EXPECT_NE(QDir(temp).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
    fw::StopScripts();
    EXPECT_EQ(calc.OfficeProcessId(), 0);
    EXPECT_FALSE(ProzessLebt(pid));
    // Nothing of Calc's process group lives on; a process that only waits
    // to be reaped by its new parent has ended.
    EXPECT_FALSE(fw::GroupAlive(pid));
    // And nothing of it is left behind in /tmp.
    EXPECT_FALSE(QFileInfo::exists(pipe)) << pipe.toStdString();
    EXPECT_FALSE(QFileInfo::exists(temp)) << temp.toStdString();
    fw::SetScripts(std::move(vorher));
}

} // namespace
