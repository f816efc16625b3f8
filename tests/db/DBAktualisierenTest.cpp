// The backup-name rule and the reading of the schema number.

#include "support/OeffnenFixture.h"

#include "db/DBAktualisieren.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"

#include <QFile>

#include <limits>

using namespace oeffnentest;

namespace {

using DBAktualisierenTest = OeffnenTest;

// Traced with the file modified on 9 March 2026: "Projects-260309" and "Projects-2603091200" are
// refused, because only "260309" after the first hyphen is compared. "My-Projects-260309" passes,
// because the six characters after its first hyphen are "Projec". "P-2603" passes, because it has
// fewer than six.
TEST_F(DBAktualisierenTest, OnlyTheSixCharactersAfterTheFirstHyphenAreComparedWithTheModificationDay)
{
    const QDateTime geaendert(QDate(2026, 3, 9), QTime(14, 30));
    struct Fall {
        const char* name;
        QString datei;
        QDateTime zeit;
        bool abgelehnt;
    };
    const Fall faelle[] = {
        {"date of the file", QStringLiteral("Projects-260309.rsd"), geaendert, true},
        {"date and time digits", QStringLiteral("Projects-2603091200.rsd"), geaendert, true},
        {"modified a day later", QStringLiteral("Projects-260309.rsd"), geaendert.addDays(1), false},
        {"date after a second hyphen", QStringLiteral("My-Projects-260309.rsd"), geaendert, false},
        {"no hyphen", QStringLiteral("Projects260309.rsd"), geaendert, false},
        {"name ends early", QStringLiteral("P-2603"), geaendert, false},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // A refusal sets the global ForceQuit flag and records a message, so both are reset before
        // every case.
        GlobaleZuruecksetzen();
        seam_.messages.clear();
        const QString pfad = Pfad(fall.datei);
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        // The time is set only after the file is closed, so writing it cannot move the
        // modification day again.
        SetzeZeit(pfad, fall.zeit);

        bool abgelehnt = false;
        try {
            // The refusal arrives as a QuitUnwind exception, not as a return value.
            DBAktualisieren::TesteBackup(pfad);
        } catch (const fw::QuitUnwind&) {
            abgelehnt = true;
        }
        EXPECT_EQ(abgelehnt, fall.abgelehnt);
        EXPECT_EQ(GlobaleDaten::ForceQuit, fall.abgelehnt);
        // Only a refusal records a message, and it is exactly one: the resource text after
        // ErsetzeText.
        EXPECT_EQ(seam_.messages, fall.abgelehnt
                                      ? QStringList{StringUtils::ErsetzeText(DBAktualisieren::ResBackupAusgewählt())}
                                      : QStringList());
        QFile::remove(pfad);
    }
}

TEST_F(DBAktualisierenTest, TheSchemaRowIsReadAsItsLeadingNumber)
{
    fw::SQLiteConnection conn(NeueDatenbank(Pfad("Projects.rsd")));
    ASSERT_TRUE(conn.Connect());
    // The value parses up to its first non-digit, and a leading space or minus sign is accepted.
    // Text with no digits reads as 0, no row at all reads as 1, and an overflowing value is
    // clamped to int's maximum.
    const std::pair<QStringList, int> faelle[] = {
        {{QStringLiteral("10")}, 10},
        {{QStringLiteral("10.7")}, 10},
        {{QStringLiteral("9")}, 9},
        {{QStringLiteral(" 9")}, 9},
        {{QStringLiteral("11 beta")}, 11},
        {{QStringLiteral("abc")}, 0},
        {{QStringLiteral("")}, 0},
        {{QStringLiteral("-3")}, -3},
        {{}, 1},
        {{QStringLiteral("99999999999999999999")}, std::numeric_limits<int>::max()}, // still newer, never 0
    };
    for (const auto& [werte, schema] : faelle) {
        SCOPED_TRACE(werte.join(u',').toStdString());
        SetzeSchemaZeilen(conn, werte);
        EXPECT_EQ(DBAktualisieren::GetDBSchema(conn), schema);
    }
}

} // namespace
