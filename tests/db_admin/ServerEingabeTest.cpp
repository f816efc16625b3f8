/*
 * Checks the server-entry dialog against the database server settings held in GlobaleDaten. The
 * fixture seeds those settings before each test, and each test then builds the dialog directly or
 * lets FrageUndVerbinde open it modally, answered by a ModalScript handler. The checks cover what
 * the fields show, what Werte hands back, and whether the settings changed. Values typed and
 * confirmed with OK live on as the next dialog's defaults until Uebernehmen writes them into the
 * settings. Failed connects are reported as one message on the program seam, with the password
 * masked.
 */
#include "db_admin/ServerEingabe.h"

#include "foundation/GlobaleDaten.h"
#include "support/Databases.h"
#include "support/ModalScript.h"
#include "support/ProgramScope.h"
#include "support/QtPrinting.h"
#include "support/WindowShots.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Snapshot of the five server settings, so a test can compare before and after with a single ==.
// The defaulted operator== compares every member.
struct Globale {
    QString name, host, user, password;
    qint64 port = 0;
    static Globale Jetzt()
    {
        // The braced values follow the member order name, host, user, password, port, not the
        // order the settings are read in elsewhere.
        return {GlobaleDaten::DatenbankName, GlobaleDaten::DatenbankHost, GlobaleDaten::DatenbankUserName,
                GlobaleDaten::DatenbankPassword, GlobaleDaten::DatenbankPort};
    }
    bool operator==(const Globale&) const = default;
};

class ServerEingabeTest : public ::testing::Test {
protected:
    // Known non-default values, so a field that shows them must have been filled from the settings
    // and not left empty.
    void SetUp() override
    {
        GlobaleDaten::DatenbankName = QStringLiteral("projekte");
        GlobaleDaten::DatenbankHost = QStringLiteral("db.example");
        GlobaleDaten::DatenbankPort = 5433;
        GlobaleDaten::DatenbankUserName = QStringLiteral("anna");
        GlobaleDaten::DatenbankPassword = QStringLiteral("geheim");
    }

    // Collects what the code under test shows. Its Seam's shown and messages lists replace real
    // windows and message boxes.
    testsupport::ProgramScope programm_;
};

TEST_F(ServerEingabeTest, OpensWithTheGlobalsThePasswordHidden)
{
    ServerEingabe dialog;
    EXPECT_EQ(dialog.windowTitle(), QString("Enter Server data"));
    EXPECT_EQ(dialog.Name()->text(), QString("projekte"));
    EXPECT_EQ(dialog.Host()->text(), QString("db.example"));
    EXPECT_EQ(dialog.Port()->text(), QString("5433"));
    EXPECT_EQ(dialog.User()->text(), QString("anna"));
    EXPECT_EQ(dialog.Passwort()->text(), QString("geheim"));
    EXPECT_EQ(dialog.Passwort()->echoMode(), QLineEdit::Password);
    for (QLineEdit* feld : {dialog.Name(), dialog.Host(), dialog.Port(), dialog.User(), dialog.Passwort()})
        EXPECT_EQ(feld->maxLength(), 250) << feld->objectName().toStdString();
    EXPECT_TRUE(dialog.OK()->isDefault());
    EXPECT_EQ(dialog.Abbrechen()->text(), QString("Cancel"));
    EXPECT_TRUE(testsupport::LayoutDifferences(dialog).isEmpty())
        << testsupport::LayoutDifferences(dialog).join("; ").toStdString();
}

TEST_F(ServerEingabeTest, NothingStoredShowsPortZeroAndEmptyFields)
{
    // After the reset the port setting is 0, which the dialog shows as the text "0" rather than an
    // empty field.
    GlobaleDaten::Zuruecksetzen();
    ServerEingabe dialog;
    EXPECT_EQ(dialog.Port()->text(), QString("0"));
    for (QLineEdit* feld : {dialog.Name(), dialog.Host(), dialog.User(), dialog.Passwort()})
        EXPECT_TRUE(feld->text().isEmpty()) << feld->objectName().toStdString();
}

TEST_F(ServerEingabeTest, OkHandsBackTheValuesAsTypedAndWritesNoGlobal)
{
    struct Fall {
        const char* was;
        QString host, port;
        QString erwarteterHost;
        int erwarteterPort;
    };
    // Traces the port conversion: "80.9" gives 80, "5432x" gives 5432, and "abc" and "" give 0.
    // The number is taken from the leading digits with no range check. The host is handed back
    // untrimmed.
    const Fall faelle[] = {
        {"a fraction is cut", "h", "80.9", "h", 80},
        {"a negative port stays", "h", "-1", "h", -1},
        {"no range check", "h", "70000", "h", 70000},
        {"trailing characters are ignored", "h", "5432x", "h", 5432},
        {"no number gives 0", "h", "abc", "h", 0},
        {"an empty port gives 0", "h", "", "h", 0},
        {"blanks around the host stay", "  host  ", "1", "  host  ", 1},
        {"an empty host stays empty", "", "1", "", 1},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        // Taken inside the loop because each pass must leave the settings exactly as it found
        // them.
        const Globale vorher = Globale::Jetzt();
        ServerEingabe dialog;
        dialog.Host()->setText(fall.host);
        dialog.Port()->setText(fall.port);
        dialog.Passwort()->setText(QStringLiteral("neu"));
        dialog.OK()->click();
        EXPECT_TRUE(dialog.GetOKGedrueckt());
        EXPECT_EQ(dialog.Werte().host, fall.erwarteterHost);
        EXPECT_EQ(dialog.Werte().port, fall.erwarteterPort);
        EXPECT_EQ(dialog.Werte().password, QString("neu"));
        // The Name field was not edited, so the database still comes from the seeded setting.
        EXPECT_EQ(dialog.Werte().database, QString("projekte"));
        EXPECT_TRUE(Globale::Jetzt() == vorher);
        // OK alone only closes the dialog; it never connects and never shows a message.
        EXPECT_TRUE(programm_.Seam().shown.isEmpty());
    }
}

TEST_F(ServerEingabeTest, CancelAndEscapeChangeNothingAndForgetTheEdits)
{
    const Globale vorher = Globale::Jetzt();
    // The same checks run for the Cancel button and for the Escape key.
    for (const bool escape : {false, true}) {
        ServerEingabe dialog;
        dialog.Name()->setText(QStringLiteral("anders"));
        dialog.Port()->setText(QStringLiteral("1"));
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.Abbrechen()->click();
        EXPECT_FALSE(dialog.GetOKGedrueckt());
        EXPECT_TRUE(dialog.IsClosed());
    }
    EXPECT_TRUE(Globale::Jetzt() == vorher);
    // A fresh dialog shows the setting again, so the cancelled edits were not remembered.
    EXPECT_EQ(ServerEingabe().Name()->text(), QString("projekte"));
}

// Unlike Cancel, OK keeps the typed host as the next dialog's default while the settings stay as
// they were. Vorgabe returns the kept values, Uebernehmen writes them, and after that the dialog
// follows the settings again.
TEST_F(ServerEingabeTest, ValuesEnteredStayForTheNextTryUntilTaken)
{
    {
        ServerEingabe dialog;
        dialog.Host()->setText(QStringLiteral("anderer.host"));
        dialog.OK()->click();
    }
    EXPECT_EQ(ServerEingabe().Host()->text(), QString("anderer.host"));
    EXPECT_EQ(GlobaleDaten::DatenbankHost, QString("db.example"));

    fw::ServerParams werte = ServerEingabe::Vorgabe();
    ServerEingabe::Uebernehmen(werte);
    EXPECT_EQ(GlobaleDaten::DatenbankHost, QString("anderer.host"));
    // The port was never edited, so the kept values carry the seeded 5433.
    EXPECT_EQ(GlobaleDaten::DatenbankPort, 5433);
    GlobaleDaten::DatenbankHost = QStringLiteral("wieder.anders");
    // Once the values have been taken, a later change to the setting shows up in a new dialog.
    EXPECT_EQ(ServerEingabe().Host()->text(), QString("wieder.anders"));
}

TEST_F(ServerEingabeTest, AFailedConnectShowsTheValuesMaskedAndKeepsTheGlobals)
{
    const Globale vorher = Globale::Jetzt();
    testsupport::ModalScript script;
    // Answers the dialog that FrageUndVerbinde opens modally, matched by its object name.
    script.On<ServerEingabe>("ServerEingabe", [](ServerEingabe& d) {
        d.Name()->setText(QStringLiteral("nirgends"));
        d.Host()->setText(QStringLiteral("127.0.0.1"));
        d.Port()->setText(QStringLiteral("1"));
        d.User()->setText(QStringLiteral("ich"));
        d.Passwort()->setText(QStringLiteral("streng geheim"));
        d.OK()->click();
    });
    // Nothing listens on port 1 of the loopback address, so the returned pointer is empty.
    EXPECT_FALSE(ServerEingabe::FrageUndVerbinde());
    ASSERT_EQ(programm_.Seam().messages.size(), 1);
    // Lines are joined with \r. The thirteen-character password appears as eight asterisks, so the
    // mask does not follow the length.
    EXPECT_EQ(programm_.Seam().messages[0],
              QString("Error connecting Server\r\rIt is not possible to connect to the server:\r\r    DatabaseName: "
                      "nirgends\r    Host: 127.0.0.1\r    Port: 1\r    UserName: ich\r    Password: ********"));
    EXPECT_TRUE(Globale::Jetzt() == vorher);
    // Even a failed attempt keeps the entry, password included, for the next try.
    EXPECT_EQ(ServerEingabe().Passwort()->text(), QString("streng geheim"));
}

TEST_F(ServerEingabeTest, AConnectionOnTheServerLeavesTakingTheValuesToTheCaller)
{
    testsupport::PgTestDatabase server;
    const Globale vorher = Globale::Jetzt();
    const fw::ServerParams p = server.Params();
    testsupport::ModalScript script;
    script.On<ServerEingabe>("ServerEingabe", [&](ServerEingabe& d) {
        d.Name()->setText(p.database);
        d.Host()->setText(p.host);
        d.Port()->setText(QString::number(p.port));
        d.User()->setText(p.user);
        d.Passwort()->setText(p.password);
        d.OK()->click();
    });
    // A real server makes the connect succeed, yet the settings stay untouched until the caller
    // calls Uebernehmen.
    std::unique_ptr<fw::PostgreSQLConnection> conn = ServerEingabe::FrageUndVerbinde();
    ASSERT_TRUE(conn);
    EXPECT_TRUE(conn->IsConnected());
    EXPECT_TRUE(Globale::Jetzt() == vorher);
    ServerEingabe::Uebernehmen(conn->Server());
    EXPECT_EQ(GlobaleDaten::DatenbankName, p.database);
    EXPECT_EQ(GlobaleDaten::DatenbankPort, p.port);
    EXPECT_EQ(GlobaleDaten::DatenbankPassword, p.password);
    EXPECT_TRUE(programm_.Seam().messages.isEmpty());
}

TEST_F(ServerEingabeTest, CancelledDialogConnectsToNothing)
{
    testsupport::ModalScript script;
    script.On<ServerEingabe>("ServerEingabe", [](ServerEingabe& d) { d.Abbrechen()->click(); });
    // Cancel returns an empty pointer without trying to connect and without showing anything.
    EXPECT_FALSE(ServerEingabe::FrageUndVerbinde());
    EXPECT_TRUE(programm_.Seam().shown.isEmpty());
}

} // namespace
