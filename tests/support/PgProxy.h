#pragma once

// A relay between the program and the test server on 127.0.0.1, on a thread
// of its own, that does to the program's connections what a network or a
// server does on a bad day: it resets them, lets the path go dead, turns new
// connections away, or resets a connection just after the server answered a
// statement (a COMMIT the server committed and the program never heard of).
//
//     testsupport::PgProxy proxy(testsupport::PgMaintenanceParams());
//     fw::ServerParams p = datenbank.Params();
//     p.host = QStringLiteral("127.0.0.1");
//     p.port = proxy.Port();
//     ... connect with p, work ...
//     proxy.Trenne();   // every open connection is reset, now
//
// Every call takes effect before it returns.

#include "platform/database/Database.h"
#include "support/Aufpasser.h"
#include "support/PgServer.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <source_location>
#include <thread>
#include <vector>

namespace testsupport {

class PgProxy {
public:
    explicit PgProxy(const fw::ServerParams& server);
    ~PgProxy();
    PgProxy(const PgProxy&) = delete;
    PgProxy& operator=(const PgProxy&) = delete;

    int Port() const { return port_; }
    // The server's parameters with the host and port of the relay.
    fw::ServerParams Ueber(fw::ServerParams params) const;

    // Resets every open connection (the program's side gets a TCP reset).
    void Trenne();
    // The same, ordered without waiting for it: a test that must go on
    // reading meanwhile gives the order on its reading thread. The relay
    // carries it out before it relays anything more than the piece it is
    // passing on now (64 KB at most).
    void TrenneBald();
    // The path of every open connection goes dead: nothing is relayed any
    // more, and what the program's side sends is dropped before its system
    // sees it, acknowledgements and keepalive answers included, as on a
    // cable that was pulled.
    void Halte();
    // While on, a new connection is reset as soon as it arrives: no server
    // can be reached.
    void Sperre(bool an);
    // The next n new connections are reset as soon as they arrive; those
    // after them reach the server again.
    void SperreNaechste(int n);
    // While on, nothing is relayed any more, neither on the open connections
    // nor on new ones, which are taken and kept: the relay (a tunnel, a
    // pooler) still holds every connection open, and its system acknowledges
    // what the program sends and answers its keepalives, but no answer ever
    // comes. What a connection stalled this way sends later is never passed
    // on, also once it is off.
    void Stocke(bool an);
    // The next statement whose text holds this text (the n-th from now)
    // goes to the server as usual; once the server answers it, the answer
    // is dropped and the connection reset.
    void TrenneNachAntwort(const QByteArray& text, int n = 1);
    // The same, but once the server answers, the connection stalls as with
    // Stocke, while new connections still reach the server: the statement
    // ran, and its answer never arrives.
    void StockeNachAntwort(const QByteArray& text);
    // The next statement whose text holds this text (the n-th from now)
    // never reaches the server: the program's side of its connection is
    // reset, while the server's side stays open and hears nothing more, as
    // behind a dropped VPN or a NAT that forgot the path. The server's
    // session waits for a statement that never comes, its transaction open,
    // until the relay ends.
    void HalbOffenVor(const QByteArray& text, int n = 1);
    // The same for the n-th statement after the one whose text holds anfang
    // (the welches-th such from now), on that one's connection:
    // HalbOffenNach("BEGIN", 1) cuts the first statement of the next
    // transaction. A statement is what the program sends for one answer: a
    // simple query, or the extended protocol's messages up to their Sync.
    void HalbOffenNach(const QByteArray& anfang, int n, int welches = 1);
    // The shape of the path from now on, on every connection, both ways:
    // each byte arrives verzoegerungMs after it was sent, and no faster
    // than bytesProSekunde (0: as fast as it comes). A relay that does not
    // buffer takes from its sender only what its path can carry soon (the
    // sender's system keeps the rest, unacknowledged, as behind a slow
    // link); one that buffers takes everything at once and passes it on as
    // its path allows (a VPN or a proxy with large buffers). The traps
    // above are for an unshaped path.
    struct Weg {
        int verzoegerungMs = 0;
        qint64 bytesProSekunde = 0;
        bool puffert = false;
    };
    void Forme(const Weg& weg);
    // The longest the server has waited, inside a transaction, for the
    // program's next whole message: from its answer that it is ready (in a
    // transaction, or in a failed one) reaching the relay, to the last byte
    // of the next message the program sent leaving the relay towards the
    // server. What the server's time-out on a transaction left idle counts:
    // it starts once the server has handed its answer to its system, while
    // the answer may still be on its way to the program. On a shaped path
    // the relay takes the server's answers as they come. Since the last
    // PausenZuruecksetzen.
    std::chrono::milliseconds LaengstePause() const;
    // The most bytes the path had to carry during one such wait: the answer
    // the server had just sent (which the program takes in before it goes
    // on) and the program's next whole message (which the server counts as
    // idle until its last byte), each message's type and length counted,
    // the message that it is ready not counted. What the program made the
    // server wait for on the path, as a count: it grows with what a slow
    // path must carry where the program waits for it inside its transaction
    // (a large value in the first message after an answer, a large answer
    // read inside the transaction), on any machine, and never with the
    // machine's own pauses between two statements. Since the last
    // PausenZuruecksetzen.
    qint64 GroessteFracht() const;
    void PausenZuruecksetzen();
    // The largest answer the server sent to one statement inside a
    // transaction (from its answer that it is ready in a transaction, or in
    // a failed one, to its next such answer): the most rows and the most
    // bytes, each the largest of any such answer, its message that it is
    // ready not counted. An answer that grows with the database keeps the
    // server waiting for the program's next message as long as it takes to
    // come down a slow path.
    struct Antwort {
        qint64 zeilen = 0;
        qint64 bytes = 0;
    };
    Antwort GroessteAntwort() const;
    // The next statement whose text holds text goes to the server with
    // durch in its place (of the same length): a statement made to fail
    // once, as a server can refuse it.
    void Ersetze(const QByteArray& text, const QByteArray& durch);
    // From now on the relay counts the statements the program sends whose
    // text holds this text (each place it stands), on every connection;
    // Gezaehlt gives their number since.
    void Zaehle(const QByteArray& text);
    int Gezaehlt() const;
    // How many connections the relay has accepted.
    int Verbindungen() const { return verbindungen_; }
    // How many connections were cut half-open so far.
    int HalbOffen() const { return halbOffen_; }

private:
    struct Paar;
    struct Grenze;
    struct Strom;
    struct Stueck;
    void Laufe();
    // The shaped relay of what came from one side: read (as far as the path
    // takes it), passed on when due, and watched as it leaves.
    void Nimm(Paar& p, bool vomProgramm);
    // The connection ended by one side: both sides closed.
    void Schliesse(Paar& p);
    void GibWeiter(Paar& p, bool zumServer, std::chrono::steady_clock::time_point jetzt);
    // Bytes that left the relay towards one side, watched for the pauses.
    void Gesehen(Paar& p, bool zumServer, const char* daten, qsizetype n);
    // What the program just sent, looked through for the counted text; with
    // the mutex held.
    void Zaehlen(Paar& p, const char* daten, qsizetype n);
    // Cuts p's connection half-open for HalbOffenNach, where its statement
    // begins in what the program just sent (the borders in it given).
    bool SchneideNach(Paar& p, const std::vector<Grenze>& grenzen, const char* daten, qsizetype n);
    void Auftrag(int art);
    void Weck();

    int lauscher_ = -1;
    int port_ = 0;
    int weckRein_ = -1, weckRaus_ = -1;
    int serverPort_ = 0;
    std::thread faden_;
    mutable std::mutex mutex_;
    std::condition_variable erledigt_;
    int auftrag_ = 0; // 0: none, 1: reset all, 2: let all go dead, 3: stop, 4: stall all
    bool sperre_ = false;
    int sperreNaechste_ = 0;
    bool stockt_ = false;
    QByteArray falle_;
    int falleUebergehen_ = 0;  // statements holding it that pass first
    bool falleStockt_ = false; // the trap stalls its connection in place of a reset
    bool falleVorher_ = false; // the trap springs before the statement reaches the server
    // HalbOffenNach: the text, the statements to let pass, those holding the
    // text to pass first, and once it was seen its connection and the
    // statements ended there since (-1: the one holding it is still open).
    QByteArray ersetze_, ersetzeDurch_;
    QByteArray nachText_;
    int nachAnzahl_ = 0;
    int nachUebergehen_ = 0;
    Paar* nachPaar_ = nullptr;
    int nachGezaehlt_ = -1;
    Weg weg_;
    std::chrono::steady_clock::duration laengstePause_{};
    qint64 groessteFracht_ = 0;
    QByteArray zaehle_;
    int gezaehlt_ = 0;
    Antwort groessteAntwort_;
    std::atomic<int> verbindungen_{0};
    std::atomic<int> halbOffen_{0};
    std::vector<std::unique_ptr<Paar>> paare_;
};

// For its scope a guard of a wait that must end: should the work still wait
// after the time given, the relay turns new connections away and resets
// the open ones, so that a test whose wait would never end fails instead of
// hanging. Ende() says whether it had to (Aufpasser); a brake that had to
// and that nobody asked fails the test on its own.
class Notbremse : public Aufpasser {
public:
    Notbremse(PgProxy& relais, std::chrono::seconds frist, std::source_location wo = std::source_location::current());
};

// Where a test breaks the connection of work whose COMMIT may go unheard,
// and what the program can know of the work then.
enum class Bruch {
    Mitte,           // at one of the work's statements: nothing is stored
    Antwort,         // as the server answers the COMMIT: stored, and a new connection can ask
    AntwortGesperrt, // the same, and no new connection reaches the server: asking fails
    // The COMMIT never reaches the server, on a path broken half-open, and no
    // new connection reaches the server: nothing is stored, and asking fails.
    HalbOffenGesperrt,
};
inline constexpr Bruch Brueche[] = {Bruch::Mitte, Bruch::AntwortGesperrt, Bruch::Antwort};
const char* BruchName(Bruch bruch);
// Sets the relay for the break; mitte is a text that one of the work's
// statements carries (a value bound to it). The work's COMMIT is the n-th
// from now: work that takes record IDs ahead commits their step first.
void Stelle(PgProxy& relais, Bruch bruch, const QByteArray& mitte, int commit = 1);

// Whether the server, inside the program's transactions, never waited for
// the relay's path, shaped to carry bytesProSekunde, to carry more than it
// carries in a quarter of grenze (the server's bound on a transaction left
// idle): decided by the most bytes of one of its waits (GroessteFracht),
// which no load of the machine changes; the longest wait in time is told
// beside it. The server's bound itself ends a program that waits that long
// for anything else.
::testing::AssertionResult WartetNichtAufDenWeg(const PgProxy& relais, qint64 bytesProSekunde,
                                                std::chrono::milliseconds grenze);

// How many sessions on db's database wait idle in a transaction, as db (a
// connection of its own, past any relay) sees them: what a path broken
// half-open leaves on the server.
[[nodiscard]] qint64 VerlasseneSitzungen(fw::Connection& db);
// The same once none is left, or at the moment given: a session that the
// server's own bound on a session idle in its transaction ends may stand a
// while after the work that left it goes on.
[[nodiscard]] qint64 VerlasseneSitzungenBis(fw::Connection& db, std::chrono::steady_clock::time_point bis);

// For its scope the program's open server database (GlobaleDaten::Datenbank)
// is a connection to the same database through a relay; the former
// connection comes back at its end.
class ProgrammUeberRelais {
public:
    ProgrammUeberRelais();
    // The same, its connection made with these time-outs (a short lock
    // time-out: a wait for another installation that runs out), the relay
    // reaching the server that way (the pooler: program -> relay -> pooler
    // -> server, so that the relay cuts the program's own path).
    explicit ProgrammUeberRelais(const fw::ServerTimeouts& zeiten, PgWeg weg = PgWeg::Direkt);
    ~ProgrammUeberRelais();
    ProgrammUeberRelais(const ProgrammUeberRelais&) = delete;
    ProgrammUeberRelais& operator=(const ProgrammUeberRelais&) = delete;

    PgProxy& Relais() { return relais_; }

private:
    void Verbinde();

    PgProxy relais_;
    std::unique_ptr<fw::Connection> vorher_;
};

} // namespace testsupport
