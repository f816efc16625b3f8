#pragma once

#include <QString>

namespace fw {

// Takes the group's and others' rights away from a file that is there (its
// owner's stay as they are), leaving its content untouched: for a file with
// a secret that was left open to others, by hand or by an older version.
// False when the rights could not be changed.
bool RestrictToOwner(const QString& path);

} // namespace fw
