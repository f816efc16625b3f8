// The opening of a local database file at start, case by case: which files
// are opened (and upgraded), which are refused with which text, and that a
// refused file is left byte for byte as it was.

#include "support/OeffnenFixture.h"

#include "db/DBAktualisieren.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/files/SystemCause.h"
#include "support/Installationen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>
#include <optional>
#include <stdexcept>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace oeffnentest;

namespace {

using OeffneDBFaelle = OeffnenTest;

// Builds a new database, or the schema 9 form when asked, then replaces its schema rows with the
// given values. An empty list leaves no schema row, and two values leave two rows. The path is
// returned so a case can hand it straight on.
QString MitSchema(const QString& pfad, const QStringList& werte, bool alteForm = false)
{
    if (alteForm)
        Schema9Datei(pfad);
    else
        NeueDatenbank(pfad);
    fw::SQLiteConnection conn(pfad);
    EXPECT_TRUE(conn.Connect());
    SetzeSchemaZeilen(conn, werte);
    return pfad;
}

// A file with a hot journal: a transaction that had already written pages
// into the file when its program ended. Only the journal can undo them.
QString MitHeissemJournal(const QString& ordner, int& zeilenVorher)
{
    const QString quelle = ordner + QStringLiteral("/Quelle.rsd");
    const QString pfad = ordner + QStringLiteral("/Projects.rsd");
    NeueDatenbank(quelle);
    {
        fw::SQLiteConnection conn(quelle);
        EXPECT_TRUE(conn.Connect());
        zeilenVorher = Anzahl(conn, QStringLiteral("Projekte"));
        const QByteArray vorher = Bytes(quelle);
        // A cache of five pages cannot hold 400 rows of 200 characters, so SQLite spills
        // uncommitted pages into the file before any commit; without that the copy would equal the
        // committed file and the check below would fail.
        conn.SQLExecute(QStringLiteral("PRAGMA cache_size = 5"));
        // The transaction is never committed; only the copies taken inside it matter.
        conn.Begin();
        for (int i = 0; i < 400; ++i)
            conn.SQLExecute(QStringLiteral("insert into Projekte (ID, Titel) values (?, ?)"),
                            {QStringLiteral("H%1").arg(i), QString(200, QLatin1Char('x'))});
        // The program "ends" here: the file and its journal as they are now.
        EXPECT_TRUE(QFile::copy(quelle, pfad));
        // The journal holds the pages as they were before the transaction, the only way back to
        // the committed rows.
        EXPECT_TRUE(QFile::copy(quelle + QStringLiteral("-journal"), pfad + QStringLiteral("-journal")));
        EXPECT_NE(Bytes(pfad), vorher) << "the uncommitted pages must have reached the file";
    }
    // Old enough for the plain age rule to throw the journal away.
    SetzeZeit(pfad + QStringLiteral("-journal"), QDateTime::currentDateTime().addSecs(-3600));
    // The database keeps the current time, so its journal is an hour older than the file.
    SetzeZeit(pfad, QDateTime::currentDateTime());
    return pfad;
}

// Each case starts from an emptied folder and reset globals, builds its file, points the
// preferences at it and opens it. A refused file must come back unchanged, with one message, no
// journal and no connection. An opened file must stand at schema 10 with the program's version.
TEST_F(OeffneDBFaelle, EachFileIsOpenedOrRefusedAndARefusedFileStaysAsItWas)
{
    using Text = QString (*)();
    const QDateTime jetzt = QDateTime::currentDateTime();
    // Dates in yyMMdd form, for file names shaped like a backup of today or of yesterday, e.g.
    // Projects-<today>1200.rsd.
    const QString heute = jetzt.toString(QStringLiteral("yyMMdd"));
    const QString gestern = jetzt.addDays(-1).toString(QStringLiteral("yyMMdd"));
    int zeilenVorHeissemJournal = 0;

    struct Fall {
        const char* name;
        std::function<QString()> datei;
        Text ablehnung; // nullptr: the file is opened
        // Further checks run on the connection of a file that was opened.
        std::function<void(fw::Connection&)> danach = nullptr;
        bool schreibschutz = false;
        bool gesperrt = false;
    };
    // Filled by the schema 9 case's file builder, which runs before that case's check reads it.
    std::optional<QStringList> inhalt9;
    const std::vector<Fall> faelle = {
        {"fresh file", [&] { return NeueDatenbank(Pfad("Projects.rsd")); }, nullptr},
        {"schema 9",
         [&] {
             const QString p = Schema9Datei(Pfad("Projects.rsd"));
             fw::SQLiteConnection c(p);
             EXPECT_TRUE(c.Connect());
             inhalt9 = Inhalt(c);
             return p;
         },
         nullptr,
         [&](fw::Connection& c) {
             // The upgrade writes schema 10. With every Voreinstellung row starting with S or V
             // dropped on both sides, all other contents must equal those before the upgrade.
             EXPECT_EQ(Inhalt(c).filter(QStringLiteral("Voreinstellung:Schema")),
                       QStringList{QStringLiteral("Voreinstellung:Schema|1|10")});
             QStringList ohneZeilen = Inhalt(c), vorher = *inhalt9;
             for (QStringList* l : {&ohneZeilen, &vorher})
                 l->removeIf([](const QString& z) {
                     return z.startsWith(QStringLiteral("Voreinstellung:S")) ||
                            z.startsWith(QStringLiteral("Voreinstellung:V"));
                 });
             EXPECT_EQ(ohneZeilen, vorher);
         }},
        {"schema 10", [&] { return MitSchema(Pfad("Projects.rsd"), {QStringLiteral("10")}); }, nullptr},
        {"schema 10.7", [&] { return MitSchema(Pfad("Projects.rsd"), {QStringLiteral("10.7")}); }, nullptr,
         [](fw::Connection& c) { EXPECT_EQ(Wert(c, QStringLiteral("Schema")), QStringLiteral("10.7")); }},
        {"schema 11", [&] { return MitSchema(Pfad("Projects.rsd"), {QStringLiteral("11")}); },
         &DBAktualisieren::ResFehlerNeuer},
        {"schema 8", [&] { return MitSchema(Pfad("Projects.rsd"), {QStringLiteral("8")}); },
         &DBAktualisieren::ResKeinUpdate},
        {"schema abc", [&] { return MitSchema(Pfad("Projects.rsd"), {QStringLiteral("abc")}); },
         &DBAktualisieren::ResKeinUpdate},
        {"no schema row", [&] { return MitSchema(Pfad("Projects.rsd"), {}); }, &DBAktualisieren::ResKeinUpdate},
        {"two schema rows",
         [&] {
             return MitSchema(Pfad("Projects.rsd"), {QStringLiteral("10"), QStringLiteral("10")}, true);
         },
         &DBAktualisieren::ResKeinUpdate},
        {"schema 9 with a doubled ID",
         [&] {
             const QString p = Schema9Datei(Pfad("Projects.rsd"));
             fw::SQLiteConnection c(p);
             EXPECT_TRUE(c.Connect());
             // A second row with the ID P1 makes the upgrade fail, which refuses the file with
             // ResFehlerUpdateDB.
             c.SQLExecute(QStringLiteral("insert into Projekte (ID, Titel) values ('P1', 'zweimal')"));
             return p;
         },
         &DBAktualisieren::ResFehlerUpdateDB},
        {"schema 9 named as today's backup",
         [&] {
             const QString p =
                 Schema9Datei(Pfad(QStringLiteral("Projects-%1%2.rsd").arg(heute, QStringLiteral("1200"))));
             SetzeZeit(p, jetzt);
             return p;
         },
         &DBAktualisieren::ResBackupAusgewählt},
        {"schema 11 named as today's backup",
         [&] {
             // A newer schema is refused as newer even under a backup's name.
             const QString p = MitSchema(Pfad(QStringLiteral("Projects-%1.rsd").arg(heute)), {QStringLiteral("11")});
             SetzeZeit(p, jetzt);
             return p;
         },
         &DBAktualisieren::ResFehlerNeuer},
        {"named as yesterday's backup",
         [&] {
             // A new file named with yesterday's date is opened like any other.
             const QString p =
                 NeueDatenbank(Pfad(QStringLiteral("Projects-%1%2.rsd").arg(gestern, QStringLiteral("1200"))));
             SetzeZeit(p, jetzt);
             return p;
         },
         nullptr},
        {"write-protected schema 9", [&] { return Schema9Datei(Pfad("Projects.rsd")); },
         &DBAktualisieren::ResSchreibGeschuetzt, nullptr, true},
        {"locked", [&] { return NeueDatenbank(Pfad("Projects.rsd")); }, &DBAktualisieren::ResSchreibGesperrt, nullptr,
         false, true},
        {"write-protected and locked", [&] { return NeueDatenbank(Pfad("Projects.rsd")); },
         &DBAktualisieren::ResSchreibGeschuetzt, nullptr, true, true},
        {"hot journal", [&] { return MitHeissemJournal(dir_.path(), zeilenVorHeissemJournal); }, nullptr,
         [&](fw::Connection& c) {
             EXPECT_EQ(Anzahl(c, QStringLiteral("Projekte")), zeilenVorHeissemJournal);
             fw::RowSet rs = c.SQLSelect(QStringLiteral("PRAGMA integrity_check"));
             EXPECT_EQ(rs.Value(0).toString(), QStringLiteral("ok"));
         }},
    };

    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Rights are restored first so that a write-protected file from the previous case can be
        // removed.
        for (const QFileInfo& f : QDir(dir_.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile::setPermissions(f.filePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::remove(f.filePath());
        }
        // Globals and collected messages are cleared so a case sees only what its own opening
        // caused.
        GlobaleZuruecksetzen();
        seam_.messages.clear();

        const QString datei = fall.datei();
        if (fall.schreibschutz) {
            // Readable by owner and group, writable by no one.
            ASSERT_TRUE(QFile::setPermissions(datei, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        }
        std::optional<Unveraenderlich> sperre;
        if (fall.gesperrt) {
            // The attribute stays set while the optional lives; where the file system refuses it,
            // the case is skipped with a note instead of failing.
            sperre.emplace(datei);
            if (!sperre->Gesetzt()) {
                std::cout << "[ note ] " << fall.name << ": the immutable attribute cannot be set here\n";
                continue;
            }
        }
        SchreibePref(3, datei);
        // Both files are read before the opening so a refusal can be shown to have changed
        // neither.
        const QByteArray vorher = Bytes(datei);
        const QByteArray prefVorher = Bytes(PrefPfad());

        // True means the file was refused.
        const bool abgelehnt = Oeffne();

        if (fall.ablehnung) {
            EXPECT_TRUE(abgelehnt);
            EXPECT_TRUE(GlobaleDaten::ForceQuit);
            // The write protections name the file.
            const QString name = fall.schreibschutz || fall.gesperrt
                                     ? QDir::toNativeSeparators(QFileInfo(datei).absoluteFilePath())
                                     : QString();
            // Exactly one message: the refusal text, with the file's native absolute path as its
            // cause only for the two write protections, an empty one otherwise.
            EXPECT_EQ(seam_.messages, QStringList{fw::WithCause(StringUtils::ErsetzeText(fall.ablehnung()), name)});
            EXPECT_TRUE(Bytes(datei) == vorher) << "a refused file was changed";
            EXPECT_FALSE(QFileInfo::exists(datei + QStringLiteral("-journal")));
            EXPECT_FALSE(GlobaleDaten::Datenbank) << "a refused file was connected";
            EXPECT_EQ(Bytes(PrefPfad()), prefVorher);
            continue;
        }
        EXPECT_FALSE(abgelehnt);
        EXPECT_FALSE(GlobaleDaten::ForceQuit);
        EXPECT_TRUE(seam_.messages.isEmpty()) << seam_.messages.join(u'/').toStdString();
        // Stops this case here, since the checks below need a live connection.
        ASSERT_TRUE(GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected());
        fw::Connection& c = *GlobaleDaten::Datenbank;
        EXPECT_EQ(DBAktualisieren::GetDBSchema(c), 10);
        EXPECT_EQ(Wert(c, QStringLiteral("Version")), StringUtils::GetProgVersion());
        EXPECT_EQ(GlobaleDaten::DatenbankPfad, QDir::toNativeSeparators(QFileInfo(datei).absoluteFilePath()));
        if (fall.danach)
            fall.danach(c);
        // Drops the connection so the next case starts with none and its files can be removed.
        GlobaleDaten::Datenbank.reset();
    }
}

// A database in a folder the user cannot write, where SQLite cannot make
// its journal, is refused at start with a message that names the folder,
// and is left as it was. Run as a user who may write the file but not the
// folder: the superuser may write every folder.
TEST_F(OeffneDBFaelle, ADatabaseInAFolderTheUserCannotWriteIsRefusedNamingTheFolder)
{
    const QString ordner = Pfad(QStringLiteral("Nur lesen"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    const QString datei = NeueDatenbank(ordner + QStringLiteral("/Projects.rsd"));
    SchreibePref(3, datei);
    const QByteArray vorher = Bytes(datei);
    const QByteArray o = QFile::encodeName(ordner);
    // The step passed in sets up the rights just before the opening; the lines returned are
    // compared with the expected quit and message.
    const std::string zeilen = OeffneAnderswo([&] {
        // As superuser, the folder, the file and the preferences are handed to uid 65534, the test
        // folder is made passable, and supplementary groups, then the group, then the user are
        // dropped. setgid must come before setuid, which gives up the right to change the group.
        if (::geteuid() == 0) {
            constexpr uid_t Niemand = 65534;
            for (const QString& pfad : {ordner, datei, PrefPfad()}) {
                if (::chown(QFile::encodeName(pfad).constData(), Niemand, Niemand) != 0)
                    throw std::runtime_error("chown");
            }
            if (::chmod(QFile::encodeName(dir_.path()).constData(), 0755) != 0 || ::setgroups(0, nullptr) != 0 ||
                ::setgid(Niemand) != 0 || ::setuid(Niemand) != 0)
                throw std::runtime_error("another user");
        }
        // 0555 leaves the folder readable and enterable but not writable, so SQLite cannot create
        // a journal beside the file.
        if (::chmod(o.constData(), 0555) != 0)
            throw std::runtime_error("chmod");
    });
    ::chmod(o.constData(), 0755);
    // The expected text names the folder in native form and gives the system's words for EACCES as
    // the cause.
    const QString meldung = fw::WithCause(
        StringUtils::ErsetzeText(DBAktualisieren::ResOrdnerSchreibgeschuetzt(), QDir::toNativeSeparators(ordner)),
        fw::SystemWords(EACCES));
    EXPECT_EQ(QString::fromStdString(zeilen), QStringLiteral("quit\n") + meldung + QStringLiteral("\n"));
    EXPECT_EQ(Bytes(datei), vorher);
    // The refused opening left no journal behind, as the folder could not hold one.
    EXPECT_FALSE(QFileInfo::exists(datei + QStringLiteral("-journal")));
}

} // namespace
