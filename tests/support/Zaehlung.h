#pragma once

// The count of the entries whose date in the column lies in the filter's
// period, as one number: the chart's grouped count summed over its years.
// Tests compare a chart's bars, each counted alone through it, with what the
// chart shows. Its filter clause is the charts' own; ZaehlungTest holds it
// against counts written out in the test.

#include "db/DBInterface.h"
#include "platform/database/Database.h"

namespace testsupport {

inline qint64 Anzahl(DBInterface::DatumSpalte spalte, const DBInterface::ProjektFilter& filter)
{
    qint64 anzahl = 0;
    fw::RowSet rs = DBInterface::DBCountProjekteZeitraeume(spalte, filter, DBInterface::Zeitraster::Jahr);
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        anzahl += rs.Integer(QStringLiteral("Anzahl"));
    return anzahl;
}

} // namespace testsupport
