#pragma once

#include "charts/StatusGraph.h"

// The chart of the entries freigegeben per month or year: the status chart
// window in its variant for the freigegeben date, one window reached through
// its class name.
class FreigegebenGraph : public StatusGraph, public fw::ImplicitInstance<FreigegebenGraph> {
    Q_OBJECT
private:
    friend class fw::ImplicitInstance<FreigegebenGraph>;
    FreigegebenGraph();
};
