#include "platform/database/Database.h"

#include <libpq-fe.h>

#include <QScopeGuard>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace fw {
namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

// An error of a server connection: every one has the server's code, and
// the SQLSTATE when the server sent one.
DatabaseError ServerError(const QString& message, const QString& sql, const QString& state = QString())
{
    return DatabaseError(Engine::PostgreSQL, PostgreSQLErrorCode, message, sql, state);
}

// The error of a failed statement (res: its result, or none), as the
// connection throws it. One without the server's SQLSTATE is libpq's own:
// on a connection that still works, it found no memory for the statement or
// its answer (the program never sends a statement while another runs, nor
// more values than one may have); on a broken one, the connection is lost.
[[noreturn]] void Fehler(PGconn* conn, const PGresult* res, const QString& sql)
{
    const QString message = res ? QString::fromUtf8(PQresultErrorMessage(res)).trimmed()
                                : QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const QString state = res ? QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QString();
    DatabaseError fehler = ServerError(message, sql, state);
    if (state.isEmpty())
        fehler.MarkClientFailed(PQstatus(conn) == CONNECTION_OK);
    throw fehler;
}

// Statement texts use "?" for bound values on both engines; PostgreSQL wants
// "$n". Quoted texts, quoted names and comments (-- and /* */) are left alone.
QString NumberPlaceholders(const QString& sql, int* count)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype start = i++;
            while (i < sql.size() && sql[i] != c)
                ++i;
            out += sql.mid(start, i - start + 1);
        } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype start = i;
            while (i < sql.size() && sql[i] != QLatin1Char('\n'))
                ++i;
            out += sql.mid(start, i - start + 1);
        } else if (c == QLatin1Char('/') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = close < 0 ? sql.size() : close + 2;
            out += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            out += c;
        }
    }
    *count = n;
    return out;
}

QByteArray ParamText(const QVariant& v)
{
    // libpq takes text values as C strings: the bytes are copied once, which
    // also ends them with a NUL where they stand in a larger buffer.
    if (v.metaType() == QMetaType::fromType<Utf8Text>()) {
        const QByteArray& b = static_cast<const Utf8Text*>(v.constData())->bytes;
        return QByteArray(b.constData(), b.size());
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        return Connection::DateTimeText(v.toDateTime()).toUtf8();
    case QMetaType::QDate:
        return Connection::DateText(v.toDate()).toUtf8();
    default:
        return v.toString().toUtf8();
    }
}

QString NulInText()
{
    return QStringLiteral("A text holding the character U+0000 (NUL) cannot be stored in or looked up on a "
                          "PostgreSQL server");
}

QVariant Cell(PGresult* r, int row, int col)
{
    if (PQgetisnull(r, row, col))
        return QVariant();
    const char* text = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    switch (PQftype(r, col)) {
    case 16: // bool
        return QVariant(text[0] == 't');
    case 20: // int8
    case 21: // int2
    case 23: // int4
        return QVariant(QByteArray(text, len).toLongLong());
    case 700:  // float4
    case 701:  // float8
    case 1700: // numeric
        return QVariant(QByteArray(text, len).toDouble());
    default:
        return TextCell(text, len);
    }
}

// A new connection to the server with these values (a reset, PQreset,
// connects again with the same values). A time-out of 0 is left to the
// system's default.
PGconn* Verbinde(const ServerParams& params, const ServerTimeouts& t)
{
    const QByteArray host = params.host.toUtf8(), port = QByteArray::number(params.port), db = params.database.toUtf8(),
                     user = params.user.toUtf8(), password = params.password.toUtf8();
    std::vector<std::pair<const char*, QByteArray>> werte = {{"host", host},
                                                             {"port", port},
                                                             {"dbname", db},
                                                             {"user", user},
                                                             {"password", password},
                                                             {"connect_timeout", QByteArray::number(t.connectSeconds)},
                                                             {"client_encoding", "UTF8"},
                                                             {"keepalives", "1"}};
    const std::pair<const char*, int> zeiten[] = {{"keepalives_idle", t.keepalivesIdleSeconds},
                                                  {"keepalives_interval", t.keepalivesIntervalSeconds},
                                                  {"keepalives_count", t.keepalivesCount},
                                                  {"tcp_user_timeout", t.userTimeoutMilliseconds}};
    for (const auto& [name, wert] : zeiten) {
        if (wert > 0)
            werte.emplace_back(name, QByteArray::number(wert));
    }
    std::vector<const char*> keys, values;
    for (const auto& [name, wert] : werte) {
        keys.push_back(name);
        values.push_back(wert.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectdbParams(keys.data(), values.data(), 0);
}

// Waits until the socket is ready for the events, for at most grenze
// milliseconds (-1: no limit); false when nothing came.
bool Abwarten(int socket, short ereignisse, int grenze)
{
    pollfd p{socket, ereignisse, 0};
    for (;;) {
        const int n = poll(&p, 1, grenze);
        if (n == 0)
            return false;
        // An error of the socket itself is libpq's to find and report.
        if (n > 0 || errno != EINTR)
            return true;
    }
}

// The server database as the program addresses it. Process numbers and
// session starts are the server's own: a session left behind is looked for
// only on a connection to the same one.
struct Ziel {
    QString host;
    int port = 0;
    QString database;
    QString user;
    bool operator==(const Ziel&) const = default;
};

Ziel ZielVon(const ServerParams& p)
{
    return Ziel{p.host, p.port, p.database, p.user};
}

struct Zurueckgelassen {
    Ziel ziel;
    ServerTransaction transaktion;
};

// The sessions the program's connections left behind, of every server
// database; a connection on another thread (a test's) may note one too.
std::mutex g_zurueckgelassenSperre;
std::vector<Zurueckgelassen> g_zurueckgelassen;

std::vector<ServerTransaction> ZurueckgelassenBei(const Ziel& ziel)
{
    const std::lock_guard sperre(g_zurueckgelassenSperre);
    std::vector<ServerTransaction> bei;
    for (const Zurueckgelassen& z : g_zurueckgelassen)
        if (z.ziel == ziel)
            bei.push_back(z.transaktion);
    return bei;
}

void LassGehen(const Ziel& ziel, const ServerTransaction& transaktion)
{
    const std::lock_guard sperre(g_zurueckgelassenSperre);
    std::erase_if(g_zurueckgelassen,
                  [&](const Zurueckgelassen& z) { return z.ziel == ziel && z.transaktion == transaktion; });
}

// The server databases where the program's role may not see its own
// sessions (the statistics view closed to it) or not name its transactions
// (a function of the naming closed to it): their cleanup stands back for
// the run, and says so once.
std::vector<Ziel> g_ohneSicht;

enum class Verwehrt { Sitzungen, Namen };

// The role may not see its own sessions, or name its transactions, on that
// database (grund: the server's words): nothing is noted or named for it
// from now on, what is noted is let go, and the log says once what the
// server's own time-outs take over.
void OhneSicht(const Ziel& ziel, const QString& grund, Verwehrt was = Verwehrt::Sitzungen)
{
    {
        const std::lock_guard sperre(g_zurueckgelassenSperre);
        if (std::find(g_ohneSicht.begin(), g_ohneSicht.end(), ziel) != g_ohneSicht.end())
            return;
        std::erase_if(g_zurueckgelassen, [&](const Zurueckgelassen& z) { return z.ziel == ziel; });
        g_ohneSicht.push_back(ziel);
    }
    if (was == Verwehrt::Namen) {
        DatabaseLog(QStringLiteral("The server does not let the program name its transactions (%1): they begin "
                                   "unnamed, and a session left behind on %2 is ended by the server's own time-out.")
                        .arg(grund, ziel.database));
        return;
    }
    DatabaseLog(QStringLiteral("The server does not show the program its sessions (%1): a session left behind on %2 "
                               "is ended by the server's own time-out, and a statement that stays silent past the "
                               "ceiling counts as a lost connection, as a silent server does.")
                    .arg(grund, ziel.database));
}

bool OhneSichtAuf(const Ziel& ziel)
{
    const std::lock_guard sperre(g_zurueckgelassenSperre);
    return std::find(g_ohneSicht.begin(), g_ohneSicht.end(), ziel) != g_ohneSicht.end();
}

// The begin of every transaction also names it, in the same round trip: the
// session's server process (which a pooler does not tell the client) and
// the transaction's start, as the server shows them in pg_stat_activity.
// Qualified, as every name of the cleanup is: a function of the same name
// earlier in the search path must not answer for the catalog's.
constexpr char BeginnName[] = "; SELECT pg_catalog.pg_backend_pid(), pg_catalog.now()::pg_catalog.text";

// Whether the system still holds bytes sent on the socket that the other
// side has not acknowledged: the request is still on its way.
bool Unterwegs(int socket)
{
    int unbestaetigt = 0;
    return ioctl(socket, SIOCOUTQ, &unbestaetigt) == 0 && unbestaetigt > 0;
}

// The most bytes of values a prepared statement is sent with: they arrive
// in the first packets, on any link.
constexpr qsizetype VorbereitetGroesste = 8192;

// How often a wait looks again whether the request has left.
constexpr int UnterwegsBlickMs = 1000;

// A setting's value as SHOW gives it, in the unit of the program's number
// for it: a bare number is in the setting's own unit (0, a count, and the
// settings of the connection's socket), else the server names the largest
// unit the value is a whole number of ("1500ms", "90s", "1min"). Nothing
// for a text that is no such value.
std::optional<qint64> GezeigterWert(QByteArrayView text, bool sekunden)
{
    qsizetype ziffern = 0;
    while (ziffern < text.size() && text[ziffern] >= '0' && text[ziffern] <= '9')
        ++ziffern;
    if (ziffern == 0 || ziffern > 12)
        return std::nullopt;
    const qint64 zahl = text.first(ziffern).toLongLong();
    const QByteArrayView einheit = text.sliced(ziffern);
    if (einheit.isEmpty())
        return zahl;
    static const std::pair<const char*, qint64> einheiten[] = {
        {"ms", 1}, {"s", 1000}, {"min", 60 * 1000}, {"h", 60 * 60 * 1000}, {"d", 24 * 60 * 60 * 1000}};
    for (const auto& [name, ms] : einheiten) {
        if (einheit == name)
            return sekunden ? zahl * ms / 1000 : zahl * ms;
    }
    return std::nullopt;
}

// White space as the server's own list reader counts it: a vertical tab,
// which C's isspace() counts too, is part of a name there.
bool ServerLeer(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// The names of a search path as the server reads its text: separated by
// commas, a quoted name as it stands with "" for a quote (empty too), an
// unquoted one in lower case. Nothing for a text the server would not have
// taken.
std::optional<std::vector<QByteArray>> Suchpfad(QByteArrayView text)
{
    std::vector<QByteArray> namen;
    qsizetype i = 0;
    const auto leer = [&] {
        while (i < text.size() && ServerLeer(text[i]))
            ++i;
    };
    leer();
    if (i == text.size())
        return namen;
    for (;;) {
        QByteArray name;
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i == text.size())
                    return std::nullopt;
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        name += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += text[i];
            }
        } else {
            const qsizetype anfang = i;
            while (i < text.size() && text[i] != ',' && !ServerLeer(text[i]))
                ++i;
            if (i == anfang)
                return std::nullopt;
            name = text.sliced(anfang, i - anfang).toByteArray().toLower();
        }
        namen.push_back(name);
        leer();
        if (i == text.size())
            return namen;
        if (text[i] != ',')
            return std::nullopt;
        ++i;
        leer();
    }
}

// Where the search path names the catalog after a schema of the database's
// (as a database's owner can set it for every session), an operator or
// function of the catalog's name there, with the same argument types, comes
// before the catalog's and runs with the program's rights. Left unnamed,
// the catalog is searched first of all: the statement that sets the same
// path without it, or nothing where the catalog comes first already (or is
// not named). The tables are found where they were, and what the program
// creates goes to the same first schema of the path.
//
// The session's temporary schema, named first, would take the tables the
// program creates and drop them with the session: it is left out wherever
// it stands, and is then still searched first for tables (the program makes
// none there) but, as always, never for operators or functions. An empty
// name, which no schema has, is left out of a path set anew.
//
// Each name goes back as a string literal, which the server takes as the
// name it stands for (a quoted identifier cannot be empty, and "$user" keeps
// its meaning either way); in the escape form, so that its backslashes read
// the same whatever standard_conforming_strings says.
QByteArray KatalogZuerst(QByteArrayView gezeigt)
{
    const std::optional<std::vector<QByteArray>> namen = Suchpfad(gezeigt);
    if (!namen)
        return QByteArray();
    bool davor = false, anders = false;
    QByteArrayList bleibt;
    for (const QByteArray& name : *namen) {
        if (name == "pg_temp" || (name == "pg_catalog" && davor)) {
            anders = true;
            continue;
        }
        if (name.isEmpty())
            continue;
        davor = davor || name != "pg_catalog";
        bleibt << "E'" + QByteArray(name).replace('\\', "\\\\").replace('\'', "''") + '\'';
    }
    if (!anders)
        return QByteArray();
    return "SET search_path TO " + (bleibt.isEmpty() ? QByteArray("''") : bleibt.join(", ")) + "; ";
}

// A session the program ended is looked for this often, this far apart,
// until it is gone: at most a second.
constexpr int SitzungsEndeVersuche = 100;
constexpr int SitzungsEndePauseMs = 10;

} // namespace

std::optional<ServerTimeouts> PostgreSQLForTests::timeouts;

PostgreSQLConnection::PostgreSQLConnection(const ServerParams& params) : params_(params) {}

PostgreSQLConnection::~PostgreSQLConnection()
{
    Close();
}

bool PostgreSQLConnection::Connect()
{
    Close();
    zeiten_ = PostgreSQLForTests::timeouts.value_or(ServerTimeouts{});
    PGconn* conn = Verbinde(params_, zeiten_);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        SetError(PostgreSQLErrorCode,
                 conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : QStringLiteral("out of memory"));
        PQfinish(conn);
        return false;
    }
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    // Statements are sent and answered without blocking, so that a wait
    // for the server has the ceiling on silence.
    PQsetnonblocking(conn, 1);
    conn_ = conn;
    if (!ApplySessionSettings()) {
        PQfinish(conn_);
        conn_ = nullptr;
        return false;
    }
    ClearError();
    SettleSessionsLeftBehind();
    return true;
}

bool PostgreSQLConnection::ApplySessionSettings()
{
    // Dates are read and written as "yyyy-MM-dd HH:mm:ss". String literals
    // are read as the SQL standard reads them, a backslash as itself (a
    // LIKE's escape '\' among them), whatever the server, the database or
    // the role set for standard_conforming_strings. The program's
    // transactions are written for read committed: a server whose default
    // is repeatable read or serializable would refuse a save that meets
    // another installation's change ("could not serialize access") where
    // read committed waits for it and goes on. The one read is the
    // session's server process (which a pooler does not tell the client),
    // no catalog: a fresh session's first look at one costs more than the
    // rest of the connect.
    //
    // The bounds: a wait for a lock that another installation holds ends,
    // and the server ends a session the program no longer serves by itself,
    // whatever became of the program or its path (a keepalive of its own on
    // an idle path, a time-out on an answer never acknowledged, one on a
    // transaction left idle). Each holds only where the server, the database
    // or the role sets none or a looser one: an administrator's stricter
    // bound stays in force. A server too old to know a setting goes without
    // it.
    //
    // Only SET, SHOW and RESET, which need no right of the role's: the
    // session's values are shown as it starts, the program's are set in the
    // same round trip, and where a value shown was stricter, a second round
    // trip puts it back (RESET gives the value the session started with).
    // The search path, too, is put right there, where it needs it (below).
    // The texts hold only the program's own numbers and names, and the
    // search path's names as the literals KatalogZuerst makes of them.
    struct Grenze {
        const char* name;
        int wert;
        bool sekunden; // the program's number counts seconds, else milliseconds or a count
        int seit;      // the first server version that knows it
    };
    const Grenze grenzen[] = {
        {"lock_timeout", zeiten_.lockTimeoutMilliseconds, false, 0},
        {"tcp_keepalives_idle", zeiten_.serverKeepalivesIdleSeconds, true, 0},
        {"tcp_keepalives_interval", zeiten_.serverKeepalivesIntervalSeconds, true, 0},
        {"tcp_keepalives_count", zeiten_.serverKeepalivesCount, false, 0},
        {"tcp_user_timeout", zeiten_.serverUserTimeoutMilliseconds, false, 120000},
        {"idle_in_transaction_session_timeout", zeiten_.serverIdleInTransactionMilliseconds, false, 90600}};
    const int version = PQserverVersion(conn_);
    std::vector<const Grenze*> gesetzt;
    for (const Grenze& g : grenzen) {
        if (g.wert > 0 && version >= g.seit)
            gesetzt.push_back(&g);
    }
    QByteArray text = "SET client_encoding TO 'UTF8'; SET DateStyle TO 'ISO, YMD'; "
                      "SET standard_conforming_strings TO on; "
                      "SET default_transaction_isolation TO 'read committed'; SHOW search_path";
    for (const Grenze* g : gesetzt)
        text += QByteArray("; SHOW ") + g->name;
    for (const Grenze* g : gesetzt)
        text += QByteArray("; SET ") + g->name + " TO " + QByteArray::number(g->wert);
    text += "; SELECT pg_catalog.pg_backend_pid()";
    transaktion_ = ServerTransaction();
    prozess_ = 0;
    eigene_ = SessionBounds();
    grenzen_ = SessionBounds();
    // Each SHOW's one value, in turn.
    std::vector<QByteArray> gezeigt;
    const auto zeige = [&gezeigt](const PGresult* r) {
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQnfields(r) == 1)
            gezeigt.emplace_back(PQgetvalue(r, 0, 0));
    };
    const auto verwehrt = [this](const PGresult* r) {
        SetError(PostgreSQLErrorCode, r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed()
                                        : QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
        return false;
    };
    PgResult res;
    try {
        if (PQsendQuery(conn_, text.constData()))
            res.reset(Antwort(QString(), zeige));
    } catch (const DatabaseError& e) {
        SetError(PostgreSQLErrorCode, e.Message());
        return false;
    }
    if (!res || PQresultStatus(res.get()) != PGRES_TUPLES_OK || PQntuples(res.get()) != 1 ||
        gezeigt.size() != gesetzt.size() + 1)
        return verwehrt(res.get());
    prozess_ = QByteArray(PQgetvalue(res.get(), 0, 0)).toLongLong();

    QByteArray zurueck;
    for (std::size_t i = 0; i < gesetzt.size(); ++i) {
        const Grenze& g = *gesetzt[i];
        // A value the program cannot read is left as the server set it.
        const std::optional<qint64> vorher = GezeigterWert(gezeigt[i + 1], g.sekunden);
        const bool strenger = !vorher || (*vorher > 0 && *vorher < g.wert);
        if (strenger)
            zurueck += QByteArray("RESET ") + g.name + "; ";
        const int wirksam = strenger ? int(vorher.value_or(0)) : g.wert;
        if (qstrcmp(g.name, "lock_timeout") == 0) {
            eigene_.lockTimeoutMilliseconds = int(vorher.value_or(0));
            grenzen_.lockTimeoutMilliseconds = wirksam;
        } else if (qstrcmp(g.name, "idle_in_transaction_session_timeout") == 0) {
            eigene_.idleInTransactionMilliseconds = int(vorher.value_or(0));
            grenzen_.idleInTransactionMilliseconds = wirksam;
        }
    }
    zurueck += KatalogZuerst(gezeigt[0]);
    if (zurueck.isEmpty())
        return true;
    try {
        if (PQsendQuery(conn_, zurueck.constData()))
            res.reset(Antwort(QString()));
        else
            res.reset();
    } catch (const DatabaseError& e) {
        SetError(PostgreSQLErrorCode, e.Message());
        return false;
    }
    if (!res || PQresultStatus(res.get()) != PGRES_COMMAND_OK)
        return verwehrt(res.get());
    return true;
}

void PostgreSQLConnection::LeftBehind()
{
    const ServerTransaction transaktion = std::exchange(transaktion_, ServerTransaction());
    if (transaktion.process <= 0 || transaktion.start.isEmpty())
        return;
    const Ziel ziel = ZielVon(params_);
    const std::lock_guard sperre(g_zurueckgelassenSperre);
    if (std::find(g_ohneSicht.begin(), g_ohneSicht.end(), ziel) == g_ohneSicht.end())
        g_zurueckgelassen.push_back({ziel, transaktion});
}

qsizetype PostgreSQLConnection::SessionsLeftBehind()
{
    const std::lock_guard sperre(g_zurueckgelassenSperre);
    return qsizetype(g_zurueckgelassen.size());
}

pg_result* PostgreSQLConnection::Frage(const char* sql, const std::vector<QByteArray>& werte)
{
    std::vector<const char*> zeiger;
    for (const QByteArray& w : werte)
        zeiger.push_back(w.constData());
    const QString text = QString::fromLatin1(sql);
    if (!PQsendQueryParams(conn_, sql, int(zeiger.size()), nullptr, zeiger.data(), nullptr, nullptr, 0))
        Fehler(conn_, nullptr, text);
    PgResult res(Antwort(text));
    if (!res || PQresultStatus(res.get()) != PGRES_TUPLES_OK)
        Fehler(conn_, res.get(), text);
    return res.release();
}

PostgreSQLConnection::Verbleib PostgreSQLConnection::Beende(const ServerTransaction& transaktion)
{
    if (!conn_ || stumm_)
        throw ServerError(QStringLiteral("The database is not open"), QString());
    const QByteArray prozess = QByteArray::number(transaktion.process);
    // Only that transaction: the process still in the transaction that
    // began at that moment, of the same user, in this database, waiting
    // idle in it. One at work may be in its COMMIT, and is left to it. Every
    // name is the catalog's own, the operators too. This database is the
    // asking session's own as the view shows it: no function beyond those
    // the cleanup needs anyway (current_database() may be closed to PUBLIC).
    const PgResult res(
        Frage("SELECT CASE WHEN state OPERATOR(pg_catalog.=) 'idle in transaction' OR state OPERATOR(pg_catalog.=) "
              "'idle in transaction (aborted)' THEN pg_catalog.pg_terminate_backend(pid) ELSE false END FROM "
              "pg_catalog.pg_stat_activity WHERE pid OPERATOR(pg_catalog.=) $1::pg_catalog.int4 AND xact_start "
              "OPERATOR(pg_catalog.=) $2::pg_catalog.timestamptz AND usename OPERATOR(pg_catalog.=) session_user "
              "AND datid OPERATOR(pg_catalog.=) (SELECT s.datid FROM pg_catalog.pg_stat_activity s WHERE s.pid "
              "OPERATOR(pg_catalog.=) pg_catalog.pg_backend_pid())",
              {prozess, transaktion.start}));
    // Gone, or out of that transaction (committed, rolled back, the process
    // another client's by now): it holds nothing of the program's.
    if (PQntuples(res.get()) != 1)
        return Verbleib::Fort;
    if (qstrcmp(PQgetvalue(res.get(), 0, 0), "t") != 0)
        return Verbleib::Arbeitet;
    // The server has been asked to end it; it is gone, its transaction taken
    // back, a few milliseconds later. Waited for here, in real time: the
    // server's process does not go by the program's clock.
    for (int i = 0; i < SitzungsEndeVersuche; ++i) {
        const PgResult noch(
            Frage("SELECT 1 FROM pg_catalog.pg_stat_activity WHERE pid OPERATOR(pg_catalog.=) $1::pg_catalog.int4",
                  {prozess}));
        if (PQntuples(noch.get()) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(SitzungsEndePauseMs));
    }
    return Verbleib::Beendet;
}

bool PostgreSQLConnection::EndSessionLeftBehind(const ServerTransaction& transaktion)
{
    return Beende(transaktion) == Verbleib::Beendet;
}

void PostgreSQLConnection::SettleSessionsLeftBehind()
{
    if (!conn_ || stumm_ || PQstatus(conn_) != CONNECTION_OK)
        return;
    const Ziel ziel = ZielVon(params_);
    for (const ServerTransaction& transaktion : ZurueckgelassenBei(ziel)) {
        try {
            // One still at work may yet be left idle in its transaction by
            // its statement: kept. One gone, ended or out of that
            // transaction holds nothing any more.
            if (Beende(transaktion) != Verbleib::Arbeitet)
                LassGehen(ziel, transaktion);
        } catch (const DatabaseError& e) {
            // Refused to the role: the server's own time-outs end them. A
            // connection that broke cannot ask about the others either:
            // each is kept for the next chance. A question the server
            // refused for this note alone would be refused again: the note
            // is let go, its session left to the server's own time-out, and
            // the others are asked about.
            if (e.NotPermitted()) {
                OhneSicht(ziel, e.Message());
                return;
            }
            if (!conn_ || stumm_ || PQstatus(conn_) != CONNECTION_OK)
                return;
            DatabaseLog(QStringLiteral("A session left behind on %1 could not be asked about (%2): it is left to the "
                                       "server's own time-out.")
                            .arg(ziel.database, e.Message()));
            LassGehen(ziel, transaktion);
        }
    }
}

void PostgreSQLConnection::BeforeTransaction()
{
    if (!ZurueckgelassenBei(ZielVon(params_)).empty())
        SettleSessionsLeftBehind();
}

void PostgreSQLConnection::Close()
{
    if (conn_) {
        if (Lost())
            LeftBehind();
        transaktion_ = ServerTransaction();
        PQfinish(conn_);
        conn_ = nullptr;
    }
    vorbereitet_.clear();
    ohneEinstellungen_ = false;
    stumm_ = false;
    Closed();
}

QByteArray PostgreSQLConnection::Vorbereitet(const QByteArray& text, int count, const QString& sql)
{
    if (const auto hit = vorbereitet_.constFind(text); hit != vorbereitet_.constEnd())
        return *hit;
    const QByteArrayView anfang = QByteArrayView(text).trimmed();
    if (vorbereitet_.size() >= VorbereitetAnzahl || anfang.size() < 6 || qstrnicmp(anfang.data(), "INSERT", 6) != 0)
        return QByteArray();
    const QByteArray name = "zolvo_insert_" + QByteArray::number(++vorbereitetNummer_);
    // A text the server refuses fails here as it would have run unprepared:
    // the same message, the same transaction state.
    if (!PQsendPrepare(conn_, name.constData(), text.constData(), count, nullptr))
        Fehler(conn_, nullptr, sql);
    PgResult res(Antwort(sql));
    if (!res || PQresultStatus(res.get()) != PGRES_COMMAND_OK)
        Fehler(conn_, res.get(), sql);
    vorbereitet_.insert(text, name);
    return name;
}

bool PostgreSQLConnection::IsConnected() const
{
    return conn_ && !stumm_ && PQstatus(conn_) == CONNECTION_OK;
}

bool PostgreSQLConnection::Lost() const
{
    return conn_ && (stumm_ || ohneEinstellungen_ || PQstatus(conn_) == CONNECTION_BAD);
}

bool PostgreSQLConnection::Reconnect()
{
    // The server's prepared statements went with the session. A reset
    // connects with the values of the first connect, time-outs included,
    // and leaves a silent session behind.
    vorbereitet_.clear();
    stumm_ = false;
    LeftBehind();
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
        SetError(PostgreSQLErrorCode, QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
        return false;
    }
    PQsetnonblocking(conn_, 1);
    ohneEinstellungen_ = !ApplySessionSettings();
    if (ohneEinstellungen_)
        return false;
    // What the session it replaces left on the server, and any other left
    // behind there, is ended before the statement runs: its row locks may be
    // what that statement's work waits for.
    SettleSessionsLeftBehind();
    return true;
}

QString PostgreSQLConnection::ShortTransactionSettings() const
{
    // Only the program's own number goes into the text, or the session's
    // own bound where that is stricter still.
    int grenze = zeiten_.shortIdleMilliseconds;
    if (grenze <= 0)
        return QString();
    if (grenzen_.idleInTransactionMilliseconds > 0)
        grenze = std::min(grenze, grenzen_.idleInTransactionMilliseconds);
    return QStringLiteral("SET LOCAL idle_in_transaction_session_timeout = %1; ").arg(grenze);
}

QString PostgreSQLConnection::SnapshotBegin() const
{
    // Repeatable read sees the committed state of the transaction's first
    // read (its naming, right after the begin) in every read after it, and
    // holds up no other installation's save; read only, it writes nothing
    // by mistake.
    return BeginText() + QStringLiteral(" ISOLATION LEVEL REPEATABLE READ, READ ONLY");
}

void PostgreSQLConnection::Warte(short ereignisse, const QString& sql)
{
    const int socket = PQsocket(conn_);
    const int grenze = zeiten_.silenceMilliseconds;
    if (grenze <= 0) {
        Abwarten(socket, ereignisse, -1);
        return;
    }
    // Silence counts only once the request has left: while the system still
    // holds bytes of it that the other side has not taken (a large value on
    // a slow link), the server cannot have answered yet, and a path that
    // takes nothing more is the system's user time-out to end. Looked at
    // every second while it holds some.
    using Uhr = std::chrono::steady_clock;
    Uhr::time_point frist = Uhr::now() + std::chrono::milliseconds(grenze);
    for (;;) {
        const bool unterwegs = Unterwegs(socket);
        if (unterwegs)
            frist = Uhr::now() + std::chrono::milliseconds(grenze);
        const auto rest = std::chrono::ceil<std::chrono::milliseconds>(frist - Uhr::now()).count();
        const int schritt = int(std::max<qint64>(0, unterwegs ? std::min<qint64>(rest, UnterwegsBlickMs) : rest));
        if (Abwarten(socket, ereignisse, schritt))
            return;
        if (Unterwegs(socket) || Uhr::now() < frist)
            continue;
        // A server silent for the ceiling may still be at work on a long
        // statement (a REINDEX, a VACUUM, a big COMMIT), or still be taking
        // a large value that a relay on the way holds: the wait goes on for
        // another period while a second connection sees the session's
        // statement running. An answer that came meanwhile is taken.
        if (!ArbeitetNoch() && !Abwarten(socket, ereignisse, 0))
            Verstummt(sql);
        frist = Uhr::now() + std::chrono::milliseconds(grenze);
    }
}

bool PostgreSQLConnection::ArbeitetNoch() const
{
    // The server's own number of the session's process: behind a pooler the
    // one the connection was told at its start is the pooler's.
    const qint64 pid = prozess_;
    if (pid <= 0)
        return false;
    // Short-lived, with the session's values: the same role sees its own
    // sessions' state. Its answer waits no longer than its connect.
    PGconn* frage = Verbinde(params_, zeiten_);
    const QByteArray wert = QByteArray::number(pid);
    const char* werte[] = {wert.constData()};
    const int grenze = zeiten_.connectSeconds > 0 ? zeiten_.connectSeconds * 1000 : -1;
    bool aktiv = false;
    if (frage && PQstatus(frage) == CONNECTION_OK && PQsetnonblocking(frage, 1) == 0 &&
        PQsendQueryParams(
            frage, "select state from pg_catalog.pg_stat_activity where pid OPERATOR(pg_catalog.=) $1::pg_catalog.int4",
            1, nullptr, werte, nullptr, nullptr, 0)) {
        bool offen = true;
        for (int gesendet; offen && (gesendet = PQflush(frage)) != 0;)
            offen = gesendet > 0 && Abwarten(PQsocket(frage), POLLIN | POLLOUT, grenze) && PQconsumeInput(frage);
        while (offen && PQisBusy(frage))
            offen = Abwarten(PQsocket(frage), POLLIN, grenze) && PQconsumeInput(frage);
        if (offen) {
            PgResult res(PQgetResult(frage));
            aktiv = res && PQresultStatus(res.get()) == PGRES_TUPLES_OK && PQntuples(res.get()) == 1 &&
                    !PQgetisnull(res.get(), 0, 0) && qstrcmp(PQgetvalue(res.get(), 0, 0), "active") == 0;
            // A role that may not see its own sessions cannot tell a
            // statement at work from a path gone silent: the ceiling holds,
            // and the log says why once.
            const char* zustand = res ? PQresultErrorField(res.get(), PG_DIAG_SQLSTATE) : nullptr;
            if (zustand && QLatin1String(zustand) == PostgreSQLInsufficientPrivilegeState)
                OhneSicht(ZielVon(params_), QString::fromUtf8(PQresultErrorMessage(res.get())).trimmed());
        }
    }
    PQfinish(frage);
    return aktiv;
}

void PostgreSQLConnection::Verstummt(const QString& sql)
{
    // Whatever the server does with the statement, nothing more is sent on
    // this session: the next statement that may run again makes a new one.
    stumm_ = true;
    throw ServerError(QStringLiteral("The server sent no answer for %1 seconds: the connection counts as lost.")
                          .arg(zeiten_.silenceMilliseconds / 1000.0),
                      sql);
}

PGresult* PostgreSQLConnection::Antwort(const QString& sql, const std::function<void(const PGresult*)>& jedes,
                                        const std::function<void(PGresult*)>& zeile)
{
    // What does not fit into the socket at once goes out as the server
    // takes it; its answers are read meanwhile, as libpq asks.
    for (;;) {
        const int gesendet = PQflush(conn_);
        if (gesendet == 0)
            break;
        if (gesendet < 0)
            Fehler(conn_, nullptr, sql);
        Warte(POLLIN | POLLOUT, sql);
        if (!PQconsumeInput(conn_))
            Fehler(conn_, nullptr, sql);
    }
    // Every result in turn, the last one kept: a text of several statements
    // answers with the last one run, an error included.
    PgResult letztes;
    for (;;) {
        while (PQisBusy(conn_)) {
            Warte(POLLIN, sql);
            // A connection that broke: PQgetResult says so.
            if (!PQconsumeInput(conn_))
                break;
        }
        PgResult neu(PQgetResult(conn_));
        if (!neu)
            break;
        if (zeile && PQresultStatus(neu.get()) == PGRES_SINGLE_TUPLE) {
            zeile(neu.release());
        } else {
            if (letztes && jedes)
                jedes(letztes.get());
            letztes = std::move(neu);
        }
        if (PQstatus(conn_) == CONNECTION_BAD)
            break;
    }
    return letztes.release();
}

PGresult* PostgreSQLConnection::Zeilenweise(const QString& sql, const std::function<void(PGresult*)>& zeile)
{
    try {
        return Antwort(sql, {}, zeile);
    } catch (...) {
        // The function or the answer ended the rows early: the server stops
        // sending the rest, and what is on its way is read and dropped, so
        // that the session takes the next statement. A session that broke
        // or fell silent has nothing more to read.
        if (conn_ && !stumm_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_ACTIVE) {
            if (PGcancel* abbruch = PQgetCancel(conn_)) {
                char fehler[256];
                PQcancel(abbruch, fehler, int(sizeof fehler));
                PQfreeCancel(abbruch);
            }
            try {
                PgResult(Antwort(sql));
            } catch (const DatabaseError&) {
                // The session broke meanwhile: the next statement finds it so.
            }
        }
        throw;
    }
}

Connection::Result PostgreSQLConnection::Run(const QString& sql, const Params& params)
{
    if (!conn_)
        throw ServerError(QStringLiteral("The database is not open"), sql);
    if (stumm_)
        throw ServerError(QStringLiteral("The server did not answer: the connection is lost."), sql);
    int count = 0;
    const QByteArray text = NumberPlaceholders(sql, &count).toUtf8();
    if (count != params.size())
        throw ServerError(PlaceholderMismatch(count, params.size()), sql);
    PgResult res;
    // Whatever becomes of the statement, the session says afterwards
    // whether it is still in a transaction; one that broke says nothing, and
    // its transaction stays noted for the cleanup.
    const auto nachher = qScopeGuard([this] {
        if (conn_ && PQtransactionStatus(conn_) == PQTRANS_IDLE)
            transaktion_ = ServerTransaction();
    });
    // A select whose rows go to a function that runs no statement here
    // comes row by row, each handed over as it arrives; the last result is
    // the end of the rows then (or the error that ended them).
    Result result;
    const bool zeilenweise = RowsAsTheyArrive();
    const auto zeile = [&](PGresult* r) {
        PgResult einzeln(r);
        const int cols = PQnfields(einzeln.get());
        if (result.names.isEmpty()) {
            for (int c = 0; c < cols; ++c)
                result.names << QString::fromUtf8(PQfname(einzeln.get(), c));
        }
        QVector<QVariant> werte(cols);
        for (int c = 0; c < cols; ++c)
            werte[c] = Cell(einzeln.get(), 0, c);
        // The row's result goes before the row is handed over: a large
        // value would be held twice for as long as the function takes.
        einzeln.reset();
        AddRow(result, std::move(werte));
    };
    if (params.isEmpty() && count == 0) {
        // A transaction's begin names it in the same round trip, right
        // after the BEGIN, where the server lets the program see its
        // sessions: the name serves only the cleanup.
        const bool beginn = sql.startsWith(BeginText()) && !OhneSichtAuf(ZielVon(params_));
        QByteArray gesendet = text;
        if (beginn) {
            // After the begin statement, whatever it sets: a snapshot's
            // level must be set before the naming's read.
            const qsizetype ende = gesendet.indexOf(';');
            gesendet.insert(ende < 0 ? gesendet.size() : ende, BeginnName);
        }
        if (!PQsendQuery(conn_, gesendet.constData()))
            Fehler(conn_, nullptr, sql);
        if (beginn) {
            // The second result is the name; it may also be the last, the
            // naming's own error among them.
            int nummer = 0;
            bool namensFehler = false;
            const auto name = [&](const PGresult* r) {
                if (++nummer != 2)
                    return;
                if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
                    transaktion_ = ServerTransaction{QByteArray(PQgetvalue(r, 0, 0)).toLongLong(),
                                                     QByteArray(PQgetvalue(r, 0, 1))};
                namensFehler = PQresultStatus(r) == PGRES_FATAL_ERROR;
            };
            res.reset(Antwort(sql, name));
            if (res && nummer == 1)
                name(res.get());
            // The naming refused to the role (a function of it closed to
            // PUBLIC): the begun transaction goes, and the work begins
            // again unnamed, as on a server that does not show its
            // sessions. A refusal of what the begin runs after the naming
            // (a short transaction's read) is the work's own, and so is any
            // other failure of the begin: the caller's to roll back and tell.
            if (res && namensFehler && PQtransactionStatus(conn_) == PQTRANS_INERROR &&
                QLatin1String(PQresultErrorField(res.get(), PG_DIAG_SQLSTATE)) ==
                    PostgreSQLInsufficientPrivilegeState) {
                OhneSicht(ZielVon(params_), QString::fromUtf8(PQresultErrorMessage(res.get())).trimmed(),
                          Verwehrt::Namen);
                if (PQsendQuery(conn_, "ROLLBACK"))
                    PgResult(Antwort(sql));
                if (PQtransactionStatus(conn_) == PQTRANS_IDLE && PQsendQuery(conn_, text.constData()))
                    res.reset(Antwort(sql));
            }
        } else {
            res.reset(zeilenweise && PQsetSingleRowMode(conn_) ? Zeilenweise(sql, zeile) : Antwort(sql));
        }
        // A table made anew or altered may want other value types than its
        // prepared inserts were planned with: they are prepared again.
        if (!vorbereitet_.isEmpty() && res && PQresultStatus(res.get()) == PGRES_COMMAND_OK && MayChangeSchema(sql)) {
            if (PQsendQuery(conn_, "DEALLOCATE ALL"))
                PgResult(Antwort(sql));
            vorbereitet_.clear();
        }
    } else {
        QVector<QByteArray> storage(count);
        QVector<const char*> values(count, nullptr);
        qsizetype groesse = 0;
        for (int i = 0; i < count; ++i) {
            const QVariant& v = params[i];
            if (BindsAsNull(v))
                continue;
            storage[i] = ParamText(v);
            // Values travel as C strings: the server would keep the text up
            // to the NUL and drop the rest without a word (and a lookup would
            // find the shorter text). Refused before anything runs.
            if (storage[i].contains('\0'))
                throw ServerError(NulInText(), sql);
            values[i] = storage[i].constData();
            groesse += storage[i].size();
        }
        // Inside a transaction the server counts the time until the next
        // whole message has arrived as idle (its time-out on a transaction
        // left idle). A prepared statement's first message carries its
        // values; an unprepared one's carries only the statement's text,
        // and the values follow while the server counts nothing. So values
        // that could take long to arrive go unprepared.
        const QByteArray name = groesse <= VorbereitetGroesste ? Vorbereitet(text, count, sql) : QByteArray();
        const int gesendet =
            name.isEmpty()
                ? PQsendQueryParams(conn_, text.constData(), count, nullptr, values.constData(), nullptr, nullptr, 0)
                : PQsendQueryPrepared(conn_, name.constData(), count, values.constData(), nullptr, nullptr, 0);
        if (!gesendet)
            Fehler(conn_, nullptr, sql);
        res.reset(zeilenweise && PQsetSingleRowMode(conn_) ? Zeilenweise(sql, zeile) : Antwort(sql));
    }
    const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY)
        Fehler(conn_, res.get(), sql);
    result.changed = QByteArray(PQcmdTuples(res.get())).toLongLong();
    if (status == PGRES_TUPLES_OK) {
        const int cols = PQnfields(res.get());
        const int rows = PQntuples(res.get());
        result.names.clear();
        for (int c = 0; c < cols; ++c)
            result.names << QString::fromUtf8(PQfname(res.get(), c));
        result.rows.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            QVector<QVariant> row(cols);
            for (int c = 0; c < cols; ++c)
                row[c] = Cell(res.get(), r, c);
            AddRow(result, std::move(row));
        }
    }
    return result;
}

QStringList PostgreSQLConnection::TableNames()
{
    // Every function and operator is the catalog's: one of the same name
    // that the database's owner put earlier in the search path takes no
    // part.
    Result r = Exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema "
                                   "OPERATOR(pg_catalog.=) pg_catalog.current_schema() AND table_type "
                                   "OPERATOR(pg_catalog.=) 'BASE TABLE' ORDER BY table_name"),
                    {}, RunAgain::Yes);
    QStringList names;
    for (const auto& row : r.rows)
        names << row[0].toString();
    return names;
}

QVector<Connection::DeclaredColumn> PostgreSQLConnection::DeclaredColumns(const QString& table)
{
    // Unquoted names were folded to lower case when the table was created.
    Result r = Exec(QStringLiteral("SELECT column_name, data_type, is_nullable FROM information_schema.columns WHERE "
                                   "table_schema OPERATOR(pg_catalog.=) pg_catalog.current_schema() AND table_name "
                                   "OPERATOR(pg_catalog.=) pg_catalog.lower(?) ORDER BY ordinal_position"),
                    {table}, RunAgain::Yes);
    QVector<DeclaredColumn> cols;
    for (const auto& row : r.rows)
        cols.append({row[0].toString(), row[1].toString(), row[2].toString() == QLatin1String("NO")});
    return cols;
}

QStringList PostgreSQLConnection::PrimaryKey(const QString& table)
{
    Result r = Exec(
        QStringLiteral("SELECT a.attname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_attribute a ON a.attrelid "
                       "OPERATOR(pg_catalog.=) i.indrelid AND a.attnum OPERATOR(pg_catalog.=) ANY(i.indkey) WHERE "
                       "i.indisprimary AND i.indrelid OPERATOR(pg_catalog.=) (SELECT c.oid FROM pg_catalog.pg_class c "
                       "JOIN pg_catalog.pg_namespace n ON n.oid OPERATOR(pg_catalog.=) c.relnamespace WHERE c.relname "
                       "OPERATOR(pg_catalog.=) pg_catalog.lower(?) AND n.nspname OPERATOR(pg_catalog.=) "
                       "pg_catalog.current_schema()) ORDER BY "
                       "pg_catalog.array_position(i.indkey, a.attnum)"),
        {table}, RunAgain::Yes);
    QStringList cols;
    for (const auto& row : r.rows)
        cols << row[0].toString();
    return cols;
}

} // namespace fw
