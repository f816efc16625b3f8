#pragma once

// Installations of the program as processes of their own: a second instance
// on a local file, a team's installations on one server database. Each is a
// fork of the calling process that runs the program's own code on its own
// connection and globals, started together with the others, and hands back
// what it wants to say as lines.
//
//     testsupport::Installation a([](std::string&) { ... open, load ... },
//                                 [](std::string& aus) { aus += "id " + ... + "\n"; });
//     ASSERT_TRUE(a.Bereit());
//     a.Los();
//     std::string zeilen;
//     EXPECT_TRUE(a.Ende(zeilen)) << zeilen;
//
// Inside its work a child may stop with Installation::Halt() until the
// parent says Weiter(): the parent learns of it from Bereit() too.
// Header only: the tests and the benchmarks use it alike.
//
// Beside it, another installation's transaction on a thread (SpaeterCommit).

#include "db/DBInterface.h"
#include "db/UniqueID.h"
#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Database.h"
#include "platform/database/Transaction.h"
#include "platform/files/InstanceLock.h"
#include "support/Aufpasser.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <source_location>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class Installation {
public:
    using Schritt = std::function<void(std::string& aus)>;

    Installation(const Schritt& vorbereiten, const Schritt& arbeit)
    {
        int los[2], aus[2];
        if (pipe(los) != 0 || pipe(aus) != 0)
            return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(los[1]);
            close(aus[0]);
            Kind() = {los[0], aus[1]};
            std::string zeilen;
            int code = 0;
            try {
                vorbereiten(zeilen);
                Halt();
                arbeit(zeilen);
            } catch (const std::exception& e) {
                zeilen += std::string("error: ") + e.what() + "\n";
                code = 2;
            } catch (...) {
                zeilen += "error: not a std::exception\n";
                code = 2;
            }
            Schreibe(aus[1], zeilen);
            std::_Exit(code);
        }
        close(los[0]);
        close(aus[1]);
        los_ = los[1];
        aus_ = aus[0];
    }

    ~Installation()
    {
        if (pid_ > 0 && !geendet_)
            Toete();
        if (los_ >= 0)
            close(los_);
        if (aus_ >= 0)
            close(aus_);
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    pid_t Pid() const { return pid_; }

    // Waits until the child is ready for Los(), or has stopped at a Halt();
    // false when it ended instead or did not get there in time.
    [[nodiscard]] bool Bereit(int ms = 120000)
    {
        pollfd p{aus_, POLLIN, 0};
        char c = 0;
        if (pid_ <= 0 || poll(&p, 1, ms) <= 0 || read(aus_, &c, 1) != 1)
            return false;
        if (c == 'h')
            return true;
        gelesen_ += c; // the first letter of the lines of a child that ended
        return false;
    }
    // Starts the work, or lets it go on from a Halt().
    void Los()
    {
        const char c = 'g';
        if (write(los_, &c, 1) != 1)
            std::perror("Installation::Los");
    }
    void Weiter() { Los(); }

    // Waits for the end; false when the work failed (the lines say why) or
    // the child was killed.
    [[nodiscard]] bool Ende(std::string& zeilen)
    {
        zeilen = std::exchange(gelesen_, std::string());
        char puffer[4096];
        ssize_t n;
        while ((n = read(aus_, puffer, sizeof puffer)) > 0)
            zeilen.append(puffer, size_t(n));
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_)
            return false;
        geendet_ = true;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Ends the child at once, as a crash would.
    void Toete()
    {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        geendet_ = true;
    }

    // In the child: tells the parent and waits until it says go on.
    static void Halt()
    {
        char c = 'h';
        if (write(Kind().aus, &c, 1) != 1 || read(Kind().los, &c, 1) != 1)
            std::_Exit(3);
    }

private:
    struct Rohre {
        int los = -1;
        int aus = -1;
    };
    static Rohre& Kind()
    {
        static Rohre rohre;
        return rohre;
    }
    static void Schreibe(int fd, const std::string& text)
    {
        for (size_t pos = 0; pos < text.size();) {
            const ssize_t n = write(fd, text.data() + pos, text.size() - pos);
            if (n <= 0)
                return;
            pos += size_t(n);
        }
    }

    pid_t pid_ = -1;
    int los_ = -1;
    int aus_ = -1;
    bool geendet_ = false;
    std::string gelesen_;
};

// Waits until all are ready for Los(); false when one is not.
[[nodiscard]] inline bool AlleBereit(std::vector<std::unique_ptr<Installation>>& alle)
{
    for (auto& i : alle)
        if (!i->Bereit())
            return false;
    return true;
}

// Starts all together and waits for each one's end: false when one failed;
// the lines of each, in order, in ausgaben.
[[nodiscard]] inline bool AlleLosBisEnde(std::vector<std::unique_ptr<Installation>>& alle,
                                         std::vector<std::string>& ausgaben)
{
    for (auto& i : alle)
        i->Los();
    bool ok = true;
    ausgaben.clear();
    for (auto& i : alle) {
        std::string zeilen;
        ok = i->Ende(zeilen) && ok;
        ausgaben.push_back(zeilen);
    }
    return ok;
}

// The editor's save of a new entry, as an installation makes it: its ID,
// then the insert in a transaction. Gives the ID.
inline QString SpeichereEintrag()
{
    DBInterface::NeuesProjekt p;
    p.id = Hilfsroutinen::GetUniqueID();
    p.titel = QStringLiteral("Gespeichert ") + p.id;
    p.textfeld = QStringLiteral("Text von ") + p.titel;
    fw::Transaction transaktion(*GlobaleDaten::Datenbank);
    DBInterface::DBInsProjekt(p);
    transaktion.Commit();
    return p.id;
}

// The preparation of another instance that has the database file open: it
// takes the file's instance lock and holds it until its process ends.
inline Installation::Schritt HaeltDatei(const QString& datei)
{
    return [datei](std::string&) {
        static std::shared_ptr<fw::InstanceLock> gehalten;
        gehalten = fw::InstanceLock::Take(datei).lock;
        if (!gehalten)
            throw std::runtime_error("the file was taken");
    };
}

// In a child: the program's globals as an installation of its own on the
// server database has them, loaded as at start-up: its own connection, its
// settings object and its counter. The connection the child inherited is
// the parent's: it is let go without a word, as closing it would end the
// parent's session on the server.
inline void ServerInstallation(const fw::ServerParams& server)
{
    (void)GlobaleDaten::Datenbank.release();
    GlobaleDaten::DatenbankTyp = 5;
    auto conn = std::make_unique<fw::PostgreSQLConnection>(server);
    if (!conn->Connect())
        throw std::runtime_error("no connection: " + conn->ErrorMessage().toStdString());
    GlobaleDaten::Datenbank = std::move(conn);
    GlobaleDaten::VorEin = new Voreinstellungen(Voreinstellungen::OhnePrefDatei{});
    Hilfsroutinen::LadeUniqueID();
}

// Another installation deletes (or changes) rows in a transaction that it
// commits a while later, on a thread of its own: the statements have run
// when the constructor returns, the commit follows once a session waits for
// a row this transaction holds (the program's write has reached it), however
// long the program took to get there. For a server database. Where no
// session waits for it within a minute, it commits all the same and says so:
// the program's write never met the open transaction the test is about.
// What it says is never lost: an error nobody asked for with Warte() fails
// the test on its own, at the place it was made.
class SpaeterCommit {
public:
    SpaeterCommit(std::unique_ptr<fw::Connection> conn, QStringList statements,
                  std::source_location wo = std::source_location::current())
        : conn_(std::move(conn)), wo_(wo)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        thread_ = std::thread([this, statements] {
            try {
                conn_->Begin();
                for (const QString& sql : statements)
                    conn_->SQLExecute(sql);
            } catch (const fw::DatabaseError& e) {
                fehler_ = e.Message();
            }
            {
                std::lock_guard<std::mutex> l(mutex_);
                gelaufen_ = true;
            }
            bereit_.notify_one();
            try {
                if (fehler_.isEmpty() && !WarteBis([this] { return JemandWartet(); }))
                    fehler_ = QStringLiteral("no session waited for the other installation's transaction within a "
                                             "minute: the program's write never met it");
                conn_->Commit();
            } catch (const fw::DatabaseError& e) {
                fehler_ = e.Message();
            }
        });
        bereit_.wait(lock, [this] { return gelaufen_; });
    }
    ~SpaeterCommit()
    {
        if (!gefragt_ && !Beende().isEmpty())
            MeldeUngefragt("the other installation's transaction made here, never asked: " + fehler_.toStdString(),
                           wo_);
    }
    SpaeterCommit(const SpaeterCommit&) = delete;
    SpaeterCommit& operator=(const SpaeterCommit&) = delete;

    // Waits for the commit; the error of the other installation, if any.
    [[nodiscard]] QString Warte()
    {
        gefragt_ = true;
        return Beende();
    }

private:
    QString Beende()
    {
        if (thread_.joinable())
            thread_.join();
        return fehler_;
    }
    // Whether a session waits for this transaction now; the lock table is
    // read afresh by each look.
    bool JemandWartet()
    {
        return conn_
            ->SQLSelect(QStringLiteral("select exists (select 1 from pg_locks where not granted and "
                                       "pg_backend_pid() = any(pg_blocking_pids(pid)))"))
            .Value(0)
            .toBool();
    }

    std::unique_ptr<fw::Connection> conn_;
    std::mutex mutex_;
    std::condition_variable bereit_;
    bool gelaufen_ = false;
    QString fehler_;
    std::source_location wo_;
    bool gefragt_ = false;
    std::thread thread_;
};

} // namespace testsupport
