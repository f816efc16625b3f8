// The list exports (text file, clipboard, XML, HTML) on a small list with the
// main list's fourteen columns, and the copy of the open database file.

#include "exchange/Export.h"

#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/application/Quit.h"
#include "platform/controls/ListBox.h"
#include "platform/database/Transaction.h"
#include "platform/files/SystemCause.h"
#include "support/DateiGrenze.h"
#include "support/Installationen.h"
#include "support/OeffnenFixture.h"
#include "support/ProgramScope.h"
#include "support/Systemaufrufe.h"
#include "support/Werkzeuge.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using fw::CautionAnswer;

const QStringList Ueberschriften = {
    "Categorie 1", "Categorie 2", "Categorie 3", "Categorie 4", "Categorie 5", "Type",  "Creator",
    "Created",     "Implemented", "Documented",  "Tested",      "Released",    "Title", "Text",
};

// A row of the main list: the cells given by heading, the others empty.
QStringList Zeile(const std::map<QString, QString>& zellen)
{
    QStringList z;
    for (const QString& u : Ueberschriften) {
        const auto it = zellen.find(u);
        z << (it == zellen.end() ? QString() : it->second);
    }
    return z;
}

class ListenExport : public ::testing::Test {
protected:
    ListenExport()
    {
        liste.SetColumnCount(int(Ueberschriften.size()));
        liste.SetHeadings(Ueberschriften);
        liste.SetMultipleSelection(true);
        programm.SetzeJetzt(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    }

    void Fuelle(int n)
    {
        for (int i = 0; i < n; ++i)
            liste.AddRow(Zeile({{"Title", QStringLiteral("T%1").arg(i)}, {"Type", "Error"}}));
    }
    QString Ziel(const char* name) const { return dir.filePath(QLatin1String(name)); }
    static QByteArray Inhalt(const QString& pfad)
    {
        QFile f(pfad);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    testsupport::ScriptedSeam& Seam() { return programm.Seam(); }

    testsupport::ProgramScope programm;
    QTemporaryDir dir;
    fw::ListBox liste;
};

TEST_F(ListenExport, TheQuestionChoosesTheRows)
{
    struct Fall {
        const char* was;
        std::vector<int> markiert;
        std::optional<CautionAnswer> antwort; // none: no question may come
        QByteArray erwartet;                  // the text file; "<missing>": none written
    };
    const Fall faelle[] = {
        {"nothing selected: all, no question",
         {},
         std::nullopt,
         "\t\t\t\t\tError\t\t\t\t\t\t\tT0\t\n"
         "\t\t\t\t\tError\t\t\t\t\t\t\tT1\t\n"
         "\t\t\t\t\tError\t\t\t\t\t\t\tT2\t\n"
         "\t\t\t\t\tError\t\t\t\t\t\t\tT3\t\n"},
        {"whole list",
         {1, 3},
         CautionAnswer::Action,
         "\t\t\t\t\tError\t\t\t\t\t\t\tT0\t\n"
         "\t\t\t\t\tError\t\t\t\t\t\t\tT1\t\n"
         "\t\t\t\t\tError\t\t\t\t\t\t\tT2\t\n"
         "\t\t\t\t\tError\t\t\t\t\t\t\tT3\t\n"},
        {"selected rows in list order",
         {3, 1},
         CautionAnswer::Alternate,
         "\t\t\t\t\tError\t\t\t\t\t\t\tT1\t\n"
         "\t\t\t\t\tError\t\t\t\t\t\t\tT3\t\n"},
        {"cancel", {2}, CautionAnswer::Cancel, "<missing>"},
    };
    Fuelle(4);
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        liste.SetListIndex(-1);
        for (int r : f.markiert)
            liste.SetSelected(r, true);
        const QString pfad = Ziel("liste") + QString::number(n++) + ".txt";
        if (f.antwort)
            Seam().cautionAnswers << *f.antwort;
        if (f.antwort != CautionAnswer::Cancel)
            Seam().fileAnswers << pfad;
        Seam().clipboard = QStringLiteral("unchanged");
        const qsizetype fragen = Seam().cautions.size();
        Export::ExportiereDatei(liste, QStringLiteral("Projects"));
        EXPECT_EQ(Seam().cautions.size() - fragen, f.antwort ? 1 : 0);
        EXPECT_EQ(Inhalt(pfad), f.erwartet);

        if (f.antwort)
            Seam().cautionAnswers << *f.antwort;
        Export::ExportiereClipboard(liste);
        EXPECT_EQ(Seam().clipboard,
                  f.antwort == CautionAnswer::Cancel ? QStringLiteral("unchanged") : QString::fromUtf8(f.erwartet));
    }
    const fw::CautionRequest& frage = Seam().cautions.front();
    EXPECT_EQ(frage.message, QStringLiteral("What do you want to export?"));
    EXPECT_EQ(frage.actionCaption, QStringLiteral("Gesamte Liste"));
    EXPECT_EQ(frage.alternateCaption, QStringLiteral("Selected entries"));
    EXPECT_TRUE(Seam().messages.isEmpty());
}

TEST_F(ListenExport, TextAndClipboardKeepCellsAsTheyAre)
{
    // An empty list: an empty file, an empty clipboard.
    Seam().fileAnswers << Ziel("leer.txt");
    Export::ExportiereDatei(liste, QStringLiteral("Projects"));
    EXPECT_EQ(Inhalt(Ziel("leer.txt")), QByteArray());
    Seam().clipboard = QStringLiteral("old");
    Export::ExportiereClipboard(liste);
    EXPECT_EQ(Seam().clipboard, QString());

    liste.AddRow(Zeile({}));
    liste.AddRow(Zeile({{"Title", "ä\tb"}, {"Text", "line 1\nline 2"}}));
    Seam().fileAnswers << Ziel("zellen.txt");
    Export::ExportiereDatei(liste, QStringLiteral("Projects"));
    const QByteArray erwartet = QByteArray(13, '\t') + "\n" + QByteArray(12, '\t') + "\xC3\xA4\tb\tline 1\nline 2\n";
    EXPECT_EQ(Inhalt(Ziel("zellen.txt")), erwartet);
    Export::ExportiereClipboard(liste);
    EXPECT_EQ(Seam().clipboard, QString::fromUtf8(erwartet));
}

// A character broken in two across neighbouring cells is no character: each
// cell's half is written alone, as "?".
TEST_F(ListenExport, TheTextFileWritesEachCellsBrokenCharacterAlone)
{
    const QString hoch(QChar(0xD83D)), tief(QChar(0xDE00));
    liste.AddRow(Zeile({{"Title", QStringLiteral("a") + hoch}, {"Text", tief + QStringLiteral("b")}}));
    Seam().fileAnswers << Ziel("halb.txt");
    Export::ExportiereDatei(liste, QStringLiteral("Projects"));
    EXPECT_EQ(Inhalt(Ziel("halb.txt")), QByteArray(12, '\t') + "a?\t?b\n");
}

TEST_F(ListenExport, XMLIsByteForByteTheFormat)
{
    // The empty list first.
    Seam().fileAnswers << Ziel("leer.xml");
    Export::ExportiereXML(liste, QStringLiteral("Projects"));
    EXPECT_EQ(Inhalt(Ziel("leer.xml")),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Mac-Zolvo><Liste></Liste></Mac-Zolvo>"));

    liste.AddRow(Zeile({{"Categorie 1", "Web"},
                        {"Type", "Error"},
                        {"Creator", "Admin"},
                        {"Created", "05.03.2024"},
                        {"Title", "A&B"},
                        {"Text", "x"}}));
    Seam().fileAnswers << Ziel("eine.xml");
    Export::ExportiereXML(liste, QStringLiteral("Projects"));
    EXPECT_EQ(
        Inhalt(Ziel("eine.xml")),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Mac-Zolvo><Liste><Zeile><Categorie1>Web</"
                   "Categorie1><Type>Error</Type><Creator>Admin</Creator><Created>05.03.2024</Created><Title>A&#38;"
                   "B</Title><Text>x</Text></Zeile></Liste></Mac-Zolvo>"));

    // An empty row, a heading that would be no name, a value beyond Mac
    // Roman and line ends.
    liste.DeleteAllRows();
    liste.AddRow(Zeile({}));
    liste.SetHeading(0, QStringLiteral("2nd (R&D)"));
    liste.AddRow(Zeile({{"Categorie 1", "ü€√"}, {"Text", "a\r\nb"}}));
    Seam().fileAnswers << Ziel("zwei.xml");
    Export::ExportiereXML(liste, QStringLiteral("Projects"));
    EXPECT_EQ(Inhalt(Ziel("zwei.xml")),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Mac-Zolvo><Liste><Zeile></Zeile><Zeile><_2ndRD>"
                         "&#252;&#8730;</_2ndRD><Text>ab</Text></Zeile></Liste></Mac-Zolvo>"));
}

TEST_F(ListenExport, HTMLPage)
{
    Fuelle(4);
    liste.SetCell(0, 13, QStringLiteral("<b> & \nnext"));
    liste.SetSelected(1, true);
    liste.SetSelected(3, true);
    for (const auto& [antwort, name] :
         {std::pair{CautionAnswer::Action, "alle.html"}, std::pair{CautionAnswer::Alternate, "markiert.html"}}) {
        Seam().cautionAnswers << antwort;
        Seam().fileAnswers << Ziel(name);
        Export::ExportiereHTML(liste, QStringLiteral("Projects"));
    }
    const QList<QByteArray> zeilen = Inhalt(Ziel("alle.html")).split('\n');
    ASSERT_GT(zeilen.size(), 8);
    EXPECT_EQ(zeilen[0], "<HTML>");
    EXPECT_EQ(zeilen[2], "<META NAME=\"generator\" CONTENT=\"Created by Mac-Zolvo\">");
    EXPECT_EQ(zeilen[3], "<TITLE>Mac-Zolvo</TITLE>");
    EXPECT_EQ(zeilen[5], "<h1><DIV align=center>Projects</DIV></h1>");
    EXPECT_EQ(zeilen[6], "<TABLE border=0>");
    EXPECT_TRUE(zeilen[7].startsWith("<TR><TD><B>Categorie 1</B></TD><TD><B>Categorie 2</B></TD>"));
    EXPECT_TRUE(zeilen[7].endsWith("<TD><B>Text</B></TD></TR><TR bgColor=#eeeeee >"));
    EXPECT_EQ(zeilen[8], "<TD><DIV align=left></DIV></TD>");
    EXPECT_EQ(zeilen[21], "<TD><DIV align=left>&#60;b&#62; &#38; <br>next</DIV></TD>");
    EXPECT_EQ(zeilen[22], "</TR><TR>");
    const QByteArray alle = Inhalt(Ziel("alle.html"));
    EXPECT_TRUE(alle.endsWith("</TR></TABLE>\n<br>\n<b>Diese Liste wurde am 05.03.2024 mit Mac-Zolvo erstellt.</b>\n"
                              "</HTML>\n"))
        << alle.right(120).toStdString();
    EXPECT_EQ(alle.count("<TR bgColor=#eeeeee >"), 2);

    // Rows 1 and 3 alone keep their unshaded look.
    const QByteArray markiert = Inhalt(Ziel("markiert.html"));
    EXPECT_EQ(markiert.count("<TR>\n"), 2);
    EXPECT_EQ(markiert.count("bgColor"), 0);
    EXPECT_TRUE(markiert.contains("T1") && markiert.contains("T3") && !markiert.contains("T2"));
}

TEST_F(ListenExport, AFailedWriteLeavesTheOldFileAndSaysSo)
{
    Fuelle(200);
    for (const char* name : {"alt.txt", "alt.xml", "alt.html"}) {
        QFile f(Ziel(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old content");
    }
    {
        // The device fills up after 1000 bytes.
        testsupport::DateiGrenze grenze(1000);
        Seam().fileAnswers << Ziel("alt.txt") << Ziel("alt.xml") << Ziel("alt.html");
        Export::ExportiereDatei(liste, QStringLiteral("Projects"));
        Export::ExportiereXML(liste, QStringLiteral("Projects"));
        Export::ExportiereHTML(liste, QStringLiteral("Projects"));
    }

    for (const char* name : {"alt.txt", "alt.xml", "alt.html"})
        EXPECT_EQ(Inhalt(Ziel(name)), QByteArray("old content")) << name;
    // The message says there is no room (not "write protected"), and names
    // the cause in the system's words.
    const QString keinPlatz = fw::WithCause(Resourcen::ResKeinPlatz(), fw::SystemWords(EFBIG));
    EXPECT_EQ(Seam().messages, QStringList({keinPlatz, keinPlatz, keinPlatz}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file stays";

    // A folder that does not exist: the file cannot be made.
    Seam().messages.clear();
    Seam().fileAnswers << Ziel("nirgends/a.txt") << Ziel("nirgends/a.xml");
    Export::ExportiereDatei(liste, QStringLiteral("Projects"));
    Export::ExportiereXML(liste, QStringLiteral("Projects"));
    EXPECT_EQ(Seam().messages,
              QStringList({fw::WithCause(Resourcen::ResSchreibschutztDatei(), fw::SystemWords(ENOENT)),
                           fw::WithCause(Resourcen::ResSchreibschutztOrdner(), fw::SystemWords(ENOENT))}));
}

// A file size limit (RLIMIT_FSIZE), in a child process that starts as a
// program started from a shell does, with the signal SIGXFSZ's default
// action, which ends a process whose write reaches the limit: the program's
// own preparation keeps it alive, and the export says there is no room,
// names the cause and leaves no temporary file.
TEST_F(ListenExport, UnderAFileSizeLimitTheProgramLivesAndNamesTheCause)
{
    Fuelle(200);
    EXPECT_TRUE(testsupport::EndetNormal([&] {
        std::signal(SIGXFSZ, SIG_DFL);
        fw::Application::PrepareProcess();
        rlimit grenze{};
        getrlimit(RLIMIT_FSIZE, &grenze);
        grenze.rlim_cur = 1000;
        if (setrlimit(RLIMIT_FSIZE, &grenze) != 0)
            return false;
        Seam().fileAnswers << Ziel("gross.txt");
        Export::ExportiereDatei(liste, QStringLiteral("Projects"));
        return Seam().messages ==
                   QStringList{fw::WithCause(Resourcen::ResKeinPlatz(), QStringLiteral("File too large"))} &&
               QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty();
    }));
}

// A device that fails a write (an I/O error: a stick pulled out, a bad
// sector): the message adds the cause in the system's words, for the list's
// exports and the database's, and the old file stays.
TEST_F(ListenExport, AnIOErrorIsNamedInTheSystemsWords)
{
    Fuelle(3);
    const QString pfad = Ziel("alt.txt");
    {
        QFile alt(pfad);
        ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
        alt.write("old content");
    }
    EXPECT_TRUE(testsupport::EndetNormal([&] {
        if (!testsupport::Verweigere({{SYS_fsync, {}}, {SYS_fdatasync, {}}}, EIO))
            return true;
        Seam().fileAnswers << pfad;
        Export::ExportiereDatei(liste, QStringLiteral("Projects"));
        return Seam().messages == QStringList{fw::WithCause(Resourcen::ResSchreibschutztDatei(), fw::SystemWords(EIO))};
    }));
    EXPECT_EQ(Inhalt(pfad), QByteArray("old content"));
}

// ---------------------------------------------------------------- database file

class ExportDB : public ::testing::Test {
protected:
    ExportDB()
    {
        pfad = dir.filePath(QStringLiteral("Projects.rsd"));
        oeffnentest::NeueDatenbank(pfad);
        GlobaleDaten::DatenbankPfad = QDir::toNativeSeparators(pfad);
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(pfad);
        EXPECT_TRUE(GlobaleDaten::Datenbank->Connect());
        vorEin = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = vorEin.get();
    }
    ~ExportDB() override { GlobaleDaten::VorEin = nullptr; }

    static QByteArray Bytes(const QString& p) { return oeffnentest::Bytes(p); }
    bool Nutzbar()
    {
        return GlobaleDaten::Datenbank &&
               GlobaleDaten::Datenbank->SQLSelect(QStringLiteral("select count(*) from Projekte")).RecordCount() == 1;
    }

    testsupport::ProgramScope programm;
    QTemporaryDir dir;
    QString pfad;
    std::unique_ptr<Voreinstellungen> vorEin;
};

TEST_F(ExportDB, CopiesTheFileAndGoesOnWithTheOpenOne)
{
    auto& seam = programm.Seam();
    QFile(dir.filePath("alt.rsd")).open(QIODevice::WriteOnly);
    seam.fileAnswers << dir.filePath("alt.rsd");
    Export::ExportiereDB();
    EXPECT_TRUE(seam.messages.isEmpty()) << seam.messages.join('|').toStdString();
    EXPECT_TRUE(Nutzbar());
    GlobaleDaten::Datenbank->Close();
    EXPECT_EQ(oeffnentest::OhneZaehler(Bytes(dir.filePath("alt.rsd"))), oeffnentest::OhneZaehler(Bytes(pfad)));
    ASSERT_TRUE(GlobaleDaten::Datenbank->Connect());

    // A name differing in letter case only is another file here.
    seam.fileAnswers << dir.filePath("projects.rsd");
    Export::ExportiereDB();
    EXPECT_TRUE(seam.messages.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("projects.rsd")));
    EXPECT_TRUE(Nutzbar());
}

TEST_F(ExportDB, RefusesTheOpenFileBehindAnyName)
{
    auto& seam = programm.Seam();
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(QFile::link(pfad, dir.filePath("link.rsd")));
    ASSERT_EQ(::link(QFile::encodeName(pfad).constData(), QFile::encodeName(dir.filePath("sub/hart.rsd")).constData()),
              0);
    const QString gleich = StringUtils::ErsetzeText(Export::ResGleichDatei());
    for (const QString& gewaehlt :
         {pfad, dir.filePath("sub/../Projects.rsd"), dir.filePath("link.rsd"), dir.filePath("sub/hart.rsd")}) {
        SCOPED_TRACE(gewaehlt.toStdString());
        seam.messages.clear();
        seam.fileAnswers << gewaehlt;
        const QByteArray vorher = Bytes(pfad);
        Export::ExportiereDB();
        EXPECT_EQ(seam.messages, QStringList{gleich});
        EXPECT_EQ(Bytes(pfad), vorher);
        EXPECT_TRUE(Nutzbar());
    }
}

// A database another instance has open (a process of its own) is not
// replaced by the copy: the user is told, and the program quits the normal
// way, its own database still open.
TEST_F(ExportDB, AFileAnotherInstanceHasOpenIsNotReplaced)
{
    auto& seam = programm.Seam();
    const QString andere = dir.filePath(QStringLiteral("Andere.rsd"));
    QFile f(andere);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the other instance's database");
    f.close();
    testsupport::Installation instanz(testsupport::HaeltDatei(andere), [](std::string&) {});
    ASSERT_TRUE(instanz.Bereit());
    seam.fileAnswers << andere;
    Export::ExportiereDB();
    EXPECT_EQ(seam.messages, QStringList{StringUtils::ErsetzeText(Debug::ResDBLocked())});
    EXPECT_TRUE(fw::QuitRequested());
    EXPECT_EQ(Bytes(andere), "the other instance's database");
    EXPECT_TRUE(Nutzbar());
    fw::ResetQuitState();
}

// An I/O error is named, and nothing is copied: where the copy's own sync
// fails, in the system's words, and where the counter, ahead of the one
// stored, cannot be stored in the open database before it, in SQLite's
// (SQLite syncs its commits with fdatasync, the writer of whole files with
// fsync). Each case runs in a process of its own, on the one file.
TEST_F(ExportDB, AnIOErrorIsNamedAndNothingIsCopied)
{
    struct Fall {
        const char* was;
        bool zaehler; // the counter ahead of the one stored, and SQLite's syncs fail too
        QString meldung;
    };
    const Fall faelle[] = {
        {"the copy's sync", false, fw::WithCause(Resourcen::ResSchreibschutztDatei(), fw::SystemWords(EIO))},
        {"the counter's store before the copy", true, fw::WithCause(Export::ResZaehlerFehler(), "disk I/O error")},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        EXPECT_TRUE(testsupport::EndetNormal([&] {
            if (f.zaehler)
                GlobaleDaten::LastUniqueID =
                    oeffnentest::Wert(*GlobaleDaten::Datenbank, "LastUniqueID").toDouble() + 1000;
            if (!(f.zaehler ? testsupport::Verweigere({{SYS_fsync, {}}, {SYS_fdatasync, {}}}, EIO)
                            : testsupport::Verweigere({{SYS_fsync, {}}}, EIO)))
                return true;
            programm.Seam().fileAnswers << dir.filePath("Kopie.rsd");
            Export::ExportiereDB();
            return programm.Seam().messages == QStringList{f.meldung} && !QFileInfo::exists(dir.filePath("Kopie.rsd"));
        }));
    }
}

// The copy hands out no record ID the open database has handed out: the
// counter in memory, ahead of the one stored, goes into the file before it
// is copied.
TEST_F(ExportDB, TheCopyCarriesTheCounterOfTheIDsHandedOut)
{
    vorEin->SetLastUniqueID(3800000428.0);
    GlobaleDaten::LastUniqueID = 3800001428.0;
    programm.Seam().fileAnswers << dir.filePath("Kopie.rsd");
    Export::ExportiereDB();
    EXPECT_TRUE(programm.Seam().messages.isEmpty()) << programm.Seam().messages.join('|').toStdString();
    fw::SQLiteConnection kopie(dir.filePath("Kopie.rsd"));
    ASSERT_TRUE(kopie.Connect());
    EXPECT_EQ(oeffnentest::Wert(kopie, QStringLiteral("LastUniqueID")), QStringLiteral("3800001428"));
}

// Another program holds the open database in the middle of a write when the
// counter is to be stored: the user is told the file is in use and that the
// program quits, and the chosen file is left as it was, with nothing beside
// it.
TEST_F(ExportDB, ACounterThatCannotBeStoredLeavesTheChosenFileAsItIs)
{
    auto& seam = programm.Seam();
    ASSERT_TRUE(QDir(dir.path()).mkdir("aus"));
    const QString gewaehlt = dir.filePath("aus/Kopie.rsd");
    QFile f(gewaehlt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the file there before");
    f.close();
    // Forked while the program has its file closed: a process forked from
    // one that has a file open would share SQLite's view of its locks.
    GlobaleDaten::Datenbank->Close();
    testsupport::Installation andere([](std::string&) {},
                                     [p = pfad](std::string&) {
                                         fw::SQLiteConnection c(p);
                                         if (!c.Connect())
                                             throw std::runtime_error("the other program cannot open the file");
                                         fw::Transaction schreibt(c);
                                         c.SQLExecute(QStringLiteral("update Projekte set Titel = ?"),
                                                      {QStringLiteral("anders")});
                                         testsupport::Installation::Halt();
                                     });
    ASSERT_TRUE(andere.Bereit());
    ASSERT_TRUE(GlobaleDaten::Datenbank->Connect());
    andere.Los();
    ASSERT_TRUE(andere.Bereit());

    seam.fileAnswers << gewaehlt;
    Export::ExportiereDB();
    EXPECT_EQ(seam.messages,
              QStringList{StringUtils::ErsetzeText(Debug::ResDBBelegt(), QDir::toNativeSeparators(pfad))});
    EXPECT_TRUE(fw::QuitRequested());
    EXPECT_EQ(Bytes(gewaehlt), "the file there before");
    EXPECT_EQ(QDir(dir.filePath("aus")).entryList(QDir::Files | QDir::Hidden), QStringList{"Kopie.rsd"});
    andere.Weiter();
    std::string aus;
    EXPECT_TRUE(andere.Ende(aus)) << aus;
    fw::ResetQuitState();
}

// The rows of the file with the title, as SQLite reads it: with whatever
// lies beside it.
int Zeilen(const QString& datei, const QString& titel)
{
    fw::SQLiteConnection c(datei);
    if (!c.Connect())
        return -1;
    return c.SQLSelect(QStringLiteral("select count(*) from Projekte where Titel = ?"), {titel}).Value(0).toInt();
}

// Another program's database at the path, with rows of its own in its log
// (write-ahead-log mode) or its journal (a transaction begun, its changes
// in the file): that program stops there, holding the file.
std::unique_ptr<testsupport::Installation> AndereDatenbank(const QString& datei, bool wal)
{
    QDir().mkpath(QFileInfo(datei).absolutePath());
    oeffnentest::NeueDatenbank(datei);
    auto andere = std::make_unique<testsupport::Installation>(
        [](std::string&) {},
        [datei, wal](std::string&) {
            fw::SQLiteConnection c(datei);
            if (!c.Connect())
                throw std::runtime_error("the other program cannot open its file");
            const QString modus = wal ? QStringLiteral("wal") : QStringLiteral("delete");
            if (c.SQLSelect(QStringLiteral("PRAGMA journal_mode = ") + modus).Value(0).toString() != modus)
                throw std::runtime_error("the other program has not its journal mode");
            // A small cache: the changes of the open transaction reach the file.
            c.SQLExecute(QStringLiteral("PRAGMA cache_size = 10"));
            std::optional<fw::Transaction> offen;
            if (!wal)
                offen.emplace(c);
            for (int i = 0; i < 21; ++i)
                oeffnentest::Zeile(c, "Projekte",
                                   {{"ID", QStringLiteral("A%1").arg(i)},
                                    {"Titel", QStringLiteral("des anderen")},
                                    {"Textfeld", QString(2000, 'y')}});
            testsupport::Installation::Halt();
        });
    EXPECT_TRUE(andere->Bereit());
    andere->Los();
    EXPECT_TRUE(andere->Bereit());
    return andere;
}

// The chosen file has what SQLite keeps beside a database next to it: the
// export's file is exactly the database, whoever opens it. What a writer
// that was killed left (a log with its index, a journal) goes with the
// file it belonged to; a file another program has open, its log in use, is
// not replaced, and the message names it: set aside under that program, it
// would go on saving where nobody reaches its saves.
TEST_F(ExportDB, TheCopyIsTheDatabaseWhateverLiesBesideTheChosenFile)
{
    constexpr int saves = 5;
    for (int i = 0; i < saves; ++i)
        oeffnentest::Zeile(*GlobaleDaten::Datenbank, "Projekte",
                           {{"ID", QStringLiteral("S%1").arg(i)}, {"Titel", QStringLiteral("gespeichert")}});
    struct Fall {
        const char* was;
        bool wal;
        bool getoetet;                    // the other program killed, or still holding the file
        bool ohneDatei;                   // the other program's file removed, what lay beside it left
        std::vector<const char*> daneben; // what lies beside the chosen file
    };
    const Fall faelle[] = {
        {"a log and its index, their writer killed", true, true, false, {"-shm", "-wal"}},
        {"a journal, its writer killed in the middle of a transaction", false, true, false, {"-journal"}},
        {"a log and its index without their file, their writer killed", true, true, true, {"-shm", "-wal"}},
        {"a log in use", true, false, false, {"-shm", "-wal"}},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        programm.Seam().messages.clear();
        const QString ordner = dir.filePath(QStringLiteral("aus%1").arg(++n));
        const QString gewaehlt = ordner + QStringLiteral("/Export.rsd");
        std::unique_ptr<testsupport::Installation> andere = AndereDatenbank(gewaehlt, f.wal);
        if (f.getoetet)
            andere->Toete();
        if (f.ohneDatei) {
            ASSERT_TRUE(QFile::remove(gewaehlt));
        }
        for (const char* endung : f.daneben)
            ASSERT_GT(QFileInfo(gewaehlt + endung).size(), 0) << endung;
        QMap<QString, QByteArray> vorher;
        for (const QString& name : QDir(ordner).entryList(QDir::Files | QDir::Hidden))
            vorher.insert(name, Bytes(QDir(ordner).filePath(name)));

        programm.Seam().fileAnswers << gewaehlt;
        Export::ExportiereDB();
        ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
        EXPECT_EQ(Zeilen(pfad, QStringLiteral("gespeichert")), saves);

        if (!f.getoetet) {
            EXPECT_EQ(programm.Seam().messages, QStringList{StringUtils::ErsetzeText(
                                                    Export::ResZielInGebrauch(), QDir::toNativeSeparators(gewaehlt))});
            QMap<QString, QByteArray> nachher;
            for (const QString& name : QDir(ordner).entryList(QDir::Files | QDir::Hidden))
                nachher.insert(name, Bytes(QDir(ordner).filePath(name)));
            EXPECT_EQ(nachher, vorher) << "the other program's file and what lies beside it are left as they are";
            andere->Weiter();
            std::string aus;
            EXPECT_TRUE(andere->Ende(aus)) << aus;
            EXPECT_EQ(Zeilen(gewaehlt, QStringLiteral("des anderen")), 21);
            continue;
        }
        EXPECT_TRUE(programm.Seam().messages.isEmpty()) << programm.Seam().messages.join('|').toStdString();
        EXPECT_EQ(Zeilen(gewaehlt, QStringLiteral("gespeichert")), saves);
        EXPECT_EQ(Zeilen(gewaehlt, QStringLiteral("des anderen")), 0);
        {
            fw::SQLiteConnection kopie(gewaehlt);
            ASSERT_TRUE(kopie.Connect());
            EXPECT_EQ(kopie.SQLSelect(QStringLiteral("PRAGMA integrity_check")).Value(0).toString(), "ok");
        }
        EXPECT_EQ(QDir(ordner).entryList(QDir::Files | QDir::Hidden), QStringList{"Export.rsd"});
        GlobaleDaten::Datenbank->Close();
        EXPECT_EQ(oeffnentest::OhneZaehler(Bytes(gewaehlt)), oeffnentest::OhneZaehler(Bytes(pfad)));
        ASSERT_TRUE(GlobaleDaten::Datenbank->Connect());
    }
}

// A file size limit below the database's size: the copy SQLite writes
// finds no room, the message says so in the system's words as a copy of
// the bytes did, nothing is left in the folder, and the database goes on.
TEST_F(ExportDB, NoRoomForTheCopyIsNamedAsSuch)
{
    const qint64 groesse = QFileInfo(pfad).size();
    ASSERT_GT(groesse, 2 * 4096);
    ASSERT_TRUE(QDir(dir.path()).mkdir("aus"));
    {
        testsupport::DateiGrenze grenze(rlim_t(groesse - 1));
        programm.Seam().fileAnswers << dir.filePath("aus/Kopie.rsd");
        Export::ExportiereDB();
    }
    EXPECT_EQ(programm.Seam().messages, QStringList{fw::WithCause(Resourcen::ResKeinPlatz(), fw::SystemWords(EFBIG))});
    EXPECT_TRUE(QDir(dir.filePath("aus")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(Nutzbar());
}

TEST_F(ExportDB, AFailedCopySaysSoAndTheDatabaseGoesOn)
{
    auto& seam = programm.Seam();
    seam.fileAnswers << dir.filePath("nirgends/Kopie.rsd");
    Export::ExportiereDB();
    EXPECT_EQ(seam.messages, QStringList{fw::WithCause(Resourcen::ResSchreibschutztDatei(), fw::SystemWords(ENOENT))});
    EXPECT_TRUE(Nutzbar());

    // Cancelled: nothing at all.
    seam.messages.clear();
    seam.fileAnswers << QString();
    Export::ExportiereDB();
    EXPECT_TRUE(seam.messages.isEmpty());
    EXPECT_TRUE(Nutzbar());
}

TEST_F(ExportDB, DoesNothingWithAServerDatabase)
{
    GlobaleDaten::DatenbankTyp = 5;
    Export::ExportiereDB();
    EXPECT_TRUE(programm.Seam().shown.isEmpty());
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
}

} // namespace
