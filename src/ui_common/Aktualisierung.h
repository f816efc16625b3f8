#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

namespace fw {
class AnyWindow;
} // namespace fw

// The refresh broadcast: one notifier for every "the data changed, show it
// anew". The code that changed the data raises it with what changed
// (Melde); the application and the windows that show the data subscribe
// (Abonniere). The raiser names no window, so a folder below the windows
// reaches one only through what the window (or the application) subscribed.
//
//   // the application, for as long as it lives:
//   abo_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [this] { Aktualisieren(); });
//   // a window, while it is open:
//   Aktualisierung::Abonniere(*this, Aktualisierung::Anlass::Hauptliste, [this] { GesamtAktualisiere(); });
//   // the code that changed entries:
//   Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege);
//
// Subscribers are called in the order they subscribed, each to its end
// before the next; an error one of them raises ends the broadcast there and
// reaches the raiser. Nothing happens while nobody subscribed.
namespace Aktualisierung {

// What changed, which decides who refreshes what.
enum class Anlass {
    // Entries were inserted or changed in the entry editor, copied or
    // deleted in the main list, or imported by an import dialog: every open
    // registry window refreshes, in the registry's order (the application
    // subscribes with app::Aktualisieren).
    Eintraege,
    // Incoming synchronisation, the preferences or the categories changed:
    // the main list alone rebuilds its category filters and its list (the
    // main list subscribes with Projekte::GesamtAktualisiere).
    Hauptliste,
    // Another database became the open one: the main list alone rebuilds
    // its list (the main list subscribes with Projekte::Aktualisiere).
    Datenbank,
};

// A subscription that lasts as long as this object; moving it moves the
// subscription, assigning to it ends the one it held.
class Abo {
public:
    Abo() = default;
    ~Abo();
    Abo(Abo&& anderes) noexcept;
    Abo& operator=(Abo&& anderes) noexcept;
    Abo(const Abo&) = delete;
    Abo& operator=(const Abo&) = delete;

    bool Aktiv() const { return nummer_ != 0; }

private:
    friend Abo Abonniere(Anlass, std::function<void()>);
    explicit Abo(quint64 nummer) : nummer_(nummer) {}
    quint64 nummer_ = 0;
};

// For as long as the returned object lives.
[[nodiscard]] Abo Abonniere(Anlass anlass, std::function<void()> empfaenger);
// For as long as the window is open: once it is closed it is never called
// again (a refresh never brings a closed window back), and the subscription
// ends with the window.
void Abonniere(fw::AnyWindow& fenster, Anlass anlass, std::function<void()> empfaenger);

// Calls the subscribers of the occasion. A subscription that a subscriber
// makes is called from the next broadcast on; one that it ends is not called
// any more, in this broadcast either.
void Melde(Anlass anlass);

// The broadcast after work that is stored (its unit of work committed):
// nothing that runs now can undo the work, so a refresh that fails must not
// read as the work's failure (the user would do it again, and store it
// twice). A database error of a subscriber (a refill that finds no room for
// its sort, a connection lost right after the COMMIT's answer) ends the
// broadcast as in Melde, and the user hears once that the work is stored
// and the list could not be refreshed, with the cause; the window that could
// not refill shows that its rows are not current itself. A damaged or busy
// file goes on to the unhandled-error handler, which ends the program as
// before, and so does every other error (a forced quit's unwind). Before
// the work is stored, Melde is the one to call: its errors are the work's.
// False when the refresh failed and the user has heard that the work is
// stored: what fails after it has nothing more to tell.
bool MeldeGespeichert(Anlass anlass);
// The same for a refill that the work's own window runs without the
// broadcast (the main list after Set status or the creators window), or
// for what a window does next after stored work (the editor's load of the
// entry it steps to), told with meldung in place of
// ResGespeichertNichtAktuell.
bool NachGespeichertem(const std::function<void()>& auffrischen, const QString& meldung = QString());

// Told when a refresh after stored work failed; the cause follows.
QString ResGespeichertNichtAktuell();

} // namespace Aktualisierung
