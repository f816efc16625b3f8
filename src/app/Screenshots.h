#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

// The program's screenshot run (scripts/screenshots): "zolvo --screenshots
// FOLDER [WINDOW...]" shows each window of the list below (all of them when
// none is named), saves it as FOLDER/<window>.png in its logical size, closes
// it and ends the program.
namespace Screenshots {

// A window the run can show: its name (the window's key, or the key and the
// state shown) and how to open it in a state worth showing. The opener
// returns the shown window; modal windows are shown with show(), not run, so
// that the run goes on. After the picture is taken the window is closed and
// the entry's after() undoes what its opener changed beyond the window.
struct Entry {
    QString name;
    std::function<QWidget*()> open;
    std::function<void()> after = {};
    // False for a window shown at another size than its table's.
    bool designSize = true;
};

// Every window the run can show. A new window adds its line here.
const std::vector<Entry>& Windows();

bool Requested(int argc, char** argv);
// Takes the screenshots the arguments ask for; false when a named window is
// unknown or a file could not be written.
bool Take(const QStringList& arguments);

} // namespace Screenshots
