#include "platform/database/Database.h"
#include "platform/database/SQLiteTempFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

namespace fw {
namespace {

// Another program reading the file (a backup tool) holds the lock for
// moments only; two seconds rides that out, while a lock held for good
// (another program in the middle of a write) still ends in SQLITE_BUSY
// quickly enough for the message that names the file to be useful.
constexpr int BusyTimeoutMs = 2000;

// The codes the rest of the program acts on are named beside the error
// type, without SQLite's header: they must be SQLite's own.
static_assert(SQLiteBusyCode == SQLITE_BUSY && SQLiteIoErrorCode == SQLITE_IOERR &&
              SQLiteCorruptCode == SQLITE_CORRUPT && SQLiteFullCode == SQLITE_FULL &&
              SQLiteNotADatabaseCode == SQLITE_NOTADB && SQLiteHotJournalCode == SQLITE_READONLY_ROLLBACK &&
              SQLiteWalIndexCode == SQLITE_READONLY_CANTINIT);

// The program counts nothing of SQLite's memory, and each connection is used
// by one thread at a time (the program has no other threads that reach a
// database): SQLite's global memory accounting and a connection's own mutex
// would only cost a lock around every allocation and call.
void ConfigureOnce()
{
    static const bool done = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(done);
}

// A file the user picked may be crafted: its schema must not get to run code
// of the program's (functions with side effects in views, triggers or
// defaults), nor may a statement rewrite the schema behind SQLite's back.
void Harden(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

// The error of a failed statement. SQLite keeps the system's error number
// of the last failed read, write or open only, and keeps it after: it
// belongs to this error when the error is such a failure.
DatabaseError Failure(sqlite3* db, int rc, const QString& sql, const QString& path)
{
    const int system = rc == SQLITE_IOERR || rc == SQLITE_CANTOPEN ? sqlite3_system_errno(db) : 0;
    return DatabaseError(Engine::SQLite, rc, QString::fromUtf8(sqlite3_errmsg(db)), sql, QString(), path, system);
}

// The error of a statement that failed on the failed read of one of its
// temporary files, which SQLite reports as a damaged database: the I/O
// error it is, with the system's number.
DatabaseError TemporaryReadFailure(const QString& sql, const QString& path)
{
    return DatabaseError(Engine::SQLite, SQLITE_IOERR, QString::fromUtf8(sqlite3_errstr(SQLITE_IOERR)), sql, QString(),
                         path, noting::LastTemporarySystemError());
}

// Whether a statement failed on its temporary files while only reading
// outside a transaction. A read writes nothing of the database but those
// files (the runs of a sort too large for its memory, a spilled DISTINCT or
// GROUP BY), and reads them back: begun and failed outside a transaction,
// it has changed nothing stored, and the next statement finds the
// connection as it was. (A read may also roll back what a crashed program
// left in a journal; when that write fails, the journal stays for the next
// read to finish.) A read that failed to read the database file, a write,
// and a read inside a transaction are none of this: what they met says
// nothing of what stays intact.
bool TemporaryFilesFailed(sqlite3* db, sqlite3_stmt* stmt, int rc, bool temporaryError, bool begunOutside)
{
    const bool failed = (rc == SQLITE_IOERR && sqlite3_extended_errcode(db) == SQLITE_IOERR_WRITE) ||
                        (temporaryError && (rc == SQLITE_IOERR || rc == SQLITE_CORRUPT));
    return failed && begunOutside && sqlite3_get_autocommit(db) && sqlite3_stmt_readonly(stmt);
}

QVariant Column(sqlite3_stmt* stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i)));
    case SQLITE_NULL:
        return QVariant();
    default:
        return TextCell(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)), sqlite3_column_bytes(stmt, i));
    }
}

} // namespace

// The values of one run, bound where they stand here rather than copied by
// SQLite: a row write binds many values, and a copy of each was a large part
// of its cost. Texts go as UTF-8 one after another into one buffer, sized for
// all of them before the first is written so that it never moves; the buffer
// of a finished run serves the next one. Anything else that needs bytes
// (blobs, dates, other types as text) is kept in a list. Everything stays
// until the statement is reset and its values dropped.
class SQLiteConnection::Bound {
public:
    Bound(SQLiteConnection& conn, const Params& params) : conn_(conn)
    {
        qsizetype need = 1; // an empty text still needs a place: no place would bind NULL
        for (const QVariant& v : params)
            if (v.metaType() == QMetaType::fromType<QString>())
                need += encoder_.requiredSpace(static_cast<const QString*>(v.constData())->size());
        if (conn_.spareCapacity_ >= need) {
            utf8_ = std::move(conn_.spare_);
            capacity_ = std::exchange(conn_.spareCapacity_, 0);
        } else {
            utf8_.reset(new char[size_t(need)]);
            capacity_ = need;
        }
        end_ = utf8_.get();
    }
    ~Bound()
    {
        // A run inside another's (a statement run while a select hands out
        // its rows) leaves its buffer too; a large one is not kept.
        if (capacity_ <= MaxSpare && capacity_ > conn_.spareCapacity_) {
            conn_.spare_ = std::move(utf8_);
            conn_.spareCapacity_ = capacity_;
        }
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

    void Bind(sqlite3_stmt* stmt, int index, const QVariant& v);

private:
    static constexpr qsizetype MaxSpare = 64 * 1024;
    void BindText(sqlite3_stmt* stmt, int index, QByteArray&& text)
    {
        const QByteArray& t = others_.emplace_back(std::move(text));
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_STATIC);
    }

    SQLiteConnection& conn_;
    std::unique_ptr<char[]> utf8_;
    qsizetype capacity_ = 0;
    char* end_ = nullptr;
    QList<QByteArray> others_;
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

void SQLiteConnection::Bound::Bind(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    // Most values are texts: read where they stand, not copied out through
    // the variant's conversion. A null text is a text too (an empty one), as
    // it is on the server.
    if (v.metaType() == QMetaType::fromType<QString>()) {
        const QString& s = *static_cast<const QString*>(v.constData());
        char* const start = end_;
        char* const stop = encoder_.appendToBuffer(start, s);
        if (encoder_.hasError()) {
            // A lone surrogate: the encoder writes U+FFFD for it where
            // QString::toUtf8, which wrote every text stored so far, writes
            // "?". The stored bytes stay as they always were.
            encoder_.resetState();
            BindText(stmt, index, s.toUtf8());
            return;
        }
        end_ = stop;
        sqlite3_bind_text(stmt, index, start, int(stop - start), SQLITE_STATIC);
        return;
    }
    if (v.metaType() == QMetaType::fromType<Utf8Text>()) {
        const QByteArray& b = static_cast<const Utf8Text*>(v.constData())->bytes;
        sqlite3_bind_text(stmt, index, b.isEmpty() ? "" : b.constData(), int(b.size()), SQLITE_STATIC);
        return;
    }
    if (BindsAsNull(v)) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(stmt, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray& b = others_.emplace_back(v.toByteArray());
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_STATIC);
        return;
    }
    case QMetaType::QDateTime:
        BindText(stmt, index, Connection::DateTimeText(v.toDateTime()).toUtf8());
        return;
    case QMetaType::QDate:
        BindText(stmt, index, Connection::DateText(v.toDate()).toUtf8());
        return;
    default:
        // As UTF-8, the program's files' encoding: SQLite would otherwise
        // convert every text itself when it is stored, more slowly.
        BindText(stmt, index, v.toString().toUtf8());
        return;
    }
}

SQLiteConnection::SQLiteConnection(const QString& path) : path_(path)
{
    ConfigureOnce();
}

SQLiteConnection::~SQLiteConnection()
{
    Close();
}

bool SQLiteConnection::CreateDatabaseFile(const QString& path, QString* error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("The file exists already");
        return false;
    }
    ConfigureOnce();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    bool ok = rc == SQLITE_OK;
    if (ok)
        Harden(db);
    // An empty file becomes a database once its header is written.
    if (ok)
        ok = sqlite3_exec(db, "PRAGMA user_version = 0; VACUUM;", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok && error)
        *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return ok;
}

namespace {

// A connection of one operation that is closed however the operation ends.
struct Handle {
    sqlite3* db = nullptr;
    ~Handle() { sqlite3_close_v2(db); }
};

// The step of a copy between two files: about 64 KiB. Outside a read
// transaction a step takes the source's read lock and leaves it again, so a
// writer of the source waits no longer than one step for it.
constexpr int CopyStepBytes = 64 * 1024;

// How often a copy of a file in rollback-journal mode may start over
// because another process committed to the file during a pass. Counted in
// passes, not in seconds, so that a large file on a slow share gets as many
// tries as a small one, and the user's wait grows with the file as the copy
// itself does: a pass is the time the file has to stay unchanged. A writer
// that commits at random once in a pass's time on average still leaves one
// of six passes whole 94 times in 100; five start-overs in a row show one
// that commits more often, and another pass would most likely fare no
// better while the user waits for it.
constexpr int CopyStartsOver = 5;

// The one text a pragma gives; empty when it gives none.
QString PragmaText(sqlite3* db, const char* sql)
{
    QString text;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return text;
}

// Whether the header of the file at path marks it as a database in
// write-ahead-log mode (its file format's write and read versions are 2).
bool MarkedWal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith(QByteArrayView("SQLite format 3", 16)) &&
           (header[18] == 2 || header[19] == 2);
}

// The error of a read of the source that SQLite refused (rc its extended
// code). The source is read without the right to write it, and two
// refusals of that have a cause the primary code (read-only, or cannot
// open) does not tell: a journal of an unfinished transaction beside it,
// which only a writer may roll back, and a file in write-ahead-log mode
// whose shared index cannot be made beside it (read-only media).
DatabaseError SourceFailure(int rc, const QString& message, const QString& sql, const QString& path, int system)
{
    const int code = rc & 0xff;
    if (rc == SQLITE_READONLY_ROLLBACK)
        return DatabaseError(Engine::SQLite, SQLiteHotJournalCode, message, sql, QString(), path, 0);
    if ((code == SQLITE_CANTOPEN || code == SQLITE_READONLY) && MarkedWal(path))
        return DatabaseError(Engine::SQLite, SQLiteWalIndexCode, message, sql, QString(), path, system);
    return DatabaseError(Engine::SQLite, code, message, sql, QString(), path,
                         code == SQLITE_IOERR || code == SQLITE_CANTOPEN ? system : 0);
}

// The copy of the database that source has open (its file at from) into
// the file at to, as CopyDatabase describes it.
void CopyPages(sqlite3* source, const QString& from, const QString& to,
               const std::function<void(qint64, qint64)>& afterStep);

} // namespace

void SQLiteConnection::CopyDatabase(const QString& from, const QString& to,
                                    const std::function<void(qint64, qint64)>& afterStep)
{
    ConfigureOnce();
    Handle source;
    const int rc =
        sqlite3_open_v2(from.toUtf8().constData(), &source.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw Failure(source.db, rc, QString(), from);
    Harden(source.db);
    sqlite3_busy_timeout(source.db, BusyTimeoutMs);
    sqlite3_extended_result_codes(source.db, 0);
    CopyPages(source.db, from, to, afterStep);
}

void SQLiteConnection::CopyTo(const QString& to, const std::function<void(qint64, qint64)>& afterStep)
{
    if (!db_)
        throw DatabaseError(Engine::SQLite, SQLITE_MISUSE, QStringLiteral("The database is not open"), QString(),
                            QString(), path_);
    CopyPages(db_, path_, to, afterStep);
}

namespace {

void CopyPages(sqlite3* source, const QString& from, const QString& to,
               const std::function<void(qint64, qint64)>& afterStep)
{
    // A connection of the program's own may be inside a transaction of its
    // caller: the copy reads in that one and leaves it open. Its own read
    // transaction ends however the copy does.
    const bool begun = sqlite3_get_autocommit(source) != 0;
    struct EndRead {
        sqlite3* db;
        bool begun;
        ~EndRead()
        {
            if (begun && !sqlite3_get_autocommit(db))
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    } endRead{source, begun};
    // A first read, in a read transaction: the file's mode holds while it
    // is open (leaving write-ahead-log mode takes the file whole).
    const char* const lesen =
        begun ? "BEGIN; SELECT count(*) FROM sqlite_master" : "SELECT count(*) FROM sqlite_master";
    int rc = sqlite3_exec(source, lesen, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw SourceFailure(sqlite3_extended_errcode(source), QString::fromUtf8(sqlite3_errmsg(source)),
                            QString::fromLatin1(lesen), from, sqlite3_system_errno(source));
    // In write-ahead-log mode a reader never holds up a writer: the read
    // transaction stays open for the whole copy, which then holds the state
    // it began with and never starts over. In rollback-journal mode a reader
    // holds every commit of another process up: there each step takes the
    // read lock for itself, and SQLite starts the copy over when another
    // process committed since the last step, so that a completed copy is one
    // committed state all the same.
    const bool wal = PragmaText(source, "PRAGMA journal_mode") == QLatin1String("wal");
    int pageSize = 4096;
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(source, "PRAGMA page_size", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            pageSize = std::max(512, sqlite3_column_int(stmt, 0));
        sqlite3_finalize(stmt);
    }
    if (!wal && begun)
        sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);

    Handle target;
    rc = sqlite3_open_v2(to.toUtf8().constData(), &target.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        throw Failure(target.db, rc, QString(), to);
    Harden(target.db);
    sqlite3_extended_result_codes(target.db, 0);
    // Nobody else opens the new file, and a failed copy is thrown away
    // whole: it needs no journal, and none is left beside it. It is not
    // synced here either: the last step would sync it while it holds the
    // source's lock; whoever made the file syncs it once it is complete. The
    // exclusive lock keeps the index of a write-ahead log, should the copied
    // header ask for one, in memory instead of a file beside it.
    sqlite3_exec(target.db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA locking_mode = EXCLUSIVE",
                 nullptr, nullptr, nullptr);
    sqlite3_backup* copy = sqlite3_backup_init(target.db, "main", source, "main");
    if (!copy)
        throw Failure(target.db, sqlite3_errcode(target.db), QString(), to);
    struct Finish {
        sqlite3_backup*& copy;
        ~Finish()
        {
            if (copy)
                sqlite3_backup_finish(copy);
        }
    } finish{copy};
    const int pages = std::max(1, CopyStepBytes / pageSize);
    int startsOver = 0;
    qint64 copiedBefore = 0;
    for (;;) {
        rc = sqlite3_backup_step(copy, pages);
        // The failed read's or write's own number, before finishing the
        // copy makes other calls.
        const int zuletzt = errno;
        const qint64 total = qint64(sqlite3_backup_pagecount(copy)) * pageSize;
        const qint64 copied = total - qint64(sqlite3_backup_remaining(copy)) * pageSize;
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            // The step's error is the copy's; the step gives the extended
            // code, the program acts on the primary one but where it does
            // not tell the cause. A failed write is the new file's, so that
            // its caller can tell its own folder's failure from the
            // source's; every other error (a read, a lock, a busy source)
            // is the source's.
            sqlite3_backup_finish(std::exchange(copy, nullptr));
            const bool written = (rc & 0xff) == SQLITE_FULL || rc == SQLITE_IOERR_WRITE ||
                                 rc == SQLITE_IOERR_TRUNCATE || rc == SQLITE_IOERR_FSYNC;
            throw SourceFailure(rc, QString::fromUtf8(sqlite3_errstr(rc & 0xff)), QString(), written ? to : from,
                                zuletzt);
        }
        if (afterStep)
            afterStep(copied, total);
        if (rc == SQLITE_DONE)
            break;
        // No further than before: another process committed, and SQLite
        // began the copy again at the first page.
        if (copied <= copiedBefore && ++startsOver > CopyStartsOver)
            throw DatabaseError(Engine::SQLite, SQLITE_BUSY,
                                QStringLiteral("The database was changed during every pass of the copy"), QString(),
                                QString(), from);
        copiedBefore = copied;
    }
    rc = sqlite3_backup_finish(std::exchange(copy, nullptr));
    if (rc != SQLITE_OK)
        throw Failure(target.db, rc, QString(), to);
    if (wal && begun)
        sqlite3_exec(source, "COMMIT", nullptr, nullptr, nullptr);
    // The copy is a file of the program's own kind, whatever the source's
    // mode: the copy took the source's header, and a file in write-ahead-log
    // mode keeps its log and index beside it, which a database in a folder
    // that several machines share must not have. A read first lets SQLite
    // see the mode the header gives.
    static const char* const lesenKopie = "SELECT count(*) FROM sqlite_master";
    rc = sqlite3_exec(target.db, lesenKopie, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw Failure(target.db, rc, QString::fromLatin1(lesenKopie), to);
    static const char* const rollback = "PRAGMA journal_mode = DELETE";
    const QString mode = PragmaText(target.db, rollback);
    if (mode != QLatin1String("delete"))
        throw DatabaseError(Engine::SQLite, SQLITE_ERROR, QStringLiteral("The copy stayed in journal mode ") + mode,
                            QString::fromLatin1(rollback), QString(), to);
}

} // namespace

bool SQLiteConnection::Connect()
{
    Close();
    if (!QFileInfo(path_).isFile()) {
        SetError(SQLITE_CANTOPEN, QStringLiteral("The database file does not exist"));
        return false;
    }
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path_.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, noting::Layer());
    if (rc != SQLITE_OK) {
        SetError(rc, QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_close(db);
        return false;
    }
    Harden(db);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    sqlite3_extended_result_codes(db, 0);
    // Opening is lazy: only reading the schema proves the file is a database.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        SetError(rc, QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    ClearError();
    return true;
}

void SQLiteConnection::Close()
{
    ClearCache();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    Closed();
}

// A statement taken for one run. Afterwards it is reset and its values are
// dropped (a kept statement must hold neither a read lock nor a copy of a
// large text) and it is kept for the next run of its text; it is finalized
// instead when it failed, when it is one of several in a text, or when the
// cache was emptied while it ran.
class SQLiteConnection::Lease {
public:
    Lease(SQLiteConnection& conn, sqlite3_stmt* stmt, const QString* key)
        : conn_(conn), stmt_(stmt), key_(key), generation_(conn.generation_)
    {
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease()
    {
        if (!key_ || !done_) {
            sqlite3_finalize(stmt_);
            return;
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        conn_.Keep(*key_, stmt_, generation_);
    }
    sqlite3_stmt* Get() const { return stmt_; }
    void Done() { done_ = true; }

private:
    SQLiteConnection& conn_;
    sqlite3_stmt* stmt_;
    const QString* key_;
    quint64 generation_;
    bool done_ = false;
};

void SQLiteConnection::Keep(const QString& sql, sqlite3_stmt* stmt, quint64 generation)
{
    // A statement run meanwhile with the same text may have been kept first.
    if (generation != generation_ || !db_ || cache_.contains(sql)) {
        sqlite3_finalize(stmt);
        return;
    }
    if (cache_.size() >= CacheSize) {
        auto oldest = cache_.begin();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->used < oldest->used)
                oldest = it;
        sqlite3_finalize(oldest->stmt);
        cache_.erase(oldest);
    }
    cache_.insert(sql, Cached{stmt, ++useCount_});
}

void SQLiteConnection::ClearCache()
{
    for (const Cached& c : std::as_const(cache_))
        sqlite3_finalize(c.stmt);
    cache_.clear();
    ++generation_;
}

Connection::Result SQLiteConnection::Run(const QString& sql, const Params& params)
{
    if (!db_)
        throw DatabaseError(Engine::SQLite, SQLITE_MISUSE, QStringLiteral("The database is not open"), sql);
    Result result;
    int bound = 0;
    // Declared before the leases: the values a statement was bound from are
    // still there when its lease drops them.
    Bound values(*this, params);
    if (const auto hit = cache_.constFind(sql); hit != cache_.constEnd()) {
        Lease stmt(*this, hit->stmt, &sql);
        cache_.erase(hit);
        Step(stmt.Get(), sql, params, bound, true, result, values);
        stmt.Done();
        return result;
    }
    const QByteArray text = sql.toUtf8();
    const char* tail = text.constData();
    const char* end = tail + text.size();
    bool first = true;
    // Several statements may stand in one text; values bind to the first.
    while (tail < end) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db_, tail, int(end - tail), &raw, &tail);
        if (rc != SQLITE_OK) {
            if (rc == SQLITE_SCHEMA)
                ClearCache();
            throw Failure(db_, rc, sql, path_);
        }
        if (!raw)
            break; // only white space or a comment was left
        const bool last = QByteArrayView(tail, end - tail).trimmed().isEmpty();
        // Only a text that is one statement is kept: a later run of a text of
        // several must run them all.
        Lease stmt(*this, raw, first && last ? &sql : nullptr);
        first = false;
        Step(raw, sql, params, bound, last, result, values);
        stmt.Done();
    }
    if (bound < params.size())
        throw DatabaseError(Engine::SQLite, SQLITE_RANGE, PlaceholderMismatch(bound, params.size()), sql);
    return result;
}

void SQLiteConnection::Step(sqlite3_stmt* stmt, const QString& sql, const Params& params, int& bound, bool last,
                            Result& result, Bound& values)
{
    const int count = sqlite3_bind_parameter_count(stmt);
    // A missing value would be NULL and a spare one dropped: both are refused
    // before the statement runs.
    if (bound + count > params.size() || (last && bound + count < params.size()))
        throw DatabaseError(Engine::SQLite, SQLITE_RANGE, PlaceholderMismatch(bound + count, params.size()), sql);
    for (int i = 1; i <= count; ++i)
        values.Bind(stmt, i, params[bound++]);
    const bool begunOutside = sqlite3_get_autocommit(db_) != 0;
    // The errors of the statement's own temporary files: those met on this
    // thread inside its steps, not those of statements run between them
    // (inside a SQLSelectEach's function) or on other threads.
    quint64 temporaryErrors = 0;
    const auto step = [stmt, &temporaryErrors] {
        const quint64 before = noting::TemporaryErrors();
        const int rc = sqlite3_step(stmt);
        temporaryErrors += noting::TemporaryErrors() - before;
        return rc;
    };
    int rc = step();
    // The columns are read after the first step: a kept statement whose table
    // was altered or made anew since is prepared again by SQLite there, and
    // may now give other columns.
    const int cols = sqlite3_column_count(stmt);
    if (cols > 0) {
        result.names.clear();
        result.rows.clear();
        for (int i = 0; i < cols; ++i)
            result.names << QString::fromUtf8(sqlite3_column_name(stmt, i));
    }
    for (; rc == SQLITE_ROW; rc = step()) {
        QVector<QVariant> row(cols);
        for (int i = 0; i < cols; ++i)
            row[i] = Column(stmt, i);
        AddRow(result, std::move(row));
    }
    if (rc != SQLITE_DONE) {
        // SQLite gave up preparing it again: no kept statement is trusted.
        if (rc == SQLITE_SCHEMA)
            ClearCache();
        const bool temporaryError = temporaryErrors != 0;
        DatabaseError error =
            temporaryError && rc == SQLITE_CORRUPT ? TemporaryReadFailure(sql, path_) : Failure(db_, rc, sql, path_);
        if (TemporaryFilesFailed(db_, stmt, rc, temporaryError, begunOutside))
            error.MarkTemporaryFilesFailed();
        throw error;
    }
    result.changed = sqlite3_stmt_readonly(stmt) ? 0 : sqlite3_changes64(db_);
}

QStringList SQLiteConnection::TableNames()
{
    Result r =
        Exec(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"),
             {});
    QStringList names;
    for (const auto& row : r.rows)
        names << row[0].toString();
    return names;
}

QVector<Connection::DeclaredColumn> SQLiteConnection::DeclaredColumns(const QString& table)
{
    // The table-valued pragma takes the table name as a value, so it is bound.
    Result r = Exec(QStringLiteral("SELECT name, type, \"notnull\" FROM pragma_table_info(?) ORDER BY cid"), {table});
    QVector<DeclaredColumn> cols;
    for (const auto& row : r.rows)
        cols.append({row[0].toString(), row[1].toString(), row[2].toLongLong() != 0});
    return cols;
}

QStringList SQLiteConnection::PrimaryKey(const QString& table)
{
    Result r = Exec(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"), {table});
    QStringList cols;
    for (const auto& row : r.rows)
        cols << row[0].toString();
    return cols;
}

} // namespace fw
