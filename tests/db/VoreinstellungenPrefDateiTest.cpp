#include "db/PrefDatei.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

TEST(PrefDateiCodec, LocalDatabaseFileIsThirtyOneBytes)
{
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
    const QByteArray expected = Hex("40A00000") + Hex("00") + Hex("05") + "zolvo" + Hex("0B") + "db.\xc3\xb6rtlich" +
                                Hex("45A9C000") + Hex("04") + "anna" + Hex("08") + "s3cr\xe2\x82\xact";
    EXPECT_EQ(PrefDatei::Kodiere(inhalt), expected);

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
    const Case cases[] = {
        {"40400000", 3},  {"40A00000", 5},    {"40866666", 4},          {"C0866666", -4},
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
        const bool vorhanden[] = {g.typ.has_value(),  g.pfad.has_value(), g.name.has_value(),
                                  g.host.has_value(), g.port.has_value(), g.userName.has_value(),
                                  g.password.has_value()};
        const int enden[] = {4, 7, 12, 17, 21, 26, 29};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(vorhanden[i], n >= enden[i]) << "field " << i;
        if (g.name) {
            EXPECT_EQ(*g.name, QStringLiteral("name"));
        }
    }
}

TEST(PrefDateiCodec, LengthByteBeyondTheEndIsNotReadPast)
{
    // Type, then a path announcing 200 bytes of which 3 are there.
    const PrefDatei::Gelesen g = PrefDatei::Dekodiere(Hex("40400000") + Hex("C8") + "abc");
    EXPECT_EQ(g.typ, 3);
    EXPECT_FALSE(g.pfad);
    EXPECT_FALSE(g.password);
}

TEST(PrefDateiCodec, TextLongerThanItsLengthByteIsRefused)
{
    struct Case {
        const char* name;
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
        PrefDatei::Feld zuLang = PrefDatei::Feld::Pfad;
        EXPECT_FALSE(PrefDatei::Kodiere(inhalt, &zuLang).isEmpty()); // 255 bytes still fit
        EXPECT_EQ(zuLang, PrefDatei::Feld::Keines);
        // 128 two-byte characters: 256 bytes, though only 128 characters.
        inhalt.*c.feld = QString(128, QChar(0x00E4));
        EXPECT_TRUE(PrefDatei::Kodiere(inhalt, &zuLang).isEmpty());
        EXPECT_EQ(zuLang, c.erwartet);
    }
}

} // namespace
