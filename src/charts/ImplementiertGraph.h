#pragma once

#include "charts/StatusGraph.h"

// The chart of the entries implementiert per month or year: the status chart
// window in its variant for the implementiert date, one window reached through
// its class name.
class ImplementiertGraph : public StatusGraph, public fw::ImplicitInstance<ImplementiertGraph> {
    Q_OBJECT
private:
    friend class fw::ImplicitInstance<ImplementiertGraph>;
    ImplementiertGraph();
};
