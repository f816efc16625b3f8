#include "db/DBAktualisieren.h"

#include "db/DBSchema.h"
#include "foundation/Debug.h"
#include "platform/Database.h"

namespace DBAktualisieren {

void SetDBSchema(fw::Connection &conn) {
    conn.SQLExecute(QStringLiteral("Delete from Voreinstellung where Feld = 'Schema' and Nummer = 1"));
    Debug::DBErrorDebug(conn);
    fw::DatabaseRecord row;
    row.SetText(QStringLiteral("Feld"), QStringLiteral("Schema"));
    row.SetInteger(QStringLiteral("Nummer"), 1);
    row.SetText(QStringLiteral("Wert"), QString::number(DBSchema::SchemaVersion));
    conn.InsertRecord(QStringLiteral("Voreinstellung"), row);
    Debug::DBErrorDebug(conn);
}

} // namespace DBAktualisieren
