#include "app/Screenshots.h"

#include "db/HilfsroutinenWartung.h"
#include "platform/Window.h"
#include "ui_common/Fortschritt.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTextStream>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace Screenshots {
namespace {

const char* const Option = "--screenshots";

// Lets the window system show the window and the window draw itself.
void WaitUntilShown(QWidget& window)
{
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !(window.windowHandle() && window.windowHandle()->isExposed()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

const std::vector<Entry>& Windows()
{
    static const std::vector<Entry> windows{
        {QStringLiteral("Fortschritt"),
         [] {
             Fortschritt& fortschritt = Fortschritt::Instance();
             fortschritt.SetzeStart(Hilfsroutinen::ResReorgFortschritt(), 0);
             return static_cast<QWidget*>(&fortschritt);
         }},
    };
    return windows;
}

bool Requested(int argc, char** argv)
{
    return argc > 1 && std::strcmp(argv[1], Option) == 0;
}

bool Take(const QStringList& arguments)
{
    QTextStream err(stderr);
    const int at = int(arguments.indexOf(QLatin1String(Option)));
    if (at < 0 || at + 1 >= arguments.size()) {
        err << "usage: zolvo " << Option << " FOLDER [WINDOW...]\n";
        return false;
    }
    const QDir folder(arguments.at(at + 1));
    if (!folder.mkpath(QStringLiteral("."))) {
        err << "cannot create " << folder.path() << "\n";
        return false;
    }
    QStringList names = arguments.mid(at + 2);
    if (names.isEmpty()) {
        for (const Entry& entry : Windows())
            names << entry.name;
    }
    bool ok = true;
    for (const QString& name : names) {
        auto it = std::find_if(Windows().begin(), Windows().end(), [&](const Entry& e) { return e.name == name; });
        if (it == Windows().end()) {
            err << "no window " << name << " to show\n";
            ok = false;
            continue;
        }
        QWidget* window = it->open();
        WaitUntilShown(*window);
        const QString path = folder.filePath(name + QStringLiteral(".png"));
        if (fw::RenderWindow(*window).save(path)) {
            QTextStream(stdout) << path << "\n";
        } else {
            err << "cannot write " << path << "\n";
            ok = false;
        }
        window->close();
        QCoreApplication::processEvents();
    }
    return ok;
}

} // namespace Screenshots
