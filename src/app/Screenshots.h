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

// A window the run can show: its name (the window's key) and how to open it
// in a state worth showing. The opener returns the shown window; modal
// windows are shown with show(), not run, so that the run goes on.
struct Entry {
    QString name;
    std::function<QWidget*()> open;
};

// Every window the run can show. A new window adds its line here.
const std::vector<Entry>& Windows();

bool Requested(int argc, char** argv);
// Takes the screenshots the arguments ask for; false when a named window is
// unknown or a file could not be written.
bool Take(const QStringList& arguments);

} // namespace Screenshots
