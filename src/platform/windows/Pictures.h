#pragma once

#include <QPixmap>
#include <QString>

namespace fw {

// The program's pictures: "<name>.png" in the resources folder, read on the
// first request and kept for the rest of the run, so every later request
// returns the same picture. A missing file gives a null picture (and is
// looked for again next time).
QPixmap ResourcePicture(const QString& name);

// The folder of the executable (the program's own folder of portable mode),
// never the current directory. Tests set one of their own (empty: the real
// one).
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// The folder the pictures come from: "Resources" in the program's folder.
QString ResourcesFolder();
// Tests point the pictures at a folder of their own (empty: the default) and
// forget the pictures read so far.
void SetResourcesFolder(const QString& folder);

} // namespace fw
