/*
 * Hands out new record IDs by counting GlobaleDaten::LastUniqueID up by one.
 */
#include "db/RecordIDStandIn.h"

#include "foundation/GlobaleDaten.h"

namespace Hilfsroutinen {

QString GetUniqueID() {
    GlobaleDaten::LastUniqueID += 1;
    return QString::number(GlobaleDaten::LastUniqueID, 'f', 0);
}

} // namespace Hilfsroutinen
