#pragma once

#include "platform/ControlTable.h"

#include <QString>

#include <functional>

// Stands in for the documents list of the entry editor's second page until
// that list exists: it keeps the owning entry's ID and writes nothing but
// what Schreiben does (tests give it a write of their own). The editor calls
// exactly what it will call on the real list.
class DokumenteVorlaeufig : public fw::Container {
    Q_OBJECT
public:
    using fw::Container::Container;

    QString MotherID;
    std::function<void()> Schreiben;

    void ErstelleListe(const QString& motherID) { MotherID = motherID; }
    void SchreibeListe()
    {
        if (Schreiben)
            Schreiben();
    }
};
