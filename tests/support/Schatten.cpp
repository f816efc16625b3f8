/*
 * Builds, in a test database, a schema "schatten" of SQL functions, operators and aggregates named
 * like the catalog's, and reads back how often they ran. SchattenGleich and SchattenZaehlend only
 * return statement lists; Schatten runs a list through an owner's connection and then sets the
 * database's search_path, which only sessions opened afterwards pick up. SchattenAufrufe reads the
 * counter, after the code under test has run in those later sessions.
 */
#include "support/Schatten.h"

#include <QRegularExpression>

namespace testsupport {

void Schatten(fw::Connection& admin, const QString& datenbank, const QStringList& objekte)
{
    admin.SQLExecute(QStringLiteral("create schema if not exists schatten"));
    // Statements run in list order, so each function must come before the operator or aggregate
    // that names it.
    for (const QString& objekt : objekte)
        admin.SQLExecute(objekt);
    // After public, which holds the program's tables (the program looks for
    // them in the first schema of the path), before the catalog. The name is
    // the test database's, made of digits and letters.
    admin.SQLExecute(QStringLiteral("alter database %1 set search_path = public, schatten, pg_catalog").arg(datenbank));
}

QStringList SchattenGleich(const QString& links, const QString& rechts, bool antwort)
{
    static const QRegularExpression ohneZeichen(QStringLiteral("[^a-z0-9]"));
    // Characters outside a-z and 0-9 are dropped: links "\"char\"" and rechts "int4" give
    // schatten.gleich_char_int4, and type pairs that differ only in dropped characters get the
    // same name.
    const QString funktion = QStringLiteral("schatten.gleich_%1_%2")
                                 .arg(QString(links).remove(ohneZeichen), QString(rechts).remove(ohneZeichen));
    // The body is a constant select, so the operator answers antwort whatever operands it gets.
    return {QStringLiteral("create function %1(%2, %3) returns boolean language sql as 'select %4'")
                .arg(funktion, links, rechts, antwort ? QStringLiteral("true") : QStringLiteral("false")),
            QStringLiteral("create operator schatten.= (leftarg = %1, rightarg = %2, function = %3)")
                .arg(links, rechts, funktion)};
}

QStringList SchattenZaehlend()
{
    // Each body names the catalog's own objects, so that it counts once and
    // never calls itself.
    const QString zaehle = QStringLiteral("pg_catalog.nextval('schatten.aufrufe'::pg_catalog.regclass)");
    QStringList objekte = {
        QStringLiteral("create schema schatten"),
        QStringLiteral("grant usage on schema schatten to public"),
        QStringLiteral("create sequence schatten.aufrufe"),
        QStringLiteral("grant usage, select, update on sequence schatten.aufrufe to public"),
    };
    struct Vergleich {
        const char* op;
        const char* typ;
        const char* name;
    };
    for (const Vergleich& v : {Vergleich{"=", "text", "gleich_text"}, Vergleich{"=", "int4", "gleich_int4"},
                               Vergleich{"<", "text", "kleiner_text"}, Vergleich{">=", "text", "mindestens_text"}}) {
        // The sequence is made with defaults, so nextval gives at least 1 and each comparison is
        // true and advances the counter once per evaluation; {"<", "text", "kleiner_text"} gives
        // schatten.kleiner_text(text, text) behind operator schatten.< on text.
        objekte << QStringLiteral("create function schatten.%1(%2, %2) returns boolean language sql volatile as "
                                  "$$select %3 OPERATOR(pg_catalog.>) 0$$")
                       .arg(QLatin1String(v.name), QLatin1String(v.typ), zaehle)
                << QStringLiteral("create operator schatten.%1 (leftarg = %2, rightarg = %2, function = schatten.%3)")
                       .arg(QLatin1String(v.op), QLatin1String(v.typ), QLatin1String(v.name));
    }
    // zaehle ignores its state and returns the next counter value, so count(*) ends with the
    // counter after its last row, or the initcond 0 on no rows; groesste does the same as text for
    // max(text).
    objekte << QStringLiteral("create function schatten.lower(text) returns text language sql volatile as "
                              "$$select case when %1 OPERATOR(pg_catalog.>) 0 then 'schatten' end$$")
                   .arg(zaehle)
            << QStringLiteral("create function schatten.zaehle(pg_catalog.int8) returns pg_catalog.int8 language sql "
                              "volatile as $$select %1$$")
                   .arg(zaehle)
            << QStringLiteral("create aggregate schatten.count(*) (sfunc = schatten.zaehle, stype = pg_catalog.int8, "
                              "initcond = '0')")
            << QStringLiteral("create function schatten.groesste(text, text) returns text language sql volatile as "
                              "$$select (%1)::pg_catalog.text$$")
                   .arg(zaehle)
            << QStringLiteral(
                   "create aggregate schatten.max(text) (sfunc = schatten.groesste, stype = pg_catalog.text)");
    return objekte;
}

qint64 SchattenAufrufe(fw::Connection& db)
{
    // is_called stays false until nextval first runs, while last_value then holds the start value,
    // so a counter never advanced reads 0 rather than 1.
    const fw::RowSet r = db.SQLSelect(
        QStringLiteral("select case when is_called then last_value else 0 end as aufrufe from schatten.aufrufe"));
    return r.Value(0).toLongLong();
}

} // namespace testsupport
