#pragma once

#include "charts/StatusGraph.h"

// The chart of the entries getestet per month or year: the status chart
// window in its variant for the getestet date, one window reached through
// its class name.
class GetestetGraph : public StatusGraph, public fw::ImplicitInstance<GetestetGraph> {
    Q_OBJECT
private:
    friend class fw::ImplicitInstance<GetestetGraph>;
    GetestetGraph();
};
