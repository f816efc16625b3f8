#pragma once

// A database file as the benchmarks' plain loops open it, through the C
// library, and their check that two sides stored the same rows.

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace sqlitedatei {

struct Schliessen {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Handle = std::unique_ptr<sqlite3, Schliessen>;

// The file opened for reading and writing; a file that does not open ends
// the benchmark.
inline Handle Oeffne(const QString& pfad)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(pfad.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(pfad));
        std::exit(1);
    }
    return Handle(db);
}

// The first difference of the table in a and in b, compared row for row in
// the order of all its columns, each cell by its type and its bytes; an empty
// text when both hold the same rows. zeilen counts the rows compared.
inline QString Unterschied(sqlite3* a, sqlite3* b, const char* tabelle, qint64* zeilen = nullptr)
{
    std::string sql = std::string("select * from ") + tabelle;
    sqlite3_stmt* s[2] = {nullptr, nullptr};
    if (sqlite3_prepare_v2(a, sql.c_str(), -1, &s[0], nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(a));
    const int spalten = sqlite3_column_count(s[0]);
    sqlite3_finalize(s[0]);
    for (int i = 1; i <= spalten; ++i)
        sql += (i == 1 ? " order by " : ", ") + std::to_string(i);
    sqlite3_prepare_v2(a, sql.c_str(), -1, &s[0], nullptr);
    sqlite3_prepare_v2(b, sql.c_str(), -1, &s[1], nullptr);
    QString unterschied;
    qint64 n = 0;
    while (unterschied.isEmpty()) {
        const int x = sqlite3_step(s[0]), y = sqlite3_step(s[1]);
        if (x != y) {
            unterschied = QStringLiteral("%1: another number of rows").arg(QLatin1String(tabelle));
            break;
        }
        if (x != SQLITE_ROW)
            break;
        ++n;
        for (int i = 0; i < spalten && unterschied.isEmpty(); ++i) {
            // The bytes after the pointer: reading them may convert the cell.
            const auto zelle = [i](sqlite3_stmt* stmt) {
                const char* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
                return QByteArray(p, sqlite3_column_bytes(stmt, i));
            };
            const QByteArray u = zelle(s[0]), v = zelle(s[1]);
            if (sqlite3_column_type(s[0], i) != sqlite3_column_type(s[1], i) || u != v)
                unterschied = QStringLiteral("%1, row %2, column %3: \"%4\" against \"%5\"")
                                  .arg(QLatin1String(tabelle))
                                  .arg(n)
                                  .arg(QString::fromUtf8(sqlite3_column_name(s[0], i)), QString::fromUtf8(u.left(60)),
                                       QString::fromUtf8(v.left(60)));
        }
    }
    sqlite3_finalize(s[0]);
    sqlite3_finalize(s[1]);
    if (zeilen)
        *zeilen = n;
    return unterschied;
}

} // namespace sqlitedatei
