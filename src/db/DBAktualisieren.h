#pragma once

namespace fw {
class Connection;
}

// Schema version rows of table Voreinstellung.
namespace DBAktualisieren {

// Stores the row Feld "Schema", Nummer 1, Wert "10".
void SetDBSchema(fw::Connection &conn);

} // namespace DBAktualisieren
