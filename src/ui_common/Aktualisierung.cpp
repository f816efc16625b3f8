#include "ui_common/Aktualisierung.h"

#include "foundation/Debug.h"
#include "platform/application/UserSeam.h"
#include "platform/database/DatabaseError.h"
#include "platform/files/SystemCause.h"
#include "platform/text/Texts.h"
#include "platform/windows/Window.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Aktualisierung {
namespace {

struct Eintrag {
    quint64 nummer = 0;
    Anlass anlass = Anlass::Eintraege;
    std::function<void()> empfaenger;
    // A window's subscription: the window (the subscription ends when its
    // widget is destroyed).
    fw::AnyWindow* fenster = nullptr;
};

// Never destroyed: a subscription may end after the program's statics are
// gone.
std::vector<Eintrag>& Tabelle()
{
    static auto* tabelle = new std::vector<Eintrag>;
    return *tabelle;
}

quint64 g_letzte = 0;

quint64 Trage(Anlass anlass, std::function<void()> empfaenger, fw::AnyWindow* fenster)
{
    Tabelle().push_back({++g_letzte, anlass, std::move(empfaenger), fenster});
    return g_letzte;
}

void Beende(quint64 nummer)
{
    std::erase_if(Tabelle(), [nummer](const Eintrag& e) { return e.nummer == nummer; });
}

} // namespace

Abo::~Abo()
{
    if (nummer_ != 0)
        Beende(nummer_);
}

Abo::Abo(Abo&& anderes) noexcept : nummer_(std::exchange(anderes.nummer_, 0)) {}

Abo& Abo::operator=(Abo&& anderes) noexcept
{
    if (this != &anderes) {
        if (nummer_ != 0)
            Beende(nummer_);
        nummer_ = std::exchange(anderes.nummer_, 0);
    }
    return *this;
}

Abo Abonniere(Anlass anlass, std::function<void()> empfaenger)
{
    return Abo(Trage(anlass, std::move(empfaenger), nullptr));
}

void Abonniere(fw::AnyWindow& fenster, Anlass anlass, std::function<void()> empfaenger)
{
    const quint64 nummer = Trage(anlass, std::move(empfaenger), &fenster);
    QObject::connect(&fenster.Widget(), &QObject::destroyed, [nummer] { Beende(nummer); });
}

void Melde(Anlass anlass)
{
    // The round is fixed before the first call: a subscriber may open or
    // close windows, and so subscribe or end subscriptions.
    std::vector<quint64> runde;
    for (const Eintrag& e : Tabelle()) {
        if (e.anlass == anlass)
            runde.push_back(e.nummer);
    }
    for (const quint64 nummer : runde) {
        auto& tabelle = Tabelle();
        const auto eintrag =
            std::find_if(tabelle.begin(), tabelle.end(), [nummer](const Eintrag& e) { return e.nummer == nummer; });
        if (eintrag == tabelle.end())
            continue;
        if (eintrag->fenster && eintrag->fenster->IsClosed()) {
            // A closed window is done with; the next use makes a new one.
            tabelle.erase(eintrag);
            continue;
        }
        // A copy: the subscriber may end its own subscription.
        const std::function<void()> empfaenger = eintrag->empfaenger;
        empfaenger();
    }
}

bool MeldeGespeichert(Anlass anlass)
{
    return NachGespeichertem([anlass] { Melde(anlass); });
}

bool NachGespeichertem(const std::function<void()>& auffrischen, const QString& meldung)
{
    try {
        auffrischen();
        return true;
    } catch (const fw::DatabaseError& fehler) {
        if (fehler.IsDamage() || fehler.IsBusy())
            throw;
        Debug::SchreibeDebug(fehler.Message());
        const QString platz = fw::NoRoomCause(fehler);
        fw::Seam().MessageBox(fw::WithCause(meldung.isEmpty() ? ResGespeichertNichtAktuell() : meldung,
                                            platz.isEmpty() ? Debug::Ursache(fehler) : platz));
        return false;
    }
}

ZOLVO_TEXT(Aktualisierung, ResGespeichertNichtAktuell,
           "Your changes are stored.\r\rThe list could not be refreshed afterwards, so it does not show the "
           "current entries. Click Update to fill it again.")

} // namespace Aktualisierung
