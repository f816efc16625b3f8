// libFuzzer target for the synchronisation's dispatcher: any bytes as the
// command text a peer sends, run against a database of the program's own
// schema in memory (a file on /dev/shm where there is one). Besides not
// crashing, leaking or hanging, every reply must be one the dialect knows:
// "<Fehler>", an acknowledgement, or rows in the envelope; and no command may
// leave a transaction open. The input is then a value too: written into every
// text column of the four tables, sent by the Get commands and given back to
// the Set commands as it came, it must come back exactly; and a peer that
// keeps the values as they came must read it as stored, but for the
// dialect's tags and the references its readers decode.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZOLVO_FUZZ=ON -DZOLVO_TESTS=OFF -DZOLVO_BENCH=OFF
//   cmake --build build-fuzz --target fuzz_sync_dispatcher
//   build-fuzz/fuzz_sync_dispatcher -max_total_time=600 -dict=fuzz/sync_dispatcher.dict corpus/ fuzz/sync_corpus/

#include "sync_fuzz_db.h"

#include "platform/text/Characters.h"
#include "sync/SyncIntern.h"

#include <QCoreApplication>

#include <cstdint>

namespace {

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

QString Befehl(const QString& name, const QByteArray& parameter = QByteArray())
{
    return Synchronisieren::intern::Synchronisiere("<" + name.toUtf8() + ">" + parameter + "</" + name.toUtf8() + ">");
}

// The value out through the Get commands and back through the Set commands.
void Rundreise(const QByteArray& command)
{
    const QString wert = syncfuzz::Wert(command);
    syncfuzz::SchreibeWert(wert);
    const QList<QStringList> vorher = syncfuzz::Austausch();
    Befehl(QStringLiteral("GlobalReset"), "1");
    QByteArray zeilen[std::size(syncfuzz::Tabellen)];
    QString texte[std::size(syncfuzz::Tabellen)];
    for (std::size_t i = 0; i < std::size(syncfuzz::Tabellen); ++i) {
        const QString reply = Befehl(QStringLiteral("Get") + QLatin1String(syncfuzz::Tabellen[i]));
        if (!KnownReply(reply) || reply == QLatin1String("<Fehler>"))
            Fail("rows not sent", reply);
        texte[i] = reply.mid(5, reply.size() - 11);
        zeilen[i] = texte[i].toUtf8();
    }
    if (!syncfuzz::WieGesendetEmpfangen(wert, texte, true))
        Fail("a value read as it came differs from what was stored", wert);
    syncfuzz::LeereTabellen();
    for (std::size_t i = 0; i < std::size(syncfuzz::Tabellen); ++i) {
        const QString name = QStringLiteral("Set") + QLatin1String(syncfuzz::Tabellen[i]);
        const QString reply = Befehl(name, zeilen[i]);
        if (reply != QStringLiteral("<ZVX><%1OK></ZVX>").arg(name))
            Fail("rows not applied", reply);
    }
    if (syncfuzz::Austausch() != vorher)
        Fail("a value changed on its way out and back", syncfuzz::Wert(command));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz_sync_dispatcher";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives for the whole run
    syncfuzz::LegeDatenbankAn("sync_dispatcher");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Made valid UTF-8 as the server makes a request's command.
    const QByteArray command =
        fw::ValidUtf8(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString reply = Synchronisieren::intern::Synchronisiere(command);
    if (!KnownReply(reply))
        Fail("reply outside the dialect", reply);
    if (GlobaleDaten::Datenbank->InTransaction())
        Fail("transaction left open", reply);
    // Every input starts from the same state: the four tables' rows and the
    // run state at start.
    syncfuzz::SetzeZurueck();
    Rundreise(command);
    syncfuzz::SetzeZurueck();
    return 0;
}
