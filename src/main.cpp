#include "app/App.h"
#include "app/Screenshots.h"
#include "db/HilfsroutinenWartung.h"
#include "platform/Application.h"
#include "platform/DatabaseError.h"
#include "platform/Scripts.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/Fortschritt.h"

#include <memory>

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
    });
}
