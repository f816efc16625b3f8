#pragma once

#include "charts/StatusGraph.h"

// The chart of the entries dokumentiert per month or year: the status chart
// window in its variant for the dokumentiert date, one window reached through
// its class name.
class DokumentiertGraph : public StatusGraph, public fw::ImplicitInstance<DokumentiertGraph> {
    Q_OBJECT
private:
    friend class fw::ImplicitInstance<DokumentiertGraph>;
    DokumentiertGraph();
};
