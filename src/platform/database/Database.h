#pragma once

#include "platform/database/DatabaseError.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace fw {

// Bound values: QString, qint64/int, double, bool, QDateTime, QDate, a text
// given as its UTF-8 bytes (Utf8TextValue) or a null QVariant. Values never go
// into statement text.
using Params = QList<QVariant>;

// Column type codes of the column listing (FieldSchema's "FieldType").
enum TypeCode : int {
    TypeNull = 0,
    TypeSmallInt = 2,
    TypeInteger = 3,
    TypeText = 5,
    TypeFloat = 6,
    TypeDouble = 7,
    TypeDate = 8,
    TypeTime = 9,
    TypeTimestamp = 10,
    TypeBoolean = 12,
    TypeDecimal = 13,
    TypeBlob = 14,
    TypeInt64 = 19,
    TypeUnknown = 255,
};

class Connection;

// A text cell of a row set from this many UTF-8 bytes on is kept as its bytes
// and decoded when it is first read: a row with a megabyte of styled text
// that is only compared, or not read at all, costs no decoding. Shorter
// texts are decoded as they are read from the database.
constexpr qsizetype LongTextBytes = 4096;

// Such a cell while it is not yet decoded. Only the row set sees it: every
// read of a cell gives its text as a QString.
struct Utf8Text {
    QByteArray bytes;
};

// The cell for a text the database gives as UTF-8.
QVariant TextCell(const char* utf8, qsizetype size);

// A text to bind given as its UTF-8 bytes, which must be valid UTF-8: bound as
// they are, without decoding them into a QString and encoding them again. A
// long text that arrives as UTF-8 (a request of the sync server) reaches the
// database without a copy; the bytes may be QByteArray::fromRawData over
// bytes that outlive the statement. An empty text is the empty text, not NULL.
QVariant Utf8TextValue(QByteArray utf8);

// A new row for Connection::InsertRecord, columns set by name.
class DatabaseRecord {
public:
    void SetValue(const QString& column, const QVariant& value);
    void SetText(const QString& column, const QString& value) { SetValue(column, value); }
    void SetInteger(const QString& column, qint64 value) { SetValue(column, value); }
    void SetDouble(const QString& column, double value) { SetValue(column, value); }
    void SetBoolean(const QString& column, bool value) { SetValue(column, value); }
    void SetDateTime(const QString& column, const QDateTime& value) { SetValue(column, value); }
    void SetNull(const QString& column) { SetValue(column, QVariant()); }

    const QStringList& Columns() const { return columns_; }
    const Params& Values() const { return values_; }

private:
    QStringList columns_;
    Params values_;
};

// All rows of one select, held in memory, with a cursor. Columns are found
// by name without regard to case (PostgreSQL folds unquoted names).
class RowSet {
public:
    RowSet() = default;

    int RecordCount() const { return int(rows_.size()); }
    int FieldCount() const { return int(names_.size()); }
    QString ColumnName(int index) const { return names_.value(index); }
    bool HasColumn(const QString& name) const;

    bool IsBOF() const { return pos_ < 0 || rows_.isEmpty(); }
    bool IsEOF() const { return pos_ >= rows_.size(); }
    bool IsFirst() const { return pos_ == 0 && !rows_.isEmpty(); }
    bool IsLast() const { return !rows_.isEmpty() && pos_ == rows_.size() - 1; }
    void MoveFirst() { pos_ = 0; }
    void MoveNext();
    void MovePrevious();
    void MoveLast() { pos_ = rows_.isEmpty() ? 0 : int(rows_.size()) - 1; }
    int Position() const { return pos_; }

    // Reads of the current row. A missing column throws DatabaseError.
    QVariant Value(const QString& column) const;
    QVariant Value(int index) const;
    bool IsNull(const QString& column) const;
    QString Text(const QString& column) const;
    // Text(column) as UTF-8, without decoding and encoding a long text again:
    // the bytes as stored (for valid UTF-8 the same as Text(column).toUtf8()).
    // Equal bytes are equal texts.
    QByteArray TextUtf8(const QString& column) const;
    // The UTF-8 bytes of a long text cell (LongTextBytes and more) that has
    // not been read as a text, without decoding them; nothing for any other
    // cell. The bytes are as stored: valid UTF-8 on a server, any bytes in a
    // file.
    std::optional<QByteArray> Utf8Cell(int index) const;
    qint64 Integer(const QString& column) const;
    double Double(const QString& column) const;
    bool Boolean(const QString& column) const;
    // Invalid QDateTime for NULL or text that is not a date.
    QDateTime DateTime(const QString& column) const;
    // The date and time of day a date cell holds, as written, without making
    // a local date-time of them (which costs a time-zone lookup): for code
    // that only passes the digits on. False for NULL or text that is not a
    // date.
    bool WallClock(const QString& column, QDate& date, QTime& time) const;

    // Editing the current row: Edit, set values, Update writes them back to
    // the table the row set was selected from (by its primary key, or by the
    // row's original values when the table has none).
    void Edit();
    void SetValue(const QString& column, const QVariant& value);
    void Update();
    // The same for a row that another connection may have deleted since it
    // was read (its delete committed while this write waited for the row):
    // false then, with nothing written and the transaction still open, where
    // Update() fails.
    bool UpdateExisting();
    bool Editing() const { return editing_; }

    void Close()
    {
        rows_.clear();
        pos_ = 0;
    }

private:
    friend class Connection;
    bool UpdateExisting(bool vanishedIsFine);
    int IndexOf(const QString& column) const;
    const QVector<QVariant>& Row() const;
    // A cell of the current row, a long text decoded in place on first read.
    const QVariant& Cell(int index) const;

    Connection* conn_ = nullptr;
    QString table_; // source table, when the select names exactly one; found on the first Edit
    QString sql_;
    QStringList names_;
    mutable int lastHit_ = -1;
    mutable QVector<QVector<QVariant>> rows_; // long texts are decoded on reading
    int pos_ = 0;
    bool editing_ = false;
    QHash<int, QVariant> changes_;
};

// Whether a statement may run again on a new session when it finds the
// server connection broken. Only the caller can tell, never the statement's
// text: a read that takes a lock, or calls a function that changes
// something (nextval, setval, a lock the session keeps), may have done that
// before the connection broke, and would do it twice. The database layer
// (src/db) says Yes for the plain reads it runs; the begin of a transaction
// is harmless and always may. Everything else says No, writes above all.
enum class RunAgain { No, Yes };

// What the function of Connection::SQLSelectEach does with the connection
// its rows come from. MayRunStatements: it may run statements of its own on
// it, so a server's whole answer comes first (the client library holds it
// while the rows are handed over; a file's rows are read as they are handed
// over either way). RunsNoStatement: it runs none there (it writes to
// another connection, or nowhere), and a server's rows are handed over as
// they arrive: one row is held at a time, however large the answer.
enum class EachRow { MayRunStatements, RunsNoStatement };

// One open database: a local SQLite file or a PostgreSQL server database.
// Every failed statement, row write or commit throws DatabaseError and also
// leaves its code and message as the connection's last error.
//
// A server connection that broke (the server restarted, the network went
// away) is made anew once by the statement that finds it broken, or the next
// one, when that statement may run again (RunAgain::Yes) and no transaction
// is open; the statement runs on it, and its failure is the lost connection
// then. A server that fell silent is not tried again in the same call: the
// statement that met the silence fails with it, and the next statement makes
// the connection anew. Any other
// statement fails on a broken connection, marked ConnectionLost: it may have
// run before the connection broke, or count on the session that went with
// it. A transaction is lost with the connection: its statements fail, and no
// statement reconnects until the scope of its outermost fw::Transaction has
// ended, so nothing of the broken work is done outside it.
class Connection {
public:
    using Engine = fw::Engine;

    virtual ~Connection();

    virtual Engine GetEngine() const = 0;
    virtual bool Connect() = 0; // false on failure, with the error kept
    virtual void Close() = 0;
    virtual bool IsConnected() const = 0;

    // The number of rows the statement inserted, changed or deleted.
    qint64 SQLExecute(const QString& sql, const Params& params = {});
    RowSet SQLSelect(const QString& sql, const Params& params = {}, RunAgain again = RunAgain::No);
    // Runs a select and hands its rows to fn one at a time, in order, without
    // keeping them all: for reading a large table once. The row set fn gets
    // holds just that row and cannot be edited. A select that has handed rows
    // over never runs again on a new session, whatever again says: the
    // function would see them twice.
    void SQLSelectEach(const QString& sql, const Params& params, const std::function<void(const RowSet& row)>& fn,
                       RunAgain again = RunAgain::No, EachRow each = EachRow::MayRunStatements);
    void InsertRecord(const QString& table, const DatabaseRecord& record);
    // Writes the record's other values into the row of the table whose key
    // column holds the record's value of it, without reading the row: the
    // number of rows written, 0 when there is no such row.
    qint64 UpdateRecord(const QString& table, const DatabaseRecord& record, const QString& key);

    // Tables in the database and the column listing of one table: a row set
    // with "ColumnName", "FieldType" (TypeCode), "IsPrimary", "NotNull".
    virtual QStringList TableNames() = 0;
    RowSet FieldSchema(const QString& table);
    // Primary key columns of a table (empty when it has none).
    virtual QStringList PrimaryKey(const QString& table) = 0;

    // Transactions nest: Begin inside an open transaction joins it and only
    // the outermost Commit commits. A statement that fails inside one rolls
    // the whole transaction back before the error propagates, unless a
    // savepoint is open: then it rolls back to the innermost savepoint only.
    // Code opens transactions and savepoints through fw::Transaction and
    // fw::Savepoint (platform/database/Transaction.h), which pair these calls.
    void Begin();
    // Begins a short transaction of the program's own whose first statement
    // is a read without bound values, in one round trip to the server, and
    // gives the read's rows. A server ends the session of a connection that
    // sits idle inside it for longer than a few seconds, so that what it
    // locked goes with a holder that froze (a laptop suspended between two
    // statements) instead of keeping everyone else waiting. Inside an open
    // transaction it joins it and only reads. fw::Transaction pairs it.
    RowSet BeginShort(const QString& select);
    // False when no transaction is open (nothing is done then).
    bool Commit();
    void Rollback();
    bool InTransaction() const { return depth_ > 0; }
    int TransactionDepth() const { return depth_; }
    // Counts the outermost transactions begun on this connection: a guard
    // tells by it whether the transaction it joined is still the open one.
    quint64 TransactionSerial() const { return serial_; }

    // Savepoints inside the open transaction, numbered from 1 outwards in.
    // SetSavepoint returns the new one's level; releasing or rolling back a
    // level ends it and every level inside it.
    int SetSavepoint();
    void ReleaseSavepoint(int level);
    void RollbackToSavepoint(int level);
    int SavepointLevel() const { return savepoints_; }

    // How many statements the connection has been given since it was made,
    // those that failed included: tests see by it that something ran no
    // query.
    quint64 StatementCount() const { return statements_; }

    bool Error() const { return errorCode_ != 0; }
    int ErrorCode() const { return errorCode_; }
    QString ErrorMessage() const { return errorMessage_; }
    void ClearError();

    // Text for "yyyy-MM-dd HH:mm:ss", the form dates are stored in.
    static QString DateTimeText(const QDateTime& dt);
    // The same of a wall-clock date and time, without a local time made of them.
    static QString DateTimeText(const QDate& day, const QTime& time);
    // A day as that text, at 00:00:00 whether or not the clocks skip its
    // local midnight: the day is what is stored.
    static QString DateText(const QDate& day);
    // Reads "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", the "T" form and fractions.
    static QDateTime ParseDateTime(const QString& text);
    // The same as date and time of day; false when the text is no date.
    static bool ParseDateTimeParts(const QString& text, QDate& date, QTime& time);

protected:
    // Whether the engine's connection has been found broken.
    virtual bool Lost() const { return false; }
    // Whether it broke because the server sent nothing for the ceiling on
    // silence. Whatever fell silent (the server, or a relay on the way) most
    // likely swallows a new connection too: the statement that met the
    // silence fails at once, and only the next one makes the connection anew.
    virtual bool FellSilent() const { return false; }
    // Makes the broken connection anew, with the settings of the session;
    // false, with the error kept, when the server cannot be reached.
    virtual bool Reconnect() { return false; }
    // What a short transaction (BeginShort) sets after its begin, as
    // statements ending in "; ", or nothing.
    virtual QString ShortTransactionSettings() const { return QString(); }
    // The begin of a read-only transaction that sees one committed state of
    // the whole database (fw::Snapshot), or nothing where the engine reads
    // without one.
    virtual QString SnapshotBegin() const { return QString(); }
    // Heard before the outermost transaction begins, on a connection that is
    // not found broken: what the program left on the server earlier is
    // settled there before new work may wait for it.
    virtual void BeforeTransaction() {}
    // What every transaction of the program begins with, and nothing else
    // does: an engine knows a begin by it.
    static QLatin1String BeginText();

    struct Result {
        QStringList names;
        QVector<QVector<QVariant>> rows;
        qint64 changed = 0; // rows written by the last insert, update or delete
    };
    // Engine part: run one statement with bound values; throw DatabaseError.
    virtual Result Run(const QString& sql, const Params& params) = 0;
    struct DeclaredColumn {
        QString name;
        QString type; // as declared
        bool notNull = false;
    };
    virtual QVector<DeclaredColumn> DeclaredColumns(const QString& table) = 0;
    virtual QString NullSafeEquals() const = 0; // "IS" or "IS NOT DISTINCT FROM"
    virtual QString Placeholder(int n) const = 0;

    Result Exec(const QString& sql, const Params& params, RunAgain again = RunAgain::No);
    // Engines hand every row of a select here, after the column names.
    void AddRow(Result& result, QVector<QVariant>&& row);
    // Whether the select being run hands its rows to a function that runs
    // no statement on this connection (EachRow::RunsNoStatement): an engine
    // may hand each row over as it arrives.
    bool RowsAsTheyArrive() const { return rowSink_ && asTheyArrive_; }
    // The engine connection is gone: so is its transaction, and the next
    // connection may see other tables.
    void Closed();
    void SetError(int code, const QString& message);
    [[noreturn]] void Fail(int code, const QString& message, const QString& sql);

private:
    friend class RowSet;
    friend class Transaction;
    friend class Snapshot;
    // False when no row matched; a failure then unless vanishedIsFine.
    bool UpdateRow(RowSet& rs, bool vanishedIsFine);
    void RollbackAfterError();
    // Rolls back what a failed begin may have left open on a working session.
    void EndFailedStart();
    // The outermost begin with its text: what the program left on the server
    // settled first, a failed start rolled back.
    void Open(const QString& begin);
    // Begins fw::Snapshot's transaction; false where the engine needs none.
    bool BeginSnapshot();
    // The failed statement's error as it leaves the connection: kept as the
    // last error, marked when the connection broke, and the transaction
    // rolled back.
    [[noreturn]] void Failed(const DatabaseError& error, bool duringCommit);
    // Reconnect(), or the lost connection's error for the statement.
    void MakeAnew(const QString& sql);
    // The outermost fw::Transaction of that serial has left its scope.
    void TransactionLeft(quint64 serial);
    // MayChangeSchema of the statement, kept for the last text.
    bool ChangesSchema(const QString& sql);

    static QString SavepointName(int level);
    using RowSink = std::function<void(const QStringList& names, QVector<QVariant>&& row)>;
    const RowSink* rowSink_ = nullptr; // set while SQLSelectEach runs its select
    bool asTheyArrive_ = false;        // its function runs no statement here
    // Rows handed to SQLSelectEach's functions so far: a select that handed
    // some over does not run again.
    quint64 rowsHanded_ = 0;

    // The insert statement of the last table and columns: an import writes
    // row after row of one shape, and builds its statement text once.
    QString insertTable_;
    QStringList insertColumns_;
    QString insertSql_;

    int depth_ = 0;
    int savepoints_ = 0;
    quint64 serial_ = 0;
    // The serial of the transaction the broken connection took with it,
    // while its scope lasts; 0 for none.
    quint64 lostSerial_ = 0;
    quint64 statements_ = 0;
    int errorCode_ = 0;
    QString errorMessage_;
    QHash<QString, QStringList> primaryKeys_;
    QString schemaChecked_;
    bool changesSchema_ = false;
};

// Where the database layer writes a line for the program's log: the debug
// log installs itself here as it starts; without it nothing is written. For
// what no caller hears of, such as a cleanup that stands back.
void SetDatabaseLog(std::function<void(const QString& line)> log);
void DatabaseLog(const QString& line);

// Maps a declared SQL column type to its type code.
int TypeCodeForDeclaredType(const QString& declared);

// Whether a bound value goes to the database as NULL: a null QVariant, and a
// date or date-time without a valid date (it has no text form to store).
bool BindsAsNull(const QVariant& value);

// Message of a statement whose bound values do not match its placeholders.
QString PlaceholderMismatch(qsizetype placeholders, qsizetype values);

// Whether a statement's text holds one of the words create, drop, alter or
// rollback: it may change a table's columns or keys then.
bool MayChangeSchema(QStringView sql);

// Table and column names that come from outside the program are used only
// when they are plain identifiers.
bool IsPlainIdentifier(const QString& name);

class SQLiteConnection : public Connection {
public:
    explicit SQLiteConnection(const QString& path);
    ~SQLiteConnection() override;

    // Creates a new, empty database file; false when it exists or fails.
    static bool CreateDatabaseFile(const QString& path, QString* error = nullptr);
    // Copies the database file at from into the file at to (an empty file,
    // which nobody else opens, and which its maker syncs: the copy does not),
    // page by page. The copy holds one committed state of from, whatever
    // other processes commit to it meanwhile, and holds none of them up
    // longer than a step: in write-ahead-log mode it reads in one read
    // transaction, which a writer goes on beside; in rollback-journal mode
    // each step takes the read lock for itself, and a commit between steps
    // starts the copy over (after five such starts it is given up as busy).
    // The copy is in rollback-journal mode, whatever the mode of from. from
    // is opened read-only and never written. After every step, afterStep
    // hears the bytes copied and the whole (fewer after a start over); what
    // it throws ends the copy. A failure throws the DatabaseError (busy:
    // another writer held from past the busy time-out, or kept changing it;
    // hot journal: from holds an unfinished transaction; WAL index missing:
    // from is in write-ahead-log mode in a folder that cannot be written;
    // damage: from is no database or a damaged one). Its file is from's,
    // but for a failed write of to (full, an I/O error of a write), whose
    // file is to.
    static void CopyDatabase(const QString& from, const QString& to,
                             const std::function<void(qint64 copied, qint64 total)>& afterStep = {});
    // The same copy of the database this connection has open, read through
    // it: what it sees, every commit in the file's write-ahead log included
    // (which a copy of the file's bytes misses), and a journal a killed
    // writer left rolled back first, as this connection's next read would.
    // Inside a transaction of the connection the copy reads in that one.
    void CopyTo(const QString& to, const std::function<void(qint64 copied, qint64 total)>& afterStep = {});

    Engine GetEngine() const override { return Engine::SQLite; }
    bool Connect() override; // the file must exist and be a database
    void Close() override;
    bool IsConnected() const override { return db_ != nullptr; }
    QStringList TableNames() override;
    QStringList PrimaryKey(const QString& table) override;

    QString Path() const { return path_; }

protected:
    Result Run(const QString& sql, const Params& params) override;
    QVector<DeclaredColumn> DeclaredColumns(const QString& table) override;
    QString NullSafeEquals() const override { return QStringLiteral("IS"); }
    QString Placeholder(int n) const override { return QStringLiteral("?%1").arg(n); }

private:
    // Prepared statements kept for the next run of the same text: preparing
    // costs more than running a small statement. A statement is out of the
    // cache while it runs, so that a statement run meanwhile (inside a
    // SQLSelectEach's function) with the same text prepares its own.
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        quint64 used = 0;
    };
    static constexpr int CacheSize = 64;
    class Lease;
    class Bound;
    // Binds the values for one statement of the text from params[bound] on,
    // runs it and collects what it gives. SQLite reads the bound values where
    // they stand in values, which must outlive the statement's run.
    void Step(sqlite3_stmt* stmt, const QString& sql, const Params& params, int& bound, bool last, Result& result,
              Bound& values);
    void ClearCache();
    void Keep(const QString& sql, sqlite3_stmt* stmt, quint64 generation);

    QString path_;
    sqlite3* db_ = nullptr;
    QHash<QString, Cached> cache_;
    quint64 useCount_ = 0;
    // Changes whenever the cache is emptied: a statement taken out before
    // then is finalized when it ends instead of being kept.
    quint64 generation_ = 0;
    // The text buffer of the last run, for the next.
    std::unique_ptr<char[]> spare_;
    qsizetype spareCapacity_ = 0;
};

struct ServerParams {
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password; // never logged or shown
};

// How long a server connection waits before it counts as broken, and for
// how long it waits for a lock. A path that went dead fails a statement
// within about half a minute: TCP keepalives while the connection waits for
// an answer, and a limit on data the server does not acknowledge; a relay
// between (a tunnel, a pooler, a proxy) that stops passing anything on but
// answers the keepalives itself is caught by the ceiling on silence. A
// statement itself has no time limit: once the server is silent for the
// ceiling, a second connection asks it whether the statement still runs, and
// the wait goes on while it does. That question adds up to the connect
// time-out; the connection is made anew by the next statement, not by the
// one that met the silence. A value of 0 leaves the system's or the server's
// default (for keepalives and the user time-out hours on Linux; no limit for
// locks, idle transactions and silence).
struct ServerTimeouts {
    int connectSeconds = 10;
    int keepalivesIdleSeconds = 10;
    int keepalivesIntervalSeconds = 5;
    int keepalivesCount = 3;
    int userTimeoutMilliseconds = 30000;
    // The longest wait for a lock (a row another installation writes, the
    // lock on the record IDs): the statement then fails, LockWaitRanOut.
    int lockTimeoutMilliseconds = 30000;
    // How long a short transaction (Connection::BeginShort) may sit idle
    // before the server ends its session: well below the lock time-out, so
    // that the others' waits for what it holds end with the frozen holder.
    int shortIdleMilliseconds = 10000;
    // The longest the server may send nothing while the program waits for
    // its answer, counted once the request has left the program's system
    // (a large value on a slow link is still on its way before): beyond
    // what a wait for a lock takes with its time-out, so that only a server
    // or path that fell silent reaches it. The connection
    // then counts as broken, unless the server is still at work on the
    // statement (a long REINDEX, VACUUM or COMMIT): then it waits another
    // such period.
    int silenceMilliseconds = 60000;
    // How soon the server ends a session whose program has gone (ended,
    // killed, its machine off, its path dead): its own TCP keepalive on the
    // program's sessions, set by each session for itself. An idle session
    // is probed after serverKeepalivesIdleSeconds, every
    // serverKeepalivesIntervalSeconds, and given up after
    // serverKeepalivesCount probes without an answer: about a minute, as the
    // program's own side gives up. Without it the server waits for its
    // system's default (two hours on Linux) while such a session keeps its
    // transaction's row locks.
    int serverKeepalivesIdleSeconds = 30;
    int serverKeepalivesIntervalSeconds = 10;
    int serverKeepalivesCount = 3;
    // The longest the server waits for the program to acknowledge what it
    // sent before it ends the session (the server's own tcp_user_timeout).
    // Keepalive probes never run while an answer is on its way: a path that
    // dies during an answer, or a program that stops reading one, would keep
    // the session and its row locks for the system's retransmission limit
    // (a quarter of an hour on Linux).
    int serverUserTimeoutMilliseconds = 60000;
    // The longest a session of the program's may wait idle inside a
    // transaction before the server ends it with the transaction
    // (idle_in_transaction_session_timeout). The program never waits for the
    // user inside a transaction, and no pause between two statements of one
    // depends on the size of its data or the speed of the link or the disk
    // (large values go up after their statement's text, none comes down
    // where the work does not need it, files are read before the
    // transaction); only a program that froze, ended or lost its path leaves
    // a transaction that long. A relay that keeps the server's side open and
    // answers its keepalives hides such a program from every other bound.
    //
    // Each of the server's bounds here, and the lock time-out, is set on a
    // session only where the server, the database or the role sets none or
    // a looser one: an administrator's stricter bound stays in force.
    int serverIdleInTransactionMilliseconds = 60000;
    // The longest an opening waits while another installation upgrades the
    // same database (the rebuild of an old schema): long enough for the
    // rebuild of a large one.
    int upgradeWaitMilliseconds = 600000;
};

// A transaction of the server as the server names it: the process of the
// session that holds it and the moment it began (its now(), which the
// server shows as the session's xact_start), as the server's text. The two
// never name another transaction: not one of another session that got the
// same process number, nor the next client's that a pooler hands the same
// server process to.
struct ServerTransaction {
    qint64 process = 0;
    QByteArray start;
    bool operator==(const ServerTransaction&) const = default;
};

// Bounds on a server session, in milliseconds; 0 for none. The server's
// own are those the session starts with (set on the server, the database or
// the role); those in force are the program's, or the server's own where
// they are stricter: the program only ever tightens a bound.
struct SessionBounds {
    int lockTimeoutMilliseconds = 0;
    int idleInTransactionMilliseconds = 0;
};

// The server connection's test seams, all in one place: the tests set them,
// the program never does. They are read when a connection is made, never for
// each statement.
struct PostgreSQLForTests {
    // Time-outs for the connections made from now on, in place of the
    // program's ServerTimeouts{}: short ones end a dead path, a held lock or
    // a silent relay within seconds.
    static std::optional<ServerTimeouts> timeouts;
};

class PostgreSQLConnection : public Connection {
public:
    explicit PostgreSQLConnection(const ServerParams& params);
    ~PostgreSQLConnection() override;

    Engine GetEngine() const override { return Engine::PostgreSQL; }
    bool Connect() override;
    void Close() override;
    bool IsConnected() const override;
    QStringList TableNames() override;
    QStringList PrimaryKey(const QString& table) override;

    const ServerParams& Server() const { return params_; }
    // The time-outs the connection was made with.
    const ServerTimeouts& Timeouts() const { return zeiten_; }
    // The bounds in force on the session (the program's, or the
    // administrator's where stricter), and those the server's administrator
    // set on it (on the server, the database or the role) as the session
    // started, before the program's settings; the program's own numbers for
    // them are in Timeouts().
    const SessionBounds& Bounds() const { return grenzen_; }
    const SessionBounds& AdminBounds() const { return eigene_; }

    // Sets what the program relies on in every session: UTF-8 texts, ISO
    // dates, string literals read as the standard reads them (a backslash as
    // itself, standard_conforming_strings on), read committed as the level
    // of its transactions, the lock
    // time-out, and the server's own bounds on a session the program no
    // longer serves (its keepalive, its user time-out, the time-out of a
    // transaction left idle), each only where the server sets none or a
    // looser one; and a search path in which the catalog comes first. Only
    // SET, SHOW and RESET, which need no right of the role's, in one round
    // trip that reads no catalog (only the session's server process, for the
    // question whether it is still at work, and the values it starts with),
    // and a second one only where an administrator's stricter bound is put
    // back or the search path named the catalog after a schema of the
    // database's. Run after every connect, and again after a connection was
    // made anew; false, with the error kept, when the server refused it.
    bool ApplySessionSettings();

    // The transaction the connection holds open on the server now, as the
    // server names it (read in the round trip of its begin); empty outside
    // one.
    const ServerTransaction& OpenTransaction() const { return transaktion_; }

    // Sessions of the program's own left behind on the server. A connection
    // that broke inside a transaction may leave its session waiting there
    // for a statement that never comes (a path broken half-open: the
    // program's side reset, the server's open and silent), idle in that
    // transaction, with every row written or locked so far. Whatever
    // statement broke it and whoever ran it, the connection notes that
    // transaction when it is made anew or closed while broken, and ends its
    // session (EndSessionLeftBehind) from the first connection to the same
    // server database that works again: right after it is made, and before
    // each outermost transaction while one is still kept. A connection that
    // broke outside a transaction notes nothing: its session holds nothing,
    // and behind a pooler its server process may be another client's by
    // now. One still at work is kept for the next chance; one that is gone,
    // or no longer in that transaction, is let go, and so is every one where
    // the server does not show its sessions (the statistics view closed to
    // the program's role, logged once): the server's own time-outs end
    // those (ApplySessionSettings). The fast path, not the floor. Never
    // throws: a server that cannot be asked leaves them kept.
    void SettleSessionsLeftBehind();
    // How many such sessions are kept, of every server database.
    static qsizetype SessionsLeftBehind();
    // The guarded end of a session left behind: ends the process only while
    // it is still in that very transaction (begun at that moment), of this
    // connection's own user, and waits idle in it (aborted or not); then
    // waits until the process is gone. Whether it was ended. Throws
    // DatabaseError when the server cannot be asked (also where it refuses
    // the program's role a look at its sessions).
    bool EndSessionLeftBehind(const ServerTransaction& transaction);

protected:
    bool Lost() const override;
    bool FellSilent() const override { return stumm_; }
    bool Reconnect() override;
    QString ShortTransactionSettings() const override;
    QString SnapshotBegin() const override;
    void BeforeTransaction() override;
    Result Run(const QString& sql, const Params& params) override;
    QVector<DeclaredColumn> DeclaredColumns(const QString& table) override;
    QString NullSafeEquals() const override { return QStringLiteral("IS NOT DISTINCT FROM"); }
    QString Placeholder(int n) const override { return QStringLiteral("$%1").arg(n); }

private:
    // The name of the server's prepared statement for an insert's text, made
    // on its first run; empty when the statement is run unprepared.
    QByteArray Vorbereitet(const QByteArray& text, int count, const QString& sql);
    // Hands the statement libpq has queued to the server and waits for its
    // results; the last one, as PQexec gives it (none when the connection
    // broke), each one before it to jedes, but for the rows of single-row
    // mode: each goes to zeile as soon as it has come, which owns it. A
    // server silent for longer than the ceiling fails it.
    pg_result* Antwort(const QString& sql, const std::function<void(const pg_result*)>& jedes = {},
                       const std::function<void(pg_result*)>& zeile = {});
    // Antwort for a select in single-row mode, each row to zeile as it
    // arrives, to be let go there before the next one is read; what ends it
    // early leaves the session ready for the next statement.
    pg_result* Zeilenweise(const QString& sql, const std::function<void(pg_result*)>& zeile);
    // Waits until the socket is ready for the events. Nothing within the
    // ceiling on silence fails the statement, unless the server is still at
    // work on it.
    void Warte(short ereignisse, const QString& sql);
    // Whether the session's statement still runs on the server, as a second
    // connection sees it; false when that cannot be known.
    bool ArbeitetNoch() const;
    [[noreturn]] void Verstummt(const QString& sql);

    ServerParams params_;
    ServerTimeouts zeiten_;
    pg_conn* conn_ = nullptr;
    // An insert runs again and again with other values (a copy, an import):
    // the server parses and plans its text once. Inserts have no result
    // columns whose type a change of the table could alter under a prepared
    // plan; other statements run unprepared.
    static constexpr int VorbereitetAnzahl = 32;
    QHash<QByteArray, QByteArray> vorbereitet_;
    quint64 vorbereitetNummer_ = 0;
    // A reset reached the server but the session's settings failed: the
    // session is not one the program can work on, and counts as broken.
    bool ohneEinstellungen_ = false;
    // The server sent nothing for longer than the ceiling while the program
    // waited for its answer: the session may still be busy or gone, and
    // nothing more is sent on it.
    bool stumm_ = false;
    // The server's process of the session, as the session's settings read it.
    qint64 prozess_ = 0;
    // The bounds in force on the session, and the server's own before them.
    SessionBounds grenzen_;
    SessionBounds eigene_;
    // The transaction open on the server, noted as it began; emptied once
    // the server says the session is outside a transaction again.
    ServerTransaction transaktion_;
    // Notes the broken connection's open transaction as left behind.
    void LeftBehind();
    // A read of the program's own with text values, past the row handlers
    // and the statement count; throws DatabaseError.
    pg_result* Frage(const char* sql, const std::vector<QByteArray>& werte);
    // What became of a session left behind that was asked to end.
    enum class Verbleib { Beendet, Fort, Arbeitet };
    Verbleib Beende(const ServerTransaction& transaktion);
};

} // namespace fw

Q_DECLARE_METATYPE(fw::Utf8Text)
