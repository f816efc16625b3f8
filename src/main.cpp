#include "app/Screenshots.h"
#include "platform/Application.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/Fortschritt.h"

int main(int argc, char* argv[])
{
    // The core and the window base reach the windows through these hooks.
    FensterRoutinen::InstalliereFensterZustand();
    Fortschritt::InstalliereAnzeige();
    if (Screenshots::Requested(argc, argv)) {
        fw::Application app(argc, argv);
        return Screenshots::Take(QCoreApplication::arguments()) ? 0 : 1;
    }
    return fw::RunGuarded(argc, argv, [](fw::Application&) {});
}
