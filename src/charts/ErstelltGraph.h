#pragma once

#include "charts/StatusGraph.h"

// The chart of the entries created per month or year: the status chart window in
// its variant for the erstellt date, one window reached through its class
// name.
class ErstelltGraph : public StatusGraph, public fw::ImplicitInstance<ErstelltGraph> {
    Q_OBJECT
private:
    friend class fw::ImplicitInstance<ErstelltGraph>;
    ErstelltGraph();
};
