#pragma once

// Typing into the server dialog, for the tests of the commands that show it.

#include "db_admin/ServerEingabe.h"

#include <QLineEdit>

namespace testsupport {

// Puts the connection values into the dialog's fields, as the user types them.
inline void Tippe(ServerEingabe& d, const fw::ServerParams& p)
{
    d.Name()->setText(p.database);
    d.Host()->setText(p.host);
    d.Port()->setText(QString::number(p.port));
    d.User()->setText(p.user);
    d.Passwort()->setText(p.password);
}

} // namespace testsupport
