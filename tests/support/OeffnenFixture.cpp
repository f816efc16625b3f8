/*
 * Provides a test fixture and helpers for the program's database opening. The fixture owns a
 * temporary folder and a program scope. SchreibePref makes that folder the preferences folder and
 * writes an encoded preference file into it. Oeffne runs the start-up in-process, and
 * OeffneAnderswo runs it in a child process whose output lines are collected. The free functions
 * build schema-9 databases by name-based inserts, read back contents in a fixed order, compare
 * file bytes with their counters blanked, and toggle the immutable flag for a scope.
 */
#include "support/OeffnenFixture.h"

#include "db/DBSchema.h"
#include "db/DBWahl.h"
#include "db/PrefDatei.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/application/Clock.h"
#include "support/Installationen.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace oeffnentest {

void OeffnenTest::SetUp()
{
    // If QTemporaryDir could not create its folder, the test stops here, before any path under it
    // is used.
    ASSERT_TRUE(dir_.isValid());
}

void OeffnenTest::TearDown() {}

QString OeffnenTest::PrefPfad() const
{
    return dir_.filePath(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName()));
}

void OeffnenTest::SchreibePref(qint64 typ, const QString& pfad, const QString& name, const QString& host, qint64 port,
                               const QString& user, const QString& password)
{
    // The program reads its preferences from this folder, and PrefPfad points into the same dir_,
    // so the file written below is the one it finds.
    GlobaleDaten::PrefOrdner = dir_.path();
    PrefDatei::Inhalt inhalt;
    inhalt.typ = typ;
    inhalt.pfad = pfad;
    inhalt.name = name;
    inhalt.host = host;
    inhalt.port = port;
    inhalt.userName = user;
    inhalt.password = password;
    QFile f(PrefPfad());
    // The ASSERT returns from this function on failure, so no file is written in that case.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(PrefDatei::Kodiere(inhalt));
}

bool OeffnenTest::Oeffne()
{
    try {
        // Constructing the object is the whole start-up; it is destroyed at once, and reaching the
        // end without a quit gives false.
        Voreinstellungen vorEin;
    } catch (const fw::QuitUnwind&) {
        return true;
    }
    return false;
}

std::function<void(std::string& aus)> OeffnenTest::OeffneUndMelde()
{
    return [this](std::string& aus) {
        // Example: a start-up that quit after showing one message yields "quit\n" followed by that
        // message and "\n".
        aus += Oeffne() ? "quit\n" : "opened\n";
        for (const QString& meldung : seam_.messages)
            aus += meldung.toStdString() + "\n";
    };
}

std::string OeffnenTest::OeffneAnderswo(const std::function<void()>& vorbereiten)
{
    // The preparation ignores its output string; only the work writes lines.
    testsupport::Installation kind([&](std::string&) { vorbereiten(); }, OeffneUndMelde());
    // A preparation that failed ends the child before it is ready.
    if (kind.Bereit())
        kind.Los();
    std::string zeilen;
    // A child that a signal ended, or that stopped at its start, says
    // nothing of it itself.
    if (!kind.Ende(zeilen) && zeilen.find("error: ") == std::string::npos)
        zeilen += "error: the child did not end normally\n";
    return zeilen;
}

QString NeueDatenbank(const QString& pfad)
{
    // The creation may change the global database path; it is saved and put back, so making a file
    // does not change which database the program counts as its own.
    const QString vorher = GlobaleDaten::DatenbankPfad;
    EXPECT_TRUE(DBSchema::DBAnlegen(pfad, DBSchema::TypLokal));
    GlobaleDaten::DatenbankPfad = vorher;
    return pfad;
}

namespace {

// Only PostgreSQL counts as a server here; any other engine gets the file form.
bool Server(fw::Connection& conn)
{
    return conn.GetEngine() == fw::Connection::Engine::PostgreSQL;
}

QDateTime Tag(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

struct Spalten {
    const char* tabelle;
    const char* spalten;
};

// The current schema's columns per table, in the order Inhalt prints and sorts them. Prioritaet is
// left out of Projekte, and Ersteller starts with ID even though its schema-9 table starts with
// Name.
const Spalten AktuelleSpalten[] = {
    {"Kategorien", "ID, Nummer, MotherNummer, Ebene, Eingearbeitet, Geaendert, Wert"},
    {"Dokumente", "ID, Art, MotherID, Titel, URL, DateiPfadAbs, DateiPfadShell, Textfeld, TextStyled"},
    {"Eingearbeitet", "ID, Datei, Datum"},
    {"Ersteller", "ID, Eingearbeitet, Geaendert, Name"},
    {"Geloescht", "ID, LoeschDatum, LoeschID, LoeschTabelle"},
    {"Projekte", "ID, Art, Eingearbeitet, Ersteller, Erstellt, Implementiert, Dokumentiert, Freigegeben, Geaendert, "
                 "Getestet, Kategorie1, Kategorie2, Kategorie3, Kategorie4, Kategorie5, Textfeld, TextStyled, Titel"},
    {"Voreinstellung", "Feld, Nummer, Wert"},
};

} // namespace

// Values are set by column name, so the table's column order does not matter.
void Zeile(fw::Connection& conn, const char* tabelle, const QList<std::pair<const char*, QVariant>>& werte)
{
    fw::DatabaseRecord r;
    for (const auto& [spalte, wert] : werte)
        r.SetValue(QString::fromLatin1(spalte), wert);
    conn.InsertRecord(QString::fromLatin1(tabelle), r);
}

void Schema9Anlegen(fw::Connection& conn)
{
    const bool server = Server(conn);
    const char* tabellen[] = {
        "Create Table Kategorien (ID VarChar, Nummer VarChar, MotherNummer VarChar, Ebene SmallInt, "
        "Eingearbeitet Date, Geaendert Date, Wert VarChar)",
        "Create Table Dokumente (ID VarChar, Art Integer, MotherID VarChar, Titel VarChar, URL VarChar, "
        "DateiPfadAbs VarChar, DateiPfadShell VarChar, Textfeld VarChar, TextStyled VarChar)",
        "Create Table Eingearbeitet (ID VarChar, Datei VarChar, Datum Date)",
        // Another column order than today's: the copy goes by name.
        "Create Table Ersteller (Name VarChar, ID VarChar, Geaendert Date, Eingearbeitet Date)",
        "Create Table Geloescht (ID VarChar, LoeschDatum Date, LoeschID VarChar, LoeschTabelle VarChar)",
        // A column the current schema no longer has.
        "Create Table Projekte (ID VarChar, Art SmallInt, Eingearbeitet Date, Ersteller VarChar, Erstellt Date, "
        "Implementiert Date, Dokumentiert Date, Freigegeben Date, Geaendert Date, Getestet Date, Kategorie1 VarChar, "
        "Kategorie2 VarChar, Kategorie3 VarChar, Kategorie4 VarChar, Kategorie5 VarChar, Textfeld VarChar, "
        "TextStyled VarChar, Titel VarChar, Prioritaet Integer)",
        "Create Table Voreinstellung (Feld VarChar, Nummer Integer, Wert VarChar)",
        "Create Index KategorienEMW on Kategorien (Ebene, MotherNummer, Wert)",
        "Create Index DokumenteID on Dokumente (ID)",
        "Create Index ErstellerN on Ersteller (Name)",
        "Create Index ProjekteI on Projekte (ID)",
        "Create Index VoreinstellungFN on Voreinstellung (Feld, Nummer)",
    };
    for (const char* sql : tabellen)
        conn.SQLExecute(QString::fromLatin1(sql));
    // Keys are added only on a server; the file form keeps its tables without keys.
    if (server) {
        // Dokumente lacks its key, as some old server databases do.
        for (const char* t : {"Kategorien", "Eingearbeitet", "Ersteller", "Geloescht", "Projekte"})
            conn.SQLExecute(
                QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %1_pKey PRIMARY KEY(id)").arg(QLatin1String(t)));
        conn.SQLExecute(
            QStringLiteral("ALTER TABLE Voreinstellung ADD CONSTRAINT Voreinstellung_pKey PRIMARY KEY(Feld, Nummer)"));
    }

    const QDateTime a = Tag(2019, 3, 4), b = Tag(2020, 12, 31), kein = Tag(1715, 1, 1);
    Zeile(conn, "Kategorien",
          {{"ID", "K1"},
           {"Nummer", "1"},
           {"MotherNummer", "0"},
           {"Ebene", 1},
           {"Eingearbeitet", a},
           {"Geaendert", b},
           {"Wert", "Haupt"}});
    // The Wert value holds both single and double quotes, so a copy that builds SQL text must
    // quote it correctly to keep it.
    Zeile(conn, "Kategorien",
          {{"ID", "K2"},
           {"Nummer", "1.1"},
           {"MotherNummer", "1"},
           {"Ebene", 2},
           {"Eingearbeitet", a},
           {"Geaendert", kein},
           {"Wert", "O'Neil \"Unter\""}});
    // The URL carries & and single quotes, and the two file-path columns are NULL.
    Zeile(conn, "Dokumente",
          {{"ID", "D1"},
           {"Art", 1},
           {"MotherID", "P1"},
           {"Titel", "Handbuch"},
           {"URL", "http://example.org/?a=1&b='2'"},
           {"DateiPfadAbs", QVariant()},
           {"DateiPfadShell", QVariant()},
           {"Textfeld", "Notiz"},
           {"TextStyled", "{\\rtf1 x}"}});
    // An empty URL next to a path with a space and its backslash-escaped shell form; the text
    // columns are NULL here.
    Zeile(conn, "Dokumente",
          {{"ID", "D2"},
           {"Art", 2},
           {"MotherID", "P2"},
           {"Titel", "Datei"},
           {"URL", ""},
           {"DateiPfadAbs", "/home/a b/c.txt"},
           {"DateiPfadShell", "/home/a\\ b/c.txt"},
           {"Textfeld", QVariant()},
           {"TextStyled", QVariant()}});
    Zeile(conn, "Eingearbeitet", {{"ID", "E1"}, {"Datei", "Import.txt"}, {"Datum", b}});
    Zeile(conn, "Ersteller", {{"ID", "C1"}, {"Eingearbeitet", a}, {"Geaendert", a}, {"Name", "Anna"}});
    Zeile(conn, "Ersteller", {{"ID", "C2"}, {"Eingearbeitet", b}, {"Geaendert", b}, {"Name", "Jürgen"}});
    Zeile(conn, "Geloescht", {{"ID", "G1"}, {"LoeschDatum", b}, {"LoeschID", "P9"}, {"LoeschTabelle", "Projekte"}});
    // P1 and P2 differ only in ID and Titel. Kategorie3 is empty while Kategorie4 is NULL, so
    // Inhalt's output tells the two apart. Textfeld holds a bare carriage return, and Prioritaet
    // fills the column that only schema 9 has.
    for (const char* id : {"P1", "P2"}) {
        Zeile(conn, "Projekte",
              {{"ID", id},
               {"Art", 1},
               {"Eingearbeitet", a},
               {"Ersteller", "C1"},
               {"Erstellt", a},
               {"Implementiert", b},
               {"Dokumentiert", kein},
               {"Freigegeben", kein},
               {"Geaendert", b},
               {"Getestet", kein},
               {"Kategorie1", "1"},
               {"Kategorie2", "1.1"},
               {"Kategorie3", ""},
               {"Kategorie4", QVariant()},
               {"Kategorie5", ""},
               {"Textfeld", "Zeile 1\rZeile 2"},
               {"TextStyled", "{\\rtf1 \\'e4}"},
               {"Titel", QStringLiteral("Titel %1 – ÄÖÜ").arg(QLatin1String(id))},
               {"Prioritaet", 3}});
    }
    Zeile(conn, "Voreinstellung", {{"Feld", "Schema"}, {"Nummer", 1}, {"Wert", "9"}});
    Zeile(conn, "Voreinstellung", {{"Feld", "Version"}, {"Nummer", 1}, {"Wert", "5.2.0"}});
    Zeile(conn, "Voreinstellung", {{"Feld", "ListFarbe"}, {"Nummer", 1}, {"Wert", "1,2,3"}});
    // ListFarbe has two rows, Nummer 1 and 2, so a copy must keep more than one row per Feld.
    Zeile(conn, "Voreinstellung", {{"Feld", "ListFarbe"}, {"Nummer", 2}, {"Wert", "_Leer_"}});
}

QString Schema9Datei(const QString& pfad)
{
    // EXPECT rather than ASSERT: on failure the schema is still attempted, and the path is
    // returned.
    EXPECT_TRUE(fw::SQLiteConnection::CreateDatabaseFile(pfad));
    fw::SQLiteConnection conn(pfad);
    EXPECT_TRUE(conn.Connect());
    Schema9Anlegen(conn);
    return pfad;
}

void SetzeSchemaZeilen(fw::Connection& conn, const QStringList& werte)
{
    // Every Schema row is deleted, whatever its Nummer. Each new row gets Nummer 1, so two values
    // give rows with the same Feld and Nummer, which only a table without the (Feld, Nummer) key
    // accepts; Wert then reports "<2 rows>".
    conn.SQLExecute(QStringLiteral("Delete from Voreinstellung where Feld = 'Schema'"));
    for (const QString& w : werte)
        Zeile(conn, "Voreinstellung", {{"Feld", "Schema"}, {"Nummer", 1}, {"Wert", w}});
}

QStringList Inhalt(fw::Connection& conn)
{
    QStringList zeilen;
    for (const Spalten& s : AktuelleSpalten) {
        // The column count comes from the commas: "ID, Datei, Datum" gives 3 and so "order by
        // 1,2,3". Every column is sorted on, so the output order is fixed even on tables without
        // keys.
        const int n = int(QString::fromLatin1(s.spalten).split(QLatin1Char(',')).size());
        QStringList ordnung;
        for (int i = 1; i <= n; ++i)
            ordnung << QString::number(i);
        fw::RowSet rs =
            conn.SQLSelect(QStringLiteral("select %1 from %2 order by %3")
                               .arg(QLatin1String(s.spalten), QLatin1String(s.tabelle), ordnung.join(u',')));
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            QStringList werte;
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QVariant v = rs.Value(i);
                // NULL prints as the word NULL, while an empty string prints as nothing, so the
                // row for P1 shows Kategorie3 and Kategorie4 differently.
                werte << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            zeilen << QLatin1String(s.tabelle) + QLatin1Char(':') + werte.join(u'|');
        }
    }
    return zeilen;
}

QString Wert(fw::Connection& conn, const QString& feld)
{
    fw::RowSet rs =
        conn.SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = 1"), {feld});
    // Anything other than exactly one row yields a marker such as "<0 rows>", so a failed
    // comparison shows the count instead of a value.
    if (rs.RecordCount() != 1)
        return QStringLiteral("<%1 rows>").arg(rs.RecordCount());
    return rs.Text(QStringLiteral("Wert"));
}

int Anzahl(fw::Connection& conn, const QString& tabelle)
{
    fw::RowSet rs = conn.SQLSelect(QStringLiteral("select count(*) as n from ") + tabelle);
    return int(rs.Integer(QStringLiteral("n")));
}

QByteArray Bytes(const QString& pfad)
{
    QFile f(pfad);
    // A marker in place of the bytes, so that an unreadable file never compares equal to an empty
    // one.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

QByteArray OhneZaehler(QByteArray datei)
{
    // Each four-byte field is blanked only if the file reaches its end: a 50-byte file gets its
    // fields at 24 and 40 blanked, but keeps its bytes from 92 on as they are.
    for (const int stelle : {24, 40, 92})
        if (datei.size() >= stelle + 4)
            datei.replace(stelle, 4, QByteArray(4, '\0'));
    return datei;
}

void SetzeZeit(const QString& pfad, const QDateTime& zeit)
{
    QFile f(pfad);
    // setFileTime acts on an open file, hence the open comes first; ReadWrite fails on a file that
    // cannot be written.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(zeit, QFileDevice::FileModificationTime));
}

namespace {

bool SetzeFlag(const QString& pfad, bool an)
{
    // O_NONBLOCK keeps the open from waiting on a special file such as a named pipe.
    const int fd = open(QFile::encodeName(pfad).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first and only the immutable bit changes, so the file's other
    // attributes are written back unchanged.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = an ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

} // namespace

// gesetzt_ records whether this constructor's attempt succeeded; the destructor clears the flag
// only in that case.
Unveraenderlich::Unveraenderlich(const QString& pfad) : pfad_(pfad), gesetzt_(SetzeFlag(pfad, true)) {}

Unveraenderlich::~Unveraenderlich()
{
    if (gesetzt_)
        SetzeFlag(pfad_, false);
}

} // namespace oeffnentest
