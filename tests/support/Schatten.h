#pragma once

// A server database whose owner has put a schema of its own before the
// catalog in the search path of every session made from now on (as ALTER
// DATABASE ... SET search_path lets the owner do), with functions, operators
// and views of the catalog's names in it: a statement that names one of them
// unqualified gets the owner's, one that names it as the catalog's
// (pg_catalog.) gets the catalog's. Sessions made before keep the path they
// had, so a test's own look at the server made before stays as the server
// ships it.
//
//     testsupport::Schatten(*admin, datenbank.Params().database,
//                           {QStringLiteral("create function schatten.now() ...")});
//
// The objects name the schema "schatten"; it stands after public, where the
// tables are, and before pg_catalog, which must be named in the path for
// anything to come before it.

#include "platform/database/Database.h"

#include <QString>
#include <QStringList>

namespace testsupport {

void Schatten(fw::Connection& admin, const QString& datenbank, const QStringList& objekte);

// The statements that make an operator = in the schema for the types given
// (as SQL names them: "int4", "\"char\"", ...), answering antwort whatever
// it compares.
QStringList SchattenGleich(const QString& links, const QString& rechts, bool antwort);

// The statements that make the schema "schatten" with operators and
// functions of the catalog's names and argument types (= for text and for
// integer, < and >= for text, lower(text), count(*) and max(text)) that any
// role may call, each counting its call before it answers wrongly: the
// comparisons hold for everything, lower() gives "schatten", count(*) and
// max() the number of calls so far. Made by the database's owner, in its
// database (PgEinrichtung::FremderEigner).
QStringList SchattenZaehlend();

// How often those objects were called since they were made, by any role, as
// a connection to their database sees it.
qint64 SchattenAufrufe(fw::Connection& db);

} // namespace testsupport
