/*
 * Sets up and tears down what each preferences-window test runs in: the constructor fixes the
 * reported local address, records server restarts and main-list updates into public members, and
 * points the preferences folder at a temporary directory. The destructor first closes any open
 * window, then undoes each setting. VoreinMenueTest builds an Umgebung after the program's set-up
 * and drops it before the program's tear-down.
 */
#include "VoreinMenueFixture.h"

#include "foundation/GlobaleDaten.h"
#include "platform/windows/Desktop.h"

#include <QCoreApplication>
#include <QTest>

namespace voreinmenuetest {

Umgebung::Umgebung()
{
    fw::DesktopForTests::localIPv4Address = QStringLiteral("192.0.2.7");
    // Each restart request appends its flag, so the list keeps their order.
    VoreinMenue::SetzeServerNeustart([this](bool an) { server << an; });
    hauptliste_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Hauptliste, [this] { ++hauptlisteAktualisiert; });
    GlobaleDaten::PrefOrdner = ordner_.path();
}

Umgebung::~Umgebung()
{
    Aufraeumen();
    VoreinMenue::SetzeServerNeustart({});
    fw::DesktopForTests::localIPv4Address = std::nullopt;
    GlobaleDaten::PrefOrdner.clear();
}

VoreinMenue& Umgebung::Oeffne()
{
    VoreinMenue& f = VoreinMenue::Instance();
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    return f;
}

void Umgebung::Aufraeumen()
{
    delete VoreinMenue::IfOpen();
    // Flushes deferred deletes so a window already closed is gone too.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void VoreinMenueTest::SetUp()
{
    ProgrammTest::SetUp();
    umgebung_ = std::make_unique<Umgebung>();
}

void VoreinMenueTest::TearDown()
{
    umgebung_.reset();
    ProgrammTest::TearDown();
}

QString VoreinMenueTest::Zeile(const QString& feld, qint64 nummer)
{
    fw::RowSet rs = Programm().Db().SQLSelect(
        QStringLiteral("select Wert from Voreinstellung where Feld = ? and Nummer = ?"), {feld, nummer});
    if (rs.IsEOF())
        return QStringLiteral("(none)");
    const QString wert = rs.Text(QStringLiteral("Wert"));
    // The stored empty-value marker is read back as "", while no row at all gives "(none)".
    return wert == GlobaleDaten::LeerEintrag() ? QString() : wert;
}

} // namespace voreinmenuetest
