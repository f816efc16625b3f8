#pragma once

// The ground of the fuzz targets that run the program's windows and database:
// an offscreen application for the whole run, a database of the program's
// own schema in a file kept in memory where the system has /dev/shm, and the
// leak check told about what Qt's fonts keep. Include it in one file of a
// target only.

#include "db/DBSchema.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Database.h"

#include <QApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// The progress window makes Qt load the font database once; fontconfig keeps
// parts of its parsed configuration until the process ends, which the leak
// check at exit would report after every run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace fuzzprogramm {

// Starts the application (offscreen) that lives for the whole run.
inline void StarteFenster(const char* ziel)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static QByteArray name = QByteArray("fuzz_") + ziel;
    static char* argv[] = {name.data(), nullptr};
    new QApplication(argc, argv);
}

// The folder of the run's files: in memory when there is /dev/shm.
inline QString Ordner()
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists()
                             ? QStringLiteral("/dev/shm/zolvo-fuzz-XXXXXX")
                             : QDir::tempPath() + QStringLiteral("/zolvo-fuzz-XXXXXX");
    static QTemporaryDir dir(base);
    return dir.path();
}

// Opens a new database of the program's own schema as the program's database.
inline fw::Connection& NeueDatenbank(const char* ziel)
{
    const QString path = Ordner() + QLatin1Char('/') + QLatin1String(ziel) + QStringLiteral(".rsd");
    if (!fw::SQLiteConnection::CreateDatabaseFile(path)) {
        std::fprintf(stderr, "%s: cannot create %s\n", ziel, path.toUtf8().constData());
        std::abort();
    }
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(path);
    GlobaleDaten::Datenbank->Connect();
    GlobaleDaten::DatenbankTyp = DBSchema::TypLokal;
    DBSchema::DBAnlegen(*GlobaleDaten::Datenbank, DBSchema::TypLokal);
    return *GlobaleDaten::Datenbank;
}

} // namespace fuzzprogramm
