#pragma once

#include <QString>

#include <optional>

// Carrying a folder change over to the attached files of every entry, once
// the user has found a moved file again.
namespace DokuPfade {

// Every document whose native path begins with altOrdner (the old folder with
// its separator, compared without regard to case) gets neuOrdner in place of
// it, subfolders and name kept, and as shell path neuOrdnerShell followed by
// the same rest. When the new folder lies inside the old one, documents
// already below the new folder stay as they are (they would otherwise get
// the new folder twice). Writes on the open database without a transaction
// of its own: the caller holds one. Returns the number of documents changed.
int UebertrageOrdner(const QString& altOrdner, const QString& neuOrdner, const QString& neuOrdnerShell);

// What of a native path the folder change keeps (its subfolders below the
// old folder and its name): none when the path does not begin with
// altOrdner, or lies in a new folder inside the old one already. The new
// paths are neuOrdner and neuOrdnerShell followed by it.
std::optional<QString> Rest(const QString& pfad, const QString& altOrdner, const QString& neuOrdner);

// The LIKE pattern that lets through at least every path that begins with
// the prefix without regard to case: ASCII characters stand for themselves
// (the database compares ASCII letters without case), "%" and "_" escaped;
// everything else, and the ASCII letters that other characters fold to
// ("K" for the Kelvin sign, "s" for the long s), stands for any characters.
QString LikeMuster(const QString& praefix);

} // namespace DokuPfade
