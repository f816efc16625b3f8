#pragma once

// For its scope the main window is open, its list built and painted; at the
// end it is closed as the application closes it, without quitting, and let
// go.
//
//     testsupport::OffeneHauptliste hauptliste;
//     hauptliste->Aktualisieren()->click();

#include <QStringList>

class Projekte;

namespace testsupport {

class OffeneHauptliste {
public:
    OffeneHauptliste();
    ~OffeneHauptliste();
    OffeneHauptliste(const OffeneHauptliste&) = delete;
    OffeneHauptliste& operator=(const OffeneHauptliste&) = delete;

    Projekte& operator*() const { return fenster_; }
    Projekte* operator->() const { return &fenster_; }

    // Closes the open main window that way, if there is one.
    static void Schliesse();
    // Selects the main list's rows of these entries, and only them.
    static void Waehle(const QStringList& ids);

private:
    Projekte& fenster_;
};

} // namespace testsupport
