#include "platform/database/Database.h"

#include <QRegularExpression>

#include <algorithm>

#include <string_view>
#include <utility>

namespace fw {

DatabaseError::DatabaseError(int code, const QString& message, const QString& statement)
    : std::runtime_error(message.toStdString()), code_(code), message_(message), statement_(statement)
{
}

DatabaseError::DatabaseError(Engine engine, int code, const QString& message, const QString& statement,
                             const QString& sqlState, const QString& file, int systemError)
    : std::runtime_error(message.toStdString()), engine_(engine), code_(code), message_(message), statement_(statement),
      sqlState_(sqlState), file_(file), systemError_(systemError)
{
}

namespace {

// Column names equal without regard to case. Names are ASCII as a rule and
// are compared here for every value set or read; a name with any other
// character goes to Qt, as such a character may fold to an ASCII letter.
bool SameName(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- record

void DatabaseRecord::SetValue(const QString& column, const QVariant& value)
{
    for (int i = 0; i < columns_.size(); ++i) {
        if (SameName(columns_[i], column)) {
            values_[i] = value;
            return;
        }
    }
    columns_.append(column);
    values_.append(value);
}

// ---------------------------------------------------------------- row set

bool RowSet::HasColumn(const QString& name) const
{
    for (const QString& n : names_)
        if (SameName(n, name))
            return true;
    return false;
}

void RowSet::MoveNext()
{
    if (pos_ < rows_.size())
        ++pos_;
}

void RowSet::MovePrevious()
{
    if (pos_ >= 0)
        --pos_;
}

int RowSet::IndexOf(const QString& column) const
{
    // Rows are read column by column in the same order again and again: try
    // the column after the last hit first, then scan. A handful of columns
    // makes a scan cheaper than building a lower-case key for a hash.
    const int n = int(names_.size());
    for (int k = 0; k < n; ++k) {
        const int i = (lastHit_ + 1 + k) % n;
        if (SameName(names_[i], column)) {
            lastHit_ = i;
            return i;
        }
    }
    throw DatabaseError(-1, QStringLiteral("Unknown column: %1").arg(column), sql_);
}

const QVector<QVariant>& RowSet::Row() const
{
    if (pos_ < 0 || pos_ >= rows_.size())
        throw DatabaseError(-1, QStringLiteral("No current row"), sql_);
    return std::as_const(rows_)[pos_];
}

namespace {
bool IsUtf8Text(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Utf8Text>();
}

const QByteArray& Utf8Bytes(const QVariant& v)
{
    return static_cast<const Utf8Text*>(v.constData())->bytes;
}
} // namespace

QVariant TextCell(const char* utf8, qsizetype size)
{
    if (size < LongTextBytes)
        return QVariant(QString::fromUtf8(utf8, size));
    return Utf8TextValue(QByteArray(utf8, size));
}

QVariant Utf8TextValue(QByteArray utf8)
{
    // A cell read past a row set (the engines' own listings read their
    // results directly), or a value read back from a row being edited, still
    // gives its text to toString().
    static const bool convertible = QMetaType::registerConverter<Utf8Text, QString>(
        [](const Utf8Text& text) { return QString::fromUtf8(text.bytes); });
    Q_UNUSED(convertible);
    return QVariant::fromValue(Utf8Text{std::move(utf8)});
}

const QVariant& RowSet::Cell(int index) const
{
    const QVariant& v = Row()[index];
    if (!IsUtf8Text(v))
        return v;
    // The text replaces its bytes: the row set holds one form of each text.
    QString text = QString::fromUtf8(Utf8Bytes(v));
    QVariant& cell = rows_[pos_][index];
    cell = QVariant(std::move(text));
    return cell;
}

QVariant RowSet::Value(const QString& column) const
{
    const int i = IndexOf(column);
    if (editing_) {
        auto it = changes_.constFind(i);
        if (it != changes_.constEnd())
            return *it;
    }
    return Cell(i);
}

QVariant RowSet::Value(int index) const
{
    if (index < 0 || index >= names_.size())
        throw DatabaseError(-1, QStringLiteral("Column index out of range"), sql_);
    return Cell(index);
}

bool RowSet::IsNull(const QString& column) const
{
    const int i = IndexOf(column);
    if (editing_) {
        auto it = changes_.constFind(i);
        if (it != changes_.constEnd())
            return it->isNull();
    }
    // A text not yet decoded is never NULL.
    return Row()[i].isNull();
}

QString RowSet::Text(const QString& column) const
{
    const QVariant v = Value(column);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return Connection::DateTimeText(v.toDateTime());
    return v.toString();
}

QByteArray RowSet::TextUtf8(const QString& column) const
{
    const int i = IndexOf(column);
    if (!editing_ || !changes_.contains(i)) {
        const QVariant& v = Row()[i];
        if (IsUtf8Text(v))
            return Utf8Bytes(v);
    }
    return Text(column).toUtf8();
}

std::optional<QByteArray> RowSet::Utf8Cell(int index) const
{
    if (index < 0 || index >= names_.size())
        throw DatabaseError(-1, QStringLiteral("Column index out of range"), sql_);
    const QVariant& v = Row()[index];
    if (!IsUtf8Text(v))
        return std::nullopt;
    return Utf8Bytes(v);
}

qint64 RowSet::Integer(const QString& column) const
{
    const QVariant v = Value(column);
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

double RowSet::Double(const QString& column) const
{
    return Value(column).toDouble();
}

bool RowSet::Boolean(const QString& column) const
{
    const QVariant v = Value(column);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("t") || s == QLatin1String("true") || s == QLatin1String("1");
    }
    return v.toBool();
}

bool RowSet::WallClock(const QString& column, QDate& date, QTime& time) const
{
    const QVariant v = Value(column);
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        date = dt.date();
        time = dt.time();
        return date.isValid();
    }
    return Connection::ParseDateTimeParts(v.toString(), date, time);
}

QDateTime RowSet::DateTime(const QString& column) const
{
    const QVariant v = Value(column);
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return Connection::ParseDateTime(v.toString());
}

static QString SourceTable(const QString& sql)
{
    // Only a select from exactly one table can be edited.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*select\s+.+?\s+from\s+([A-Za-z_][A-Za-z0-9_]*)\s*(?:$|where\b|order\b|limit\b|group\b))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A compound select reads several tables; the pattern would take the last.
    static const QRegularExpression compound(QStringLiteral(R"(\b(union|intersect|except)\b)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    if (!m.hasMatch() || sql.contains(QStringLiteral(" join "), Qt::CaseInsensitive) || sql.contains(compound))
        return QString();
    return m.captured(1);
}

void RowSet::Edit()
{
    Row(); // there must be a current row
    // Found when a row is first edited: most row sets are only read, and
    // the pattern cost a sizeable part of a small select.
    if (conn_ && table_.isNull())
        table_ = SourceTable(sql_);
    if (!conn_ || table_.isEmpty())
        throw DatabaseError(-1, QStringLiteral("This row set cannot be edited"), sql_);
    editing_ = true;
    changes_.clear();
}

void RowSet::SetValue(const QString& column, const QVariant& value)
{
    if (!editing_)
        throw DatabaseError(-1, QStringLiteral("Row set is not being edited"), sql_);
    changes_[IndexOf(column)] = value;
}

void RowSet::Update()
{
    UpdateExisting(false);
}

bool RowSet::UpdateExisting()
{
    return UpdateExisting(true);
}

bool RowSet::UpdateExisting(bool vanishedIsFine)
{
    if (!editing_)
        throw DatabaseError(-1, QStringLiteral("Row set is not being edited"), sql_);
    if (!conn_->UpdateRow(*this, vanishedIsFine)) {
        changes_.clear();
        editing_ = false;
        return false;
    }
    for (auto it = changes_.constBegin(); it != changes_.constEnd(); ++it)
        rows_[pos_][it.key()] = it.value();
    changes_.clear();
    editing_ = false;
    return true;
}

// ---------------------------------------------------------------- connection

Connection::~Connection() = default;

void Connection::SetError(int code, const QString& message)
{
    errorCode_ = code;
    errorMessage_ = message;
}

void Connection::ClearError()
{
    SetError(0, QString());
}

void Connection::Closed()
{
    depth_ = 0;
    savepoints_ = 0;
    lostSerial_ = 0;
    primaryKeys_.clear();
}

void Connection::TransactionLeft(quint64 serial)
{
    if (lostSerial_ == serial)
        lostSerial_ = 0;
}

void Connection::RollbackAfterError()
{
    if (depth_ == 0)
        return;
    primaryKeys_.clear();
    if (savepoints_ > 0) {
        // Inside a savepoint only the savepoint's work goes, and the
        // transaction stays open for the rows that follow.
        try {
            Run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + SavepointName(savepoints_), {});
            return;
        } catch (const DatabaseError&) {
            // The engine has ended the whole transaction itself (SQLite does
            // on a full disk or an I/O error): so does the connection.
        }
    }
    depth_ = 0;
    savepoints_ = 0;
    try {
        Run(QStringLiteral("ROLLBACK"), {});
    } catch (const DatabaseError&) {
        // The engine may already have ended the transaction itself.
    }
}

void Connection::Failed(const DatabaseError& error, bool duringCommit)
{
    DatabaseError fehler = error;
    if (Lost()) {
        fehler.MarkConnectionLost(duringCommit);
        if (depth_ > 0)
            lostSerial_ = serial_;
    }
    SetError(fehler.Code(), fehler.Message());
    // Nothing half-done may be committed later: the whole outermost
    // transaction goes before the error reaches anyone.
    RollbackAfterError();
    throw fehler;
}

void Connection::MakeAnew(const QString& sql)
{
    if (Reconnect())
        return;
    DatabaseError fehler(GetEngine(), ErrorCode(), ErrorMessage(), sql);
    fehler.MarkConnectFailed();
    throw fehler;
}

void Connection::Fail(int code, const QString& message, const QString& sql)
{
    SetError(code, message);
    // A refused row write is a failed write: its transaction goes too.
    RollbackAfterError();
    throw DatabaseError(code, message, sql);
}

Connection::Result Connection::Exec(const QString& sql, const Params& params, RunAgain again)
{
    // A table made, dropped or altered (an upgrade rebuilds tables with other
    // keys), or a transaction that took such a change back, may leave a cached
    // key wrong: the next row write would then find other rows by it.
    if (!primaryKeys_.isEmpty() && ChangesSchema(sql))
        primaryKeys_.clear();
    ++statements_;
    // A statement that its caller says may run again may find the
    // connection broken and run again on a new one, once, where no
    // transaction of the program is open or lost.
    bool nochmal = depth_ == 0 && lostSerial_ == 0 && again == RunAgain::Yes;
    if (nochmal && Lost()) {
        nochmal = false;
        MakeAnew(sql);
    }
    const quint64 gereicht = rowsHanded_;
    for (;;) {
        try {
            Result r = Run(sql, params);
            ClearError();
            return r;
        } catch (const DatabaseError& e) {
            if (nochmal && Lost() && !FellSilent() && rowsHanded_ == gereicht) {
                nochmal = false;
                MakeAnew(sql);
                continue;
            }
            Failed(e, false);
        }
    }
}

bool Connection::ChangesSchema(const QString& sql)
{
    // A program runs the same statement text again and again (an import one
    // insert for every row): the answer for the last text is kept. The text
    // held here cannot change or be freed while it is held, so a text with
    // its data is that same text.
    if (sql.constData() != schemaChecked_.constData() || sql.size() != schemaChecked_.size()) {
        schemaChecked_ = sql;
        changesSchema_ = MayChangeSchema(sql);
    }
    return changesSchema_;
}

qint64 Connection::SQLExecute(const QString& sql, const Params& params)
{
    return Exec(sql, params).changed;
}

RowSet Connection::SQLSelect(const QString& sql, const Params& params, RunAgain again)
{
    Result r = Exec(sql, params, again);
    RowSet rs;
    rs.conn_ = this;
    rs.sql_ = sql;
    rs.names_ = r.names;
    rs.rows_ = std::move(r.rows);
    return rs;
}

void Connection::SQLSelectEach(const QString& sql, const Params& params,
                               const std::function<void(const RowSet& row)>& fn, RunAgain again, EachRow each)
{
    RowSet rs;
    rs.sql_ = sql;
    rs.rows_.resize(1);
    const RowSink sink = [&](const QStringList& names, QVector<QVariant>&& row) {
        if (rs.names_.isEmpty())
            rs.names_ = names;
        rs.rows_[0] = std::move(row);
        rs.pos_ = 0;
        fn(rs);
        // Let go before the next row is read: a large value is not held
        // beside the next one.
        rs.rows_[0].clear();
    };
    rowSink_ = &sink;
    asTheyArrive_ = each == EachRow::RunsNoStatement;
    try {
        Exec(sql, params, again);
    } catch (...) {
        rowSink_ = nullptr;
        throw;
    }
    rowSink_ = nullptr;
}

void Connection::AddRow(Result& result, QVector<QVariant>&& row)
{
    if (!rowSink_) {
        result.rows.append(std::move(row));
        return;
    }
    ++rowsHanded_;
    // Statements that fn runs itself keep their own rows.
    const RowSink* sink = std::exchange(rowSink_, nullptr);
    try {
        (*sink)(result.names, std::move(row));
    } catch (...) {
        rowSink_ = sink;
        throw;
    }
    rowSink_ = sink;
}

void Connection::InsertRecord(const QString& table, const DatabaseRecord& record)
{
    if (insertSql_.isEmpty() || table != insertTable_ || record.Columns() != insertColumns_) {
        if (!IsPlainIdentifier(table))
            Fail(-1, QStringLiteral("Invalid table name"), QString());
        QStringList marks;
        for (const QString& column : record.Columns()) {
            if (!IsPlainIdentifier(column))
                Fail(-1, QStringLiteral("Invalid column name"), QString());
            marks << QStringLiteral("?");
        }
        insertSql_ = marks.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                     : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                           .arg(table, record.Columns().join(QStringLiteral(", ")),
                                                marks.join(QStringLiteral(", ")));
        insertTable_ = table;
        insertColumns_ = record.Columns();
    }
    Exec(insertSql_, record.Values());
}

qint64 Connection::UpdateRecord(const QString& table, const DatabaseRecord& record, const QString& key)
{
    if (!IsPlainIdentifier(table))
        Fail(-1, QStringLiteral("Invalid table name"), QString());
    QStringList sets;
    Params params;
    QVariant schluessel;
    bool gefunden = false;
    for (qsizetype i = 0; i < record.Columns().size(); ++i) {
        const QString& column = record.Columns()[i];
        if (!IsPlainIdentifier(column))
            Fail(-1, QStringLiteral("Invalid column name"), QString());
        if (column.compare(key, Qt::CaseInsensitive) == 0) {
            schluessel = record.Values()[i];
            gefunden = true;
            continue;
        }
        sets << column + QStringLiteral(" = ?");
        params << record.Values()[i];
    }
    if (!gefunden || sets.isEmpty())
        Fail(-1, QStringLiteral("A row write needs its key and a value"), QString());
    params << schluessel;
    return Exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(QStringLiteral(", ")), key),
                params)
        .changed;
}

bool Connection::UpdateRow(RowSet& rs, bool vanishedIsFine)
{
    if (rs.changes_.isEmpty())
        return true;
    auto pk = primaryKeys_.constFind(rs.table_.toLower());
    if (pk == primaryKeys_.constEnd())
        pk = primaryKeys_.insert(rs.table_.toLower(), PrimaryKey(rs.table_));
    QStringList keyCols;
    for (const QString& c : *pk) {
        if (rs.HasColumn(c))
            keyCols << c;
        else {
            keyCols.clear();
            break;
        }
    }
    // Column names come from the database, and a chosen file may name its
    // columns anything: only plain identifiers go into the statement's text.
    const QStringList& named = keyCols.isEmpty() ? rs.names_ : keyCols;
    for (const QString& c : named)
        if (!IsPlainIdentifier(c))
            Fail(-1, QStringLiteral("Invalid column name"), QString());
    for (auto it = rs.changes_.constBegin(); it != rs.changes_.constEnd(); ++it)
        if (!IsPlainIdentifier(rs.names_[it.key()]))
            Fail(-1, QStringLiteral("Invalid column name"), QString());
    QStringList sets;
    Params params;
    for (auto it = rs.changes_.constBegin(); it != rs.changes_.constEnd(); ++it) {
        sets << rs.names_[it.key()] + QStringLiteral(" = ?");
        params << it.value();
    }
    QStringList where;
    if (!keyCols.isEmpty()) {
        for (const QString& c : keyCols) {
            where << c + QStringLiteral(" = ?");
            params << rs.Cell(rs.IndexOf(c));
        }
    } else {
        // No key in the row set: the row is found by all its original values.
        for (int i = 0; i < rs.names_.size(); ++i) {
            where << rs.names_[i] + QLatin1Char(' ') + NullSafeEquals() + QStringLiteral(" ?");
            params << rs.Cell(i);
        }
    }
    const Result r = Exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                              .arg(rs.table_, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))),
                          params);
    // The row was deleted or its key changed since it was read: nothing was
    // written, and that must not pass for a saved row.
    if (r.changed == 0 && !vanishedIsFine)
        Fail(-1, QStringLiteral("The row to write back no longer exists"), QString());
    return r.changed > 0;
}

RowSet Connection::FieldSchema(const QString& table)
{
    if (!IsPlainIdentifier(table))
        Fail(-1, QStringLiteral("Invalid table name"), QString());
    const QStringList pk = PrimaryKey(table);
    RowSet rs;
    rs.names_ = {QStringLiteral("ColumnName"), QStringLiteral("FieldType"), QStringLiteral("IsPrimary"),
                 QStringLiteral("NotNull")};
    for (const DeclaredColumn& c : DeclaredColumns(table)) {
        const bool primary = pk.contains(c.name, Qt::CaseInsensitive);
        rs.rows_.append({c.name, TypeCodeForDeclaredType(c.type), primary, primary || c.notNull});
    }
    return rs;
}

QLatin1String Connection::BeginText()
{
    return QLatin1String("BEGIN TRANSACTION");
}

void Connection::Begin()
{
    if (depth_ == 0)
        Open(BeginText());
    ++depth_;
}

void Connection::Open(const QString& begin)
{
    if (!Lost())
        BeforeTransaction();
    try {
        Exec(begin, {}, RunAgain::Yes);
    } catch (const DatabaseError&) {
        EndFailedStart();
        throw;
    }
    ++serial_;
}

bool Connection::BeginSnapshot()
{
    const QString begin = SnapshotBegin();
    if (begin.isEmpty())
        return false;
    // Joined, its reads would see the moments of the transaction open.
    if (depth_ > 0)
        throw DatabaseError(-1, QStringLiteral("A snapshot cannot begin inside an open transaction"));
    Open(begin);
    depth_ = 1;
    return true;
}

void Connection::EndFailedStart()
{
    // A begin sent with more in the same round trip may have opened its
    // transaction before the rest failed: it ends here, where the session
    // is still there to end it, and the next begin finds none open.
    if (Lost())
        return;
    try {
        Run(QStringLiteral("ROLLBACK"), {});
    } catch (const DatabaseError&) {
        // Nothing was open after all.
    }
}

RowSet Connection::BeginShort(const QString& select)
{
    if (depth_ > 0) {
        ++depth_;
        return SQLSelect(select);
    }
    if (!Lost())
        BeforeTransaction();
    // The begin, the session's settings for a short transaction and the
    // read change nothing a new session would have to know of: the whole
    // text may run again.
    RowSet rows;
    try {
        rows = SQLSelect(BeginText() + QStringLiteral("; ") + ShortTransactionSettings() + select, {}, RunAgain::Yes);
    } catch (const DatabaseError&) {
        // The begin ran before the read failed.
        EndFailedStart();
        throw;
    }
    ++serial_;
    depth_ = 1;
    return rows;
}

bool Connection::Commit()
{
    if (depth_ == 0)
        return false;
    if (depth_ > 1) {
        --depth_;
        return true;
    }
    try {
        Run(QStringLiteral("COMMIT"), {});
        depth_ = 0;
        savepoints_ = 0;
        ClearError();
    } catch (const DatabaseError& e) {
        Failed(e, true);
    }
    return true;
}

void Connection::Rollback()
{
    if (depth_ == 0)
        return;
    depth_ = 0;
    savepoints_ = 0;
    Exec(QStringLiteral("ROLLBACK"), {});
}

QString Connection::SavepointName(int level)
{
    return QStringLiteral("fw_savepoint_%1").arg(level);
}

int Connection::SetSavepoint()
{
    if (depth_ == 0)
        Fail(-1, QStringLiteral("A savepoint needs an open transaction"), QString());
    Exec(QStringLiteral("SAVEPOINT ") + SavepointName(savepoints_ + 1), {});
    return ++savepoints_;
}

void Connection::ReleaseSavepoint(int level)
{
    if (depth_ == 0 || level < 1 || level > savepoints_)
        return;
    savepoints_ = level - 1;
    Exec(QStringLiteral("RELEASE SAVEPOINT ") + SavepointName(level), {});
}

void Connection::RollbackToSavepoint(int level)
{
    if (depth_ == 0 || level < 1 || level > savepoints_)
        return;
    // The savepoint itself outlives ROLLBACK TO; the release ends it.
    savepoints_ = level;
    Exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + SavepointName(level), {});
    ReleaseSavepoint(level);
}

namespace {
// "yyyy-MM-dd HH:mm:ss". Every date a row write binds comes here, so the
// common years are written digit by digit instead of through the locale's
// formatting; other years and an invalid time take the general form.
QString ZeitText(const QDate& day, const QTime& time)
{
    const int year = day.year();
    if (year < 1 || year > 9999 || !time.isValid())
        return day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               time.toString(QStringLiteral("HH:mm:ss"));
    char16_t text[19] = {0, 0, 0, 0, u'-', 0, 0, u'-', 0, 0, u' ', 0, 0, u':', 0, 0, u':', 0, 0};
    const auto setze = [&text](int pos, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[pos + i] = char16_t(u'0' + value % 10);
    };
    setze(0, year, 4);
    setze(5, day.month(), 2);
    setze(8, day.day(), 2);
    setze(11, time.hour(), 2);
    setze(14, time.minute(), 2);
    setze(17, time.second(), 2);
    return QString(reinterpret_cast<const QChar*>(text), 19);
}
} // namespace

QString Connection::DateTimeText(const QDateTime& dt)
{
    // Date and time are written as they were given: a local time that the
    // clocks skip (a midnight in some zones) makes the QDateTime invalid, but
    // the day it names is still the day to store.
    return DateTimeText(dt.date(), dt.time());
}

QString Connection::DateTimeText(const QDate& day, const QTime& time)
{
    if (!day.isValid())
        return QString();
    return ZeitText(day, time);
}

QString Connection::DateText(const QDate& day)
{
    if (!day.isValid())
        return QString();
    return ZeitText(day, QTime(0, 0));
}

namespace {
// Reads n digits at text[pos]; -1 when one is missing.
int Digits(const QString& text, qsizetype pos, int n)
{
    if (pos + n > text.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}
} // namespace

QDateTime Connection::ParseDateTime(const QString& input)
{
    QDate date;
    QTime time;
    return ParseDateTimeParts(input, date, time) ? QDateTime(date, time) : QDateTime();
}

bool Connection::ParseDateTimeParts(const QString& input, QDate& date, QTime& time)
{
    // "yyyy-MM-dd", optionally followed by " HH:mm[:ss[.fff]]" or the "T"
    // form, optionally with a zone suffix (ignored: the program keeps local
    // times). Called once per date cell, so no regular expression here.
    const QString text = input.trimmed();
    const int y = Digits(text, 0, 4), mo = Digits(text, 5, 2), d = Digits(text, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || text[4] != u'-' || text[7] != u'-')
        return false;
    date = QDate(y, mo, d);
    if (!date.isValid())
        return false;
    int h = 0, mi = 0, sec = 0, ms = 0;
    qsizetype pos = 10;
    if (pos < text.size() && (text[pos] == u' ' || text[pos] == u'T')) {
        h = Digits(text, pos + 1, 2);
        mi = Digits(text, pos + 4, 2);
        if (h < 0 || mi < 0 || text[pos + 3] != u':')
            return false;
        pos += 6;
        if (pos < text.size() && text[pos] == u':') {
            sec = Digits(text, pos + 1, 2);
            if (sec < 0)
                return false;
            pos += 3;
            if (pos < text.size() && (text[pos] == u'.' || text[pos] == u',')) {
                int scale = 100;
                for (++pos; pos < text.size() && text[pos].isDigit(); ++pos) {
                    ms += (text[pos].unicode() - u'0') * scale;
                    scale /= 10;
                }
            }
        }
    }
    if (pos < text.size()) {
        const QString zone = text.mid(pos);
        static const QRegularExpression re(QStringLiteral(R"(^(Z|[+-]\d{2}(:?\d{2})?)$)"));
        if (!re.match(zone).hasMatch())
            return false;
    }
    time = QTime(h, mi, sec, ms);
    return time.isValid();
}

namespace {
std::function<void(const QString&)>& Log()
{
    static std::function<void(const QString&)> log;
    return log;
}
} // namespace

void SetDatabaseLog(std::function<void(const QString& line)> log)
{
    Log() = std::move(log);
}

void DatabaseLog(const QString& line)
{
    if (Log())
        Log()(line);
}

int TypeCodeForDeclaredType(const QString& declared)
{
    const QString t = declared.trimmed().toLower();
    if (t.isEmpty())
        return TypeUnknown;
    if (t == QLatin1String("smallint") || t == QLatin1String("int2"))
        return TypeSmallInt;
    if (t == QLatin1String("integer") || t == QLatin1String("int") || t == QLatin1String("int4"))
        return TypeInteger;
    if (t == QLatin1String("bigint") || t == QLatin1String("int8"))
        return TypeInt64;
    if (t.startsWith(QLatin1String("varchar")) || t.startsWith(QLatin1String("character varying")) ||
        t.startsWith(QLatin1String("char")) || t.startsWith(QLatin1String("character")) || t == QLatin1String("text") ||
        t.startsWith(QLatin1String("nvarchar")))
        return TypeText;
    if (t == QLatin1String("real") || t == QLatin1String("float4") || t == QLatin1String("float"))
        return TypeFloat;
    if (t == QLatin1String("double") || t == QLatin1String("double precision") || t == QLatin1String("float8"))
        return TypeDouble;
    if (t == QLatin1String("date"))
        return TypeDate;
    if (t.startsWith(QLatin1String("time")) && !t.startsWith(QLatin1String("timestamp")))
        return TypeTime;
    if (t.startsWith(QLatin1String("timestamp")) || t == QLatin1String("datetime"))
        return TypeTimestamp;
    if (t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return TypeBoolean;
    if (t.startsWith(QLatin1String("numeric")) || t.startsWith(QLatin1String("decimal")))
        return TypeDecimal;
    if (t == QLatin1String("blob") || t == QLatin1String("bytea"))
        return TypeBlob;
    return TypeUnknown;
}

bool BindsAsNull(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return true;
    // A local time the clocks skip makes the QDateTime invalid, yet the day
    // and time it names are stored (see DateTimeText): only a missing date
    // makes it no value.
    if (value.typeId() == QMetaType::QDateTime)
        return !value.toDateTime().date().isValid();
    if (value.typeId() == QMetaType::QDate)
        return !value.toDate().isValid();
    return false;
}

QString PlaceholderMismatch(qsizetype placeholders, qsizetype values)
{
    return QStringLiteral("The statement has %1 placeholders but %2 values were given").arg(placeholders).arg(values);
}

bool MayChangeSchema(QStringView sql)
{
    // Looked at for every statement: a scan, not a regular expression. A
    // word is made of ASCII letters, digits and "_", the words are matched
    // without regard to case.
    const auto inWord = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    };
    static constexpr std::string_view words[] = {"create", "drop", "alter", "rollback"};
    const qsizetype size = sql.size();
    for (qsizetype i = 0; i < size; ++i) {
        // Most characters start none of the words.
        const char16_t erstes = sql[i].unicode() | 0x20;
        if (erstes != u'c' && erstes != u'd' && erstes != u'a' && erstes != u'r')
            continue;
        if (i > 0 && inWord(sql[i - 1].unicode()))
            continue;
        for (const std::string_view word : words) {
            const qsizetype n = qsizetype(word.size());
            if (i + n > size || (i + n < size && inWord(sql[i + n].unicode())))
                continue;
            qsizetype j = 0;
            // Setting 0x20 makes an ASCII capital its small letter and leaves
            // the small one; no other character becomes a small letter.
            while (j < n && sql[i + j].unicode() < 0x80 && char(sql[i + j].unicode() | 0x20) == word[size_t(j)])
                ++j;
            if (j == n)
                return true;
        }
    }
    return false;
}

bool IsPlainIdentifier(const QString& name)
{
    // Checked for every column of every row written: no regular expression.
    if (name.isEmpty() || name.size() > 63)
        return false;
    auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
    if (!letter(name[0].unicode()))
        return false;
    return std::all_of(name.cbegin() + 1, name.cend(),
                       [&](QChar c) { return letter(c.unicode()) || (c.unicode() >= u'0' && c.unicode() <= u'9'); });
}

} // namespace fw
