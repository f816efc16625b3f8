/*
 * Tests the binary preference file: PrefDatei::Kodiere and Dekodiere on their own, then the
 * settings object's Speichern and start-up constructor writing and reading it in a temporary
 * folder. The layout the tests pin is a 4-byte big-endian float for the type, then path, name and
 * host, each as one length byte followed by UTF-8 bytes, then a 4-byte float port, then user name
 * and password in the same text form. The fixture points GlobaleDaten::PrefOrdner at its own
 * folder and fills the connection globals with Setze. The tests then check the file bytes, its
 * permission bits, the globals read back, and the messages and log lines produced.
 */
#include "db/PrefDatei.h"
#include "db/Voreinstellungen.h"
#include "foundation/Debug.h"
#include "foundation/GlobaleDaten.h"
#include "platform/application/Application.h"
#include "platform/files/SystemCause.h"
#include "support/DateiGrenze.h"
#include "support/ProgramScope.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Builds expected byte strings from hex text, so each field of the layout can be written out on
// its own.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

TEST(PrefDateiCodec, LocalDatabaseFileIsThirtyOneBytes)
{
    // A local type with only a path: the empty name, host, user and password each still take one
    // zero length byte, and the port takes four zero bytes, so 4 + 1 + 18 + 1 + 1 + 4 + 1 + 1 =
    // 31.
    PrefDatei::Inhalt inhalt;
    inhalt.typ = 3;
    inhalt.pfad = QStringLiteral("/home/a/Projects.r"); // 18 bytes
    const QByteArray bytes = PrefDatei::Kodiere(inhalt);
    EXPECT_EQ(bytes, Hex("40400000") + Hex("12") + QByteArray("/home/a/Projects.r") + Hex("0000") + Hex("00000000") +
                         Hex("0000"));
    EXPECT_EQ(bytes.size(), 31);
}

TEST(PrefDateiCodec, ServerFieldsInOrderBigEndian)
{
    PrefDatei::Inhalt inhalt;
    inhalt.typ = 5;
    inhalt.pfad = QString();
    inhalt.name = QStringLiteral("zolvo");
    inhalt.host = QStringLiteral("db.örtlich");
    inhalt.port = 5432;
    inhalt.userName = QStringLiteral("anna");
    inhalt.password = QStringLiteral("s3cr€t");
    // Lengths count UTF-8 bytes, not characters. "db.örtlich" has 10 characters but 11 bytes,
    // hence 0B; "s3cr€t" has 6 characters but 8 bytes, hence 08. The empty path still writes its
    // zero length byte.
    const QByteArray expected = Hex("40A00000") + Hex("00") + Hex("05") + "zolvo" + Hex("0B") + "db.\xc3\xb6rtlich" +
                                Hex("45A9C000") + Hex("04") + "anna" + Hex("08") + "s3cr\xe2\x82\xact";
    EXPECT_EQ(PrefDatei::Kodiere(inhalt), expected);

    // Dekodiere stops after the password field, so anything appended after it leaves the result
    // unchanged.
    const PrefDatei::Gelesen g = PrefDatei::Dekodiere(expected + "trailing bytes are ignored");
    EXPECT_EQ(g.typ, 5);
    EXPECT_EQ(g.pfad, QString());
    EXPECT_EQ(g.name, inhalt.name);
    EXPECT_EQ(g.host, inhalt.host);
    EXPECT_EQ(g.port, 5432);
    EXPECT_EQ(g.userName, inhalt.userName);
    EXPECT_EQ(g.password, inhalt.password);
}

TEST(PrefDateiCodec, FloatsAreTruncatedTowardZero)
{
    struct Case {
        const char* hex;
        qint64 wert;
    };
    // Each hex string is the 4-byte big-endian float as it sits in the file. Values with a
    // fraction are cut toward zero, giving 4 and -4, and NaN and infinity read as 0.
    const Case cases[] = {
        {"40400000", 3},    {"40A00000", 5},           {"40866666", 4},           {"C0866666", -4},
        {"45A9C000", 5432}, {"7FC00000", 0} /* NaN */, {"7F800000", 0} /* inf */,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(PrefDatei::FloatWert(Hex(c.hex).constData()), c.wert);
    }
}

TEST(PrefDateiCodec, ShortFileYieldsTheFieldsBeforeTheCut)
{
    PrefDatei::Inhalt inhalt;
    inhalt.typ = 5;
    inhalt.pfad = QStringLiteral("/p");
    inhalt.name = QStringLiteral("name");
    inhalt.host = QStringLiteral("host");
    inhalt.port = 5432;
    inhalt.userName = QStringLiteral("user");
    inhalt.password = QStringLiteral("pw");
    const QByteArray voll = PrefDatei::Kodiere(inhalt);

    // Cut at every length: each field is either whole or missing, and after
    // the first missing one all are missing.
    for (int n = 0; n <= voll.size(); ++n) {
        SCOPED_TRACE(n);
        const PrefDatei::Gelesen g = PrefDatei::Dekodiere(voll.left(n));
        const bool vorhanden[] = {g.typ.has_value(),  g.pfad.has_value(),     g.name.has_value(),    g.host.has_value(),
                                  g.port.has_value(), g.userName.has_value(), g.password.has_value()};
        // Where each field ends in the 29-byte encoding: type 4, path 4 + 1 + 2 = 7, name 7 + 1 +
        // 4 = 12, host 17, port 21, user 26, password 26 + 1 + 2 = 29. A field counts as present
        // only once the cut length n reaches its end.
        const int enden[] = {4, 7, 12, 17, 21, 26, 29};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(vorhanden[i], n >= enden[i]) << "field " << i;
        // A present name must also carry the right text, not merely be flagged as present.
        if (g.name) {
            EXPECT_EQ(*g.name, QStringLiteral("name"));
        }
    }
}

TEST(PrefDateiCodec, LengthByteBeyondTheEndIsNotReadPast)
{
    // Type, then a path announcing 200 bytes of which 3 are there.
    const PrefDatei::Gelesen g = PrefDatei::Dekodiere(Hex("40400000") + Hex("C8") + "abc");
    // The type before the incomplete path is still read; the path and every field after it stay
    // empty.
    EXPECT_EQ(g.typ, 3);
    EXPECT_FALSE(g.pfad);
    EXPECT_FALSE(g.password);
}

TEST(PrefDateiCodec, TextLongerThanItsLengthByteIsRefused)
{
    struct Case {
        const char* name;
        // Pointer to the Inhalt member under test, so one loop checks the length limit on each
        // text named in the table.
        QString PrefDatei::Inhalt::*feld;
        PrefDatei::Feld erwartet;
    };
    const Case cases[] = {
        {"path", &PrefDatei::Inhalt::pfad, PrefDatei::Feld::Pfad},
        {"host", &PrefDatei::Inhalt::host, PrefDatei::Feld::Host},
        {"password", &PrefDatei::Inhalt::password, PrefDatei::Feld::Password},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrefDatei::Inhalt inhalt;
        inhalt.*c.feld = QString(255, QLatin1Char('x'));
        // Starts at a value other than Keines, so the next check shows that Kodiere resets the out
        // value when the text fits.
        PrefDatei::Feld zuLang = PrefDatei::Feld::Pfad;
        EXPECT_FALSE(PrefDatei::Kodiere(inhalt, &zuLang).isEmpty()); // 255 bytes still fit
        EXPECT_EQ(zuLang, PrefDatei::Feld::Keines);
        // 128 two-byte characters: 256 bytes, though only 128 characters.
        inhalt.*c.feld = QString(128, QChar(0x00E4));
        // An over-long text makes Kodiere return an empty array and report the offending field
        // through the pointer.
        EXPECT_TRUE(PrefDatei::Kodiere(inhalt, &zuLang).isEmpty());
        EXPECT_EQ(zuLang, c.erwartet);
    }
}

// ---------------------------------------------------------------------------
// The preference file as the settings object writes and reads it.

class VoreinstellungenPrefDateiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test writes only inside this temporary folder, which is removed along with the
        // fixture.
        ASSERT_TRUE(ordner_.isValid());
        GlobaleDaten::PrefOrdner = ordner_.path();
    }
    // Sets all seven connection globals at once; Speichern writes the file from these, and the
    // start-up reads it back into them.
    static void Setze(qint64 typ, const QString& pfad, const QString& name, const QString& host, qint64 port,
                      const QString& user, const QString& password)
    {
        GlobaleDaten::DatenbankTyp = typ;
        GlobaleDaten::DatenbankPfad = pfad;
        GlobaleDaten::DatenbankName = name;
        GlobaleDaten::DatenbankHost = host;
        GlobaleDaten::DatenbankPort = port;
        GlobaleDaten::DatenbankUserName = user;
        GlobaleDaten::DatenbankPassword = password;
    }
    QString Datei() const { return ordner_.filePath(QStringLiteral("Mac-Zolvo (Pref.)")); }
    QByteArray Bytes() const
    {
        QFile f(Datei());
        // A missing or unreadable file reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Schreibe(const QByteArray& bytes) const
    {
        QFile f(Datei());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    mode_t Modus() const
    {
        struct stat st {};
        EXPECT_EQ(stat(QFile::encodeName(Datei()).constData(), &st), 0);
        // Keeps only the permission bits, so the tests compare against 0600 without the file type
        // bits.
        return st.st_mode & 0777;
    }

    // The start-up constructor reads the file and goes on to open the
    // database it names; none of these can be opened, so the start-up ends
    // there with its message and quit.
    void StartKonstruktor()
    {
        try {
            // Built and destroyed only for its effect on the globals.
            Voreinstellungen start;
        } catch (const fw::QuitUnwind&) {
        }
        // Clears what the interrupted start-up left behind (the database, ForceQuit and the quit
        // state), so a second StartKonstruktor in the same test begins from the same state.
        GlobaleDaten::Datenbank.reset();
        GlobaleDaten::ForceQuit = false;
        fw::ResetQuitState();
    }

    // Declared before ordner_ and vorEin_, so it is built first and torn down last.
    testsupport::ProgramScope programm_;
    QTemporaryDir ordner_;
    // Built with OhnePrefDatei, so the fixture itself reads no file; tests call Speichern or
    // StartKonstruktor explicitly.
    Voreinstellungen vorEin_{Voreinstellungen::OhnePrefDatei{}};
};

TEST_F(VoreinstellungenPrefDateiTest, LocalDatabaseFileIsWrittenByteForByteForItsOwnerOnly)
{
    Setze(3, QStringLiteral("/home/a/Projects.r"), {}, {}, 0, {}, {});
    vorEin_.Speichern();
    EXPECT_EQ(Bytes(), Hex("40400000") + Hex("12") + QByteArray("/home/a/Projects.r") + Hex("0000") + Hex("00000000") +
                           Hex("0000"));
    EXPECT_EQ(Modus(), 0600u);
}

TEST_F(VoreinstellungenPrefDateiTest, ServerDatabaseRoundTripsAndAnOpenFileBecomesPrivate)
{
    // An existing file with group and other read access; Speichern must still leave it at 0600.
    Schreibe("old");
    ASSERT_TRUE(QFile::setPermissions(Datei(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Setze(5, QStringLiteral("/old/local.rsd"), QStringLiteral("zolvo"), QStringLiteral("db.example"), 5432,
          QStringLiteral("anna"), QStringLiteral("geheim"));
    vorEin_.Speichern();
    // The path is written even for server type 5, and the read-back below returns it as well.
    EXPECT_EQ(Bytes(), Hex("40A00000") + Hex("0E") + "/old/local.rsd" + Hex("05") + "zolvo" + Hex("0A") + "db.example" +
                           Hex("45A9C000") + Hex("04") + "anna" + Hex("06") + "geheim");
    EXPECT_EQ(Modus(), 0600u);

    // The globals are zeroed so that every value checked afterward can only have come from the
    // file.
    Setze(0, {}, {}, {}, 0, {}, {});
    StartKonstruktor();
    EXPECT_EQ(GlobaleDaten::DatenbankTyp, 5);
    EXPECT_EQ(GlobaleDaten::DatenbankPfad, QStringLiteral("/old/local.rsd"));
    EXPECT_EQ(GlobaleDaten::DatenbankName, QStringLiteral("zolvo"));
    EXPECT_EQ(GlobaleDaten::DatenbankHost, QStringLiteral("db.example"));
    EXPECT_EQ(GlobaleDaten::DatenbankPort, 5432);
    EXPECT_EQ(GlobaleDaten::DatenbankUserName, QStringLiteral("anna"));
    EXPECT_EQ(GlobaleDaten::DatenbankPassword, QStringLiteral("geheim"));
}

TEST_F(VoreinstellungenPrefDateiTest, MissingOrShortFileEmptiesWhatItDoesNotHold)
{
    // No file: the connection globals are emptied, the type stays.
    Setze(5, QStringLiteral("/p"), QStringLiteral("n"), QStringLiteral("h"), 1, QStringLiteral("u"),
          QStringLiteral("pw"));
    StartKonstruktor();
    EXPECT_EQ(GlobaleDaten::DatenbankTyp, 5);
    EXPECT_EQ(GlobaleDaten::DatenbankPfad, QString());
    EXPECT_EQ(GlobaleDaten::DatenbankPassword, QString());
    EXPECT_EQ(GlobaleDaten::DatenbankPort, 0);

    // Cut inside the host: type, path and name are read, the rest is empty.
    Schreibe(Hex("40400000") + Hex("02") + "/x" + Hex("01") + "n" + Hex("09") + "hos");
    // Host, port, user and password are set beforehand, so the checks show the short file emptied
    // them. The 09 length byte announces 9 host bytes, of which only 3 are present.
    Setze(0, {}, {}, QStringLiteral("h"), 1, QStringLiteral("u"), QStringLiteral("pw"));
    StartKonstruktor();
    EXPECT_EQ(GlobaleDaten::DatenbankTyp, 3);
    EXPECT_EQ(GlobaleDaten::DatenbankPfad, QStringLiteral("/x"));
    EXPECT_EQ(GlobaleDaten::DatenbankName, QStringLiteral("n"));
    EXPECT_EQ(GlobaleDaten::DatenbankHost, QString());
    EXPECT_EQ(GlobaleDaten::DatenbankPort, 0);
    EXPECT_EQ(GlobaleDaten::DatenbankUserName, QString());
    EXPECT_EQ(GlobaleDaten::DatenbankPassword, QString());
}

TEST_F(VoreinstellungenPrefDateiTest, StoreEditionReadsNoPreferenceFile)
{
    Setze(3, QStringLiteral("/x"), {}, {}, 0, {}, {});
    vorEin_.Speichern();
    Setze(0, {}, {}, {}, 0, {}, {});
    // With StoreVersion set, the start-up ignores the /x path written above and uses Projects.rsd
    // in the Documents folder under HOME.
    GlobaleDaten::StoreVersion = true;
    // The store edition opens its own file in the documents folder, here a
    // folder of the test's own.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(ordner_.path()));
    StartKonstruktor();
    // HOME and StoreVersion are process-wide, so they are put back before any check runs.
    qputenv("HOME", home);
    GlobaleDaten::StoreVersion = false;
    EXPECT_EQ(GlobaleDaten::DatenbankTyp, 3);
    EXPECT_EQ(GlobaleDaten::DatenbankPfad,
              QDir::toNativeSeparators(ordner_.filePath(QStringLiteral("Documents/Projects.rsd"))));
}

TEST_F(VoreinstellungenPrefDateiTest, TooLongTextKeepsThePreviousFileAndNeverShowsThePassword)
{
    Setze(3, QStringLiteral("/old.rsd"), {}, {}, 0, {}, QStringLiteral("short"));
    vorEin_.Speichern();
    const QByteArray vorher = Bytes();

    testsupport::SeamScope seam;
    QStringList log;
    GlobaleDaten::DebugAusgeben = true;
    Debug::SetSystemLogSink([&](const QString& line) { log << line; });
    // 3 + 300 = 303 bytes, more than one length byte can announce.
    const QString password = QStringLiteral("pw-") + QString(300, QLatin1Char('s'));
    Setze(5, QStringLiteral("/old.rsd"), QStringLiteral("n"), QStringLiteral("h"), 5432, QStringLiteral("u"), password);
    vorEin_.Speichern();
    Debug::SetSystemLogSink({});
    GlobaleDaten::DebugAusgeben = false;

    // The refused save leaves the earlier file byte for byte.
    EXPECT_EQ(Bytes(), vorher);
    ASSERT_EQ(seam->messages.size(), 1);
    EXPECT_TRUE(seam->messages.first().contains(QStringLiteral("password"))) << seam->messages.first().toStdString();
    // The single message names the field but never contains the password's "pw-" start, and
    // neither does any line sent to the system log sink below.
    EXPECT_FALSE(seam->messages.first().contains(QStringLiteral("pw-")));
    for (const QString& zeile : log)
        EXPECT_FALSE(zeile.contains(QStringLiteral("pw-"))) << zeile.toStdString();
}

TEST_F(VoreinstellungenPrefDateiTest, UnwritableFolderWritesNothingAndSaysNothing)
{
    testsupport::SeamScope seam;
    // A folder that does not exist; Speichern must not create it.
    GlobaleDaten::PrefOrdner = ordner_.filePath(QStringLiteral("missing/folder"));
    Setze(3, QStringLiteral("/x"), {}, {}, 0, {}, {});
    programm_.LeereLog();
    vorEin_.Speichern();
    // No message is shown to the user; the failure appears only as the log line checked below,
    // with the system's words for ENOENT.
    EXPECT_TRUE(seam->shown.isEmpty());
    EXPECT_FALSE(QFile::exists(GlobaleDaten::PrefOrdner));
    EXPECT_EQ(programm_.LogLines(),
              QStringList{QStringLiteral("Preference file not written: %1: %2")
                              .arg(QDir::toNativeSeparators(
                                       QDir(GlobaleDaten::PrefOrdner).filePath(QStringLiteral("Mac-Zolvo (Pref.)"))),
                                   fw::SystemWords(ENOENT))});
}

// The disk fills up while the file is written: the previous file stays
// byte for byte and keeps naming the database; the log says why.
TEST_F(VoreinstellungenPrefDateiTest, AFullDiskKeepsThePreviousFileAndLogsIt)
{
    Setze(3, QStringLiteral("/home/a/Projects.rsd"), {}, {}, 0, {}, {});
    vorEin_.Speichern();
    const QByteArray vorher = Bytes();
    Setze(5, QStringLiteral("/home/a/Projects.rsd"), QStringLiteral("zolvo"), QStringLiteral("db.example"), 5432,
          QStringLiteral("anna"), QStringLiteral("geheim"));
    programm_.LeereLog();
    {
        // The limit is 33 + 4 = 37 bytes, while the server settings need 4 + 21 + 6 + 11 + 4 + 5 +
        // 7 = 58, so the write cannot finish and EFBIG is logged. The block ends the limit before
        // the file is read back.
        testsupport::DateiGrenze grenze(vorher.size() + 4);
        vorEin_.Speichern();
    }
    EXPECT_EQ(Bytes(), vorher);
    EXPECT_EQ(programm_.LogLines(), QStringList{QStringLiteral("Preference file not written: %1: %2")
                                                    .arg(QDir::toNativeSeparators(Datei()), fw::SystemWords(EFBIG))});
    // Hidden files are listed too, so a leftover from the failed write would show up beside the
    // preference file.
    EXPECT_EQ(QDir(ordner_.path()).entryList({QStringLiteral("*Pref*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Mac-Zolvo (Pref.)")})
        << "no temporary file stays";
}

} // namespace
