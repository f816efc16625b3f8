#pragma once

#include <QString>

// STAND-IN: the record ID counter (GetUniqueID with its reload and store
// around every ID on a server database) comes with the settings store. Until
// it lands, new IDs count up GlobaleDaten::LastUniqueID, which is what the
// counter does on a local database file. Remove this file when the real
// Hilfsroutinen::GetUniqueID exists.
namespace Hilfsroutinen {

QString GetUniqueID();

} // namespace Hilfsroutinen
