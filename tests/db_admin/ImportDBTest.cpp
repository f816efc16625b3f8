// The import of a database file in place of the open one, on real files in a
// temporary folder. The import is a command of a local database, so no
// server takes part.

#include "db_admin/ImportDB.h"
#include "db_admin/ServerSemaphore.h"

#include "db/DBSchema.h"
#include "db/PrefDatei.h"
#include "db/Voreinstellungen.h"
#include "exchange/Export.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Quit.h"
#include "platform/database/Transaction.h"
#include "platform/files/SystemCause.h"
#include "support/DateiGrenze.h"
#include "support/Installationen.h"
#include "support/KeineDateien.h"
#include "support/OeffnenFixture.h"
#include "support/ProgramScope.h"
#include "support/QtPrinting.h"
#include "support/Systemaufrufe.h"
#include "ui_common/Aktualisierung.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

namespace {

using oeffnentest::Bytes;

const QString ProgName = QStringLiteral("Mac-Zolvo");

QString Fehlertext()
{
    return StringUtils::ErsetzeText(ImportDB::ResImportFehler());
}

// A database file of the program with one entry of that title.
QString DatenbankMit(const QString& pfad, const QString& titel)
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    oeffnentest::NeueDatenbank(pfad);
    fw::SQLiteConnection c(pfad);
    EXPECT_TRUE(c.Connect());
    oeffnentest::Zeile(c, "Projekte", {{"ID", "3800000001"}, {"Titel", titel}});
    return pfad;
}

// The same, of several copy blocks.
QString GrosseDatenbank(const QString& pfad)
{
    DatenbankMit(pfad, "neu");
    fw::SQLiteConnection c(pfad);
    EXPECT_TRUE(c.Connect());
    for (int i = 0; i < 200; ++i)
        oeffnentest::Zeile(c, "Dokumente", {{"ID", QString::number(i)}, {"TextStyled", QString(2000, 'x')}});
    return pfad;
}

QString Titel(fw::Connection& c)
{
    fw::RowSet rs = c.SQLSelect(QStringLiteral("select Titel from Projekte"));
    return rs.RecordCount() == 1 ? rs.Text(QStringLiteral("Titel")) : QStringLiteral("<%1 rows>").arg(rs.RecordCount());
}

QString Datei(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    return pfad;
}

// What the import leaves.
enum class Ende {
    Importiert,        // the chosen file is the open database, no backup left
    Unveraendert,      // nothing changed, no backup made, the database still open
    Wiederhergestellt, // the previous bytes at the path and in the backup, no database open
};
enum class Beenden { Nein, Gewoehnlich, Erzwungen };

// One run of the import: the program with its open database file in a
// folder of its own.
class Lauf {
public:
    Lauf()
    {
        neuAufbau = Aktualisierung::Abonniere(Aktualisierung::Anlass::Datenbank, [this] { ++neuAufgebaut; });
        ImportDB::NachKopierBlock = nullptr;
    }
    ~Lauf()
    {
        ImportDB::NachKopierBlock = nullptr;
        GlobaleDaten::VorEin = nullptr;
    }

    // Opens the database at the path as the program has it open.
    void Oeffne(const QString& name)
    {
        pfad = Pfad(name);
        DatenbankMit(pfad, QStringLiteral("alt"));
        GlobaleDaten::PrefOrdner = dir.path();
        GlobaleDaten::DatenbankPfad = QDir::toNativeSeparators(pfad);
        GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
        GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(pfad);
        ASSERT_TRUE(GlobaleDaten::Datenbank->Connect());
        vorEin = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = vorEin.get();
        GlobaleDaten::KategorienPuffer.insert(QStringLiteral("10"), QStringLiteral("alt"));
        GlobaleDaten::Datenbank->Close();
        vorher = Bytes(pfad);
        ASSERT_TRUE(GlobaleDaten::Datenbank->Connect());
    }
    QString Pfad(const QString& name) const { return dir.filePath(name); }
    QString Pref() const { return dir.filePath(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName())); }
    testsupport::ScriptedSeam& Seam() { return programm.Seam(); }
    // Files whose names begin with a full stop: the copies on their way.
    QStringList Temporaer() const
    {
        return QDir(QFileInfo(pfad).absolutePath())
            .entryList(QDir::Hidden | QDir::Files)
            .filter(QRegularExpression(QStringLiteral("^\\.")));
    }

    testsupport::ProgramScope programm;
    QTemporaryDir dir;
    std::unique_ptr<Voreinstellungen> vorEin;
    QString pfad;
    QByteArray vorher;
    int neuAufgebaut = 0;
    // The main list's rebuild, as its subscriber sees it.
    Aktualisierung::Abo neuAufbau;
};

TEST(ImportDB, Cases)
{
    struct Fall {
        const char* was;
        QString datenbank;                    // the open file, in the test's folder
        std::function<QString(Lauf&)> waehle; // the chosen file; empty: the dialog is cancelled
        QString backup;                       // where the backup goes
        Ende ende;
        QStringList meldungen;
        Beenden beenden = Beenden::Nein;
        bool bestaetigt = true;
    };
    const QString gleich = StringUtils::ErsetzeText(ImportDB::ResGleichDatei());
    const Fall faelle[] = {
        {"a good file",
         "Projects.rsd",
         [](Lauf& t) { return DatenbankMit(t.Pfad("andere/Neu.rsd"), "neu"); },
         "Projects.rba",
         Ende::Importiert,
         {}},
        {"a good file, with journal files of the closed database beside it",
         "Projects.rsd",
         [](Lauf& t) {
             for (const char* endung : {"-journal", "-wal", "-shm"})
                 Datei(t.pfad + endung, QByteArray(4096, 'j'));
             return DatenbankMit(t.Pfad("andere/Neu.rsd"), "neu");
         },
         "Projects.rba",
         Ende::Importiert,
         {}},
        {"a schema-9 file is upgraded",
         "Projects.rsd",
         [](Lauf& t) { return oeffnentest::Schema9Datei(t.Pfad("Alt9.rsd")); },
         "Projects.rba",
         Ende::Importiert,
         {}},
        {"a file differing only in case is another file",
         "Projects.rsd",
         [](Lauf& t) { return DatenbankMit(t.Pfad("projects.rsd"), "neu"); },
         "Projects.rba",
         Ende::Importiert,
         {}},
        {"a newer schema is refused",
         "Projects.rsd",
         [](Lauf& t) {
             const QString p = DatenbankMit(t.Pfad("Neuer.rsd"), "neu");
             fw::SQLiteConnection c(p);
             EXPECT_TRUE(c.Connect());
             oeffnentest::SetzeSchemaZeilen(c, {"11"});
             return p;
         },
         "Projects.rba",
         Ende::Wiederhergestellt,
         {"<the refusal>"},
         Beenden::Erzwungen},
        {"a text file named .rsd, over an old backup",
         "Projects.rsd",
         [](Lauf& t) {
             Datei(t.Pfad("Projects.rba"), "a backup of an earlier import");
             return Datei(t.Pfad("Text.rsd"), "Dies ist keine Datenbank.\n");
         },
         "Projects.rba",
         Ende::Wiederhergestellt,
         {Fehlertext()},
         Beenden::Gewoehnlich},
        {"another program's SQLite file",
         "Projects.rsd",
         [](Lauf& t) {
             const QString p = t.Pfad("Fremd.rsd");
             fw::SQLiteConnection::CreateDatabaseFile(p);
             fw::SQLiteConnection c(p);
             EXPECT_TRUE(c.Connect());
             c.SQLExecute(QStringLiteral("create table Kunden (Name text)"));
             return p;
         },
         "Projects.rba",
         Ende::Wiederhergestellt,
         {Fehlertext()},
         Beenden::Gewoehnlich},
        {"the open file by another spelling",
         "Projects.rsd",
         [](Lauf& t) {
             QDir().mkpath(t.Pfad("andere"));
             return t.Pfad("andere/../Projects.rsd");
         },
         "Projects.rba",
         Ende::Unveraendert,
         {gleich}},
        {"the open file through a link",
         "Projects.rsd",
         [](Lauf& t) {
             QFile::link(t.Pfad("Projects.rsd"), t.Pfad("Verweis.rsd"));
             return t.Pfad("Verweis.rsd");
         },
         "Projects.rba",
         Ende::Unveraendert,
         {gleich}},
        {"a database path without .rsd",
         "Datenbank",
         [](Lauf& t) { return Datei(t.Pfad("Text.rsd"), "kein SQLite"); },
         "Datenbank.rba",
         Ende::Wiederhergestellt,
         {Fehlertext()},
         Beenden::Gewoehnlich},
        {".rsd in a folder name",
         "x.rsd/Projects.RSD",
         [](Lauf& t) { return Datei(t.Pfad("Text.rsd"), "kein SQLite"); },
         "x.rsd/Projects.rba",
         Ende::Wiederhergestellt,
         {Fehlertext()},
         Beenden::Gewoehnlich},
        {"the file dialog cancelled",
         "Projects.rsd",
         [](Lauf&) { return QString(); },
         "Projects.rba",
         Ende::Unveraendert,
         {}},
        {"the confirmation cancelled",
         "Projects.rsd",
         nullptr,
         "Projects.rba",
         Ende::Unveraendert,
         {},
         Beenden::Nein,
         false},
        {"the backup cannot be written",
         "Projects.rsd",
         [](Lauf& t) {
             // A folder where the backup goes: it can neither be deleted nor
             // written over (a read-only folder stops no root).
             QDir().mkpath(t.Pfad("Projects.rba/belegt"));
             return DatenbankMit(t.Pfad("andere/Neu.rsd"), "neu");
         },
         "Projects.rba",
         Ende::Unveraendert,
         {"<names the backup>"}},
    };

    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Lauf t;
        t.Oeffne(f.datenbank);
        fw::Connection* offen = GlobaleDaten::Datenbank.get();
        t.Seam().cautionAnswers << (f.bestaetigt ? fw::CautionAnswer::Action : fw::CautionAnswer::Cancel);
        QString gewaehlt;
        if (f.waehle) {
            gewaehlt = f.waehle(t);
            t.Seam().fileAnswers << gewaehlt;
        }
        const QByteArray gewaehltBytes = gewaehlt.isEmpty() ? QByteArray() : Bytes(gewaehlt);
        const QString backup = t.Pfad(f.backup);

        if (f.beenden == Beenden::Erzwungen)
            EXPECT_THROW(ImportDB::Importieren(), fw::QuitUnwind);
        else
            ImportDB::Importieren();

        ASSERT_EQ(t.Seam().cautions.size(), 1);
        EXPECT_EQ(t.Seam().cautions[0].message, QString("Do you wants to overwrite the internal database?"));
        EXPECT_EQ(t.Seam().cautions[0].explanation, QString("This deletes all entries of the internal database."));
        const QStringList& meldungen = t.Seam().messages;
        if (f.meldungen == QStringList({"<names the backup>"})) {
            ASSERT_EQ(meldungen.size(), 1);
            EXPECT_TRUE(meldungen[0].contains(QDir::toNativeSeparators(backup))) << meldungen[0].toStdString();
            // With the system's cause below the text.
            const QString text =
                StringUtils::ErsetzeText(ImportDB::ResSicherungFehler(), QDir::toNativeSeparators(backup));
            EXPECT_TRUE(meldungen[0].startsWith(text + QStringLiteral("\n\n")) && meldungen[0].size() > text.size() + 2)
                << meldungen[0].toStdString();
        } else if (f.meldungen == QStringList({"<the refusal>"})) {
            EXPECT_EQ(meldungen.size(), 1);
        } else {
            EXPECT_EQ(meldungen, f.meldungen);
        }
        EXPECT_EQ(GlobaleDaten::ForceQuit, f.beenden == Beenden::Erzwungen);
        EXPECT_EQ(fw::QuitRequested(), f.beenden != Beenden::Nein);
        EXPECT_EQ(GlobaleDaten::DatenbankPfad, QDir::toNativeSeparators(t.pfad));
        EXPECT_EQ(GlobaleDaten::DatenbankTyp, DBSchema::TypLokal);
        if (!gewaehlt.isEmpty() && QFileInfo(gewaehlt).canonicalFilePath() != QFileInfo(t.pfad).canonicalFilePath()) {
            EXPECT_EQ(Bytes(gewaehlt), gewaehltBytes) << "the chosen file is only read";
        }
        EXPECT_TRUE(t.Temporaer().isEmpty()) << t.Temporaer().join(' ').toStdString();

        switch (f.ende) {
        case Ende::Importiert:
            EXPECT_FALSE(QFileInfo::exists(backup));
            ASSERT_TRUE(GlobaleDaten::Datenbank);
            EXPECT_TRUE(GlobaleDaten::Datenbank->IsConnected());
            EXPECT_NE(Titel(*GlobaleDaten::Datenbank), QString("alt"));
            EXPECT_EQ(oeffnentest::Wert(*GlobaleDaten::Datenbank, "Schema"), QString("10"));
            EXPECT_EQ(oeffnentest::Wert(*GlobaleDaten::Datenbank, "OffenProjekte"), QString("1"));
            EXPECT_TRUE(GlobaleDaten::KategorienPuffer.isEmpty());
            EXPECT_TRUE(QFileInfo::exists(t.Pref()));
            EXPECT_EQ(t.neuAufgebaut, 1);
            for (const char* endung : {"-journal", "-wal", "-shm"})
                EXPECT_FALSE(QFileInfo::exists(t.pfad + endung)) << endung;
            break;
        case Ende::Unveraendert:
            ASSERT_TRUE(GlobaleDaten::Datenbank);
            EXPECT_EQ(GlobaleDaten::Datenbank.get(), offen);
            EXPECT_TRUE(GlobaleDaten::Datenbank->IsConnected());
            GlobaleDaten::Datenbank->Close();
            EXPECT_EQ(Bytes(t.pfad), t.vorher);
            EXPECT_FALSE(QFileInfo(backup).isFile());
            EXPECT_EQ(t.neuAufgebaut, 0);
            EXPECT_FALSE(GlobaleDaten::KategorienPuffer.isEmpty());
            break;
        case Ende::Wiederhergestellt:
            // The backup is put back byte for byte; it was read through
            // SQLite, which counts it as a change of its own.
            EXPECT_FALSE(GlobaleDaten::Datenbank);
            EXPECT_EQ(Bytes(t.pfad), Bytes(backup));
            EXPECT_EQ(oeffnentest::OhneZaehler(Bytes(backup)), oeffnentest::OhneZaehler(t.vorher));
            EXPECT_EQ(t.neuAufgebaut, 0);
            break;
        }
    }
}

// After a refused import: nothing changed, the database open as before.
void PruefeUnveraendert(Lauf& t, fw::Connection* offen)
{
    ASSERT_EQ(GlobaleDaten::Datenbank.get(), offen);
    EXPECT_TRUE(GlobaleDaten::Datenbank->IsConnected());
    EXPECT_EQ(Titel(*GlobaleDaten::Datenbank), QString("alt"));
    GlobaleDaten::Datenbank->Close();
    EXPECT_EQ(Bytes(t.pfad), t.vorher);
    EXPECT_FALSE(QFileInfo::exists(t.Pfad("Projects.rba")));
    EXPECT_TRUE(t.Temporaer().isEmpty()) << t.Temporaer().join(' ').toStdString();
    EXPECT_EQ(t.neuAufgebaut, 0);
    EXPECT_FALSE(fw::QuitRequested());
}

TEST(ImportDB, WhatIsNoFileIsRefusedBeforeAnythingChanges)
{
    QTemporaryDir ordner;
    testsupport::KeineDateien keine(QDir(ordner.path()), QStringLiteral(".rsd"));
    for (const testsupport::KeineDatei& k : keine.Faelle()) {
        SCOPED_TRACE(k.was);
        Lauf t;
        t.Oeffne("Projects.rsd");
        fw::Connection* offen = GlobaleDaten::Datenbank.get();
        t.Seam().cautionAnswers << fw::CautionAnswer::Action;
        t.Seam().fileAnswers << k.pfad;

        ImportDB::Importieren();

        EXPECT_EQ(t.Seam().messages, QStringList{QStringLiteral("\"%1\" is no database file but a folder, a device "
                                                                "or a pipe.\n\nThe import was stopped; nothing was "
                                                                "changed.")
                                                     .arg(QDir::toNativeSeparators(k.pfad))});
        PruefeUnveraendert(t, offen);
    }
}

TEST(ImportDB, AnInterruptedCopyLeavesThePreviousDatabaseWhole)
{
    Lauf t;
    t.Oeffne("Projects.rsd");
    const QString gewaehlt = GrosseDatenbank(t.Pfad("andere/Gross.rsd"));
    ASSERT_GT(QFileInfo(gewaehlt).size(), 4 * 64 * 1024);
    struct Abbruch {};
    ImportDB::NachKopierBlock = [](qint64 geschrieben, qint64 gesamt) {
        if (geschrieben * 2 >= gesamt)
            throw Abbruch{};
    };
    t.Seam().cautionAnswers << fw::CautionAnswer::Action;
    t.Seam().fileAnswers << gewaehlt;

    EXPECT_THROW(ImportDB::Importieren(), Abbruch);

    ASSERT_TRUE(GlobaleDaten::Datenbank);
    EXPECT_EQ(Titel(*GlobaleDaten::Datenbank), QString("alt"));
    GlobaleDaten::Datenbank->Close();
    EXPECT_EQ(Bytes(t.pfad), t.vorher);
    EXPECT_TRUE(t.Temporaer().isEmpty());
}

// The chosen file is no database, and the backup cannot be put back (the
// disk fills up once the chosen file has taken the database's place): the
// message says so, names the backup and where it belongs, with the cause,
// instead of saying the previous database was restored. The backup stays.
TEST(ImportDB, ARestoreThatFailsNamesTheBackup)
{
    Lauf t;
    t.Oeffne("Projects.rsd");
    ASSERT_GT(t.vorher.size(), 8192);
    const QString gewaehlt = Datei(t.Pfad("Text.rsd"), "Dies ist keine Datenbank.\n");
    std::optional<testsupport::DateiGrenze> grenze;
    ImportDB::NachKopierBlock = [&](qint64 geschrieben, qint64 gesamt) {
        if (geschrieben == gesamt)
            grenze.emplace(4096);
    };
    t.Seam().cautionAnswers << fw::CautionAnswer::Action;
    t.Seam().fileAnswers << gewaehlt;

    ImportDB::Importieren();
    grenze.reset();

    const QString backup = t.Pfad("Projects.rba");
    EXPECT_EQ(t.Seam().messages, QStringList{fw::WithCause(StringUtils::ErsetzeText(ImportDB::ResWiederherstellFehler(),
                                                                                    QDir::toNativeSeparators(backup),
                                                                                    QDir::toNativeSeparators(t.pfad)),
                                                           fw::SystemWords(EFBIG))});
    EXPECT_TRUE(t.Seam().messages.value(0).contains(QLatin1String("Mac-Zolvo is now terminated")));
    EXPECT_EQ(oeffnentest::OhneZaehler(Bytes(backup)), oeffnentest::OhneZaehler(t.vorher));
    EXPECT_TRUE(fw::QuitRequested());
    EXPECT_FALSE(GlobaleDaten::Datenbank);
}

// An import that stops before the exchange (the chosen file cannot be
// copied for want of room) leaves the backup an earlier import left, byte
// for byte: the new backup takes its place only when the import goes on.
TEST(ImportDB, AnImportThatStopsLeavesTheOldBackup)
{
    Lauf t;
    t.Oeffne("Projects.rsd");
    const QByteArray alt = "a backup of an earlier import";
    const QString backup = Datei(t.Pfad("Projects.rba"), alt);
    const QString gewaehlt = GrosseDatenbank(t.Pfad("andere/Gross.rsd"));
    ASSERT_GT(QFileInfo(gewaehlt).size(), 4 * 64 * 1024);
    // The disk is full once the first block of the chosen file is written.
    std::optional<testsupport::DateiGrenze> grenze;
    ImportDB::NachKopierBlock = [&](qint64 geschrieben, qint64) {
        if (!grenze)
            grenze.emplace(rlim_t(geschrieben));
    };
    t.Seam().cautionAnswers << fw::CautionAnswer::Action;
    t.Seam().fileAnswers << gewaehlt;

    ImportDB::Importieren();
    grenze.reset();

    EXPECT_EQ(t.Seam().messages, QStringList{fw::WithCause(StringUtils::ErsetzeText(ImportDB::ResKopierFehler()),
                                                           fw::SystemWords(EFBIG))});
    EXPECT_EQ(Bytes(backup), alt);
    ASSERT_TRUE(GlobaleDaten::Datenbank);
    EXPECT_EQ(Titel(*GlobaleDaten::Datenbank), QString("alt"));
    GlobaleDaten::Datenbank->Close();
    EXPECT_EQ(Bytes(t.pfad), t.vorher);
    EXPECT_TRUE(t.Temporaer().isEmpty()) << t.Temporaer().join(' ').toStdString();
    EXPECT_FALSE(fw::QuitRequested());
}

// The list's rebuild, the last of the closing steps, fails once the backup
// is gone: the imported file stays the database, and the user hears that the
// import is stored and the list not current, not that it stopped.
TEST(ImportDB, AnErrorAfterTheBackupIsGoneLeavesTheImportedFile)
{
    Lauf t;
    t.Oeffne("Projects.rsd");
    const QString gewaehlt = DatenbankMit(t.Pfad("andere/Neu.rsd"), "neu");
    t.neuAufbau = Aktualisierung::Abonniere(Aktualisierung::Anlass::Datenbank,
                                            [] { throw fw::DatabaseError(1, QStringLiteral("the list failed")); });
    t.Seam().cautionAnswers << fw::CautionAnswer::Action;
    t.Seam().fileAnswers << gewaehlt;

    EXPECT_NO_THROW(ImportDB::Importieren());
    EXPECT_EQ(t.Seam().messages, QStringList{fw::WithCause(Aktualisierung::ResGespeichertNichtAktuell(),
                                                           QStringLiteral("the list failed"))});

    EXPECT_FALSE(QFileInfo::exists(t.Pfad("Projects.rba")));
    ASSERT_TRUE(GlobaleDaten::Datenbank);
    EXPECT_EQ(Titel(*GlobaleDaten::Datenbank), QString("neu"));
    EXPECT_FALSE(fw::QuitRequested());
}

// A database of the program whose first and last entries lie many pages
// apart, both titled "0": a copy that took them from two states of the file
// tells by their titles.
QString ZweiEnden(const QString& pfad, bool wal)
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    oeffnentest::NeueDatenbank(pfad);
    fw::SQLiteConnection c(pfad);
    EXPECT_TRUE(c.Connect());
    if (wal) {
        EXPECT_EQ(c.SQLSelect(QStringLiteral("PRAGMA journal_mode = WAL")).Value(0).toString(), QString("wal"));
    }
    fw::Transaction transaktion(c);
    oeffnentest::Zeile(c, "Projekte", {{"ID", "A"}, {"Titel", "0"}});
    for (int i = 0; i < 400; ++i)
        oeffnentest::Zeile(c, "Projekte", {{"ID", QStringLiteral("M%1").arg(i)}, {"Textfeld", QString(2000, 'x')}});
    oeffnentest::Zeile(c, "Projekte", {{"ID", "Z"}, {"Titel", "0"}});
    transaktion.Commit();
    return pfad;
}

// The titles of the first and the last entry, one text when they agree.
QString BeideTitel(fw::Connection& c)
{
    fw::RowSet rs = c.SQLSelect(QStringLiteral("select Titel from Projekte where ID in ('A', 'Z') order by ID"));
    if (rs.RecordCount() != 2)
        return QStringLiteral("<%1 rows>").arg(rs.RecordCount());
    const QString a = rs.Text(QStringLiteral("Titel"));
    rs.MoveNext();
    const QString z = rs.Text(QStringLiteral("Titel"));
    return a == z ? a : a + QStringLiteral(" and ") + z;
}

// Another program on a database file, a process of its own on the
// program's own connection: each commit gives the first and the last entry
// one new title. It commits when told, between two steps of the copy, where
// the copy holds no lock of the file, and then with no busy time-out at all:
// a lock still held fails the commit at once. Or it commits in a loop of its
// own, with the program's busy time-out, and waits for a step of the copy
// now and then. At the end it says how many commits it made. A commit that
// met a lock it could not wait for (none, or one held past the busy
// time-out) ends it with the error: whether the copy held it up too long is
// what SQLite's own bound on the wait decides, not a clock of the test.
// Or, told, it takes the file's exclusive lock and holds it, in the middle
// of a commit, until it is told to commit.
class AndererSchreiber {
public:
    enum class Takt { AufZuruf, Laufend, Sperrend };
    struct Bilanz {
        bool ok = false; // no commit failed
        int commits = 0;
        std::string zeilen;
    };

    AndererSchreiber(const QString& datei, Takt takt, const QString& halt)
        : halt_(halt), takt_(takt),
          prozess_(
              [datei, takt, c = verbindung_](std::string&) {
                  *c = std::make_unique<fw::SQLiteConnection>(datei);
                  if (!(*c)->Connect())
                      throw std::runtime_error("the other program cannot open the file");
                  if (takt != Takt::Laufend)
                      (*c)->SQLSelect(QStringLiteral("PRAGMA busy_timeout = 0"));
              },
              [takt, halt, c = verbindung_](std::string& aus) {
                  int n = 0;
                  for (;;) {
                      if (takt != Takt::Laufend)
                          testsupport::Installation::Halt();
                      if (QFileInfo::exists(halt))
                          break;
                      if (takt == Takt::Sperrend) {
                          // No reader gets past the exclusive lock until the
                          // commit.
                          (*c)->SQLExecute(QStringLiteral("BEGIN EXCLUSIVE"));
                          (*c)->SQLExecute(QStringLiteral("update Projekte set Titel = ? where ID in ('A', 'Z')"),
                                           {++n});
                          testsupport::Installation::Halt();
                          (*c)->SQLExecute(QStringLiteral("COMMIT"));
                          continue;
                      }
                      fw::Transaction transaktion(**c);
                      (*c)->SQLExecute(QStringLiteral("update Projekte set Titel = ? where ID in ('A', 'Z')"), {++n});
                      transaktion.Commit();
                      // A busy program, not one that never lets go of the file.
                      if (takt == Takt::Laufend)
                          std::this_thread::sleep_for(std::chrono::milliseconds(2));
                  }
                  aus += std::to_string(n);
              })
    {
    }

    // Started; told to commit, it is ready for the first one.
    bool Bereit()
    {
        if (!prozess_.Bereit())
            return false;
        prozess_.Los();
        lebt_ = takt_ == Takt::Laufend || prozess_.Bereit();
        return lebt_;
    }
    // One commit, told (Sperrend: of what it holds); false when it failed
    // (the process has ended).
    bool Commit()
    {
        gesperrt_ = false;
        return Schritt();
    }
    // Sperrend: the file's exclusive lock taken, told; false when it could
    // not be (the process has ended).
    bool Sperre()
    {
        gesperrt_ = Schritt();
        return gesperrt_;
    }
    Bilanz Ende()
    {
        if (gesperrt_)
            Commit();
        QFile(halt_).open(QIODevice::WriteOnly);
        if (takt_ != Takt::Laufend && lebt_)
            prozess_.Weiter();
        Bilanz b;
        b.ok = prozess_.Ende(b.zeilen);
        std::sscanf(b.zeilen.c_str(), "%d", &b.commits);
        return b;
    }

private:
    bool Schritt()
    {
        if (!lebt_)
            return false;
        prozess_.Weiter();
        lebt_ = prozess_.Bereit(60000);
        return lebt_;
    }

    std::shared_ptr<std::unique_ptr<fw::SQLiteConnection>> verbindung_ =
        std::make_shared<std::unique_ptr<fw::SQLiteConnection>>();
    QString halt_;
    Takt takt_;
    testsupport::Installation prozess_;
    bool lebt_ = false;
    bool gesperrt_ = false;
};

// For its scope a connection that SQLite opens on the system's files (as
// the import's copy opens the chosen file) calls the step each time its
// busy time-out is about to sleep between two tries for a lock another
// process holds, before it sleeps. A connection without a busy time-out
// never sleeps: it fails at once. One object at a time.
class BeimWarten {
public:
    explicit BeimWarten(std::function<void()> schritt)
    {
        static sqlite3_vfs huelle = [] {
            sqlite3_vfs h = *System();
            h.zName = "zolvo-beim-warten";
            h.pNext = nullptr;
            h.xSleep = [](sqlite3_vfs*, int mikrosekunden) {
                if (Schritt())
                    Schritt()();
                return System()->xSleep(System(), mikrosekunden);
            };
            return h;
        }();
        Schritt() = std::move(schritt);
        sqlite3_vfs_register(&huelle, 1);
    }
    ~BeimWarten()
    {
        // Connections opened meanwhile keep the wrapper, which sleeps as
        // usual from now on.
        Schritt() = nullptr;
        sqlite3_vfs_register(System(), 1);
    }
    BeimWarten(const BeimWarten&) = delete;
    BeimWarten& operator=(const BeimWarten&) = delete;

private:
    // The system's layer, as SQLite takes it before any of these objects.
    static sqlite3_vfs* System()
    {
        static sqlite3_vfs* const system = sqlite3_vfs_find(nullptr);
        return system;
    }
    static std::function<void()>& Schritt()
    {
        static std::function<void()> schritt;
        return schritt;
    }
};

// Watches the copy of the chosen file, block by block, for a copy that
// starts over without end: the bound on its start-overs is what keeps a
// file that changes throughout from being copied for ever, and without it
// a test fails here within seconds instead of hanging. A block no further
// than the one before begins a pass anew.
class Wache {
public:
    struct Endlos {
        int mal;
    };
    void Block(qint64 geschrieben)
    {
        if (geschrieben <= bisher_ && ++neu_ > Hoechstens)
            throw Endlos{neu_};
        bisher_ = geschrieben;
    }

private:
    // Far above the bound, and reached in seconds by every case here.
    static constexpr int Hoechstens = 20;
    qint64 bisher_ = 0;
    int neu_ = 0;
};

// Runs the import; false (and the test failed) when the watch ended it.
bool ImportiereBewacht()
{
    try {
        ImportDB::Importieren();
        return true;
    } catch (const Wache::Endlos& e) {
        ADD_FAILURE() << "the copy started over " << e.mal << " times and went on";
        return false;
    }
}

// The program's own busy time-out, which its writer must never meet.
constexpr long long BusyTimeoutMs = 2000;

// After a successful import: the program's file is in its own journal mode,
// a rollback journal, whatever the chosen file's, and a write leaves no log
// and no index beside it.
void PruefeEigeneArt(const Lauf& t)
{
    fw::Connection& c = *GlobaleDaten::Datenbank;
    EXPECT_EQ(c.SQLSelect(QStringLiteral("PRAGMA journal_mode")).Value(0).toString(), QString("delete"));
    oeffnentest::Zeile(c, "Projekte", {{"ID", "N"}, {"Titel", "nachher"}});
    for (const char* endung : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(t.pfad + endung)) << endung;
    const QByteArray kopf = Bytes(t.pfad).left(20);
    ASSERT_EQ(kopf.size(), 20);
    EXPECT_EQ(int(kopf[18]), 1) << "the file's write version";
    EXPECT_EQ(int(kopf[19]), 1) << "the file's read version";
    EXPECT_TRUE(t.Temporaer().isEmpty()) << t.Temporaer().join(' ').toStdString();
}

// Another program commits to the chosen file between the steps of its
// copy. Its commits never wait for the copy: a copy that held the file's
// read lock throughout held every commit up, and the other program, after
// its busy time-out, took itself for a second instance and quit. The import
// holds one committed state of the file, both titles alike: in
// rollback-journal mode the copy starts over after a commit (a file that
// changes throughout is refused in words); in write-ahead-log mode, where a
// reader holds no writer up, the state it began with. The imported file is
// the program's own kind whatever the chosen file's mode.
TEST(ImportDB, AnotherProgramCommittingDuringTheCopyIsNeverHeldUp)
{
    struct Fall {
        const char* was;
        bool wal;                              // the chosen file in write-ahead-log mode
        std::function<bool(int block)> commit; // after which blocks of the copy the other program commits
        std::optional<QString> titel;          // both titles of the import; none: refused
    };
    const Fall faelle[] = {
        {"a commit after the second block: the copy starts over", false, [](int block) { return block == 2; },
         QString("1")},
        {"a commit after every block: refused", false, [](int) { return true; }, std::nullopt},
        {"write-ahead log, a commit after every block: the state the copy began with", true, [](int) { return true; },
         QString("0")},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Lauf t;
        t.Oeffne("Projects.rsd");
        fw::Connection* offen = GlobaleDaten::Datenbank.get();
        const QString gewaehlt = ZweiEnden(t.Pfad("andere/Laufend.rsd"), f.wal);
        AndererSchreiber andere(gewaehlt, AndererSchreiber::Takt::AufZuruf, t.Pfad("halt"));
        ASSERT_TRUE(andere.Bereit());
        int bloecke = 0;
        bool gehalten = false;
        Wache wache;
        ImportDB::NachKopierBlock = [&](qint64 geschrieben, qint64) {
            wache.Block(geschrieben);
            if (f.commit(++bloecke) && !gehalten)
                gehalten = !andere.Commit();
        };
        t.Seam().cautionAnswers << fw::CautionAnswer::Action;
        t.Seam().fileAnswers << gewaehlt;

        const bool beendet = ImportiereBewacht();
        const AndererSchreiber::Bilanz bilanz = andere.Ende();
        if (!beendet)
            continue;

        EXPECT_TRUE(bilanz.ok && !gehalten) << "the other program's commit met a lock of the copy: " << bilanz.zeilen;
        EXPECT_GT(bilanz.commits, 0);
        if (!f.titel) {
            EXPECT_EQ(t.Seam().messages, QStringList{StringUtils::ErsetzeText(ImportDB::ResQuelleInArbeit(),
                                                                              QDir::toNativeSeparators(gewaehlt))});
            // The writer may be the program itself, open on that file.
            EXPECT_TRUE(t.Seam().messages.value(0).contains(ProgName)) << t.Seam().messages.value(0).toStdString();
            EXPECT_EQ(bilanz.commits, bloecke);
            PruefeUnveraendert(t, offen);
            continue;
        }
        EXPECT_EQ(t.Seam().messages, QStringList());
        ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
        EXPECT_EQ(BeideTitel(*GlobaleDaten::Datenbank), *f.titel);
        EXPECT_EQ(GlobaleDaten::Datenbank->SQLSelect(QStringLiteral("PRAGMA integrity_check")).Value(0).toString(),
                  QStringLiteral("ok"));
        PruefeEigeneArt(t);
    }
}

// Another program commits to the chosen file in a loop all the while, as a
// busy program does, and a pass of the copy takes longer than that
// program's busy time-out (it pauses after each block). That program never
// waits past its time-out, and the import is one committed state of the
// file or refused in words. Whether the copy in turn waits for such a
// program's lock is the next test's.
TEST(ImportDB, AProgramCommittingThroughoutNeverWaitsPastItsBusyTimeOut)
{
    Lauf t;
    t.Oeffne("Projects.rsd");
    fw::Connection* offen = GlobaleDaten::Datenbank.get();
    const QString gewaehlt = ZweiEnden(t.Pfad("andere/Laufend.rsd"), false);
    AndererSchreiber andere(gewaehlt, AndererSchreiber::Takt::Laufend, t.Pfad("halt"));
    ASSERT_TRUE(andere.Bereit());
    constexpr int pauseMs = 200;
    // The first block's size, and the whole.
    qint64 block = 0, gesamt = 0;
    Wache wache;
    ImportDB::NachKopierBlock = [&](qint64 geschrieben, qint64 ganz) {
        wache.Block(geschrieben);
        if (block == 0)
            block = geschrieben;
        gesamt = ganz;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    };
    t.Seam().cautionAnswers << fw::CautionAnswer::Action;
    t.Seam().fileAnswers << gewaehlt;

    const bool beendet = ImportiereBewacht();
    const AndererSchreiber::Bilanz bilanz = andere.Ende();
    if (!beendet)
        return;

    ASSERT_GT(block, 0);
    EXPECT_GT(gesamt / block * pauseMs, BusyTimeoutMs) << "a pass of the copy would be shorter than the busy time-out";
    EXPECT_TRUE(bilanz.ok) << "the other program met its busy time-out: " << bilanz.zeilen;
    EXPECT_GT(bilanz.commits, 0);
    if (t.Seam().messages.isEmpty()) {
        ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
        EXPECT_FALSE(BeideTitel(*GlobaleDaten::Datenbank).contains(QLatin1String(" and ")));
    } else {
        EXPECT_EQ(t.Seam().messages, QStringList{StringUtils::ErsetzeText(ImportDB::ResQuelleInArbeit(),
                                                                          QDir::toNativeSeparators(gewaehlt))});
        PruefeUnveraendert(t, offen);
    }
}

// Another program holds the chosen file's lock for a moment, in the middle
// of a commit, just as the copy goes on to its next block: the copy waits
// for it within its busy time-out instead of refusing the file, and goes
// through with the file as that commit left it. That the copy meets the
// lock is the test's doing, on every run: the lock is taken between two
// blocks, and let go only once the copy waits for it (its busy time-out
// sleeps between its tries for the lock, and there the other program is
// told to commit). A copy without a busy time-out fails at once and never
// sleeps. SQLite counts that time-out by the sleeps it asks for, not by the
// clock, so no load of the machine makes the sound copy miss it.
TEST(ImportDB, TheCopyWaitsForAnotherProgramsShortLockAndGoesThrough)
{
    Lauf t;
    t.Oeffne("Projects.rsd");
    const QString gewaehlt = ZweiEnden(t.Pfad("andere/Laufend.rsd"), false);
    AndererSchreiber andere(gewaehlt, AndererSchreiber::Takt::Sperrend, t.Pfad("halt"));
    ASSERT_TRUE(andere.Bereit());
    int bloecke = 0;
    bool gesperrt = false, gewartet = false, frei = false;
    Wache wache;
    ImportDB::NachKopierBlock = [&](qint64 geschrieben, qint64) {
        wache.Block(geschrieben);
        if (++bloecke == 1)
            gesperrt = andere.Sperre();
    };
    t.Seam().cautionAnswers << fw::CautionAnswer::Action;
    t.Seam().fileAnswers << gewaehlt;

    bool beendet = false;
    {
        BeimWarten warten([&] {
            if (gesperrt && !gewartet) {
                gewartet = true;
                frei = andere.Commit();
            }
        });
        beendet = ImportiereBewacht();
    }
    const AndererSchreiber::Bilanz bilanz = andere.Ende();
    ASSERT_TRUE(beendet);

    ASSERT_TRUE(gesperrt) << "the other program could not take its lock after the first block: " << bilanz.zeilen;
    EXPECT_TRUE(gewartet) << "the copy never waited for the other program's lock";
    if (gewartet) {
        EXPECT_TRUE(frei) << "the other program's commit failed: " << bilanz.zeilen;
    }
    EXPECT_TRUE(bilanz.ok) << bilanz.zeilen;
    EXPECT_EQ(bilanz.commits, 1);
    EXPECT_EQ(t.Seam().messages, QStringList()) << "the copy refused the file instead of waiting";
    ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
    EXPECT_EQ(BeideTitel(*GlobaleDaten::Datenbank), QStringLiteral("1"));
    PruefeEigeneArt(t);
}

// Another program commits to the program's own file after every block of
// the database export's copy, which then starts over until it gives up:
// SQLite's refusal, which no system error names, is told in SQLite's words,
// and the chosen file is not made.
TEST(ImportDB, TheExportOfAFileChangedThroughoutSaysSoInSQLitesWords)
{
    Lauf t;
    t.Oeffne("Projects.rsd");
    fw::Connection& offen = *GlobaleDaten::Datenbank;
    {
        fw::Transaction transaktion(offen);
        oeffnentest::Zeile(offen, "Projekte", {{"ID", "A"}, {"Titel", "0"}});
        for (int i = 0; i < 100; ++i)
            oeffnentest::Zeile(offen, "Projekte",
                               {{"ID", QStringLiteral("M%1").arg(i)}, {"Textfeld", QString(2000, 'x')}});
        oeffnentest::Zeile(offen, "Projekte", {{"ID", "Z"}, {"Titel", "0"}});
        transaktion.Commit();
    }
    // Forked while the program has its file closed (see above).
    offen.Close();
    AndererSchreiber andere(t.pfad, AndererSchreiber::Takt::AufZuruf, t.Pfad("halt"));
    ASSERT_TRUE(andere.Bereit());
    ASSERT_TRUE(offen.Connect());
    Wache wache;
    bool gehalten = false;
    ImportDB::NachKopierBlock = [&](qint64 geschrieben, qint64) {
        wache.Block(geschrieben);
        if (!gehalten)
            gehalten = !andere.Commit();
    };
    t.Seam().fileAnswers << t.Pfad("Export.rsd");
    try {
        Export::ExportiereDB();
    } catch (const Wache::Endlos& e) {
        ADD_FAILURE() << "the copy started over " << e.mal << " times and went on";
    }
    const AndererSchreiber::Bilanz bilanz = andere.Ende();
    EXPECT_TRUE(bilanz.ok && !gehalten) << bilanz.zeilen;

    EXPECT_EQ(t.Seam().messages, QStringList{fw::WithCause(Resourcen::ResSchreibschutztDatei(),
                                                           "The database was changed during every pass of the copy")});
    EXPECT_FALSE(QFileInfo::exists(t.Pfad("Export.rsd")));
    EXPECT_TRUE(t.Temporaer().isEmpty()) << t.Temporaer().join(' ').toStdString();
    EXPECT_TRUE(offen.IsConnected());
}

// A database of the program that a writer left in the middle of a
// transaction: it was killed once its changes had reached the file, and its
// journal lies beside it (a hot journal).
QString MitOffenerTransaktion(const QString& pfad)
{
    ZweiEnden(pfad, false);
    testsupport::Installation schreiber([](std::string&) {},
                                        [pfad](std::string&) {
                                            fw::SQLiteConnection c(pfad);
                                            if (!c.Connect())
                                                throw std::runtime_error("the writer cannot open the file");
                                            // A small cache: the changes reach the file before a commit.
                                            c.SQLExecute(QStringLiteral("PRAGMA cache_size = 10"));
                                            fw::Transaction transaktion(c);
                                            c.SQLExecute(QStringLiteral("update Projekte set Textfeld = ?"),
                                                         {QString(2000, 'y')});
                                            testsupport::Installation::Halt();
                                        });
    EXPECT_TRUE(schreiber.Bereit());
    schreiber.Los();
    EXPECT_TRUE(schreiber.Bereit());
    schreiber.Toete();
    EXPECT_GT(QFileInfo(pfad + "-journal").size(), 0);
    return pfad;
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> Inhalt(const QString& ordner)
{
    QMap<QString, QByteArray> inhalt;
    for (const QString& name : QDir(ordner).entryList(QDir::Files | QDir::Hidden))
        inhalt.insert(name, Bytes(QDir(ordner).filePath(name)));
    return inhalt;
}

// A chosen file that cannot be read without changing it is refused with
// what stands in the way, the file named, and left as it is with all beside
// it: one a writer left with an unfinished transaction (only a writer may
// roll it back, and the import only reads), and one in write-ahead-log mode
// on a medium that cannot be written (a reader has to make the log's index
// beside it). The medium is a read-only mount of the file's folder, made in
// a process of the import's own.
TEST(ImportDB, AFileThatCannotBeReadWithoutChangingItIsRefusedWithItsCause)
{
    struct Fall {
        const char* was;
        std::function<QString(Lauf&)> waehle; // makes the chosen file
        bool nurLesbar;                       // its folder cannot be written
        QString (*text)();
    };
    const Fall faelle[] = {
        {"an unfinished transaction", [](Lauf& t) { return MitOffenerTransaktion(t.Pfad("andere/Offen.rsd")); }, false,
         ImportDB::ResQuelleUnvollendet},
        {"write-ahead-log mode on a read-only medium",
         [](Lauf& t) { return ZweiEnden(t.Pfad("andere/Log.rsd"), true); }, true, ImportDB::ResQuelleOrdnerNurLesbar},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Lauf t;
        t.Oeffne("Projects.rsd");
        fw::Connection* offen = GlobaleDaten::Datenbank.get();
        const QString gewaehlt = f.waehle(t);
        const QString ordner = QFileInfo(gewaehlt).absolutePath();
        const QMap<QString, QByteArray> vorher = Inhalt(ordner);
        t.Seam().cautionAnswers << fw::CautionAnswer::Action;
        t.Seam().fileAnswers << gewaehlt;

        QStringList meldungen;
        if (f.nurLesbar) {
            // The import in a process of its own, which alone sees the folder
            // read-only; it hands its messages back.
            const QByteArray nurLesbar = QFile::encodeName(ordner);
            std::string aus;
            ASSERT_TRUE(testsupport::ImNurLesbaren(
                {nurLesbar.constData()},
                [&t](std::string& zeilen) {
                    ImportDB::Importieren();
                    for (const QString& m : t.Seam().messages)
                        zeilen += m.toStdString() + '\x1e';
                },
                aus))
                << aus;
            if (aus == "-")
                GTEST_SKIP() << "this system makes no read-only folder for a process";
            for (const QString& m : QString::fromStdString(aus).split(QChar(0x1e), Qt::SkipEmptyParts))
                meldungen << m;
            // The answers went to the import's process.
            t.Seam().cautionAnswers.clear();
            t.Seam().fileAnswers.clear();
        } else {
            ImportDB::Importieren();
            meldungen = t.Seam().messages;
        }

        EXPECT_EQ(meldungen, QStringList{StringUtils::ErsetzeText(f.text(), QDir::toNativeSeparators(gewaehlt))});
        EXPECT_EQ(Inhalt(ordner), vorher) << "the chosen file and what lies beside it are only read";
        PruefeUnveraendert(t, offen);
    }
}

// The rows of the program's file with the title.
int Zeilen(const QString& pfad, const QString& titel)
{
    fw::SQLiteConnection c(pfad);
    if (!c.Connect())
        return -1;
    return c.SQLSelect(QStringLiteral("select count(*) from Projekte where Titel = ?"), {titel}).Value(0).toInt();
}

// Another program holds the program's own file open in write-ahead-log mode
// (SQLite's shell, a database browser) and has written rows of its own: the
// program's saves then lie in the log beside the file, which neither its
// commits nor its closing empty while that program holds the file. Every
// copy of the file holds every save told stored, and the other program's
// rows: the backup an import puts back when the chosen file is no database,
// the copy to the share at quit and the export of the database file. Each
// copy is the program's own kind of file, in rollback-journal mode.
TEST(ImportDB, ACopyOfTheOwnFileHeldInWriteAheadLogModeHoldsEverySave)
{
    constexpr int saves = 5;
    struct Fall {
        const char* was;
        // Copies the file the program has open; gives the copy.
        std::function<QString(Lauf&)> kopiere;
    };
    const Fall faelle[] = {
        {"the import's backup, put back after a refused import",
         [](Lauf& t) {
             t.Seam().cautionAnswers << fw::CautionAnswer::Action;
             t.Seam().fileAnswers << Datei(t.Pfad("Text.rsd"), "Dies ist keine Datenbank.\n");
             ImportDB::Importieren();
             EXPECT_EQ(t.Seam().messages, QStringList{Fehlertext()});
             EXPECT_EQ(Bytes(t.Pfad("Projects.rba")), Bytes(t.pfad));
             return t.pfad;
         }},
        {"the copy to the share at quit",
         [](Lauf& t) {
             // The quit closes the database before it stores the file.
             GlobaleDaten::Datenbank->Close();
             PrefDatei::Inhalt pref;
             pref.typ = DBSchema::TypLokal;
             pref.pfad = t.pfad;
             Datei(t.Pref(), PrefDatei::Kodiere(pref));
             QDir().mkpath(t.Pfad("share"));
             ServerSemaphore::DBSichern(t.Pfad("share"));
             EXPECT_EQ(t.Seam().messages, QStringList());
             return t.Pfad("share/Projects.rsd");
         }},
        {"the export of the database file",
         [](Lauf& t) {
             t.Seam().fileAnswers << t.Pfad("Export.rsd");
             Export::ExportiereDB();
             EXPECT_EQ(t.Seam().messages, QStringList());
             EXPECT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
             return t.Pfad("Export.rsd");
         }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Lauf t;
        const QString pfad = t.Pfad("Projects.rsd");
        // Started before the program opens the file: a process forked from
        // one that has a file open would share SQLite's view of its locks.
        testsupport::Installation andere(
            [](std::string&) {},
            [pfad](std::string&) {
                fw::SQLiteConnection c(pfad);
                if (!c.Connect() || c.SQLSelect(QStringLiteral("PRAGMA journal_mode = WAL")).Value(0).toString() !=
                                        QLatin1String("wal"))
                    throw std::runtime_error("the other program has no log");
                for (int i = 0; i < saves; ++i)
                    oeffnentest::Zeile(
                        c, "Projekte",
                        {{"ID", QStringLiteral("A%1").arg(i)}, {"Titel", QStringLiteral("des anderen")}});
                testsupport::Installation::Halt();
            });
        ASSERT_TRUE(andere.Bereit());
        t.Oeffne("Projects.rsd");
        andere.Los();
        ASSERT_TRUE(andere.Bereit());
        for (int i = 0; i < saves; ++i)
            oeffnentest::Zeile(*GlobaleDaten::Datenbank, "Projekte",
                               {{"ID", QStringLiteral("S%1").arg(i)}, {"Titel", QStringLiteral("gespeichert")}});
        ASSERT_GT(QFileInfo(pfad + "-wal").size(), 0) << "the saves are not in a log";

        const QString kopie = f.kopiere(t);

        EXPECT_EQ(Zeilen(kopie, QStringLiteral("gespeichert")), saves) << "saves kept of " << saves;
        EXPECT_EQ(Zeilen(kopie, QStringLiteral("des anderen")), saves) << "the other program's rows kept of " << saves;
        const QByteArray kopf = Bytes(kopie).left(20);
        ASSERT_EQ(kopf.size(), 20);
        EXPECT_EQ(int(kopf[18]), 1) << "the copy's write version";
        EXPECT_EQ(int(kopf[19]), 1) << "the copy's read version";
        EXPECT_FALSE(QFileInfo::exists(kopie + "-wal"));
        andere.Weiter();
        std::string aus;
        EXPECT_TRUE(andere.Ende(aus)) << aus;
    }
}

TEST(ImportDBBackup, TheBackupLiesBesideTheFileUnderItsOwnName)
{
    const std::pair<const char*, const char*> faelle[] = {
        {"/a/Projects.rsd", "/a/Projects.rba"},       {"/a/Projects.RSD", "/a/Projects.rba"},
        {"/a/Datenbank", "/a/Datenbank.rba"},         {"/a.rsd/Projects.rsd", "/a.rsd/Projects.rba"},
        {"/a.rsd/Datenbank", "/a.rsd/Datenbank.rba"}, {"/a/x.rsd.rsd", "/a/x.rsd.rba"},
        {"/a/Projects.rba", "/a/Projects.rba.rba"},   {"/a/.rsd", "/a/.rba"},
    };
    for (const auto& [pfad, backup] : faelle)
        EXPECT_EQ(ImportDB::BackupPfad(QString::fromUtf8(pfad)), QString::fromUtf8(backup)) << pfad;
}

} // namespace
