#include "support/Schatten.h"

#include <QRegularExpression>

namespace testsupport {

void Schatten(fw::Connection& admin, const QString& datenbank, const QStringList& objekte)
{
    admin.SQLExecute(QStringLiteral("create schema if not exists schatten"));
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
    const QString funktion = QStringLiteral("schatten.gleich_%1_%2")
                                 .arg(QString(links).remove(ohneZeichen), QString(rechts).remove(ohneZeichen));
    return {QStringLiteral("create function %1(%2, %3) returns boolean language sql as 'select %4'")
                .arg(funktion, links, rechts, antwort ? QStringLiteral("true") : QStringLiteral("false")),
            QStringLiteral("create operator schatten.= (leftarg = %1, rightarg = %2, function = %3)")
                .arg(links, rechts, funktion)};
}

} // namespace testsupport
