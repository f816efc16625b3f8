// libFuzzer target for the synchronisation's dispatcher: any bytes as the
// command text a peer sends, run against a database of the program's own
// schema in memory (a file on /dev/shm where there is one). Besides not
// crashing, leaking or hanging, every reply must be one the dialect knows:
// "<Fehler>", an acknowledgement, or rows in the envelope; and no command may
// leave a transaction open.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZOLVO_FUZZ=ON -DZOLVO_TESTS=OFF -DZOLVO_BENCH=OFF
//   cmake --build build-fuzz --target fuzz_sync_dispatcher
//   build-fuzz/fuzz_sync_dispatcher -max_total_time=600 -dict=fuzz/sync_dispatcher.dict corpus/ fuzz/sync_corpus/

#include "db/DBSchema.h"
#include "foundation/GlobaleDaten.h"
#include "platform/Database.h"
#include "sync/Synchronisieren.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const Tables[] = {"Ersteller", "Kategorien", "Projekte", "Geloescht"};

void Fail(const char* what, const QString& reply)
{
    std::fprintf(stderr, "sync_dispatcher: %s: %s\n", what, reply.left(200).toUtf8().constData());
    std::abort();
}

bool KnownReply(const QString& reply)
{
    static const char* const Acks[] = {
        "<Fehler>",
        "<ZVX><VerbindungOK></ZVX>",
        "<ZVX><GlobalResetOK></ZVX>",
        "<ZVX><AbgleichZeitOK></ZVX>",
        "<ZVX><SetErstellerOK></ZVX>",
        "<ZVX><SetKategorienOK></ZVX>",
        "<ZVX><SetProjekteOK></ZVX>",
        "<ZVX><SetGeloeschtOK></ZVX>",
        "<ZVX><SetAktualisierenOK></ZVX>",
    };
    for (const char* ack : Acks)
        if (reply == QLatin1String(ack))
            return true;
    // Rows: "<ZVX>", rows of 3, 6 or 16 columns joined by "<Zeile>", "</ZVX>".
    if (!reply.startsWith(QLatin1String("<ZVX>")) || !reply.endsWith(QLatin1String("</ZVX>")))
        return false;
    const QString rows = reply.mid(5, reply.size() - 11);
    return rows.isEmpty() || !rows.startsWith(QLatin1String("<Zeile>"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz_sync_dispatcher";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives for the whole run
    const QString base = QDir(QStringLiteral("/dev/shm")).exists()
                             ? QStringLiteral("/dev/shm/zolvo-fuzz-XXXXXX")
                             : QDir::tempPath() + QStringLiteral("/zolvo-fuzz-XXXXXX");
    static QTemporaryDir dir(base);
    const QString path = dir.filePath(QStringLiteral("fuzz.rsd"));
    if (!fw::SQLiteConnection::CreateDatabaseFile(path)) {
        std::fprintf(stderr, "sync_dispatcher: cannot create %s\n", path.toUtf8().constData());
        std::abort();
    }
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(path);
    GlobaleDaten::Datenbank->Connect();
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    fw::Connection& db = *GlobaleDaten::Datenbank;
    DBSchema::DBAnlegen(db, DBSchema::TypLokal);
    // A few rows of each table, kept aside so that every input starts from them.
    for (const char* table : Tables)
        db.SQLExecute(QStringLiteral("delete from ") + QLatin1String(table));
    db.SQLExecute(QStringLiteral("insert into Ersteller (ID, Name, Geaendert) values ('1', 'A<B', '2024-03-05 "
                                 "10:00:00'), ('2', '', NULL)"));
    db.SQLExecute(QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert, Geaendert) values "
                                 "('3', '10000', '00000', 1, 'W', '2024-03-31 02:30:00'), ('4', '', '', NULL, NULL, "
                                 "'1715-01-01 00:00:00')"));
    db.SQLExecute(QStringLiteral("insert into Projekte (ID, Art, Ersteller, Erstellt, Implementiert, Geaendert, "
                                 "Kategorie1, Textfeld, Titel) values ('5', 2, '1', '2024-03-05 10:00:00', "
                                 "'1715-01-01 00:00:00', '2024-03-06 00:00:00', '10000', 'a\r\nb', 'T'), ('6', "
                                 "NULL, NULL, NULL, 'no date', NULL, NULL, NULL, NULL)"));
    db.SQLExecute(QStringLiteral("insert into Geloescht (ID, LoeschDatum, LoeschID, LoeschTabelle) values ('7', "
                                 "'2024-03-05 00:00:00', '9', 'Projekte')"));
    for (const char* table : Tables)
        db.SQLExecute(QStringLiteral("create table Kopie%1 as select * from %1").arg(QLatin1String(table)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString command = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString reply = Synchronisieren::Synchronisiere(command);
    if (!KnownReply(reply))
        Fail("reply outside the dialect", reply);
    if (GlobaleDaten::Datenbank->InTransaction())
        Fail("transaction left open", reply);
    // Every input starts from the same state: the four tables' rows and the
    // run state at start.
    Synchronisieren::Zuruecksetzen();
    for (const char* table : Tables) {
        GlobaleDaten::Datenbank->SQLExecute(QStringLiteral("delete from ") + QLatin1String(table));
        GlobaleDaten::Datenbank->SQLExecute(
            QStringLiteral("insert into %1 select * from Kopie%1").arg(QLatin1String(table)));
    }
    return 0;
}
