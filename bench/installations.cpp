// Several installations on one server database, each a process of its own
// with its own connection, as a team runs the program:
// - record IDs per second taken by one installation, and by eight at once;
// - the longest wait of an installation's save (a new ID and the insert of
//   an entry, in a transaction) while another installation imports 2,000
//   rows in one transaction.
// Each side by side in one run with a plain libpq loop doing the same work:
// an ID is the stored counter and the largest key of the six tables read
// under the same advisory lock and the counter stored, in three round trips
// (the lock and the read in one simple query, the store, the commit); the
// plain import takes its IDs in such a step before its transaction, and its
// rows go through one prepared insert. Every ID handed out in a run is
// checked to be handed out once.
//
// Needs the PostgreSQL server of scripts/test (ZOLVO_PG_HOST, _PORT, _USER,
// _PASSWORD, _DATABASE).
//
//   build/bench_installations --benchmark_repetitions=3
#include "Umgebung.h"
#include "Verhaeltnis.h"
#include "support/Installationen.h"

#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "exchange/Import.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"

#include <QSet>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchumgebung::Admin;
using benchumgebung::Fail;
using benchumgebung::PgMaintenanceParams;

constexpr int IDsJeInstallation = 300;
constexpr int Acht = 8;
constexpr int ImportZeilen = 2000;
// The key of the program's lock on the counter.
constexpr long long Sperre = 0x5A6F6C766F4944LL;

using Uhr = std::chrono::steady_clock;

double Ms(Uhr::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

fw::ServerParams Server()
{
    static const fw::ServerParams server = [] {
        fw::ServerParams p = PgMaintenanceParams();
        p.database = QStringLiteral("zolvo_bench_installations_%1").arg(getpid());
        Admin(QStringLiteral("DROP DATABASE IF EXISTS ") + p.database);
        Admin(QStringLiteral("CREATE DATABASE ") + p.database);
        fw::PostgreSQLConnection conn(p);
        if (!conn.Connect() || !DBSchema::DBAnlegen(conn, DBSchema::TypServer))
            Fail(QStringLiteral("the benchmark's database could not be made"));
        // The statistics of a database in use: the server plans the reads of
        // a new one from the sizes of its files on every statement.
        conn.SQLExecute(QStringLiteral("ANALYZE"));
        return p;
    }();
    return server;
}

// ---- the installations: processes started together

using testsupport::Installation;

// Starts the installations together once each is ready, and gives the wall
// time until the last has ended, with each one's lines.
double Laufe(std::vector<std::unique_ptr<Installation>>& alle, std::vector<std::string>& ausgaben)
{
    if (!testsupport::AlleBereit(alle))
        Fail(QStringLiteral("an installation ended before it was ready"));
    const Uhr::time_point start = Uhr::now();
    if (!testsupport::AlleLosBisEnde(alle, ausgaben))
        Fail(QStringLiteral("an installation failed"));
    return Ms(Uhr::now() - start);
}

// Every ID of the run once: the lines "id <n>" of all children.
void EinmalJedeID(const std::vector<std::string>& ausgaben, qsizetype erwartet)
{
    QSet<QString> ids;
    qsizetype anzahl = 0;
    for (const std::string& aus : ausgaben) {
        for (const QString& zeile : QString::fromStdString(aus).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (!zeile.startsWith(QStringLiteral("id ")))
                continue;
            ids.insert(zeile.mid(3));
            ++anzahl;
        }
    }
    if (anzahl != erwartet || ids.size() != anzahl)
        Fail(QStringLiteral("IDs handed out: %1 of %2, %3 of them distinct").arg(anzahl).arg(erwartet).arg(ids.size()));
}

// ---- the program's side

// An installation of the program: its connection, its settings object and
// its counter, loaded as at start-up.
void ProgrammInstallation()
{
    testsupport::ServerInstallation(Server());
}

void ProgrammIDs(std::string& aus)
{
    for (int i = 0; i < IDsJeInstallation; ++i)
        aus += "id " + Hilfsroutinen::GetUniqueID().toStdString() + "\n";
}

class ImportZeilenQuelle : public Import::Zeilen {
public:
    int Anzahl() const override { return ImportZeilen; }
    QString Zelle(int zeile, int spalte) const override
    {
        if (spalte == 12)
            return QStringLiteral("Importiert %1").arg(zeile);
        if (spalte == 13)
            return QStringLiteral("Text der Zeile %1").arg(zeile);
        return QString();
    }
};

// The saves of one installation while the other imports: how long each
// took, the longest as "wait <ms>", and every ID.
template <class Speichern> void SpeichereBisImportEndet(int importFertig, Speichern speichern, std::string& aus)
{
    double laengste = 0;
    for (int n = 0;; ++n) {
        pollfd p{importFertig, POLLIN, 0};
        if (poll(&p, 1, 0) > 0)
            break;
        const Uhr::time_point start = Uhr::now();
        aus += "id " + speichern(n) + "\n";
        laengste = std::max(laengste, Ms(Uhr::now() - start));
    }
    aus += "wait " + std::to_string(laengste) + "\n";
}

double LaengsteWarte(const std::vector<std::string>& ausgaben)
{
    for (const std::string& aus : ausgaben) {
        const size_t pos = aus.rfind("wait ");
        if (pos != std::string::npos)
            return std::atof(aus.c_str() + pos + 5);
    }
    Fail(QStringLiteral("no wait was reported"));
}

qsizetype IDZeilen(const std::vector<std::string>& ausgaben)
{
    qsizetype n = 0;
    for (const std::string& aus : ausgaben)
        for (size_t pos = aus.find("id "); pos != std::string::npos; pos = aus.find("\nid ", pos + 1))
            ++n;
    return n;
}

// ---- the plain side: libpq alone

struct PgDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Pg = std::unique_ptr<PGconn, PgDeleter>;

Pg Verbinde()
{
    Pg c(PQconnectdb(benchumgebung::LibpqInfo(Server()).constData()));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error("no connection");
    return c;
}

PGresult* Pruefe(PGresult* r)
{
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
        const std::string fehler = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(fehler);
    }
    return r;
}

void Exec(PGconn* c, const char* sql)
{
    PQclear(Pruefe(PQexec(c, sql)));
}

// The next n IDs: lock and read in one simple query, the store, the commit.
long long SchlichteIDs(PGconn* c, int n)
{
    const std::string lesen =
        "BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(Sperre) +
        "); SELECT (SELECT Wert FROM Voreinstellung WHERE Feld = 'LastUniqueID' AND Nummer = 1), "
        "(SELECT max(ID) FROM Eingearbeitet), (SELECT max(ID) FROM Geloescht), (SELECT max(ID) FROM Projekte), "
        "(SELECT max(ID) FROM Kategorien), (SELECT max(ID) FROM Dokumente), (SELECT max(ID) FROM Ersteller)";
    PGresult* r = Pruefe(PQexec(c, lesen.c_str()));
    long long zaehler = (long long)(std::time(nullptr)) + 2082848400LL;
    for (int spalte = 0; spalte < 7; ++spalte) {
        const char* wert = PQgetvalue(r, 0, spalte);
        bool zahl = *wert != 0;
        for (const char* z = wert; *z; ++z)
            zahl = zahl && ((*z >= '0' && *z <= '9') || *z == '-');
        if (zahl)
            zaehler = std::max(zaehler, std::atoll(wert));
    }
    PQclear(r);
    zaehler += n;
    const std::string text = std::to_string(zaehler);
    const char* werte[] = {text.c_str()};
    PQclear(Pruefe(PQexecParams(c, "UPDATE Voreinstellung SET Wert = $1 WHERE Feld = 'LastUniqueID' AND Nummer = 1", 1,
                                nullptr, werte, nullptr, nullptr, 0)));
    Exec(c, "COMMIT");
    return zaehler;
}

const char* const EinfuegenSql = "INSERT INTO Projekte (ID, Kategorie1, Kategorie2, Kategorie3, Kategorie4, "
                                 "Kategorie5, Art, Erstellt, Titel, Textfeld, Geaendert) VALUES ($1, 'Top', 'Top', "
                                 "'Top', 'Top', 'Top', 1, $2, $3, $4, $2)";

void SchlichtEinfuegen(PGconn* c, const std::string& id, const std::string& titel)
{
    const std::string jetzt = fw::Connection::DateTimeText(QDateTime::currentDateTime()).toStdString();
    const std::string text = "Text von " + titel;
    const char* werte[] = {id.c_str(), jetzt.c_str(), titel.c_str(), text.c_str()};
    PQclear(Pruefe(PQexecPrepared(c, "einfuegen", 4, werte, nullptr, nullptr, 0)));
}

void Vorbereiten(PGconn* c)
{
    PQclear(Pruefe(PQprepare(c, "einfuegen", EinfuegenSql, 4, nullptr)));
}

// ---- the runs

// The stored counter the plain side updates must exist.
void ZaehlerZeile()
{
    fw::PostgreSQLConnection conn(Server());
    if (!conn.Connect())
        Fail(QStringLiteral("no connection"));
    if (conn.SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = 'LastUniqueID' and Nummer = 1"))
            .RecordCount() != 1)
        DBInterface::DBSetzeVoreinstellung(conn, QStringLiteral("LastUniqueID"), QStringLiteral("0"));
}

void IDsProSekunde(benchmark::State& state, int installationen, bool programm)
{
    ZaehlerZeile();
    for (auto _ : state) {
        std::vector<std::unique_ptr<Installation>> alle;
        for (int i = 0; i < installationen; ++i) {
            if (programm) {
                alle.push_back(
                    std::make_unique<Installation>([](std::string&) { ProgrammInstallation(); }, ProgrammIDs));
            } else {
                auto c = std::make_shared<Pg>();
                alle.push_back(std::make_unique<Installation>([c](std::string&) { *c = Verbinde(); },
                                                              [c](std::string& aus) {
                                                                  for (int n = 0; n < IDsJeInstallation; ++n)
                                                                      aus += "id " +
                                                                             std::to_string(SchlichteIDs(c->get(), 1)) +
                                                                             "\n";
                                                              }));
            }
        }
        std::vector<std::string> ausgaben;
        const double ms = Laufe(alle, ausgaben);
        EinmalJedeID(ausgaben, qsizetype(installationen) * IDsJeInstallation);
        state.SetIterationTime(ms / 1000.0);
        state.counters["IDs_per_s"] = double(installationen) * IDsJeInstallation / (ms / 1000.0);
    }
}

void SpeichernWaehrendImport(benchmark::State& state, bool programm)
{
    ZaehlerZeile();
    for (auto _ : state) {
        int fertig[2];
        if (pipe(fertig) != 0)
            Fail(QStringLiteral("pipe failed"));
        // The import says it is done by closing its end of the pipe.
        std::vector<std::unique_ptr<Installation>> alle;
        const Installation::Schritt sparer = [&fertig, programm](std::string& aus) {
            close(fertig[1]);
            if (programm) {
                SpeichereBisImportEndet(
                    fertig[0], [](int) { return testsupport::SpeichereEintrag().toStdString(); }, aus);
                return;
            }
            const Pg b = Verbinde();
            Vorbereiten(b.get());
            SpeichereBisImportEndet(
                fertig[0],
                [&b](int n) {
                    const std::string id = std::to_string(SchlichteIDs(b.get(), 1));
                    Exec(b.get(), "BEGIN");
                    SchlichtEinfuegen(b.get(), id, "Gespeichert " + std::to_string(n));
                    Exec(b.get(), "COMMIT");
                    return id;
                },
                aus);
        };
        if (programm) {
            alle.push_back(std::make_unique<Installation>([](std::string&) { ProgrammInstallation(); },
                                                          [&fertig](std::string& aus) {
                                                              if (Import::Importiere(ImportZeilenQuelle(), {}))
                                                                  throw std::runtime_error("the import failed");
                                                              aus += "imported\n";
                                                              close(fertig[1]);
                                                          }));
            alle.push_back(std::make_unique<Installation>([](std::string&) { ProgrammInstallation(); }, sparer));
        } else {
            auto a = std::make_shared<Pg>();
            alle.push_back(std::make_unique<Installation>(
                [a](std::string&) {
                    *a = Verbinde();
                    Vorbereiten(a->get());
                },
                [a, &fertig](std::string& aus) {
                    const long long letzte = SchlichteIDs(a->get(), ImportZeilen);
                    Exec(a->get(), "BEGIN");
                    for (int z = 0; z < ImportZeilen; ++z)
                        SchlichtEinfuegen(a->get(), std::to_string(letzte - ImportZeilen + 1 + z),
                                          "Importiert " + std::to_string(z));
                    Exec(a->get(), "COMMIT");
                    aus += "imported\n";
                    close(fertig[1]);
                }));
            alle.push_back(std::make_unique<Installation>([](std::string&) {}, sparer));
        }
        close(fertig[0]);
        close(fertig[1]);
        std::vector<std::string> ausgaben;
        Laufe(alle, ausgaben);
        EinmalJedeID(ausgaben, IDZeilen(ausgaben));
        const double warte = LaengsteWarte(ausgaben);
        state.SetIterationTime(warte / 1000.0);
        state.counters["saves"] = double(IDZeilen(ausgaben));
    }
}

void ProgramIDsOne(benchmark::State& state)
{
    IDsProSekunde(state, 1, true);
}
void PlainIDsOne(benchmark::State& state)
{
    IDsProSekunde(state, 1, false);
}
void ProgramIDsEight(benchmark::State& state)
{
    IDsProSekunde(state, Acht, true);
}
void PlainIDsEight(benchmark::State& state)
{
    IDsProSekunde(state, Acht, false);
}
void ProgramSaveWait(benchmark::State& state)
{
    SpeichernWaehrendImport(state, true);
}
void PlainSaveWait(benchmark::State& state)
{
    SpeichernWaehrendImport(state, false);
}

BENCHMARK(ProgramIDsOne)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(PlainIDsOne)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(ProgramIDsEight)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(PlainIDsEight)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(ProgramSaveWait)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(PlainSaveWait)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (!benchumgebung::PgAvailable())
        Fail(QStringLiteral("no PostgreSQL server: run with the variables scripts/test exports"));
    Server();
    const int ergebnis = verhaeltnis::Laufe(argc, argv,
                                            {{"ProgramIDsOne", "PlainIDsOne", 0, false},
                                             {"ProgramIDsEight", "PlainIDsEight", 0, false},
                                             {"ProgramSaveWait", "PlainSaveWait", 0, false}});
    Admin(QStringLiteral("DROP DATABASE IF EXISTS ") + Server().database);
    return ergebnis;
}
