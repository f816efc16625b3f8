#include "support/PgProxy.h"

#include "foundation/GlobaleDaten.h"
#include "support/PgServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtEndian>

#include <algorithm>
#include <stdexcept>

namespace testsupport {

namespace {

enum Auftrag { Keiner = 0, AlleTrennen = 1, AlleHalten = 2, Ende = 3, AlleStocken = 4 };

// Closes with a TCP reset instead of the orderly end.
void Zuruecksetzen(int fd)
{
    if (fd < 0)
        return;
    linger l{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(fd);
}

// From now on the system drops every packet that arrives for the socket
// before TCP sees it: nothing is acknowledged or answered.
void LassFallen(int fd)
{
    static sock_filter nichts[] = {{BPF_RET | BPF_K, 0, 0, 0}};
    sock_fprog programm{1, nichts};
    setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &programm, sizeof programm);
}

bool SchreibeAlles(int fd, const char* daten, ssize_t n)
{
    while (n > 0) {
        const ssize_t w = send(fd, daten, size_t(n), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        daten += w;
        n -= w;
    }
    return true;
}

sockaddr_in Adresse(const char* host, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, host, &a.sin_addr);
    return a;
}

} // namespace

// Where in what the program sent a statement begins (anfang) or has ended.
struct PgProxy::Grenze {
    qsizetype stelle;
    bool anfang;
};

struct PgProxy::Paar {
    int programm = -1;
    int server = -1;
    bool gehalten = false;
    bool scharf = false; // reset (or stalled) at the server's next answer
    bool stockt = false; // stalled there in place of the reset

    // The program's messages as they pass. Before its start-up packet each
    // has a length and a code (the start-up, or a request for encryption),
    // after it a type byte and a length.
    bool getippt = false;
    char kopf[8] = {};
    int kopfLaenge = 0;
    qint64 rest = 0; // bytes of the current message still to come
    char typ = 0;
    bool zwischen = true; // the next message begins a statement

    // The statements' borders in the next bytes the program sent.
    std::vector<Grenze> Grenzen(const char* daten, qsizetype n)
    {
        std::vector<Grenze> grenzen;
        const auto ende = [&](qsizetype stelle) {
            // A simple query, or the Sync of the extended protocol, asks for
            // the answer.
            if (typ == 'Q' || typ == 'S') {
                grenzen.push_back({stelle, false});
                zwischen = true;
            }
        };
        for (qsizetype i = 0; i < n;) {
            if (rest > 0) {
                const qint64 teil = std::min<qint64>(rest, n - i);
                i += teil;
                rest -= teil;
                if (rest == 0)
                    ende(i);
                continue;
            }
            // A password message belongs to the start, not to a statement.
            if (kopfLaenge == 0 && getippt && zwischen && daten[i] != 'p') {
                grenzen.push_back({i, true});
                zwischen = false;
            }
            kopf[kopfLaenge++] = daten[i++];
            if (kopfLaenge < (getippt ? 5 : 8))
                continue;
            kopfLaenge = 0;
            if (getippt) {
                typ = kopf[0];
                rest = qFromBigEndian<qint32>(kopf + 1) - 4;
            } else {
                // Protocol 3.x: the start-up packet; anything else asks for
                // encryption first.
                typ = 0;
                rest = qFromBigEndian<qint32>(kopf) - 8;
                getippt = (qFromBigEndian<qint32>(kopf + 4) >> 16) == 3;
            }
            if (rest <= 0) {
                rest = 0;
                ende(i);
            }
        }
        return grenzen;
    }

    void Trenne()
    {
        Zuruecksetzen(programm);
        Zuruecksetzen(server);
        programm = server = -1;
    }
    bool Offen() const { return programm >= 0; }
};

PgProxy::PgProxy(const fw::ServerParams& server) : serverPort_(server.port)
{
    if (server.host != QLatin1String("127.0.0.1"))
        throw std::runtime_error("the relay serves a test server on 127.0.0.1");
    lauscher_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = Adresse("127.0.0.1", 0);
    socklen_t laenge = sizeof a;
    int fds[2];
    if (lauscher_ < 0 || bind(lauscher_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(lauscher_, 16) != 0 || getsockname(lauscher_, reinterpret_cast<sockaddr*>(&a), &laenge) != 0 ||
        pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("the relay cannot listen");
    port_ = ntohs(a.sin_port);
    weckRaus_ = fds[0];
    weckRein_ = fds[1];
    faden_ = std::thread([this] { Laufe(); });
}

PgProxy::~PgProxy()
{
    Auftrag(Ende);
    faden_.join();
    for (auto& p : paare_)
        p->Trenne();
    close(lauscher_);
    close(weckRaus_);
    close(weckRein_);
}

fw::ServerParams PgProxy::Ueber(fw::ServerParams params) const
{
    params.host = QStringLiteral("127.0.0.1");
    params.port = port_;
    return params;
}

void PgProxy::Weck()
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = write(weckRein_, &c, 1);
}

void PgProxy::Auftrag(int art)
{
    std::unique_lock<std::mutex> lock(mutex_);
    auftrag_ = art;
    Weck();
    erledigt_.wait(lock, [this] { return auftrag_ == Keiner; });
}

void PgProxy::Trenne()
{
    Auftrag(AlleTrennen);
}

void PgProxy::Halte()
{
    Auftrag(AlleHalten);
}

void PgProxy::Sperre(bool an)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sperre_ = an;
}

void PgProxy::SperreNaechste(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    sperreNaechste_ = n;
}

void PgProxy::Stocke(bool an)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stockt_ = an;
    }
    if (an)
        Auftrag(AlleStocken);
}

void PgProxy::TrenneNachAntwort(const QByteArray& text, int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    falle_ = text;
    falleUebergehen_ = n - 1;
    falleStockt_ = false;
    falleVorher_ = false;
}

void PgProxy::StockeNachAntwort(const QByteArray& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    falle_ = text;
    falleUebergehen_ = 0;
    falleStockt_ = true;
    falleVorher_ = false;
}

void PgProxy::HalbOffenVor(const QByteArray& text, int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    falle_ = text;
    falleUebergehen_ = n - 1;
    falleStockt_ = false;
    falleVorher_ = true;
}

void PgProxy::HalbOffenNach(const QByteArray& anfang, int n, int welches)
{
    std::lock_guard<std::mutex> lock(mutex_);
    nachText_ = anfang;
    nachAnzahl_ = n;
    nachUebergehen_ = welches - 1;
    nachPaar_ = nullptr;
    nachGezaehlt_ = -1;
}

void PgProxy::Laufe()
{
    char puffer[65536];
    for (;;) {
        std::vector<pollfd> fds{{weckRaus_, POLLIN, 0}, {lauscher_, POLLIN, 0}};
        std::vector<std::pair<Paar*, bool>> wer; // the pair and whether it is its program side
        for (auto& p : paare_) {
            if (!p->Offen() || p->gehalten)
                continue;
            fds.push_back({p->programm, POLLIN, 0});
            wer.emplace_back(p.get(), true);
            fds.push_back({p->server, POLLIN, 0});
            wer.emplace_back(p.get(), false);
        }
        poll(fds.data(), nfds_t(fds.size()), -1);

        if (fds[0].revents) {
            char c;
            [[maybe_unused]] const ssize_t n = read(weckRaus_, &c, 1);
            std::lock_guard<std::mutex> lock(mutex_);
            const int art = auftrag_;
            for (auto& p : paare_) {
                if (art == AlleTrennen && p->Offen())
                    p->Trenne();
                if (art == AlleHalten && p->Offen()) {
                    LassFallen(p->programm);
                    p->gehalten = true;
                }
                // Not polled any more: the sockets stay open, and the
                // system answers for them.
                if (art == AlleStocken && p->Offen())
                    p->gehalten = true;
            }
            auftrag_ = Keiner;
            erledigt_.notify_all();
            if (art == Ende)
                return;
            continue;
        }
        if (fds[1].revents & POLLIN) {
            const int programm = accept4(lauscher_, nullptr, nullptr, SOCK_CLOEXEC);
            if (programm >= 0) {
                ++verbindungen_;
                bool gesperrt, stockt;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    gesperrt = sperre_ || sperreNaechste_ > 0;
                    if (sperreNaechste_ > 0)
                        --sperreNaechste_;
                    stockt = stockt_;
                }
                if (stockt && !gesperrt) {
                    // Taken and kept, never answered.
                    auto p = std::make_unique<Paar>();
                    p->programm = programm;
                    p->gehalten = true;
                    paare_.push_back(std::move(p));
                    continue;
                }
                const int server = gesperrt ? -1 : socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const sockaddr_in a = Adresse("127.0.0.1", serverPort_);
                if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
                    Zuruecksetzen(programm);
                    if (server >= 0)
                        close(server);
                } else {
                    auto p = std::make_unique<Paar>();
                    p->programm = programm;
                    p->server = server;
                    paare_.push_back(std::move(p));
                }
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            Paar& p = *wer[i - 2].first;
            const bool vomProgramm = wer[i - 2].second;
            if (!p.Offen())
                continue;
            const ssize_t n = recv(fds[i].fd, puffer, sizeof puffer, 0);
            if (n <= 0) {
                p.Trenne();
                continue;
            }
            if (vomProgramm) {
                // Every connection's messages are followed, so that their
                // borders are known when a trap needs them.
                const std::vector<Grenze> grenzen = p.Grenzen(puffer, n);
                std::lock_guard<std::mutex> lock(mutex_);
                if (!falle_.isEmpty() && QByteArrayView(puffer, n).contains(falle_) && falleUebergehen_-- == 0) {
                    falle_.clear();
                    if (falleVorher_) {
                        // Only the program's side learns of it; the server's
                        // stays open, never read from or written to again.
                        ++halbOffen_;
                        Zuruecksetzen(p.programm);
                        p.programm = -1;
                        continue;
                    }
                    p.scharf = true;
                    p.stockt = falleStockt_;
                }
                if (!nachText_.isEmpty() && SchneideNach(p, grenzen, puffer, n))
                    continue;
            } else if (p.scharf) {
                // The server has done the statement and answered: the
                // program never hears of it.
                if (p.stockt)
                    p.gehalten = true;
                else
                    p.Trenne();
                continue;
            }
            if (!SchreibeAlles(vomProgramm ? p.server : p.programm, puffer, n))
                p.Trenne();
        }
    }
}

bool PgProxy::SchneideNach(Paar& p, const std::vector<Grenze>& grenzen, const char* daten, qsizetype n)
{
    // The statement that ends after the text counts as the one holding it.
    qsizetype abText = 0;
    if (!nachPaar_) {
        const qsizetype stelle = QByteArrayView(daten, n).indexOf(nachText_);
        if (stelle < 0 || nachUebergehen_-- > 0)
            return false;
        nachPaar_ = &p;
        abText = stelle + nachText_.size();
    }
    if (nachPaar_ != &p)
        return false;
    for (const Grenze& g : grenzen) {
        if (!g.anfang) {
            if (nachGezaehlt_ >= 0 || g.stelle >= abText)
                ++nachGezaehlt_;
            continue;
        }
        if (nachGezaehlt_ != nachAnzahl_ - 1)
            continue;
        // What came before the statement goes on to the server; the
        // statement and all after it never reach it, and only the program's
        // side learns of it.
        if (g.stelle > 0)
            SchreibeAlles(p.server, daten, ssize_t(g.stelle));
        nachText_.clear();
        nachPaar_ = nullptr;
        ++halbOffen_;
        Zuruecksetzen(p.programm);
        p.programm = -1;
        return true;
    }
    return false;
}

Notbremse::Notbremse(PgProxy& relais, std::chrono::seconds frist)
{
    faden_ = std::thread([this, &relais, frist] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (ende_.wait_for(lock, frist, [this] { return fertig_; }))
            return;
        relais.Sperre(true);
        relais.Stocke(false);
        relais.Trenne();
    });
}

Notbremse::~Notbremse()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fertig_ = true;
    }
    ende_.notify_one();
    faden_.join();
}

const char* BruchName(Bruch bruch)
{
    switch (bruch) {
    case Bruch::Mitte:
        return "broken midway";
    case Bruch::Antwort:
        return "the commit's answer lost";
    case Bruch::AntwortGesperrt:
        return "the commit's answer lost, the server then away";
    case Bruch::HalbOffenGesperrt:
        return "the commit lost on a path half-open, the server then away";
    }
    return "";
}

void Stelle(PgProxy& relais, Bruch bruch, const QByteArray& mitte, int commit)
{
    if (bruch == Bruch::Mitte)
        relais.TrenneNachAntwort(mitte);
    else if (bruch == Bruch::HalbOffenGesperrt)
        relais.HalbOffenVor("COMMIT", commit);
    else
        relais.TrenneNachAntwort("COMMIT", commit);
    relais.Sperre(bruch == Bruch::AntwortGesperrt || bruch == Bruch::HalbOffenGesperrt);
}

qint64 VerlasseneSitzungen(fw::Connection& db)
{
    return db
        .SQLSelect(QStringLiteral("select count(*) as Anzahl from pg_stat_activity where datname = current_database() "
                                  "and state = 'idle in transaction'"))
        .Integer(QStringLiteral("Anzahl"));
}

qint64 VerlasseneSitzungenBis(fw::Connection& db, std::chrono::steady_clock::time_point bis)
{
    qint64 anzahl;
    while ((anzahl = VerlasseneSitzungen(db)) > 0 && std::chrono::steady_clock::now() < bis)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return anzahl;
}

ProgrammUeberRelais::ProgrammUeberRelais() : relais_(PgMaintenanceParams())
{
    Verbinde();
}

ProgrammUeberRelais::ProgrammUeberRelais(const fw::ServerTimeouts& zeiten, PgWeg weg)
    : relais_(PgUeber(weg, PgMaintenanceParams()))
{
    const ServerZeiten fuerDieVerbindung(zeiten);
    Verbinde();
}

void ProgrammUeberRelais::Verbinde()
{
    const auto* server = dynamic_cast<const fw::PostgreSQLConnection*>(GlobaleDaten::Datenbank.get());
    if (!server)
        throw std::runtime_error("the program has no server database open");
    auto neu = std::make_unique<fw::PostgreSQLConnection>(relais_.Ueber(server->Server()));
    if (!neu->Connect())
        throw std::runtime_error(neu->ErrorMessage().toStdString());
    vorher_ = std::move(GlobaleDaten::Datenbank);
    GlobaleDaten::Datenbank = std::move(neu);
}

ProgrammUeberRelais::~ProgrammUeberRelais()
{
    GlobaleDaten::Datenbank = std::move(vorher_);
}

} // namespace testsupport
