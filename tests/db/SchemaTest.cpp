#include "DBFixture.h"

#include "db/DBSchema.h"
#include "db/DBVorgabe.h"
#include "db/Voreinstellungen.h"
#include "foundation/Debug.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "platform/application/Clock.h"
#include "platform/application/Quit.h"
#include "platform/files/SystemCause.h"
#include "platform/text/Texts.h"
#include "support/DateiGrenze.h"
#include "support/Installationen.h"
#include "support/Werkzeuge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

bool Schreibe(const QString& pfad, const QByteArray& bytes)
{
    QFile datei(pfad);
    return datei.open(QIODevice::WriteOnly) && datei.write(bytes) == bytes.size();
}

// -------------------------------------------------------------- the file form, read back from sqlite_master

TEST(DatabaseFile, HoldsExactlyTheSchemaStatements)
{
    ProgramScope programm;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Projects.rsd"));
    ASSERT_TRUE(DBSchema::DBAnlegen(path, DBSchema::TypLokal));
    EXPECT_EQ(GlobaleDaten::DatenbankPfad, QDir::toNativeSeparators(path));

    fw::SQLiteConnection conn(path);
    ASSERT_TRUE(conn.Connect());
    // Creation order and text, as SQLite keeps them (its own key indexes aside).
    fw::RowSet rs = conn.SQLSelect(
        QStringLiteral("select type, sql from sqlite_master where name not like 'sqlite_autoindex%' order by rowid"));
    QStringList stored;
    for (; !rs.IsEOF(); rs.MoveNext())
        stored << rs.Text(QStringLiteral("sql"));

    QStringList expected;
    for (const DBSchema::Tabelle& t : DBSchema::Tabellen())
        expected << DBSchema::CreateTable(t, DBSchema::TypLokal) << t.indizes;
    // SQLite keeps the text as it was given but for the leading keywords.
    QStringList given = stored;
    for (QString& s : given)
        s.replace(0, 12,
                  s.left(12) == QLatin1String("CREATE TABLE") ? QStringLiteral("Create Table")
                                                              : QStringLiteral("Create Index"));
    EXPECT_EQ(given, expected);
    ASSERT_EQ(expected.size(), 32);
    EXPECT_EQ(
        expected.first(),
        QStringLiteral("Create Table Kategorien (ID VarChar, Nummer VarChar, MotherNummer VarChar, Ebene SmallInt, "
                       "Eingearbeitet Date, Geaendert Date, Wert VarChar, PRIMARY KEY (ID))"));
    EXPECT_TRUE(expected.contains(QStringLiteral(
        "Create Table Dokumente (ID VarChar, Art Integer, MotherID VarChar, Titel VarChar, URL VarChar,  DateiPfadAbs "
        "VarChar, DateiPfadShell VarChar, Textfeld VarChar, TextStyled VarChar, PRIMARY KEY (ID))")));
    EXPECT_TRUE(expected.contains(QStringLiteral(
        "Create Table Voreinstellung (Feld VarChar, Nummer Integer, Wert VarChar, PRIMARY KEY (Feld, Nummer))")));

    fw::RowSet n = conn.SQLSelect(QStringLiteral(
        "select sum(type = 'table') as t, sum(type = 'index' and sql is not null) as i from sqlite_master"));
    EXPECT_EQ(n.Integer(QStringLiteral("t")), 7);
    EXPECT_EQ(n.Integer(QStringLiteral("i")), 25);
}

TEST(DatabaseFile, AnExistingFileIsReplacedWithANewDatabase)
{
    ProgramScope programm;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Projects.rsd"));
    ASSERT_TRUE(Schreibe(path, "not a database"));
    // A journal of the replaced file must not be played into the new one.
    ASSERT_TRUE(Schreibe(path + QStringLiteral("-journal"), "stale"));
    ASSERT_TRUE(DBSchema::DBAnlegen(path, DBSchema::TypLokal));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    fw::SQLiteConnection conn(path);
    ASSERT_TRUE(conn.Connect());
    EXPECT_EQ(conn.TableNames().size(), 7);
    // Nothing of the build is left beside the file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The old file's journals stay with it until the new file has its place: a
// new file that cannot take the place (the file being built gone, here)
// leaves the old one with its journals, whose rollback is still to come.
TEST(DatabaseFile, ANewFileThatCannotTakeThePlaceLeavesTheOldOneWithItsJournals)
{
    ProgramScope programm;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Projects.rsd"));
    const QStringList dateien{QStringLiteral("Projects.rsd"), QStringLiteral("Projects.rsd-journal"),
                              QStringLiteral("Projects.rsd-wal")};
    for (const QString& name : dateien)
        ASSERT_TRUE(Schreibe(dir.filePath(name), name.toUtf8() + " of the old database"));
    const auto wegDamit = [&](fw::Connection&) {
        const QString gebaut = QStringLiteral(".Projects.rsd.zolvo-");
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            if (name.startsWith(gebaut) && name.size() == gebaut.size() + 6) {
                EXPECT_TRUE(QFile::remove(dir.filePath(name)));
            }
        }
        return DBSchema::Fuellergebnis::Gefuellt;
    };
    EXPECT_FALSE(DBSchema::DBAnlegen(path, DBSchema::TypLokal, wegDamit));
    EXPECT_EQ(programm.Seam().messages,
              QStringList{fw::WithCause(Resourcen::ResSchreibschutztDatei(), fw::SystemWords(ENOENT))});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), dateien);
    for (const QString& name : dateien) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), name.toUtf8() + " of the old database");
    }
}

// The filling decides whether the new database takes the file's place: a
// fill that was started and did not complete, or an error, leaves the file
// there as it was; a declined one gives the new database. The file built
// takes the mode of the one it replaces, and nothing of the build is left.
TEST(DatabaseFile, OnlyACompleteOrDeclinedFillTakesTheFilesPlace)
{
    using DBSchema::Fuellergebnis;
    struct Fall {
        const char* name;
        std::function<Fuellergebnis(fw::Connection&)> fuellen;
        bool ersetzt;
    };
    const auto markiere = [](fw::Connection& neu) {
        neu.SQLExecute(QStringLiteral("insert into Ersteller (ID, Name) values (?, ?)"),
                       {QStringLiteral("9"), QStringLiteral("gefuellt")});
    };
    const Fall faelle[] = {
        {"filled",
         [&](fw::Connection& neu) {
             markiere(neu);
             return Fuellergebnis::Gefuellt;
         },
         true},
        {"declined", [](fw::Connection&) { return Fuellergebnis::Abgelehnt; }, true},
        {"started and failed",
         [&](fw::Connection& neu) {
             markiere(neu);
             return Fuellergebnis::Gescheitert;
         },
         false},
        {"an error", [](fw::Connection&) -> Fuellergebnis { throw fw::DatabaseError(13, QStringLiteral("disk full")); },
         false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ProgramScope programm;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Projects.rsd"));
        ASSERT_TRUE(Schreibe(path, "the file there before"));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        bool ok = false;
        try {
            ok = DBSchema::DBAnlegen(path, DBSchema::TypLokal, f.fuellen);
        } catch (const fw::DatabaseError&) {
        }
        EXPECT_EQ(ok, f.ersetzt);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Projects.rsd")});
        EXPECT_EQ(Modus(path), 0640u);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll() == "the file there before", !f.ersetzt);
    }
}

TEST(DatabaseFile, ANewFileGetsTheModeOfAFileSQLiteCreates)
{
    ProgramScope programm;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Projects.rsd"));
    const mode_t maske = ::umask(027);
    ASSERT_TRUE(DBSchema::DBAnlegen(path, DBSchema::TypLokal));
    ::umask(maske);
    EXPECT_EQ(Modus(path), 0640u);
}

// File > New without room for the new file (a file size limit): its own
// text, then the cause as the database gives it; nothing is left at the path.
TEST(DatabaseFile, ANewFileWithoutRoomSaysWhy)
{
    ProgramScope programm;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Projects.rsd"));
    {
        testsupport::DateiGrenze grenze(8192);
        EXPECT_FALSE(DBSchema::DBAnlegen(path, DBSchema::TypLokal));
    }
    ASSERT_EQ(programm.Seam().messages.size(), 1);
    const QString& meldung = programm.Seam().messages.first();
    const QString anfang = DBSchema::ResAnlegeFehler() + QStringLiteral("\n\n");
    EXPECT_TRUE(meldung.startsWith(anfang) && meldung.size() > anfang.size()) << meldung.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

// A file that cannot be built or cannot take the place of the old one says
// why, and leaves the path and any file there as they were.
TEST(DatabaseFile, AFileThatCannotBeCreatedLeavesThePathAloneAndSaysWhy)
{
    struct Fall {
        const char* name;
        bool geschuetzteDatei;
        bool fehlenderOrdner;
        QString meldung;
    };
    const Fall faelle[] = {
        {"a protected file", true, false, fw::WithCause(Resourcen::ResSchreibschutztDatei(), fw::SystemWords(EACCES))},
        {"a missing folder", false, true, fw::WithCause(Resourcen::ResSchreibschutztOrdner(), fw::SystemWords(ENOENT))},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // The superuser may write a protected file.
        if (fall.geschuetzteDatei && ::geteuid() == 0)
            continue;
        ProgramScope programm;
        QTemporaryDir dir;
        const QString path = fall.fehlenderOrdner ? dir.filePath(QStringLiteral("no/such/Projects.rsd"))
                                                  : dir.filePath(QStringLiteral("Projects.rsd"));
        if (fall.geschuetzteDatei) {
            ASSERT_TRUE(Schreibe(path, "the user's old database"));
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
        }
        GlobaleDaten::DatenbankPfad = QStringLiteral("/before");
        EXPECT_FALSE(DBSchema::DBAnlegen(path, DBSchema::TypLokal));
        EXPECT_EQ(GlobaleDaten::DatenbankPfad, QStringLiteral("/before"));
        EXPECT_EQ(programm.Seam().messages, QStringList{fall.meldung});
        if (fall.geschuetzteDatei) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("the user's old database"));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList{QStringLiteral("Projects.rsd")});
        }
    }
}

// A file another instance has open (a process of its own) is not replaced
// under it: the user is told, and nothing is built at its place or beside
// it. (Two instances making one new file: InstanceLockTest.)
TEST(DatabaseFile, AFileAnotherInstanceHasOpenIsNotReplaced)
{
    ProgramScope programm;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Projects.rsd"));
    ASSERT_TRUE(Schreibe(path, "the other instance's database"));
    testsupport::Installation andere(testsupport::HaeltDatei(path), [](std::string&) {});
    ASSERT_TRUE(andere.Bereit());
    const QStringList vorher = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);

    // With no database open the program quits after the message.
    EXPECT_THROW(DBSchema::DBAnlegen(path, DBSchema::TypLokal), fw::QuitUnwind);
    EXPECT_EQ(programm.Seam().messages, QStringList{StringUtils::ErsetzeText(Debug::ResDBLocked())});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), vorher);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("the other instance's database"));
}

TEST(DatabaseFile, SaveDialogChoosesTheNewOpenDatabase)
{
    ProgramScope programm;
    QTemporaryDir dir;
    FileTypes::_Initialize(); // done before the application object exists

    programm.Seam().fileAnswers.enqueue(QString()); // cancelled
    EXPECT_FALSE(DBSchema::DBAnlegen(DBSchema::TypLokal));
    EXPECT_EQ(GlobaleDaten::Datenbank, nullptr);

    const QString path = dir.filePath(QStringLiteral("Mine.rsd"));
    programm.Seam().fileAnswers.enqueue(path);
    ASSERT_TRUE(DBSchema::DBAnlegen(DBSchema::TypLokal));
    ASSERT_NE(GlobaleDaten::Datenbank, nullptr);
    EXPECT_EQ(GlobaleDaten::DatenbankPfad, QDir::toNativeSeparators(path));
    EXPECT_EQ(GlobaleDaten::Datenbank->SQLSelect(QStringLiteral("select * from Ersteller")).RecordCount(), 2);
    ASSERT_EQ(programm.Seam().fileFilters.size(), 2);
    ASSERT_FALSE(programm.Seam().fileFilters.last().isEmpty());
    EXPECT_EQ(programm.Seam().fileFilters.last().first().extensions, QStringList{QStringLiteral("rsd")});
    EXPECT_TRUE(programm.Seam().messages.isEmpty());
}

TEST(DatabaseFile, TheSettingsObjectSavesThePreferenceFileWhenItExists)
{
    ProgramScope programm;
    QTemporaryDir dir;
    GlobaleDaten::PrefOrdner = dir.path();
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    const QString pref = dir.filePath(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName()));
    // At start-up of the store edition there is no settings object yet.
    ASSERT_TRUE(DBSchema::DBAnlegen(dir.filePath(QStringLiteral("a.rsd")), DBSchema::TypLokal));
    EXPECT_FALSE(QFile::exists(pref));

    Voreinstellungen vorEin(Voreinstellungen::OhnePrefDatei{});
    GlobaleDaten::VorEin = &vorEin;
    GlobaleDaten::DatenbankPfad = dir.filePath(QStringLiteral("a.rsd"));
    EXPECT_TRUE(DBSchema::DBAnlegen(dir.filePath(QStringLiteral("b.rsd")), DBSchema::TypLokal));
    GlobaleDaten::VorEin = nullptr;
    // Written from the connection globals as they stood before the new path.
    EXPECT_TRUE(QFile::exists(pref));
}

TEST(PrimaryKeys, KeyClauseByDatabaseType)
{
    struct Case {
        qint64 typ;
        const char* columns;
        const char* expected;
    };
    const Case cases[] = {
        {3, "ID", ", PRIMARY KEY (ID)"}, {3, "Feld, Nummer", ", PRIMARY KEY (Feld, Nummer)"},
        {0, "ID", ", PRIMARY KEY (ID)"}, // only 5 is the server form
        {4, "ID", ", PRIMARY KEY (ID)"}, {5, "ID", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DBSchema::AddSQLitePrimary(c.typ, QLatin1String(c.columns)), QLatin1String(c.expected)) << c.typ;
}

TEST(PrimaryKeys, ServerKeyOnlyForTheServerType)
{
    PgTestDatabase pg;
    auto conn = pg.Connect();
    conn->SQLExecute(QStringLiteral("Create Table Ersteller (ID VarChar, Name VarChar)"));
    DBSchema::AddPostgreSQLPrimary(*conn, DBSchema::TypLokal, QStringLiteral("Ersteller"));
    EXPECT_TRUE(conn->PrimaryKey(QStringLiteral("Ersteller")).isEmpty());

    DBSchema::AddPostgreSQLPrimary(*conn, DBSchema::TypServer, QStringLiteral("Ersteller"));
    EXPECT_EQ(conn->PrimaryKey(QStringLiteral("Ersteller")), QStringList{QStringLiteral("id")});
    fw::RowSet c = conn->SQLSelect(QStringLiteral(
        "select conname from pg_constraint where contype = 'p' and connamespace = current_schema()::regnamespace"));
    EXPECT_EQ(c.Text(QStringLiteral("conname")), QStringLiteral("ersteller_pkey"));
}

// -------------------------------------------------------------- the server form, read back from the catalogue

// A statement the database refuses ends the creation with its message and
// the cause; the schema row, written last, is never written.
class RefusedCreation : public ProgrammTest {
protected:
    Datenbank Aufbau() const override { return Datenbank::Leer; }
};

TEST_P(RefusedCreation, ShowsItsMessageAndLogsTheError)
{
    fw::Connection& db = Programm().Db();
    db.SQLExecute(QStringLiteral("Create Table Ersteller (Name VarChar)")); // another program's table
    EXPECT_FALSE(DBSchema::DBAnlegen(db, Programm().Typ()));
    // The program's text, then the cause in the database's words.
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    const QString& meldung = Programm().Seam().messages.first();
    EXPECT_TRUE(meldung.startsWith(DBSchema::ResAnlegeFehler() + QStringLiteral("\n\n"))) << meldung.toStdString();
    EXPECT_TRUE(meldung.contains(QStringLiteral("ersteller"), Qt::CaseInsensitive)) << meldung.toStdString();
    ASSERT_FALSE(Programm().LogLines().isEmpty());
    EXPECT_TRUE(Programm().LogLines().last().contains(QStringLiteral("ersteller"), Qt::CaseInsensitive))
        << Programm().LogLines().last().toStdString();
    EXPECT_FALSE(db.InTransaction());
    QStringList tables = db.TableNames();
    for (QString& t : tables)
        t = t.toLower();
    EXPECT_FALSE(tables.contains(QStringLiteral("voreinstellung")));
    EXPECT_FALSE(tables.contains(QStringLiteral("projekte")));
}

ZOLVO_BEIDE_DATENBANKEN(RefusedCreation);

class NewDatabase : public dbtest::CreatedDatabase {};

TEST_P(NewDatabase, HoldsTheTablesKeysAndIndexes)
{
    QStringList tables = Db().TableNames();
    for (QString& t : tables)
        t = t.toLower();
    tables.sort();
    EXPECT_EQ(tables, (QStringList{"dokumente", "eingearbeitet", "ersteller", "geloescht", "kategorien", "projekte",
                                   "voreinstellung"}));
    for (const DBSchema::Tabelle& t : DBSchema::Tabellen()) {
        QStringList key = Db().PrimaryKey(t.name);
        EXPECT_EQ(key.join(QStringLiteral(", ")).toLower(), t.schluessel.toLower()) << t.name.toStdString();
    }
    if (!IsServer())
        return; // the file form is checked statement by statement above

    QStringList expected;
    for (const DBSchema::Tabelle& t : DBSchema::Tabellen()) {
        expected << t.name.toLower() + QStringLiteral("_pkey");
        for (const QString& index : t.indizes)
            expected << index.section(QLatin1Char(' '), 2, 2).toLower();
    }
    expected.sort();
    fw::RowSet rs = Db().SQLSelect(
        QStringLiteral("select indexname from pg_indexes where schemaname = current_schema() order by indexname"));
    EXPECT_EQ(Ids(rs, "indexname"), expected);
    EXPECT_EQ(expected.size(), 32);

    fw::RowSet keys = Db().SQLSelect(QStringLiteral(
        "select conname from pg_constraint where contype = 'p' and connamespace = current_schema()::regnamespace"));
    EXPECT_EQ(keys.RecordCount(), 7);
    // The column lists of the indexes, as the server shows them.
    fw::RowSet def = Db().SQLSelect(QStringLiteral("select indexdef from pg_indexes where indexname = ?"),
                                    {QStringLiteral("projektekkkkk")});
    EXPECT_TRUE(def.Text(QStringLiteral("indexdef"))
                    .endsWith(QStringLiteral("(kategorie1, kategorie2, kategorie3, kategorie4, kategorie5)")));
}

TEST_P(NewDatabase, HoldsTheInitialRows)
{
    EXPECT_EQ(Count(QStringLiteral("Kategorien")), 426);
    EXPECT_EQ(Count(QStringLiteral("Ersteller")), 2);
    for (const char* empty : {"Dokumente", "Eingearbeitet", "Geloescht", "Projekte"})
        EXPECT_EQ(Count(QLatin1String(empty)), 0) << empty;

    fw::RowSet perLevel =
        Db().SQLSelect(QStringLiteral("select Ebene, count(*) as n from Kategorien group by Ebene order by Ebene"));
    QList<qint64> counts;
    for (; !perLevel.IsEOF(); perLevel.MoveNext())
        counts << perLevel.Integer(QStringLiteral("n"));
    EXPECT_EQ(counts, (QList<qint64>{2, 8, 32, 128, 256}));

    // The rows took consecutive record IDs in writing order: categories depth
    // first, then the two creators. (A local file counts up from the counter,
    // 0 here; a server seeds it from the clock first.)
    fw::RowSet all = Db().SQLSelect(QStringLiteral("select * from Kategorien order by ID"));
    ASSERT_EQ(all.RecordCount(), 426);
    const qint64 first = all.Integer(QStringLiteral("ID"));
    if (!IsServer()) {
        EXPECT_EQ(first, 1);
    }
    struct Row {
        int written;
        const char *nummer, *mother, *wert;
        int ebene;
    };
    const Row rows[] = {
        {1, "10000", "Top", "Program 1", 1},   {2, "11000", "10000", "1", 2},
        {3, "11100", "11000", "0", 3},         {4, "11110", "11100", "0", 4},
        {5, "11111", "11110", "German", 5},    {6, "11112", "11110", "English", 5},
        {7, "11120", "11100", "1", 4},         {8, "11121", "11120", "German", 5},
        {214, "20000", "Top", "Program 2", 1}, {426, "24442", "24440", "English", 5},
    };
    for (const Row& r : rows) {
        fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Kategorien where ID = ?"),
                                       {QString::number(first + r.written - 1)});
        ASSERT_EQ(rs.RecordCount(), 1) << r.written;
        EXPECT_EQ(rs.Text(QStringLiteral("Nummer")), QLatin1String(r.nummer)) << r.written;
        EXPECT_EQ(rs.Text(QStringLiteral("MotherNummer")), QLatin1String(r.mother)) << r.written;
        EXPECT_EQ(rs.Text(QStringLiteral("Wert")), QLatin1String(r.wert)) << r.written;
        EXPECT_EQ(rs.Integer(QStringLiteral("Ebene")), r.ebene) << r.written;
    }
    fw::RowSet creators = Db().SQLSelect(QStringLiteral("select * from Ersteller order by ID"));
    EXPECT_EQ(Ids(creators), (QStringList{QString::number(first + 426), QString::number(first + 427)}));
    EXPECT_EQ(Ids(creators, "Name"), (QStringList{"New 1", "New 2"}));

    for (const char* table : {"Kategorien", "Ersteller"}) {
        fw::RowSet rs = Db().SQLSelect(QStringLiteral("select count(*) as n from ") + QLatin1String(table) +
                                       QStringLiteral(" where Eingearbeitet is not null or Geaendert is null"));
        EXPECT_EQ(rs.Integer(QStringLiteral("n")), 0) << table;
    }
    // The schema row, and the record ID counter at the last ID written: a
    // server reloads it before its next ID, which then follows the rows.
    fw::RowSet settings = Db().SQLSelect(QStringLiteral("select * from Voreinstellung order by Feld"));
    QStringList zeilen;
    for (settings.MoveFirst(); !settings.IsEOF(); settings.MoveNext())
        zeilen << settings.Text(QStringLiteral("Feld")) + "|" + settings.Text(QStringLiteral("Nummer")) + "|" +
                      settings.Text(QStringLiteral("Wert"));
    EXPECT_EQ(zeilen, (QStringList{"LastUniqueID|1|" + QString::number(first + 427), "Schema|1|10"}));
    EXPECT_TRUE(Seam().messages.isEmpty());
}

TEST_P(NewDatabase, TranslatedLevelListsShapeTheTree)
{
    ASSERT_TRUE(testsupport::LadeUebersetzung(
        "app.KategorieLevel1\tA\napp.KategorieLevel2\tx;y\napp.KategorieLevel3\t1\n"
        "app.KategorieLevel4\t1\napp.KategorieLevel5\t p ;q\nResourcen.ResNeuEintrag\tNeu\n"));
    Db().SQLExecute(QStringLiteral("Delete From Kategorien"));
    Db().SQLExecute(QStringLiteral("Delete From Ersteller"));
    DBVorgabe::VorgabeInit(Db());
    fw::ClearTranslations();

    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from Kategorien order by Nummer"));
    EXPECT_EQ(Ids(rs, "Nummer"), (QStringList{"10000", "11000", "11100", "11110", "11111", "11112", "12000", "12100",
                                              "12110", "12111", "12112"}));
    // Entries stand as they are between the separators.
    EXPECT_EQ(Ids(rs, "Wert"), (QStringList{"A", "x", "1", "1", " p ", "q", "y", "1", "1", " p ", "q"}));
    EXPECT_EQ(Ids(Db().SQLSelect(QStringLiteral("select * from Ersteller order by Name")), "Name"),
              (QStringList{"Neu 1", "Neu 2"}));
}

ZOLVO_BEIDE_DATENBANKEN(NewDatabase);

} // namespace
