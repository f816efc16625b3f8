#include "platform/Application.h"
#include "support/ScriptedSeam.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/Fortschritt.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Tests never touch the user's own configuration or documents.
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    fw::Application app(argc, argv);
    fw::SetSeam(std::make_unique<testsupport::UnscriptedSeam>());
    // The hooks the program installs at its start.
    FensterRoutinen::InstalliereFensterZustand();
    Fortschritt::InstalliereAnzeige();
    return RUN_ALL_TESTS();
}
