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
#include <cerrno>
#include <deque>
#include <optional>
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

// The messages of one way of a connection, as they leave the relay: each
// whole one is handed to fertig with its type and its first byte. The
// program's first ones have no type byte: requests for encryption (each
// answered by the server with one byte) and the start-up packet.
struct PgProxy::Strom {
    bool typisiert = false;
    int einzelne = 0; // single bytes still to come: answers to requests for encryption
    char kopf[8] = {};
    int kopfLaenge = 0;
    qint64 rest = 0;
    char typ = 0;
    char erstes = 0;
    bool erstesFehlt = false;
    bool verschluesselung = false;
    qint64 laenge = 0; // the whole message's bytes, its type and length included

    // The bytes of the message under way that have passed so far.
    qint64 Angefangen() const { return rest > 0 ? laenge - rest : kopfLaenge; }

    template <typename Fertig> void Lies(const char* daten, qsizetype n, Fertig&& fertig)
    {
        for (qsizetype i = 0; i < n;) {
            if (rest > 0) {
                if (erstesFehlt) {
                    erstes = daten[i];
                    erstesFehlt = false;
                }
                const qint64 teil = std::min<qint64>(rest, n - i);
                i += teil;
                rest -= teil;
                if (rest == 0)
                    fertig(typ, erstes, verschluesselung);
                continue;
            }
            if (kopfLaenge == 0 && einzelne > 0) {
                --einzelne;
                ++i;
                continue;
            }
            kopf[kopfLaenge++] = daten[i++];
            if (kopfLaenge < (typisiert ? 5 : 8))
                continue;
            kopfLaenge = 0;
            if (typisiert) {
                typ = kopf[0];
                laenge = 1 + qint64(qFromBigEndian<qint32>(kopf + 1));
                rest = laenge - 5;
                verschluesselung = false;
            } else {
                typ = 0;
                laenge = qFromBigEndian<qint32>(kopf);
                rest = laenge - 8;
                verschluesselung = (qFromBigEndian<qint32>(kopf + 4) >> 16) != 3;
                typisiert = !verschluesselung;
            }
            erstes = 0;
            erstesFehlt = rest > 0;
            if (rest <= 0) {
                rest = 0;
                fertig(typ, erstes, verschluesselung);
            }
        }
    }
};

// Bytes on their way through a shaped path, due at a moment.
struct PgProxy::Stueck {
    std::chrono::steady_clock::time_point faellig;
    QByteArray daten;
    qsizetype ab = 0; // sent so far
};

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

    // What left the relay, watched: towards the server, towards the
    // program, and since when the server has waited for the program's next
    // message inside a transaction.
    Strom zumServer;
    Strom zumProgramm{true};
    std::optional<std::chrono::steady_clock::time_point> bereit;
    // The bytes of the answer that ended in that readiness.
    qint64 fracht = 0;
    // The server's answer under way, and whether it answers a statement
    // inside a transaction.
    Antwort antwort;
    bool antwortetInTransaktion = false;
    // On a shaped path, what is on its way, per way: [0] towards the
    // server, [1] towards the program; the bytes held, when the way is free
    // again, and whether the receiver took less than was due.
    std::deque<Stueck> unterwegs[2];
    qint64 imWeg[2] = {0, 0};
    std::chrono::steady_clock::time_point frei[2];
    bool voll[2] = {false, false};
    // The last bytes the program sent, too few to hold the counted text: a
    // text that arrives in two pieces is counted once it is whole.
    QByteArray zaehlRest;

    void Trenne()
    {
        Zuruecksetzen(programm);
        Zuruecksetzen(server);
        programm = server = -1;
        for (int w = 0; w < 2; ++w) {
            unterwegs[w].clear();
            imWeg[w] = 0;
            voll[w] = false;
        }
    }
    bool Offen() const { return programm >= 0; }
};

PgProxy::PgProxy(const fw::ServerParams& server) : serverPort_(server.port)
{
    if (server.host != QLatin1String("127.0.0.1"))
        throw std::runtime_error("the relay serves a test server on 127.0.0.1");
    lauscher_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A small window towards the program: what the relay has not read yet
    // stays with the program's system, unacknowledged, as it would behind a
    // slow link; only a relay that buffers takes it all.
    const int fenster = 32 * 1024;
    setsockopt(lauscher_, SOL_SOCKET, SO_RCVBUF, &fenster, sizeof fenster);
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

void PgProxy::TrenneBald()
{
    std::lock_guard<std::mutex> lock(mutex_);
    auftrag_ = AlleTrennen;
    Weck();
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

void PgProxy::Ersetze(const QByteArray& text, const QByteArray& durch)
{
    if (text.size() != durch.size())
        throw std::logic_error("the relay replaces a text by one of the same length");
    std::lock_guard<std::mutex> lock(mutex_);
    ersetze_ = text;
    ersetzeDurch_ = durch;
}

void PgProxy::Forme(const Weg& weg)
{
    std::lock_guard<std::mutex> lock(mutex_);
    weg_ = weg;
}

std::chrono::milliseconds PgProxy::LaengstePause() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::chrono::duration_cast<std::chrono::milliseconds>(laengstePause_);
}

qint64 PgProxy::GroessteFracht() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return groessteFracht_;
}

void PgProxy::PausenZuruecksetzen()
{
    std::lock_guard<std::mutex> lock(mutex_);
    laengstePause_ = {};
    groessteFracht_ = 0;
}

void PgProxy::Zaehle(const QByteArray& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    zaehle_ = text;
    gezaehlt_ = 0;
    for (auto& p : paare_)
        p->zaehlRest.clear();
}

int PgProxy::Gezaehlt() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return gezaehlt_;
}

void PgProxy::Zaehlen(Paar& p, const char* daten, qsizetype n)
{
    if (zaehle_.isEmpty())
        return;
    const QByteArray blick = p.zaehlRest + QByteArray(daten, n);
    for (qsizetype ab = 0; (ab = blick.indexOf(zaehle_, ab)) >= 0; ab += zaehle_.size())
        ++gezaehlt_;
    p.zaehlRest = blick.right(zaehle_.size() - 1);
}

PgProxy::Antwort PgProxy::GroessteAntwort() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return groessteAntwort_;
}

namespace {
// How much a shaped way holds before it takes no more from its sender. The
// server's answers are always taken as they come, as the buffers of a slow
// path take them: the server is done with an answer once its system has it,
// and from then on counts the time until the program's next statement.
qint64 Fassung(const PgProxy::Weg& weg, bool vomProgramm)
{
    if (weg.puffert || !vomProgramm)
        return qint64(256) << 20;
    return weg.bytesProSekunde > 0 ? 16 * 1024 : 4 << 20;
}
} // namespace

void PgProxy::Gesehen(Paar& p, bool zumServer, const char* daten, qsizetype n)
{
    const auto jetzt = std::chrono::steady_clock::now();
    if (zumServer) {
        p.zumServer.Lies(daten, n, [&](char, char, bool verschluesselung) {
            if (verschluesselung) {
                ++p.zumProgramm.einzelne;
                return;
            }
            if (p.bereit) {
                std::lock_guard<std::mutex> lock(mutex_);
                laengstePause_ = std::max(laengstePause_, jetzt - *p.bereit);
                groessteFracht_ = std::max(groessteFracht_, p.fracht + p.zumServer.laenge);
            }
            p.bereit.reset();
        });
    } else {
        p.zumProgramm.Lies(daten, n, [&](char typ, char erstes, bool) {
            if (typ != 'Z') {
                p.antwort.zeilen += typ == 'D' ? 1 : 0;
                p.antwort.bytes += p.zumProgramm.laenge;
                return;
            }
            if (p.antwortetInTransaktion) {
                std::lock_guard<std::mutex> lock(mutex_);
                groessteAntwort_.zeilen = std::max(groessteAntwort_.zeilen, p.antwort.zeilen);
                groessteAntwort_.bytes = std::max(groessteAntwort_.bytes, p.antwort.bytes);
            }
            p.fracht = p.antwort.bytes;
            p.antwort = Antwort();
            p.antwortetInTransaktion = erstes == 'T' || erstes == 'E';
            if (p.antwortetInTransaktion)
                p.bereit = jetzt;
        });
    }
}

void PgProxy::Schliesse(Paar& p)
{
    // A wait the connection ended in counts as long as it lasted, and with
    // as much of the program's next message as had passed (the server may
    // have ended the session at its bound while the message came).
    if (p.bereit) {
        std::lock_guard<std::mutex> lock(mutex_);
        laengstePause_ = std::max(laengstePause_, std::chrono::steady_clock::now() - *p.bereit);
        groessteFracht_ = std::max(groessteFracht_, p.fracht + p.zumServer.Angefangen());
    }
    p.bereit.reset();
    p.Trenne();
}

void PgProxy::Nimm(Paar& p, bool vomProgramm)
{
    Weg weg;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        weg = weg_;
    }
    const int w = vomProgramm ? 0 : 1;
    const qint64 platz = Fassung(weg, vomProgramm) - p.imWeg[w];
    if (platz <= 0)
        return;
    char puffer[65536];
    const ssize_t n =
        recv(vomProgramm ? p.programm : p.server, puffer, size_t(std::min<qint64>(platz, sizeof puffer)), MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        Schliesse(p);
        return;
    }
    if (n < 0)
        return;
    if (vomProgramm) {
        p.Grenzen(puffer, n);
        std::lock_guard<std::mutex> lock(mutex_);
        Zaehlen(p, puffer, n);
    } else {
        Gesehen(p, false, puffer, n);
    }
    // In pieces, each due once the way has carried it and the delay passed.
    using namespace std::chrono;
    const auto jetzt = steady_clock::now();
    constexpr qsizetype Stueckgroesse = 4096;
    for (qsizetype ab = 0; ab < n; ab += Stueckgroesse) {
        const qsizetype laenge = std::min<qsizetype>(Stueckgroesse, n - ab);
        const auto anfang = std::max(jetzt, p.frei[w]);
        p.frei[w] = anfang + (weg.bytesProSekunde > 0 ? duration_cast<steady_clock::duration>(duration<double>(
                                                            double(laenge) / double(weg.bytesProSekunde)))
                                                      : steady_clock::duration::zero());
        p.unterwegs[w].push_back(Stueck{p.frei[w] + milliseconds(weg.verzoegerungMs), QByteArray(puffer + ab, laenge)});
        p.imWeg[w] += laenge;
    }
}

void PgProxy::GibWeiter(Paar& p, bool zumServer, std::chrono::steady_clock::time_point jetzt)
{
    const int w = zumServer ? 0 : 1;
    std::deque<Stueck>& warte = p.unterwegs[w];
    p.voll[w] = false;
    while (p.Offen() && !warte.empty() && warte.front().faellig <= jetzt) {
        Stueck& s = warte.front();
        const ssize_t n = send(zumServer ? p.server : p.programm, s.daten.constData() + s.ab,
                               size_t(s.daten.size() - s.ab), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            p.voll[w] = true;
            return;
        }
        if (n <= 0) {
            Schliesse(p);
            return;
        }
        if (zumServer)
            Gesehen(p, true, s.daten.constData() + s.ab, n);
        s.ab += n;
        p.imWeg[w] -= n;
        if (s.ab < s.daten.size()) {
            p.voll[w] = true;
            return;
        }
        warte.pop_front();
    }
}

void PgProxy::Laufe()
{
    char puffer[65536];
    for (;;) {
        Weg weg;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            weg = weg_;
        }
        const bool geformt = weg.verzoegerungMs > 0 || weg.bytesProSekunde > 0;
        const auto jetzt = std::chrono::steady_clock::now();
        int frist = -1;
        std::vector<pollfd> fds{{weckRaus_, POLLIN, 0}, {lauscher_, POLLIN, 0}};
        std::vector<std::pair<Paar*, bool>> wer; // the pair and whether it is its program side
        for (auto& p : paare_) {
            if (!p->Offen() || p->gehalten)
                continue;
            short vomProgramm = POLLIN, vomServer = POLLIN;
            if (geformt) {
                // A way that holds all it may takes nothing more from its
                // sender; a receiver that took less than was due is waited
                // for; the next piece due sets the wait.
                if (p->imWeg[0] >= Fassung(weg, true))
                    vomProgramm = 0;
                if (p->imWeg[1] >= Fassung(weg, false))
                    vomServer = 0;
                if (p->voll[0])
                    vomServer |= POLLOUT;
                if (p->voll[1])
                    vomProgramm |= POLLOUT;
                for (const auto& warte : p->unterwegs) {
                    if (warte.empty())
                        continue;
                    const auto bis = std::chrono::ceil<std::chrono::milliseconds>(warte.front().faellig - jetzt);
                    const int ms = int(std::max<qint64>(0, bis.count()));
                    frist = frist < 0 ? ms : std::min(frist, ms);
                }
            }
            fds.push_back({p->programm, vomProgramm, 0});
            wer.emplace_back(p.get(), true);
            fds.push_back({p->server, vomServer, 0});
            wer.emplace_back(p.get(), false);
        }
        poll(fds.data(), nfds_t(fds.size()), frist);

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
            if (geformt) {
                if (fds[i].revents & ~POLLOUT)
                    Nimm(p, vomProgramm);
                continue;
            }
            const ssize_t n = recv(fds[i].fd, puffer, sizeof puffer, 0);
            if (n <= 0) {
                Schliesse(p);
                continue;
            }
            if (vomProgramm) {
                // Every connection's messages are followed, so that their
                // borders are known when a trap needs them.
                const std::vector<Grenze> grenzen = p.Grenzen(puffer, n);
                std::lock_guard<std::mutex> lock(mutex_);
                Zaehlen(p, puffer, n);
                if (!ersetze_.isEmpty()) {
                    const qsizetype stelle = QByteArrayView(puffer, n).indexOf(ersetze_);
                    if (stelle >= 0) {
                        std::copy(ersetzeDurch_.begin(), ersetzeDurch_.end(), puffer + stelle);
                        ersetze_.clear();
                    }
                }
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
            // An answer is counted before the program can have it: a test
            // that asks right after its statement finds it counted.
            if (!vomProgramm)
                Gesehen(p, false, puffer, n);
            if (!SchreibeAlles(vomProgramm ? p.server : p.programm, puffer, n))
                Schliesse(p);
            else if (vomProgramm)
                Gesehen(p, true, puffer, n);
        }
        if (geformt) {
            const auto nun = std::chrono::steady_clock::now();
            for (auto& p : paare_) {
                if (!p->Offen() || p->gehalten)
                    continue;
                GibWeiter(*p, true, nun);
                GibWeiter(*p, false, nun);
            }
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

Notbremse::Notbremse(PgProxy& relais, std::chrono::seconds frist, std::source_location wo)
    : Aufpasser(
          "the relay's emergency brake that resets its connections", frist,
          [&relais] {
              relais.Sperre(true);
              relais.Stocke(false);
              relais.Trenne();
          },
          {}, wo)
{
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

::testing::AssertionResult WartetNichtAufDenWeg(const PgProxy& relais, qint64 bytesProSekunde,
                                                std::chrono::milliseconds grenze)
{
    const qint64 fracht = relais.GroessteFracht();
    const qint64 hoechstens = bytesProSekunde * grenze.count() / 4000;
    if (fracht <= hoechstens)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the server waited inside its transaction for " << fracht
                                         << " bytes on the path, more than it carries in a quarter of the server's "
                                            "bound ("
                                         << hoechstens << " bytes); its longest wait took "
                                         << relais.LaengstePause().count() << " ms";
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
