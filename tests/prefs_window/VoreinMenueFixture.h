#pragma once

// The preferences window's tests: the program's scope with a fixed local
// address, the preferences folder in a folder of the test's own, and the
// server restarts and main-list rebuilds written down.

#include "prefs_window/VoreinMenue.h"
#include "support/ProgramScope.h"
#include "ui_common/Aktualisierung.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace voreinmenuetest {

// What the window did beyond itself while a test ran.
class Umgebung {
public:
    Umgebung();
    ~Umgebung();

    // The window's instance, shown (not run).
    VoreinMenue& Oeffne();
    // The shown window, or none.
    static VoreinMenue* Offen() { return VoreinMenue::IfOpen(); }
    // Ends a window left open and what it left to delete.
    static void Aufraeumen();

    QString Ordner() const { return ordner_.path(); }
    // The server restarts asked for, in order (true: listen).
    QList<bool> server;
    int hauptlisteAktualisiert = 0;

private:
    QTemporaryDir ordner_;
    Aktualisierung::Abo hauptliste_;
};

// Over both engines, with a database made by the program.
class VoreinMenueTest : public testsupport::ProgrammTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Umgebung& U() { return *umgebung_; }
    // A setting's row as the table holds it (the empty value has its marker
    // replaced by ""), "(none)" without a row.
    QString Zeile(const QString& feld, qint64 nummer = 1);

private:
    std::unique_ptr<Umgebung> umgebung_;
};

} // namespace voreinmenuetest
