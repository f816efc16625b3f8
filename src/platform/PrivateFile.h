#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace fw {

// Writes the whole file for its owner alone (mode 0600, whatever mode a file
// of that name had), in one step: the new content takes the old one's place
// only once it is written completely. A write that fails, or that
// beforeCommit turns down (tests: an interruption), leaves the previous file
// whole and gives false.
bool WriteOwnerOnlyFile(const QString& path, const QByteArray& bytes, const std::function<bool()>& beforeCommit = {});

// Takes the group's and others' rights away from a file that is there (its
// owner's stay as they are), leaving its content untouched: for a file with
// a secret that was left open to others, by hand or by an older version.
// False when the rights could not be changed.
bool RestrictToOwner(const QString& path);

} // namespace fw
