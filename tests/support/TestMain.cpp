#include "platform/application/Application.h"
#include "support/Aufpasser.h"
#include "support/ScriptedSeam.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/Fortschritt.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A long test program runs as several ctest entries, each given its share
// of the tests through GoogleTest's sharding variables. GoogleTest has
// chosen this process's share before the environments are set up; a test
// that starts this program again for one test of its own (a server in a
// process of its own) must not hand the share on, or the child would run
// whatever part of that one test its index picks: often nothing.
class TeilungNurHier : public ::testing::Environment {
public:
    void SetUp() override
    {
        qunsetenv("GTEST_TOTAL_SHARDS");
        qunsetenv("GTEST_SHARD_INDEX");
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Tests never touch the user's own home: settings, caches and whatever a
    // program they start writes (the desktop's settings cache, LibreOffice's
    // profile) go into a home of the run's own, removed at the end.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QByteArray base = QFile::encodeName(home.path());
    qputenv("HOME", base);
    qputenv("XDG_CONFIG_HOME", base + "/.config");
    qputenv("XDG_CACHE_HOME", base + "/.cache");
    qputenv("XDG_DATA_HOME", base + "/.local/share");
    qputenv("XDG_STATE_HOME", base + "/.local/state");
    // A documents folder, as a desktop user's home has one: the file
    // dialogs start there.
    QDir(home.path()).mkdir(QStringLiteral("Documents"));
    // Qt's runtime folder, private as Qt wants it: without one Qt makes
    // /tmp/runtime-<user>, says so, and leaves it there.
    QDir(home.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", base + "/runtime");
    // And never the user's own configuration or documents inside it either.
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new TeilungNurHier);
    // A watch's verdict that the test never asked for fails that test, in
    // the watch's words, at the line that made it.
    testsupport::UngefragtesUrteil = [](const std::string& worte, const std::source_location& wo) {
        ADD_FAILURE_AT(wo.file_name(), int(wo.line())) << worte;
    };
    int result = 0;
    {
        fw::Application app(argc, argv);
        fw::SetSeam(std::make_unique<testsupport::UnscriptedSeam>());
        // The hooks the program installs at its start.
        FensterRoutinen::InstalliereFensterZustand();
        Fortschritt::InstalliereAnzeige();
        result = RUN_ALL_TESTS();
    }
    return result;
}
