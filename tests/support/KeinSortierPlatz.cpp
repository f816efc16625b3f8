/*
 * Builds the conditions under which a large sort finds no room for temporary files, and helps spot
 * the failure it causes. SchreibeLangeEintraege stores entries with long texts that differ from
 * one another. NenntKeinenSortierPlatz picks the matching error per engine. On PostgreSQL the
 * KeinSortierPlatz guard changes session settings, which its destructor resets. On SQLite it holds
 * a VollerTempOrdner in voll_ and reconnects. Create the guard before the read that should fail,
 * and let it end before reads that should succeed.
 */
#include "support/KeinSortierPlatz.h"

#include "foundation/GlobaleDaten.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "support/TestZeilen.h"

namespace testsupport {

void SchreibeLangeEintraege(fw::Connection& db, int anzahl)
{
    fw::Transaction transaktion(db);
    // A fixed seed means every run writes the same texts, so the sort's size is the same each
    // time.
    quint32 zufall = 12345;
    for (int i = 0; i < anzahl; ++i) {
        // Letters that neither repeat nor compress: a server keeps the text
        // out of the row, but the sort still carries the rest of it.
        QString text(3200, QLatin1Char(' '));
        for (QChar& c : text) {
            zufall = zufall * 1103515245u + 12345u;
            // Each step of the sequence takes the bits above the lowest 16 and maps them to a
            // letter a–z.
            c = QLatin1Char(char('a' + (zufall >> 16) % 26));
        }
        // Entry i is dated i days after 1 January 2001: entry 0 falls on 1.1.2001 and entry 31 on
        // 1.2.2001, so the dates are distinct and follow the numbering.
        const QDateTime tag(QDate(2001, 1, 1).addDays(i), QTime(0, 0));
        testzeilen::Schreibe(db, testzeilen::Eintrag{.id = QStringLiteral("lang-%1").arg(i),
                                                     .art = 1,
                                                     .ersteller = QString(),
                                                     .erstellt = tag,
                                                     .implementiert = testzeilen::KeinDatum(),
                                                     .dokumentiert = testzeilen::KeinDatum(),
                                                     .getestet = testzeilen::KeinDatum(),
                                                     .freigegeben = testzeilen::KeinDatum(),
                                                     .kategorie = testzeilen::Pfad({}),
                                                     .titel = QStringLiteral("Lang %1 ").arg(i) + text.left(300),
                                                     .textfeld = text,
                                                     .textStyled = QString(),
                                                     .geaendert = tag,
                                                     .eingearbeitet = testzeilen::KeinDatum()});
    }
    // All rows become visible together, only after the last one has been written.
    transaktion.Commit();
}

bool NenntKeinenSortierPlatz(const QString& meldung)
{
    if (GlobaleDaten::Datenbank->GetEngine() == fw::Connection::Engine::PostgreSQL)
        return meldung.contains(QStringLiteral("temp_file_limit"));
    return meldung.endsWith(QStringLiteral("\n\ndatabase or disk is full"));
}

KeinSortierPlatz::KeinSortierPlatz()
{
    fw::Connection& db = *GlobaleDaten::Datenbank;
    if (db.GetEngine() == fw::Connection::Engine::PostgreSQL) {
        // These are session settings, so only this connection's sorts get the small memory and the
        // temp file cap.
        db.SQLExecute(QStringLiteral("set work_mem = '64kB'"));
        db.SQLExecute(QStringLiteral("set temp_file_limit = '16kB'"));
        return;
    }
    // The folder is made before the reconnect, so the new SQLite connection opens while the folder
    // is already full.
    voll_.emplace();
    db.Close();
    db.Connect();
}

KeinSortierPlatz::~KeinSortierPlatz()
{
    fw::Connection& db = *GlobaleDaten::Datenbank;
    // On SQLite, ending the full folder is all there is to undo, because no session setting was
    // changed.
    if (voll_) {
        voll_.reset();
        return;
    }
    // A connection that broke meanwhile took the settings with it.
    if (db.IsConnected()) {
        try {
            db.SQLExecute(QStringLiteral("reset temp_file_limit"));
            db.SQLExecute(QStringLiteral("reset work_mem"));
        } catch (const fw::DatabaseError&) {
        }
    }
}

} // namespace testsupport
