/*
 * Pins the program's shared texts. Every Resourcen and GlobaleDaten default must come out byte for
 * byte, a loaded translation must take effect on the next call and vanish after ClearTranslations,
 * and StringUtils::ErsetzeText must fill ^P and the numbered placeholders by fixed rules. Table
 * rows pair a trace name with a lambda, so each accessor runs inside the test's fresh program and
 * not at static initialisation. TextEncode is compared with Qt's macintosh converters over the
 * whole basic plane. The edition tests pin the formats of the program name, version and year.
 */
#include "FoundationFixture.h"

#include "foundation/GlobaleDaten.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "support/Werkzeuge.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <functional>

namespace {

using Accessor = std::function<QString()>;

// One row per accessor holds a name for failure traces, a call deferred until the test runs, and
// the expected text as UTF-8 bytes.
struct TextCase {
    const char* name;
    Accessor accessor;
    const char* utf8Default;
};

// Expands to one TextCase brace: it stringizes the accessor name and wraps ns::name() in a
// capture-less lambda.
#define CASE(ns, name, text)                                                                                           \
    {                                                                                                                  \
#name, [] { return ns::name(); }, text                                                                         \
    }

// Each shared text exactly as it must come out, line ends and blanks included.
const TextCase ResourcenTexts[] = {
    CASE(Resourcen, ResAendern, "Change"),
    CASE(Resourcen, ResNeu, "New"),
    CASE(Resourcen, ResBitteAktualisieren, "Please update"),
    CASE(Resourcen, ResAbbrechen, "Cancel"),
    CASE(Resourcen, ResDateiDP, "File:"),
    CASE(Resourcen, ResAktualisieren, "Update"),
    CASE(Resourcen, ResArt, "Type:"),
    CASE(Resourcen, ResArtValues, "\rError\rFunction"),
    CASE(Resourcen, ResImplementiertDP, "Implemented:"),
    CASE(Resourcen, ResDokumentiertDP, "Documented:"),
    CASE(Resourcen, ResGetestetDP, "Tested:"),
    CASE(Resourcen, ResDatumsStati, "\rOpen\rDone"),
    CASE(Resourcen, ResFehlerDBServer,
         "Error connecting Server\r\rIt is not possible to connect to the server:\r\r    DatabaseName: ^1\r    "
         "Host: ^2\r    Port: ^3\r    UserName: ^4\r    Password: ^5"),
    CASE(Resourcen, ResErsteller, "Creator:"),
    CASE(Resourcen, ResOK, "OK"),
    CASE(Resourcen, ResPixel, "Pixel"),
    CASE(Resourcen, ResTextDP, "Text:"),
    CASE(Resourcen, ResText, "Text"),
    CASE(Resourcen, ResGroesseDP, "Size:"),
    CASE(Resourcen, ResDistributionDP, "Distribution:"),
    CASE(Resourcen, ResImplementiert, "Implemented"),
    CASE(Resourcen, ResDokumentiert, "Documented"),
    CASE(Resourcen, ResGetestet, "Tested"),
    CASE(Resourcen, ResKategorie, "Categorie "),
    CASE(Resourcen, ResKategorieDP, "Category:"),
    CASE(Resourcen, ResDatumFormate, "dd.mm.yyyy\rdd/mm/yyyy\rmm/dd/yyyy\ryyyy/mm/dd"),
    CASE(Resourcen, ResFarbeDP, "Color:"),
    CASE(Resourcen, ResTextfarbe, "Text Color"),
    CASE(Resourcen, ResSchriftartDP, "Font:"),
    CASE(Resourcen, ResLoeschen, "Delete"),
    CASE(Resourcen, ResEinfuegen, "Insert"),
    CASE(Resourcen, ResKopieren, "Copy"),
    CASE(Resourcen, ResSchliessen, "Close"),
    CASE(Resourcen, ResBeenden, "Quit"),
    CASE(Resourcen, ResNeuEintrag, "New"),
    CASE(Resourcen, ResFehler, "Error"),
    CASE(Resourcen, ResDBName, "Projects.rsd"),
    CASE(Resourcen, ResFreigegebenDP, "Released:"),
    CASE(Resourcen, ResFreigegeben, "Released"),
    CASE(Resourcen, ResExportiere, "Export file..."),
    CASE(Resourcen, Resimportiere, "Import file..."),
    CASE(Resourcen, ResUbuntu, "Ubuntu"),
    CASE(Resourcen, ResSuse, "Suse"),
    CASE(Resourcen, ResMint, "Mint"),
    CASE(Resourcen, ResManjaro, "Manjaro"),
    CASE(Resourcen, ResSchreibschutztDatei,
         "Write protected or open by another program\n\nBecause of this, it is not possible to write the file. "
         "Please select another one folder, remove the protection or close the file in the other program."),
    CASE(Resourcen, ResSchreibschutztOrdner,
         "Write protected\n\nThe destination folder is write protected. It is not possible to write a file into "
         "this folder. Please select another one or remove the protection."),
    CASE(Resourcen, ResSynchronisation, "Synchronization"),
    CASE(Resourcen, ResFilterArten, "Or\nAnd\nWord group"),
    CASE(Resourcen, ResFedora, "Fedora"),
};

// The file-name texts keep their raw ^P; ErsetzeText fills in the program name when a name is
// built, as the translation test shows.
const TextCase GlobaleTexts[] = {
    CASE(GlobaleDaten, PrefDateiName, "^P (Pref.)"),   CASE(GlobaleDaten, SemaDateiName, "^P (Sema)"),
    CASE(GlobaleDaten, SemaDateiServer, "Zolvo.sem"),  CASE(GlobaleDaten, Arten, "Error;Function"),
    CASE(GlobaleDaten, DokuDatei, "User guide.pdf"),   CASE(GlobaleDaten, LeerEintrag, "_Leer_"),
    CASE(GlobaleDaten, KeinEintrag, "_Kein_Eintrag_"),
};

class SharedTexts : public FoundationTest {};

TEST_F(SharedTexts, DefaultsComeOutByteForByte)
{
    // The table must hold exactly 50 rows. Each is compared as UTF-8 bytes, so a \r line end or a
    // trailing blank that differs fails the case.
    ASSERT_EQ(std::size(ResourcenTexts), 50u);
    for (const TextCase& c : ResourcenTexts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.accessor().toUtf8(), QByteArray(c.utf8Default));
    }
    for (const TextCase& c : GlobaleTexts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.accessor().toUtf8(), QByteArray(c.utf8Default));
    }
}

TEST_F(SharedTexts, TranslationIsLookedUpOnEveryCallUnderTheModuleKey)
{
    // The default is checked before loading, so the later "Ja" proves the text is looked up on
    // each call and not cached.
    EXPECT_EQ(Resourcen::ResOK(), QStringLiteral("OK"));
    // Each entry is the module and name joined by a dot, a tab, then the text, one per line. The
    // StringUtils.ProgNameDownload entry replaces the program name that ^P yields.
    ASSERT_TRUE(testsupport::LadeUebersetzung(
        "Resourcen.ResOK\tJa\nGlobaleDaten.Arten\tFehler;Funktion\nStringUtils.ProgNameDownload\tZolvo\n"));
    EXPECT_EQ(Resourcen::ResOK(), QStringLiteral("Ja"));
    EXPECT_EQ(GlobaleDaten::Arten(), QStringLiteral("Fehler;Funktion"));
    // A translated program name renames the derived file names too.
    EXPECT_EQ(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName()), QStringLiteral("Zolvo (Pref.)"));
    fw::ClearTranslations();
    EXPECT_EQ(Resourcen::ResOK(), QStringLiteral("OK"));
}

TEST_F(SharedTexts, CategoryNameAndServerErrorAreBuiltFromTheTexts)
{
    // The category label keeps its trailing blank, so appending a number gives a readable name.
    EXPECT_EQ(Resourcen::ResKategorie() + QString::number(1), QStringLiteral("Categorie 1"));
    // The five-argument form fills ^1 to ^5 of the server error in order.
    const QString msg =
        StringUtils::ErsetzeText(Resourcen::ResFehlerDBServer(), QStringLiteral("zolvo"), QStringLiteral("db.local"),
                                 QStringLiteral("5432"), QStringLiteral("anna"), QStringLiteral("****"));
    EXPECT_EQ(msg, QStringLiteral("Error connecting Server\r\rIt is not possible to connect to the server:\r\r"
                                  "    DatabaseName: zolvo\r    Host: db.local\r    Port: 5432\r    UserName: anna\r"
                                  "    Password: ****"));
}

class Placeholders : public FoundationTest {};

TEST_F(Placeholders, ReplacementRules)
{
    using namespace StringUtils;
    const QString a = QStringLiteral("A"), b = QStringLiteral("B"), c = QStringLiteral("C");
    struct Case {
        const char* rule;
        QString got;
        QString want;
    };
    // Without arguments only ^P or ^p becomes the program name, and numbered marks stay. Arguments
    // are filled in order, so a mark inside an argument is filled when a later number names it (^1
    // to ^2 to B), while a lower one stays. ^P brought in by an argument is still replaced. A form
    // with n arguments leaves higher numbers, and an empty argument deletes its mark. With
    // arguments the text is first passed through the macintosh set (Ж becomes ?, ä stays), and the
    // argument is inserted afterwards unconverted.
    const Case cases[] = {
        {"program name, download", ErsetzeText(QStringLiteral("^P (Pref.)")), QStringLiteral("Mac-Zolvo (Pref.)")},
        {"lower-case p counts", ErsetzeText(QStringLiteral("^p and ^P")), QStringLiteral("Mac-Zolvo and Mac-Zolvo")},
        {"numbers stay without arguments", ErsetzeText(QStringLiteral("^1 ^P")), QStringLiteral("^1 Mac-Zolvo")},
        {"every occurrence", ErsetzeText(QStringLiteral("^1-^1"), a), QStringLiteral("A-A")},
        {"argument holding ^P", ErsetzeText(QStringLiteral("x ^1"), QStringLiteral("^P")),
         QStringLiteral("x Mac-Zolvo")},
        {"higher placeholder in a1 is filled", ErsetzeText(QStringLiteral("^1"), QStringLiteral("^2"), b),
         QStringLiteral("B")},
        {"lower placeholder in a2 stays", ErsetzeText(QStringLiteral("^2"), a, QStringLiteral("^1")),
         QStringLiteral("^1")},
        {"^3 stays in the two-argument form", ErsetzeText(QStringLiteral("^1^2^3"), a, b), QStringLiteral("AB^3")},
        {"three arguments", ErsetzeText(QStringLiteral("^3^2^1"), a, b, c), QStringLiteral("CBA")},
        {"five arguments", ErsetzeText(QStringLiteral("^1^2^3^4^5"), a, b, c, QStringLiteral("D"), QStringLiteral("E")),
         QStringLiteral("ABCDE")},
        {"empty argument removes", ErsetzeText(QStringLiteral("rm ^1"), QString()), QStringLiteral("rm ")},
        {"two-argument CUPS command",
         ErsetzeText(QStringLiteral("lpr -o media=^1 ^2"), QStringLiteral("A4"), QStringLiteral("/tmp/x.jpg")),
         QStringLiteral("lpr -o media=A4 /tmp/x.jpg")},
        {"text alone keeps its characters", ErsetzeText(QStringLiteral("Ж ^P")), QStringLiteral("Ж Mac-Zolvo")},
        {"arguments convert the text", ErsetzeText(QStringLiteral("Ж ä ^1"), QStringLiteral("Ж")),
         QStringLiteral("? ä Ж")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rule);
        EXPECT_EQ(k.got, k.want);
    }
}

TEST_F(Placeholders, TextEncodeGivesWhatTheMacRomanConvertersGiveForEveryCharacter)
{
    // Text the set holds comes back without a conversion: for every character
    // of the basic plane, alone and in a text that needs converting, the
    // result must be the converters' own.
    QStringEncoder encoder("macintosh");
    QStringDecoder decoder("macintosh");
    ASSERT_TRUE(encoder.isValid() && decoder.isValid());
    // umweg is the round trip, encoding to bytes and decoding back. State is reset first so one
    // call cannot affect the next.
    const auto umweg = [&](const QString& text) {
        encoder.resetState();
        decoder.resetState();
        const QByteArray bytes = encoder.encode(text);
        return QString(decoder.decode(bytes));
    };
    // Surrogate halves are skipped because none is a character alone. ASSERT stops at the first
    // mismatch and prints its code point in hex.
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString zeichen{QChar(char16_t(c))};
        ASSERT_EQ(StringUtils::TextEncode(zeichen), umweg(zeichen)) << "U+" << std::hex << unsigned(c);
    }
    // Mixed texts check that one foreign letter does not change how the rest is converted; the
    // last text also holds a character outside the basic plane.
    for (const QString& text : {QStringLiteral("Grüße, Jörg: «ça»"), QStringLiteral("Łódź ä"),
                                QStringLiteral("Ω \u2126 €"), QString::fromUtf8("smile 😀 ü")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(StringUtils::TextEncode(text), umweg(text));
    }
    EXPECT_EQ(StringUtils::TextEncode(QStringLiteral("Grüße")), QStringLiteral("Grüße"));
    EXPECT_EQ(StringUtils::TextEncode(QStringLiteral("Ж ä")), QStringLiteral("? ä"));
}

TEST_F(Placeholders, StoreEditionNameAndVersion)
{
    // The version is major.minor with an optional third part that starts with a digit from 1 to 9,
    // so .0 and leading zeros fail; the year must be four digits.
    EXPECT_EQ(StringUtils::GetProgName(), QStringLiteral("Mac-Zolvo"));
    const QString version = StringUtils::GetProgVersion();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+(\\.[1-9]\\d*)?$")).match(version).hasMatch())
        << version.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}$")).match(StringUtils::GetProgJahr()).hasMatch());
    // With StoreVersion set, ^P yields a different program name and GetProgJahr returns an empty
    // text.
    GlobaleDaten::StoreVersion = true;
    EXPECT_EQ(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName()), QStringLiteral("xZolvo (Pref.)"));
    EXPECT_EQ(StringUtils::GetProgJahr(), QString());
}

} // namespace
