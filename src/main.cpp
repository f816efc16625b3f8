#include "app/App.h"
#include "app/Screenshots.h"
#include "db/HilfsroutinenWartung.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "platform/application/Scripts.h"
#include "platform/database/DatabaseError.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/Fortschritt.h"

#include <QEvent>
#include <QMetaObject>

#include <cstdio>
#include <memory>

namespace {

// ZOLVO_QUIT_AFTER_START=1, for timing a start from outside: once the main
// window is drawn on the screen with its list built, the program writes
// "shown: <n> entries" on its standard output and quits the normal way.
class NachStartBeenden : public QObject {
public:
    static void Beobachte()
    {
        Projekte* fenster = Projekte::IfOpen();
        if (!fenster || !qEnvironmentVariableIsSet("ZOLVO_QUIT_AFTER_START"))
            return;
        fenster->installEventFilter(new NachStartBeenden(fenster));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || gemeldet_)
            return false;
        gemeldet_ = true;
        // The controls are drawn in the same pass as the window: the line
        // waits until the pass has ended.
        QMetaObject::invokeMethod(
            this,
            [] {
                const Projekte* fenster = Projekte::IfOpen();
                std::printf("shown: %d entries\n", fenster ? fenster->GetListAnzahl() : 0);
                std::fflush(stdout);
                fw::Quit();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    using QObject::QObject;
    bool gemeldet_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    // The core and the window base reach the windows through these hooks.
    FensterRoutinen::InstalliereFensterZustand();
    Fortschritt::InstalliereAnzeige();
    // A damaged database file is named to the user with what to do about it,
    // wherever its error arises, instead of ending the program.
    fw::Application::SetDatabaseDamageHandler(
        [](const fw::DatabaseError& fehler) { Hilfsroutinen::MeldeBeschaedigt(fehler); });
    if (Screenshots::Requested(argc, argv)) {
        fw::Application application(argc, argv);
        return Screenshots::Take(QCoreApplication::arguments()) ? 0 : 1;
    }
    // LibreOffice Calc, started for the spreadsheet scripts, ends with the
    // program however its event loop ended (a forced quit too).
    struct SkripteBeenden {
        ~SkripteBeenden() { fw::StopScripts(); }
    } skripteBeenden;
    std::unique_ptr<app> anwendung;
    return fw::RunGuarded(argc, argv, [&](fw::Application&) {
        anwendung = std::make_unique<app>();
        anwendung->Starte(QCoreApplication::arguments().mid(1));
        NachStartBeenden::Beobachte();
    });
}
