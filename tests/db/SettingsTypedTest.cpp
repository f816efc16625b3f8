/*
 * Checks the settings object's typed getters and setters on a fresh settings table, once per
 * engine. Each test reaches the object through VorEin(), drives it with the desktop and locale
 * test hooks, and compares its answers with the raw rows read by Gespeichert(). Setze() changes a
 * row behind the buffer, so ResetPuffer() is needed before a getter sees it. The fixture puts the
 * hooks and the default locale back after each test, so no test's choices leak into the next one.
 */
#include "SettingsTestDatabase.h"

#include "foundation/Hilfsroutinen.h"
#include "foundation/ZeitUtils.h"
#include "platform/application/Clock.h"
#include "platform/database/Transaction.h"
#include "platform/windows/Desktop.h"

#include <QLocale>

#include <functional>

using namespace settingstest;
using testsupport::Engine;

namespace {

// Shares SettingsFixture's table and settings object, and adds cleanup of the process-wide state
// these tests change.
class SettingsTypedTest : public SettingsFixture {
protected:
    // A default-constructed QLocale is the default locale at the time the fixture is built.
    // TearDown restores it because DateFormat tests call QLocale::setDefault.
    const QLocale vorher_;
    // Puts both desktop hooks back to -1 and restores the locale before the base teardown, so the
    // next test on either engine starts the same way.
    void TearDown() override
    {
        fw::DesktopForTests::darkMode = -1;
        fw::DesktopForTests::shiftKey = -1;
        QLocale::setDefault(vorher_);
        SettingsFixture::TearDown();
    }
};

// Compares getter results as text so that values whose QVariant types differ, such as int and
// qint64, or 0 and 0.0, can still match. Colours are turned into name() because their text form is
// what is compared.
QString Text(const QVariant& v)
{
    return v.metaType().id() == QMetaType::QColor ? v.value<QColor>().name() : v.toString();
}

// Reads every setting from an empty table and expects the built-in default for each one.
TEST_P(SettingsTypedTest, DefaultsOfAnEmptyTable)
{
    // The light-mode value, so ListFarbe gives its light default here and its dark default further
    // down.
    fw::DesktopForTests::darkMode = 0;
    Voreinstellungen& v = VorEin();
    // Each name is paired with a getter lambda. The name is only used as a trace label, and the
    // getter's result is matched by position with expected.
    const std::pair<const char*, std::function<QVariant()>> cases[] = {
        {"SchriftArtBildschirm", [&] { return QVariant(v.GetSchriftArtBildschirm()); }},
        {"SchriftGroesseBildschirm", [&] { return QVariant(v.GetSchriftGroesseBildschirm()); }},
        {"SchriftArtDrucker", [&] { return QVariant(v.GetSchriftArtDrucker()); }},
        {"SchriftGroesseDrucker", [&] { return QVariant(v.GetSchriftGroesseDrucker()); }},
        {"ListHintergrund", [&] { return QVariant(v.GetListHintergrund()); }},
        {"ListFarbe", [&] { return QVariant(v.GetListFarbe()); }},
        {"AutoSpeichern", [&] { return QVariant(v.GetAutoSpeichern()); }},
        {"DruckenPDF", [&] { return QVariant(v.GetDruckenPDF()); }},
        {"DruckenCUPS", [&] { return QVariant(v.GetDruckenCUPS()); }},
        {"CUPSDrucken", [&] { return QVariant(v.GetCUPSDrucken()); }},
        {"CUPSLoeschen", [&] { return QVariant(v.GetCUPSLoeschen()); }},
        {"Papierformat", [&] { return QVariant(v.GetPapierformat()); }},
        {"DruckerOS", [&] { return QVariant(v.GetDruckerOS()); }},
        {"KategorienName2", [&] { return QVariant(v.GetKategorienName(2)); }},
        {"iOSSyncDirekt", [&] { return QVariant(v.GetiOSSyncDirekt()); }},
        {"Port", [&] { return QVariant(v.GetPort()); }},
        {"Rechtschreibkorrektur", [&] { return QVariant(v.GetRechtschreibkorrektur()); }},
        {"LetztExportZeit", [&] { return QVariant(v.GetLetztExportZeit()); }},
        {"LinuxDistribution", [&] { return QVariant(v.GetLinuxDistribution()); }},
        {"LinuxDistributionEingestellt", [&] { return QVariant(v.GetLinuxDistributionEingestellt()); }},
        {"LastUniqueID", [&] { return QVariant(v.GetLastUniqueID()); }},
    };
    // Holds the defaults in the same order as cases. The static_assert below keeps the two arrays
    // the same length.
    const QVariant expected[] = {
        QStringLiteral("System"),
        0,
        QStringLiteral("System"),
        10,
        true,
        QColor(237, 243, 254),
        false,
        false,
        false,
        QStringLiteral("lpr -o media=^1 ^2"),
        QStringLiteral("rm ^1"),
        QString(),
        QString(),
        QStringLiteral("Categorie 2"),
        false,
        QStringLiteral("8080"),
        true,
        QDateTime(QDate(1715, 1, 1), QTime(0, 0)),
        1,
        false,
        0.0,
    };
    static_assert(std::size(cases) == std::size(expected));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Names the setting in any failure message, because a mismatch at index i would otherwise
        // show only two values.
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(Text(cases[i].second()), Text(expected[i]));
    }
    // Switching to dark mode with nothing stored gives a separate default colour.
    fw::DesktopForTests::darkMode = 1;
    EXPECT_EQ(v.GetListFarbe(), QColor(52, 52, 52));
    // None of the getters wrote its default.
    EXPECT_EQ(Db().SQLSelect(QStringLiteral("select * from Voreinstellung")).RecordCount(), 0);

    // Zeroed out-parameters, so a getter that leaves one untouched would show as 0 instead of its
    // default.
    qint64 a = 0, b = 0, c = 0, d = 0;
    v.GetHilfePositionen(a, b, c, d);
    EXPECT_EQ(QList<qint64>({a, b, c, d}), QList<qint64>({600, 350, 80, 50}));
}

// Each setter must write its value to the table in the exact text form shown.
TEST_P(SettingsTypedTest, SettersWriteTheirEncoding)
{
    fw::DesktopForTests::darkMode = 0;
    Voreinstellungen& v = VorEin();
    // feld and nummer name the row to read back; wert is the exact text expected in it.
    struct Case {
        const char* feld;
        qint64 nummer;
        std::function<void()> setze;
        const char* wert;
    };
    // The stored encodings are: bools as 1 or 0, colours as "r,g,b", times as seconds since 1970,
    // the double ID counter as a whole number, and the third help position in row 3 of
    // UHelpFenster. Some field names differ from the setter names, such as the List prefix on the
    // font settings.
    const Case cases[] = {
        {"ListHintergrund", 1, [&] { v.SetListHintergrund(false); }, "0"},
        {"AutoSpeichern", 1, [&] { v.SetAutoSpeichern(true); }, "1"},
        {"ListSchriftGroesseBildschirm", 1, [&] { v.SetSchriftGroesseBildschirm(-12); }, "-12"},
        {"ListSchriftGroesseDrucker", 1, [&] { v.SetSchriftGroesseDrucker(9); }, "9"},
        {"ListSchriftArtDialoge", 1, [&] { v.SetSchriftArtDialoge(QStringLiteral("Helvetica")); }, "Helvetica"},
        {"ListFarbe", 1, [&] { v.SetListFarbe(QColor(10, 20, 30)); }, "10,20,30"},
        {"KategorienName", 4, [&] { v.SetKategorienName(4, QStringLiteral("Modul")); }, "Modul"},
        {"DatumFormat", 1, [&] { v.SetDatumFormat(3); }, "3"},
        {"LinuxDistribution", 1, [&] { v.SetLinuxDistribution(5); }, "5"},
        {"LetztExportZeit", 1, [&] { v.SetLetztExportZeit(QDateTime::fromSecsSinceEpoch(1700000000)); }, "1700000000"},
        {"LastUniqueID", 1, [&] { v.SetLastUniqueID(3912345678.0); }, "3912345678"},
        {"UHelpFenster", 3, [&] { v.SetHilfePositionen(1, 2, 3, 4); }, "3"},
        {"iOSSyncDirekt", 1, [&] { v.SetiOSSyncDirekt(true); }, "1"},
        {"Rechtschreibkorrektur", 1, [&] { v.SetRechtschreibkorrektur(false); }, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feld);
        // The setter runs first, and then the row is read straight from the table, not from the
        // buffer.
        c.setze();
        EXPECT_EQ(Gespeichert(QString::fromLatin1(c.feld), c.nummer), QString::fromUtf8(c.wert));
    }
    // Dark mode keeps its own colour.
    fw::DesktopForTests::darkMode = 1;
    // In dark mode the colour goes to a row of its own, ListFarbeDark, so the light value 10,20,30
    // set in the loop is left as it was.
    v.SetListFarbe(QColor(1, 2, 3));
    EXPECT_EQ(Gespeichert(QStringLiteral("ListFarbeDark")), QStringLiteral("1,2,3"));
    fw::DesktopForTests::darkMode = 0;
    EXPECT_EQ(v.GetListFarbe(), QColor(10, 20, 30));
    // An empty text is a value, not the default.
    v.SetSchriftArtBildschirm(QString());
    // An empty font name stays empty on reading; it does not fall back to "System".
    EXPECT_EQ(v.GetSchriftArtBildschirm(), QString());
    // This is true here because the loop stored LinuxDistribution 5, while on an empty table it
    // reads false.
    EXPECT_TRUE(v.GetLinuxDistributionEingestellt());
}

// Rows written behind the buffer in loose text forms are read as follows. Both "yes" and "true"
// read as false. "12.9pt" keeps its leading whole number, 12. "pt12" gives 0. "-3.7" is cut to -3.
// A colour with two parts gets blue 0. The counter keeps its fraction.
TEST_P(SettingsTypedTest, StoredTextsAreReadLeniently)
{
    fw::DesktopForTests::darkMode = 0;
    Setze(QStringLiteral("ListHintergrund"), QStringLiteral("yes"));
    Setze(QStringLiteral("Rechtschreibkorrektur"), QStringLiteral("true"));
    Setze(QStringLiteral("ListSchriftGroesseDrucker"), QStringLiteral("12.9pt"));
    Setze(QStringLiteral("ListSchriftGroesseBildschirm"), QStringLiteral("pt12"));
    Setze(QStringLiteral("LinuxDistribution"), QStringLiteral("-3.7"));
    Setze(QStringLiteral("ListFarbe"), QStringLiteral("10,20"));
    Setze(QStringLiteral("LastUniqueID"), QStringLiteral("3912345678.5"));
    // Only the third help position comes from the table (120). The other three keep their defaults
    // of 600, 350 and 50.
    Setze(QStringLiteral("UHelpFenster"), 3, QStringLiteral("120"));
    Voreinstellungen& v = VorEin();
    EXPECT_FALSE(v.GetListHintergrund());
    EXPECT_FALSE(v.GetRechtschreibkorrektur());
    EXPECT_EQ(v.GetSchriftGroesseDrucker(), 12);
    EXPECT_EQ(v.GetSchriftGroesseBildschirm(), 0);
    EXPECT_EQ(v.GetLinuxDistribution(), -3);
    EXPECT_EQ(v.GetListFarbe(), QColor(10, 20, 0));
    EXPECT_EQ(v.GetLastUniqueID(), 3912345678.5);
    qint64 a = 0, b = 0, c = 0, d = 0;
    v.GetHilfePositionen(a, b, c, d);
    EXPECT_EQ(QList<qint64>({a, b, c, d}), QList<qint64>({600, 350, 120, 50}));
}

// With no stored format, the getter derives one from the default locale and writes it. A stored
// format is never derived again.
TEST_P(SettingsTypedTest, DateFormatIsDerivedOnceFromTheLocale)
{
    struct Case {
        QLocale locale;
        qint64 format;
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), 0},        // 10.11.09
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 1}, // 10/11/2009
        {QLocale(QLocale::English, QLocale::UnitedStates), 2},  // 11/10/09
        {QLocale(QLocale::Swedish, QLocale::Sweden), 2},        // 2009-11-10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Empties both the table and the buffer, so each locale starts from nothing and its
        // derived format is stored again.
        Db().SQLExecute(QStringLiteral("Delete from Voreinstellung"));
        VorEin().ResetPuffer();
        QLocale::setDefault(c.locale);
        EXPECT_EQ(VorEin().GetDatumFormat(), c.format);
        EXPECT_EQ(Gespeichert(QStringLiteral("DatumFormat")), QString::number(c.format));
    }
    // Once stored, the locale no longer matters.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Swedish left 2 in the table. Rereading under German, which on its own gives 0, still returns
    // the stored 2.
    VorEin().ResetPuffer();
    EXPECT_EQ(VorEin().GetDatumFormat(), 2);
}

// Parsing the first date derives the format and stores it. When that write
// fails inside a caller's transaction, the transaction is gone with it: the
// caller has to learn that, not merely that the date did not parse.
TEST_P(SettingsTypedTest, AFailedFormatWriteInsideACallersTransactionReachesTheCaller)
{
    // The CHECK constraint rejects any row named DatumFormat, so on both engines every attempt to
    // store the derived format fails.
    Db().SQLExecute(QStringLiteral("Drop Table Voreinstellung"));
    Db().SQLExecute(QStringLiteral(
        "Create Table Voreinstellung (Feld VarChar, Nummer Integer, Wert VarChar, CHECK (Feld <> 'DatumFormat'))"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // derives format 0
    QDateTime d;
    // On its own the failed write is only logged, and the date parses.
    EXPECT_TRUE(ZeitUtils::ParseDatum(QStringLiteral("24.12.2025"), d));

    // Empties the buffer so the next parse derives the format again and retries the write, this
    // time inside the open transaction.
    VorEin().ResetPuffer();
    fw::Transaction aufrufer(Db());
    // The caller's own work inside the transaction; it has to be gone once the failed write ends
    // the transaction.
    Setze(QStringLiteral("Caller"), QStringLiteral("half of the work"));
    EXPECT_THROW(ZeitUtils::ParseDatum(QStringLiteral("24.12.2025"), d), fw::DatabaseError);
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(Gespeichert(QStringLiteral("Caller")), std::nullopt);
}

// Formats 0 to 3 map to "." or "/". The out-of-range 7 gives an empty separator.
TEST_P(SettingsTypedTest, DateSeparatorFollowsTheFormat)
{
    const std::pair<const char*, const char*> cases[] = {{"0", "."}, {"1", "/"}, {"2", "/"}, {"3", "/"}, {"7", ""}};
    for (const auto& [format, trenn] : cases) {
        SCOPED_TRACE(format);
        VorEin().SetDatumFormat(QString::fromLatin1(format).toLongLong());
        EXPECT_EQ(VorEin().GetDatumTrenn(), QString::fromLatin1(trenn));
    }
}

TEST_P(SettingsTypedTest, PageSetupIsUsedOnlyWhenItsLengthAndSystemMatch)
{
    // A 120-character setup, so its length is stored as "120" in PapierformatPruef and checked
    // again on reading.
    const QString setup(120, QLatin1Char('p'));
    VorEin().SetPapierformat(setup);
    EXPECT_EQ(Gespeichert(QStringLiteral("PapierformatPruef")), QStringLiteral("120"));
    EXPECT_EQ(Gespeichert(QStringLiteral("DruckerOS")), QStringLiteral("210"));
    EXPECT_EQ(VorEin().GetPapierformat(), setup);

    // With the shift hook set to 1, the getter returns empty even though the stored length and
    // system both match.
    fw::DesktopForTests::shiftKey = 1;
    EXPECT_EQ(VorEin().GetPapierformat(), QString());
    fw::DesktopForTests::shiftKey = 0;

    // Writes 121 characters behind the buffer. After ResetPuffer the stored length of 120 no
    // longer fits.
    Setze(QStringLiteral("Papierformat"), setup + QStringLiteral("x"));
    VorEin().ResetPuffer();
    EXPECT_EQ(VorEin().GetPapierformat(), QString()) << "length no longer matches";

    VorEin().SetPapierformat(setup);
    VorEin().SetDruckerOS(QStringLiteral("110"));
    EXPECT_EQ(VorEin().GetPapierformat(), QString()) << "stored on another system";
}

// With the clock fixed, only a time strictly before now is returned. A time an hour ahead, or
// exactly now, reads as GetDatumUngueltig().
TEST_P(SettingsTypedTest, ExportTimeNotYetPastReadsAsNever)
{
    const QDateTime jetzt(QDate(2026, 3, 1), QTime(12, 0, 0));
    fw::SetFixedNow(jetzt);
    VorEin().SetLetztExportZeit(jetzt.addSecs(-90));
    EXPECT_EQ(VorEin().GetLetztExportZeit(), jetzt.addSecs(-90));
    VorEin().SetLetztExportZeit(jetzt.addSecs(3600));
    EXPECT_EQ(VorEin().GetLetztExportZeit(), Hilfsroutinen::GetDatumUngueltig());
    VorEin().SetLetztExportZeit(jetzt);
    EXPECT_EQ(VorEin().GetLetztExportZeit(), Hilfsroutinen::GetDatumUngueltig());
}

// Runs every test above twice, once on SQLite and once on PostgreSQL. EngineName gives each run
// its label.
INSTANTIATE_TEST_SUITE_P(Engines, SettingsTypedTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         testsupport::EngineName);

} // namespace
