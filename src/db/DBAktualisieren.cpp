#include "db/DBAktualisieren.h"

#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "db/HilfsroutinenWartung.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "foundation/WertText.h"
#include "platform/application/Quit.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/InstanceLock.h"
#include "platform/files/SystemCause.h"
#include "platform/text/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <algorithm>
#include <optional>
#include <vector>

namespace DBAktualisieren {

namespace {

constexpr int SchemaVorher = 9;

// Set while an ...OhneBeenden form runs: a refusal then unwinds to it.
int g_ohneBeenden = 0;
struct Ablehnung {};

class OhneBeenden {
public:
    OhneBeenden() { ++g_ohneBeenden; }
    ~OhneBeenden() { --g_ohneBeenden; }
    OhneBeenden(const OhneBeenden&) = delete;
    OhneBeenden& operator=(const OhneBeenden&) = delete;
};

bool InGruppe(gid_t gid)
{
    if (getegid() == gid)
        return true;
    const int anzahl = getgroups(0, nullptr);
    if (anzahl <= 0)
        return false;
    std::vector<gid_t> gruppen(size_t(anzahl), 0);
    const int n = getgroups(anzahl, gruppen.data());
    for (int i = 0; i < n; ++i) {
        if (gruppen[size_t(i)] == gid)
            return true;
    }
    return false;
}

// How one table of a schema-9 database is moved aside, rebuilt and refilled.
struct Umbau {
    const char* tabelle;
    std::vector<const char*> indexLoeschen;
    const char* kopieren;
};

const std::vector<Umbau>& Umbauten()
{
    static const std::vector<Umbau> umbauten = {
        {"Kategorien",
         {"Drop Index if exists KategorienEMW", "Drop Index if exists KategorienEW",
          "Drop Index if exists KategorienNI", "Drop Index if exists KategorienM", "Drop Index if exists KategorienMW",
          "Drop Index if exists KategorienG", "Drop Index if exists KategorienE "},
         "INSERT INTO Kategorien SELECT ID, Nummer, MotherNummer, Ebene, Eingearbeitet, Geaendert, Wert FROM "
         "KategorienAlt"},
        {"Dokumente",
         {"Drop Index if exists DokumenteID", "Drop Index if exists DokumenteI", "Drop Index if exists DokumenteMD",
          "Drop Index if exists DokumenteM"},
         "INSERT INTO Dokumente SELECT ID, Art, MotherID, Titel, URL, DateiPfadAbs, DateiPfadShell, Textfeld, "
         "TextStyled FROM DokumenteAlt"},
        {"Eingearbeitet",
         {"Drop Index if exists EingearbeitetID", "Drop Index if exists EingearbeitetDi",
          "Drop Index if exists EingearbeitetDm"},
         "INSERT INTO Eingearbeitet SELECT ID, Datei, Datum FROM EingearbeitetAlt"},
        {"Ersteller",
         {"Drop Index if exists ErstellerID", "Drop Index if exists ErstellerN", "Drop Index if exists ErstellerG",
          "Drop Index if exists ErstellerE"},
         "INSERT INTO Ersteller SELECT ID, Eingearbeitet, Geaendert, Name FROM ErstellerAlt"},
        {"Geloescht",
         {"Drop Index if exists GeloeschtID", "Drop Index if exists GeloeschtD"},
         "INSERT INTO Geloescht SELECT ID, LoeschDatum, LoeschID, LoeschTabelle FROM GeloeschtAlt"},
        {"Projekte",
         {"Drop Index if exists ProjekteI ", "Drop Index if exists ProjekteKKKKK ", "Drop Index if exists ProjekteG",
          "Drop Index if exists ProjekteE"},
         "INSERT INTO Projekte SELECT ID, Art, Eingearbeitet, Ersteller, Erstellt, Implementiert, Dokumentiert, "
         "Freigegeben, Geaendert, Getestet, Kategorie1, Kategorie2, Kategorie3, Kategorie4, Kategorie5, Textfeld, "
         "TextStyled, Titel FROM ProjekteAlt"},
    };
    return umbauten;
}

// Any constant shared by all installations: the key of the upgrade's lock.
constexpr qint64 AktualisierungSperre = 0x5A6F6C766F5550LL; // "ZolvoUP"

// Whether a server table carries the key constraint "<table>_pKey" (folded to
// lower case by the server, as unquoted names are). Every name but the
// table's is the catalog's: the database's owner may have put functions,
// operators or tables of the same names earlier in the search path.
bool HatPostgreSQLPrimary(fw::Connection& conn, const QString& tabelle)
{
    fw::RowSet rs = conn.SQLSelect(
        QStringLiteral("select pg_catalog.count(*) as Anzahl from pg_catalog.pg_constraint c join pg_catalog.pg_class "
                       "t on t.oid OPERATOR(pg_catalog.=) c.conrelid where c.contype OPERATOR(pg_catalog.=) 'p' and "
                       "c.conname OPERATOR(pg_catalog.=) pg_catalog.lower(?) and t.relname OPERATOR(pg_catalog.=) "
                       "pg_catalog.lower(?) and pg_catalog.pg_table_is_visible(t.oid)"),
        {tabelle + QStringLiteral("_pKey"), tabelle});
    return rs.RecordCount() == 1 && rs.Integer(QStringLiteral("Anzahl")) > 0;
}

} // namespace

// ---------------------------------------------------------------- texts

ZOLVO_TEXT(DBAktualisieren, ResSchreibGeschuetzt,
           "The database is write protected.\r\r^P cannot use it therefore. Please remove the write protection and "
           "start ^P again.")

ZOLVO_TEXT(
    DBAktualisieren, ResSchreibGesperrt,
    "The database is locked.\r\r^P cannot use it therefore. Please remove the write protection and start ^P again.")

ZOLVO_TEXT(DBAktualisieren, ResFehlerNeuer,
           "Die Datenbank wurde zuletzt mit einer neueren Version von ^P benutzt.\r\rSie kann mit dieser Version nicht "
           "bearbeitet werden. ^P wird deshalb sofort beendet.")

ZOLVO_TEXT(DBAktualisieren, ResBackupAusgewählt,
           "You selected a backup file of ^P.\r\rPlease select a valid database file or remove the date (Format: "
           "-YYMMDDHHMM) from the file.")

ZOLVO_TEXT(DBAktualisieren, ResKeinUpdate,
           "Die Version der Datenbank wird nicht mehr direkt unterstützt.\n\nUm diese Datenbankdatei auf die aktuelle "
           "Version zu migrieren müssen Sie die Version 5 von ^P von unserer Homepage laden. Bitte entpacken und "
           "starten sie diese einmal. Nach dem Beenden können Sie die diese Version wieder starten. Die letzten "
           "Updates werden danach wieder automatisch durchgeführt.")

ZOLVO_TEXT(DBAktualisieren, ResSchreibGeschuetztOhneEnde,
           "The database is write protected.\r\r^P cannot use it therefore. Please remove the write protection and "
           "open it again.")

ZOLVO_TEXT(DBAktualisieren, ResSchreibGesperrtOhneEnde,
           "The database is locked.\r\r^P cannot use it therefore. Please remove the write protection and open it "
           "again.")

ZOLVO_TEXT(DBAktualisieren, ResFehlerNeuerOhneEnde,
           "Die Datenbank wurde zuletzt mit einer neueren Version von ^P benutzt.\r\rSie kann mit dieser Version "
           "nicht bearbeitet werden.")

ZOLVO_TEXT(DBAktualisieren, ResFehlerUpdateDB,
           "Error while updating the database file\n\nAn error occurred while updating the database file. Please "
           "contact Kestrane GbR to correct the problem.")

ZOLVO_TEXT(DBAktualisieren, ResAktualisierungDauert,
           "Another installation of ^P is updating the database and has not finished within ^1 seconds.\r\r^P "
           "cannot use the database before the update is done and will quit now. Please start ^P again later.")

ZOLVO_TEXT(DBAktualisieren, ResAktualisierungDauertOhneEnde,
           "Another installation of ^P is updating the database and has not finished within ^1 seconds.\r\r^P "
           "cannot use the database before the update is done. Please open it again later.")

ZOLVO_TEXT(DBAktualisieren, ResOrdnerSchreibgeschuetzt,
           "The folder ^1 is write protected.\r\r^P keeps the journal of the database in it and cannot use the "
           "database therefore. Please remove the write protection and start ^P again.")

ZOLVO_TEXT(DBAktualisieren, ResOrdnerSchreibgeschuetztOhneEnde,
           "The folder ^1 is write protected.\r\r^P keeps the journal of the database in it and cannot use the "
           "database therefore. Please remove the write protection and open it again.")

ZOLVO_TEXT(DBAktualisieren, ResKeineSperre,
           "The database ^1 cannot be locked against a second instance of ^P.\r\r^P cannot use it therefore and "
           "will quit now.")

ZOLVO_TEXT(DBAktualisieren, ResKeineSperreOhneEnde,
           "The database ^1 cannot be locked against a second instance of ^P.\r\r^P cannot use it therefore.")

ZOLVO_TEXT(DBAktualisieren, ResAnderesProgramm,
           "The database ^1 cannot be used: another program (process ^2) holds the file.\r\r^P will quit now. "
           "Please start it again once that program has let go of the file.")

ZOLVO_TEXT(DBAktualisieren, ResAnderesProgrammOhneEnde,
           "The database ^1 cannot be used: another program (process ^2) holds the file.\r\rPlease open it again "
           "once that program has let go of the file.")

namespace {

// A refusal's two texts: at start, where the program ends, and in a command
// of the File menu, where it goes on with the database it has open.
struct Ablehnungstext {
    QString text;
    QString textOhneEnde;
};

QString Name(const QString& pfad)
{
    return QDir::toNativeSeparators(QFileInfo(pfad).absoluteFilePath());
}

// Why the file cannot be written, with its name or its folder's; nothing
// when it can. SQLite writes its journal beside the file the name leads to.
std::optional<Ablehnungstext> Schreibschutz(const QString& datei)
{
    if (DateiSchreibgeschuetzt(datei))
        return Ablehnungstext{fw::WithCause(StringUtils::ErsetzeText(ResSchreibGeschuetzt()), Name(datei)),
                              fw::WithCause(StringUtils::ErsetzeText(ResSchreibGeschuetztOhneEnde()), Name(datei))};
    if (DateiGesperrt(datei))
        return Ablehnungstext{fw::WithCause(StringUtils::ErsetzeText(ResSchreibGesperrt()), Name(datei)),
                              fw::WithCause(StringUtils::ErsetzeText(ResSchreibGesperrtOhneEnde()), Name(datei))};
    const QString ordner = QFileInfo(fw::ResolvedPath(datei)).absolutePath();
    if (access(QFile::encodeName(ordner).constData(), W_OK) != 0) {
        const QString cause = fw::SystemWords(errno);
        return Ablehnungstext{
            fw::WithCause(StringUtils::ErsetzeText(ResOrdnerSchreibgeschuetzt(), Name(ordner)), cause),
            fw::WithCause(StringUtils::ErsetzeText(ResOrdnerSchreibgeschuetztOhneEnde(), Name(ordner)), cause)};
    }
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------- refusal

void Ablehnen(const QString& text, const QString& textOhneEnde)
{
    if (g_ohneBeenden > 0) {
        fw::Seam().MessageBox(textOhneEnde.isEmpty() ? text : textOhneEnde);
        throw Ablehnung{};
    }
    fw::Seam().MessageBox(text);
    GlobaleDaten::ForceQuit = true;
    fw::Quit(true);
    // A forced quit always unwinds; this keeps the promise if it ever did not.
    throw fw::QuitUnwind{};
}

std::shared_ptr<fw::InstanceLock> SperreDatei(const QString& datei)
{
    const fw::InstanceLock::Attempt versuch = fw::InstanceLock::Take(datei);
    if (versuch.lock)
        return versuch.lock;
    const bool offen = GlobaleDaten::Datenbank && GlobaleDaten::Datenbank->IsConnected() && GlobaleDaten::VorEin;
    if (versuch.heldElsewhere && versuch.holder > 0) {
        // No instance of the program: another program (a backup or sync
        // tool) locks the whole file. The user is sent to that program, not
        // to a second instance that does not exist.
        const QString prozess = QString::number(versuch.holder);
        Debug::SchreibeDebug(QStringLiteral("The database file is locked by process ") + prozess);
        if (!offen)
            Ablehnen(StringUtils::ErsetzeText(ResAnderesProgramm(), Name(datei), prozess));
        fw::Seam().MessageBox(StringUtils::ErsetzeText(ResAnderesProgrammOhneEnde(), Name(datei), prozess));
        return nullptr;
    }
    if (versuch.heldElsewhere) {
        Debug::SchreibeDebug(QStringLiteral("The database file is open in another instance"));
        const QString text = StringUtils::ErsetzeText(Debug::ResDBLocked());
        if (!offen)
            Ablehnen(text);
        // The message announces the end: the open database is closed down
        // the normal way.
        fw::Seam().MessageBox(text);
        fw::Quit(false);
        return nullptr;
    }
    // A lock that cannot be asked is no lock: the file is not opened. A file
    // that cannot be written is named as such, whatever else failed.
    const QString ursache = fw::SystemWords(versuch.error);
    Debug::SchreibeDebug(QStringLiteral("The database file cannot be locked: ") + ursache);
    const Ablehnungstext ablehnung = Schreibschutz(datei).value_or(
        Ablehnungstext{fw::WithCause(StringUtils::ErsetzeText(ResKeineSperre(), Name(datei)), ursache),
                       fw::WithCause(StringUtils::ErsetzeText(ResKeineSperreOhneEnde(), Name(datei)), ursache)});
    if (!offen)
        Ablehnen(ablehnung.text);
    fw::Seam().MessageBox(ablehnung.textOhneEnde);
    return nullptr;
}

void UpdateFehler(const fw::DatabaseError& fehler)
{
    // The connection has rolled the whole transaction back already. A full
    // disk is no fault to report to the maker: the message says so.
    Debug::DBErrorDebug(fehler);
    Ablehnen(fw::WithCause(ResFehlerUpdateDB(), fw::NoRoomCause(fehler)));
}

// ---------------------------------------------------------------- file properties

bool DateiSchreibgeschuetzt(const QString& datei)
{
    struct stat st {};
    const QByteArray pfad = QFile::encodeName(datei);
    if (stat(pfad.constData(), &st) != 0)
        return false; // a missing file is the connection's business
    const uid_t uid = geteuid();
    mode_t bits = S_IWOTH;
    if (st.st_uid == uid)
        bits = S_IWUSR;
    else if (uid == 0)
        bits = S_IWUSR | S_IWGRP | S_IWOTH;
    else if (InGruppe(st.st_gid))
        bits = S_IWGRP;
    if ((st.st_mode & bits) == 0)
        return true;
    // A read-only file system or an access list; the immutable attribute
    // (EPERM) is the locked case.
    return access(pfad.constData(), W_OK) != 0 && errno != EPERM;
}

bool DateiGesperrt(const QString& datei)
{
#ifdef __linux__
    const int fd = open(QFile::encodeName(datei).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    const bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    close(fd);
    return ok && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
#else
    Q_UNUSED(datei);
    return false;
#endif
}

// ---------------------------------------------------------------- checks

namespace {

// SQLite's quick check of every page. The opening reads only the pages it
// needs; before it writes into a file, the file must be whole, or the write
// could spread the damage.
bool Unversehrt(fw::Connection& conn)
{
    fw::RowSet rs = conn.SQLSelect(QStringLiteral("PRAGMA quick_check"));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        if (rs.Value(0).toString().compare(QStringLiteral("ok"), Qt::CaseInsensitive) != 0)
            return false;
    }
    return rs.RecordCount() > 0;
}

enum class Befund { Oeffnen, Nichts, Beschaedigt };

// A file in write-ahead-log mode becomes the program's kind of file again,
// with a rollback journal: a database import of an earlier build took the
// mode of its source, and a file in that mode keeps its log and index beside
// it, which a database in a folder that several machines share must not
// have. Another program that still has the file open keeps it so for now;
// the next opening tries again.
void ZurueckZumJournal(fw::Connection& conn)
{
    const QString modus = conn.SQLSelect(QStringLiteral("PRAGMA journal_mode")).Value(0).toString();
    if (modus.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return;
    try {
        conn.SQLSelect(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (const fw::DatabaseError& fehler) {
        if (!fehler.IsBusy())
            throw;
        Debug::SchreibeDebug(QStringLiteral("The database stays in write-ahead-log mode while another program "
                                            "has it open"));
    }
}

Befund PruefeDatei(const QString& datei)
{
    const QString version = StringUtils::GetProgVersion();
    bool aktualisieren = false;
    // Everything that refuses the file runs before anything writes to it: a
    // backup copy or a newer program's database stays exactly as it was.
    {
        fw::SQLiteConnection pruefung(datei);
        if (!pruefung.Connect())
            return fw::DatabaseError::IsDamageCode(pruefung.ErrorCode()) ? Befund::Beschaedigt : Befund::Nichts;
        if (!IstProgrammDatenbank(pruefung))
            return Befund::Nichts;
        const int schema = GetDBSchema(pruefung);
        TesteNeuer(schema);
        TesteBackup(datei);
        // A plain opening of a current file writes nothing (and so waits for
        // no disk sync).
        aktualisieren = schema <= SchemaVorher || GetDBVersion(pruefung) != version;
        if (aktualisieren && !Unversehrt(pruefung))
            return Befund::Beschaedigt;
        ZurueckZumJournal(pruefung);
    }
    if (!aktualisieren)
        return Befund::Oeffnen;

    AktualisiereDB(datei);

    fw::SQLiteConnection conn(datei);
    if (!conn.Connect())
        return Befund::Nichts;
    if (GetDBVersion(conn) != version) {
        fw::Transaction transaktion(conn);
        SetDBVersion(conn, version);
        transaktion.Commit();
    }
    return Befund::Oeffnen;
}

} // namespace

bool Versionspruefung(const QString& datei, Schaden schaden)
{
    if (datei.isEmpty())
        return false;
    if (const std::optional<Ablehnungstext> ablehnung = Schreibschutz(datei))
        Ablehnen(ablehnung->text, ablehnung->textOhneEnde);
    Befund ergebnis = Befund::Nichts;
    try {
        ergebnis = PruefeDatei(datei);
    } catch (const fw::DatabaseError& fehler) {
        if (!fehler.IsDamage())
            throw;
        ergebnis = Befund::Beschaedigt;
    }
    if (ergebnis == Befund::Beschaedigt && schaden == Schaden::Melden)
        Hilfsroutinen::MeldeBeschaedigt(datei);
    return ergebnis == Befund::Oeffnen;
}

bool Versionspruefung(fw::Connection& conn)
{
    if (!IstProgrammDatenbank(conn))
        return false;
    TesteNeuer(GetDBSchema(conn));
    return true;
}

Pruefung VersionspruefungOhneBeenden(const QString& datei)
{
    OhneBeenden melden;
    try {
        return Versionspruefung(datei) ? Pruefung::Brauchbar : Pruefung::KeineDatenbank;
    } catch (const Ablehnung&) {
        return Pruefung::Abgelehnt;
    }
}

Pruefung PruefeUndAktualisiereOhneBeenden(fw::Connection& conn, qint64 typ)
{
    OhneBeenden melden;
    try {
        if (!Versionspruefung(conn))
            return Pruefung::KeineDatenbank;
        AktualisiereDB(conn, typ);
        return Pruefung::Brauchbar;
    } catch (const Ablehnung&) {
        return Pruefung::Abgelehnt;
    }
}

bool IstProgrammDatenbank(fw::Connection& conn)
{
    QStringList spalten;
    fw::RowSet rs = conn.FieldSchema(QStringLiteral("Voreinstellung"));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        spalten << rs.Text(QStringLiteral("ColumnName")).toLower();
    return spalten.contains(QStringLiteral("feld")) && spalten.contains(QStringLiteral("nummer")) &&
           spalten.contains(QStringLiteral("wert"));
}

QString GetDBVersion(fw::Connection& conn)
{
    fw::RowSet rs =
        conn.SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = 'Version' and Nummer = 1"));
    if (rs.RecordCount() != 1)
        return QString();
    rs.MoveFirst();
    return rs.Text(QStringLiteral("Wert"));
}

void AktualisiereDB(const QString& datei)
{
    if (DateiSchreibgeschuetzt(datei) || DateiGesperrt(datei))
        return;
    fw::SQLiteConnection conn(datei);
    if (!conn.Connect())
        return;
    AktualisiereDB(conn, DBSchema::TypLokal);
}

namespace {

// On a server, other installations may open the same old database at the
// same moment: each would read schema 9 and rebuild the tables, and two
// rebuilds lock the tables in crossed order (the one holds the settings
// table it has read, the other the first table it rebuilds). So the upgrade
// first takes one lock, held until its transaction ends, and only then
// reads the schema: a second installation waits for the first one's
// rebuild, then reads the new schema and does nothing. The wait may take as
// long as the rebuild of a large database; the rebuild itself waits for
// other locks no longer than any statement. A wait that ran out gives the
// refusal, to be told once the transaction is over.
std::optional<Ablehnungstext> SperreAktualisierung(fw::Connection& conn)
{
    const auto* server = dynamic_cast<const fw::PostgreSQLConnection*>(&conn);
    if (!server)
        return std::nullopt;
    // The wait ends sooner where the server's administrator set a stricter
    // lock time-out on the session; after it the session's own holds again.
    // SET LOCAL needs no right of the role's, and its text holds only the
    // program's own numbers. The catalog's function: one of the same name
    // that the database's owner put earlier in the search path would take
    // no lock.
    int warten = std::max(0, server->Timeouts().upgradeWaitMilliseconds);
    if (const int eigene = server->AdminBounds().lockTimeoutMilliseconds; eigene > 0)
        warten = warten > 0 ? std::min(warten, eigene) : eigene;
    try {
        conn.SQLExecute(QStringLiteral("SET LOCAL lock_timeout TO %1").arg(warten));
        conn.SQLSelect(QStringLiteral("select pg_catalog.pg_advisory_xact_lock(?)"), {AktualisierungSperre});
        conn.SQLExecute(QStringLiteral("SET LOCAL lock_timeout TO %1").arg(server->Bounds().lockTimeoutMilliseconds));
    } catch (const fw::DatabaseError& fehler) {
        if (!fehler.LockWaitRanOut())
            throw;
        Debug::DBErrorDebug(fehler);
        const QString sekunden = QString::number(warten / 1000.0);
        return Ablehnungstext{StringUtils::ErsetzeText(ResAktualisierungDauert(), sekunden),
                              StringUtils::ErsetzeText(ResAktualisierungDauertOhneEnde(), sekunden)};
    }
    return std::nullopt;
}

} // namespace

void AktualisiereDB(fw::Connection& conn, qint64 typ)
{
    // A refused or failed upgrade commits nothing: a failed statement leaves
    // the transaction uncommitted, and a refusal is told once it is rolled
    // back, so that the user's reading holds no lock and no transaction.
    std::optional<Ablehnungstext> ablehnung;
    {
        fw::Transaction transaktion(conn);
        ablehnung = SperreAktualisierung(conn);
        if (!ablehnung) {
            const int schema = GetDBSchema(conn);
            if (schema < SchemaVorher)
                ablehnung = Ablehnungstext{StringUtils::ErsetzeText(ResKeinUpdate()), QString()};
            if (schema == SchemaVorher) {
                AktualisiereDB9(conn, typ);
                InitialisiereDB9(conn, typ);
                SetDBSchema(conn);
                SetDBVersion(conn, StringUtils::GetProgVersion());
            }
            if (!ablehnung)
                transaktion.Commit();
        }
    }
    if (ablehnung)
        Ablehnen(ablehnung->text, ablehnung->textOhneEnde);
}

int GetDBSchema(fw::Connection& conn)
{
    fw::RowSet rs =
        conn.SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = 'Schema' and Nummer = 1"));
    if (rs.RecordCount() != 1)
        return 1;
    rs.MoveFirst();
    // Read as a settings value is: "10.7" is 10, "abc" is 0.
    return WertText::GanzzahlBegrenzt(rs.Text(QStringLiteral("Wert")));
}

void SetDBSchema(fw::Connection& conn)
{
    DBInterface::DBSetzeVoreinstellung(conn, QStringLiteral("Schema"), QString::number(DBSchema::SchemaVersion));
}

void SetDBVersion(fw::Connection& conn, const QString& version)
{
    DBInterface::DBSetzeVoreinstellung(conn, QStringLiteral("Version"), version);
}

void TesteNeuer(int schema)
{
    if (schema > DBSchema::SchemaVersion)
        Ablehnen(StringUtils::ErsetzeText(ResFehlerNeuer()), StringUtils::ErsetzeText(ResFehlerNeuerOhneEnde()));
}

void TesteBackup(const QString& datei)
{
    const QFileInfo info(datei);
    const QString name = info.fileName();
    const qsizetype strich = name.indexOf(QLatin1Char('-'));
    if (strich < 0)
        return;
    const QString datum = name.mid(strich + 1, 6);
    const QString geaendert = info.lastModified().toString(QStringLiteral("yyMMdd"));
    if (datum.compare(geaendert, Qt::CaseInsensitive) == 0)
        Ablehnen(StringUtils::ErsetzeText(ResBackupAusgewählt()));
}

// ---------------------------------------------------------------- schema-9 rebuild

void DropPostgreSQLPrimary(fw::Connection& conn, qint64 typ, const QString& tabelle)
{
    if (typ != DBSchema::TypServer)
        return;
    // A statement that fails inside a server transaction spoils the whole
    // transaction, so a missing constraint is looked up, not tried.
    if (!HatPostgreSQLPrimary(conn, tabelle))
        return;
    conn.SQLExecute(QStringLiteral("ALTER TABLE ") + tabelle + QStringLiteral(" DROP CONSTRAINT ") + tabelle +
                    QStringLiteral("_pKey"));
}

void AddPostgreSQLPrimary(fw::Connection& conn, qint64 typ, const QString& tabelle)
{
    DBSchema::AddPostgreSQLPrimary(conn, typ, tabelle);
}

void AktualisiereDB9(fw::Connection& conn, qint64 typ)
{
    // The table names below are the program's own, never from outside.
    try {
        for (const Umbau& u : Umbauten()) {
            const QString tabelle = QString::fromLatin1(u.tabelle);
            const DBSchema::Tabelle& neu = DBSchema::TabelleNamens(tabelle);
            DropPostgreSQLPrimary(conn, typ, tabelle);
            conn.SQLExecute(QStringLiteral("ALTER TABLE ") + tabelle + QStringLiteral(" RENAME TO ") + tabelle +
                            QStringLiteral("Alt"));
            for (const char* drop : u.indexLoeschen)
                conn.SQLExecute(QString::fromLatin1(drop));
            conn.SQLExecute(DBSchema::CreateTable(neu, typ));
            AddPostgreSQLPrimary(conn, typ, tabelle);
            for (const QString& index : neu.indizes) {
                // An upgraded database has never had this one.
                if (index.startsWith(QStringLiteral("Create Index ProjekteI "), Qt::CaseInsensitive))
                    continue;
                conn.SQLExecute(index);
            }
            conn.SQLExecute(QString::fromLatin1(u.kopieren));
            conn.SQLExecute(QStringLiteral("DROP TABLE ") + tabelle + QStringLiteral("Alt"));
        }

        const QString voreinstellung = QStringLiteral("Voreinstellung");
        DropPostgreSQLPrimary(conn, typ, voreinstellung);
        conn.SQLExecute(QStringLiteral("ALTER TABLE Voreinstellung RENAME TO VoreinstellungAlt"));
        conn.SQLExecute(QStringLiteral("Drop Index if exists VoreinstellungFN"));
        conn.SQLExecute(DBSchema::CreateTable(DBSchema::TabelleNamens(voreinstellung), typ));
        if (typ == DBSchema::TypServer) {
            conn.SQLExecute(QStringLiteral(
                "ALTER TABLE Voreinstellung ADD CONSTRAINT Voreinstellung_pKey PRIMARY KEY(Feld, Nummer)"));
        }
        conn.SQLExecute(QStringLiteral("Create Index VoreinstellungFN on Voreinstellung (Feld, Nummer)"));
        conn.SQLExecute(QStringLiteral("INSERT INTO Voreinstellung SELECT Feld, Nummer, Wert FROM VoreinstellungAlt"));
        conn.SQLExecute(QStringLiteral("DROP TABLE VoreinstellungAlt"));
    } catch (const fw::DatabaseError& fehler) {
        // A damaged file is no fault of the upgrade: its own message names
        // the file (the transaction is rolled back all the same).
        if (fehler.IsDamage())
            throw;
        UpdateFehler(fehler);
    }
}

void InitialisiereDB9(fw::Connection&, qint64) {}

} // namespace DBAktualisieren
