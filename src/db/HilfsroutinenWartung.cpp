#include "db/HilfsroutinenWartung.h"

#include "db/DBAktualisieren.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Progress.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "platform/text/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace Hilfsroutinen {

namespace {

// A journal this much older than its database file is a leftover candidate.
constexpr qint64 JournalAlterSekunden = 300;

} // namespace

ZOLVO_TEXT(Hilfsroutinen, ResReorgFortschritt, "Reorganize")

ZOLVO_TEXT(Hilfsroutinen, ResDBIntegraty,
           "While checking the database errors occured.\r\rThis can lead to a lostof al data. Please create a new "
           "database or restore a backup file.")

ZOLVO_TEXT(Hilfsroutinen, ResDBBeschaedigt,
           "The database file \"^1\" is damaged or is not a database of ^P.\r\rCheck it with \"Reorganize...\" in the "
           "File menu, which rebuilds its indexes and checks its integrity. If the check reports errors, restore a "
           "backup copy of the database.")

void MeldeBeschaedigt(const QString& datei)
{
    // The name goes in last, as it stands: a path may hold "^" itself.
    fw::Seam().MessageBox(
        StringUtils::ErsetzeText(ResDBBeschaedigt()).replace(QStringLiteral("^1"), QDir::toNativeSeparators(datei)));
}

void MeldeBeschaedigt(const fw::DatabaseError& fehler)
{
    // The engine's own words stay in the log for a bug report.
    Debug::SchreibeDebug(fehler.Message() + QStringLiteral(": ") + fehler.File());
    MeldeBeschaedigt(fehler.File());
}

void Reorganisieren(fw::Connection& db, bool fortschritt)
{
    std::optional<fw::ProgressScope> anzeige;
    if (fortschritt)
        anzeige.emplace(ResReorgFortschritt());
    fw::Transaction transaktion(db);
    for (const char* tabelle : {"Kategorien", "Dokumente", "Projekte", "Voreinstellung"})
        ReIndex(db, QString::fromLatin1(tabelle));
    transaktion.Commit();
    db.SQLExecute(QStringLiteral("VACUUM"));
    GlobaleDaten::KategorienPuffer.clear();
    DBIntegrity();
}

void ReIndex(fw::Connection& db, const QString& tabelle)
{
    // Only the program's own table names come here.
    if (GlobaleDaten::IstServerDB())
        db.SQLExecute(QStringLiteral("REINDEX TABLE ") + tabelle);
    else
        db.SQLExecute(QStringLiteral("REINDEX ") + tabelle);
}

void DBIntegrity()
{
    if (GlobaleDaten::IstServerDB() || !GlobaleDaten::Datenbank)
        return;
    fw::RowSet rs = GlobaleDaten::Datenbank->SQLSelect(QStringLiteral("PRAGMA integrity_check"));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        if (rs.Value(0).toString().compare(QStringLiteral("OK"), Qt::CaseInsensitive) != 0)
            fw::Seam().MessageBox(ResDBIntegraty());
    }
}

void LoescheJournalDatei()
{
    const QString pfad = GlobaleDaten::DatenbankPfad;
    if (pfad.isEmpty())
        return;
    const QFileInfo datei(pfad);
    const QFileInfo journal(pfad + QStringLiteral("-journal"));
    if (!datei.isFile() || !journal.exists())
        return;
    const qint64 dateiZeit = datei.lastModified().toSecsSinceEpoch();
    const qint64 journalZeit = journal.lastModified().toSecsSinceEpoch();
    if (dateiZeit <= journalZeit + JournalAlterSekunden)
        return;

    // The times alone do not prove the journal stale: it may be hot (an
    // interrupted transaction that only it can undo) or belong to a writer
    // working right now. A file the opening checks will refuse is not
    // touched at all.
    if (DBAktualisieren::DateiSchreibgeschuetzt(pfad) || DBAktualisieren::DateiGesperrt(pfad))
        return;
    fw::SQLiteConnection conn(pfad);
    // Connecting reads the file, and SQLite rolls a hot journal back first
    // (removing it); when it cannot, the read fails and nothing is removed.
    if (!conn.Connect())
        return;
    try {
        // The write lock: while this connection holds it no one else writes,
        // so a journal still present belongs to no transaction.
        conn.SQLExecute(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const fw::DatabaseError&) {
        return; // another connection is writing: its journal stays
    }
    if (QFileInfo::exists(journal.filePath()))
        QFile::remove(journal.filePath());
    try {
        conn.SQLExecute(QStringLiteral("ROLLBACK"));
    } catch (const fw::DatabaseError&) {
    }
}

} // namespace Hilfsroutinen
