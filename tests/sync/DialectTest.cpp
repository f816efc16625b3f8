// The dialect without a database: cutting commands, finding sections, the
// escaping of values, and the date and category codecs.
#include "SyncFixture.h"

#include "foundation/StringUtils.h"
#include "support/TimeZoneScope.h"
#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"

namespace {

using namespace Synchronisieren;

// The name runs from the second character to the first >, and the parameter from there to the end
// less the closing tag's length (name plus three), counted in characters. For example, after
// <GlobalReset> the text 1</GlobalResetX> is 16 characters; dropping 14 leaves 1<. With
// <AbgleichZeit>, ab</AbgleichZeit is 16 characters; dropping 15 leaves a.
TEST(TeileParamter, CutsByPositionOnly)
{
    struct Fall {
        const char* why;
        const char16_t* befehl;
        const char16_t* name;
        const char16_t* parameter;
    };
    const Fall faelle[] = {
        {"well formed", u"<SetErsteller>a<Spalte>b</SetErsteller>", u"SetErsteller", u"a<Spalte>b"},
        {"the parameter may hold > and tags", u"<X>a>b<Zeile>c</X>", u"X", u"a>b<Zeile>c"},
        {"closing tag of another name, same length", u"<GlobalReset>1</GlobalResetX", u"GlobalReset", u"1"},
        {"closing tag one longer leaves its first character", u"<GlobalReset>1</GlobalResetX>", u"GlobalReset", u"1<"},
        {"closing tag one shorter takes a character", u"<AbgleichZeit>ab</AbgleichZeit", u"AbgleichZeit", u"a"},
        {"the first character is not examined", u"xTesteVerbindung></TesteVerbindung>", u"TesteVerbindung", u""},
        {"a blank before < stays in the name", u" <TesteVerbindung></TesteVerbindung>", u"<TesteVerbindung", u""},
        {"no > at all", u"<TesteVerbindung", u"", u"<TesteVerbindun"},
        {"> first", u"><a>", u"", u"<"},
        {"empty name", u"<></>", u"", u""},
        {"parameter shorter than its closing tag", u"<SetProjekte>x", u"SetProjekte", u""},
        {"the empty text", u"", u"", u""},
        {"characters outside the basic plane count once", u"<X>\U0001F600\U0001F600</X>", u"X",
         u"\U0001F600\U0001F600"},
        {"a closing tag cut short never splits a character", u"<X>a\U0001F600</X", u"X", u"a"},
    };
    // Each case carries its reason, so a failure names the case.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.why);
        const QByteArray befehl = QString::fromUtf16(f.befehl).toUtf8();
        // Both outputs start as stale, so each case shows that they are overwritten, even with an
        // empty result.
        QByteArrayView name = "stale";
        QByteArrayView parameter = "stale";
        intern::TeileParamter(befehl, name, parameter);
        EXPECT_EQ(QString::fromUtf8(name), QString::fromUtf16(f.name));
        EXPECT_EQ(QString::fromUtf8(parameter), QString::fromUtf16(f.parameter));
    }
}

// The result tells whether the opening tag was found (beginnt) and whether a closing tag follows
// it (vollstaendig). inhalt is filled only when both hold, and it holds what lies between the
// first opening tag and the first closing tag after it.
TEST(GetTeilInhalt, FirstSectionOfTheNameInAnyCase)
{
    struct Fall {
        const char* why;
        const char* text;
        bool beginnt;
        bool vollstaendig;
        const char* inhalt;
    };
    const Fall faelle[] = {
        {"one section", "<GlobalReset><ProjekteTabelle>a<Zeile>b</ProjekteTabelle>", true, true, "a<Zeile>b"},
        {"the first of two", "<ProjekteTabelle>1</ProjekteTabelle><ProjekteTabelle>2</ProjekteTabelle>", true, true,
         "1"},
        {"tags in other letter case", "<projektetabelle>x</PROJEKTETABELLE>", true, true, "x"},
        {"the Kelvin sign in the tags, text beyond ASCII",
         "<Pro\u212Ate<Proje\u212AteTabelle>Gr\u00FC\u00DFe "
         "\U0001F600</PROJE\u212ATETABELLE>",
         true, true, "Gr\u00FC\u00DFe \U0001F600"},
        {"no opening tag", "<ErstellerTabelle>x</ErstellerTabelle>", false, false, ""},
        {"no closing tag", "<ProjekteTabelle>x", true, false, ""},
        {"closing tag before the opening one", "</ProjekteTabelle><ProjekteTabelle>x", true, false, ""},
        {"closing tag inside the opening one's place", "<ProjekteTabelle</ProjekteTabelle>>", false, false, ""},
        {"empty section", "<ProjekteTabelle></ProjekteTabelle>", true, true, ""},
        {"other tags and a lone <", "<P<Projekte><pROJEKTEtABELLE>a<b</Projekte</projektetabelle>", true, true,
         "a<b</Projekte"},
        {"closing tag cut off at the end", "<ProjekteTabelle>x</ProjekteTabell", true, false, ""},
    };
    // The same name is sought in every case; the other names in the texts must not be taken for
    // it.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.why);
        const intern::Abschnitt abschnitt = intern::GetTeilInhalt(f.text, "ProjekteTabelle");
        EXPECT_EQ(abschnitt.beginnt, f.beginnt);
        EXPECT_EQ(abschnitt.vollstaendig, f.vollstaendig);
        EXPECT_EQ(abschnitt.inhalt, f.inhalt);
    }
}

// The escaped value is appended after a prefix, which must survive; it is checked and then cut off
// by its seven characters.
QByteArray Maskiert(const char* wert, intern::Wertform form)
{
    QString text = QStringLiteral("before:");
    intern::Maskiere(text, QString::fromUtf8(wert), form);
    EXPECT_TRUE(text.startsWith(QStringLiteral("before:")));
    return text.sliced(7).toUtf8();
}

// A value goes out as it is, but for a "<" that begins a tag of the dialect
// and an "&" that begins a reference the column's reader decodes; every
// column reads it back as it was.
TEST(Werte, OnlyTheDialectsTagsAndReferencesGoOutAsReferences)
{
    struct Fall {
        const char* wert;
        const char* text;
        // Null means the key form equals the text form.
        const char* schluessel = nullptr; // where it differs from the text column
    };
    const Fall faelle[] = {
        {"plain text, \u00E4\u00DF \U0001F600\r\nline two", "plain text, \u00E4\u00DF \U0001F600\r\nline two"},
        {"</ProjekteTabelle>", "&#60;/ProjekteTabelle>"},
        {"x<ErstellerTabelle>y", "x&#60;ErstellerTabelle>y"},
        {"a<Zeile>b<spalte>c", "a&#60;Zeile>b&#60;spalte>c"},
        {"<GlobalReset></globalreset>", "&#60;GlobalReset>&#60;/globalreset>"},
        {"<zvx></ZVX>", "&#60;zvx>&#60;/ZVX>"},
        {"<SetProjekte></GETERSTELLER>", "&#60;SetProjekte>&#60;/GETERSTELLER>"},
        // The letters that a tag search takes for an s and a k.
        {"<\u017Fpalte> </Proje\u212AteTabelle>", "&#60;\u017Fpalte> &#60;/Proje\u212AteTabelle>"},
        {"&#38;", "&#38;#38;"},
        {"&#60;3 &#145; &#62; &#8730;", "&#38;#60;3 &#38;#145; &#38;#62; &#38;#8730;",
         "&#38;#60;3 &#145; &#62; &#8730;"},
        {"&#38;#60;", "&#38;#38;#60;"},
        // No tag and no reference begins here: as it is.
        {"&amp; & &x x& &#x3C; &#060; &#1234; &#60 &#", "&amp; & &x x& &#x3C; &#060; &#1234; &#60 &#"},
        {"< > <3 a<=b <\u00E4 << <br> <b>bold</b> List<String>",
         "< > <3 a<=b <\u00E4 << <br> <b>bold</b> List<String>"},
        {"<Zeilen> <Spalte <ZVX/> <Fehler> <SetProjekteOK> <Zeile >",
         "<Zeilen> <Spalte <ZVX/> <Fehler> <SetProjekteOK> <Zeile >"},
        {"]]>", "]]>"},
        {"", ""},
    };
    // Each value goes out in both forms and comes back through each form's reader. The text form
    // writes as &#38; every & that starts a reference the text reader would undo. The key form
    // escapes only &#60; and &#38;, the two references Demaskiere undoes; the others pass it
    // unchanged.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.wert);
        const QByteArray schluessel = f.schluessel ? f.schluessel : f.text;
        // A < is written &#60; only where it starts a tag of the dialect, in any letter case. Text
        // such as <Zeilen>, <Spalte without its > or <Zeile > goes out as it is.
        EXPECT_EQ(Maskiert(f.wert, intern::Wertform::Text), QByteArray(f.text));
        EXPECT_EQ(Maskiert(f.wert, intern::Wertform::Schluessel), schluessel);
        EXPECT_EQ(intern::DemaskiereText(f.text), QByteArray(f.wert));
        EXPECT_EQ(intern::Demaskiere(schluessel), QByteArray(f.wert));
    }
}

// What the peer sends reads as it always did: a text column as
// StringUtils::ConvertFromXML reads it, a key or category as it came, but
// for the two references the program writes.
TEST(Werte, WhatThePeerSendsReadsAsBefore)
{
    // For these samples the text reader gives what StringUtils::ConvertFromXMLUtf8 gives.
    for (const char* text : {"T&#60;i&#62;tle", "Tom &#38; Jerry &#60;3&#62;", "&#145;x&#146; &#228;&#223;&#8730;",
                             "a \u2260 b\u2026 \uFB01", "&#x41;&amp;&#65;&#60", "&#38;#38;", "&#38;", "plain"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(intern::DemaskiereText(text), StringUtils::ConvertFromXMLUtf8(text));
    }
    // The one difference: an "&" written as a reference no longer joins what
    // follows it into another.
    EXPECT_EQ(StringUtils::ConvertFromXMLUtf8("&#38;#60;"), "<");
    EXPECT_EQ(intern::DemaskiereText("&#38;#60; &#38;#228;"), "&#60; &#228;");

    // The key reader undoes only &#60; and &#38;; every other reference and every plain value
    // comes back byte for byte.
    const std::pair<const char*, const char*> schluessel[] = {
        {"11&#60;00", "11<00"},
        {"a&#38;b", "a&b"},
        {"&#62;&#228;&#145;\u2260&#x26;&amp;&#60", "&#62;&#228;&#145;\u2260&#x26;&amp;&#60"},
        {"3800000001", "3800000001"},
    };
    for (const auto& [text, wert] : schluessel)
        EXPECT_EQ(intern::Demaskiere(text), QByteArray(wert)) << text;
}

// A text read from a request is held where it stands: one with nothing to
// undo is not copied.
TEST(Werte, NothingToUndoIsNotCopied)
{
    // The value is a raw view of the bytes between the two 8-byte <Spalte> tags. Neither &amp; nor
    // <3 is undone by either reader, so a result pointing at the same bytes shows that nothing was
    // copied.
    const QByteArray request = "<Spalte>plain value &amp; <3<Spalte>";
    const QByteArray wert = QByteArray::fromRawData(request.constData() + 8, request.size() - 16);
    EXPECT_EQ(intern::DemaskiereText(wert).constData(), wert.constData());
    EXPECT_EQ(intern::Demaskiere(wert).constData(), wert.constData());
}

// A date and time in local time, with milliseconds for the cases that drop them.
QDateTime Lokal(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms));
}

// Date2SQLDate writes the wall clock to the second, always followed by +0000. Any date before
// 1716, and an invalid value, is written as the 1970 marker.
TEST(Datumstext, WritesTheLocalWallClockTime)
{
    const std::pair<QDateTime, const char*> faelle[] = {
        {Lokal(2024, 3, 5, 14, 7, 9), "2024-03-05 14:07:09 +0000"},
        {Lokal(2024, 3, 5, 14, 7, 9, 999), "2024-03-05 14:07:09 +0000"}, // the fraction is dropped
        {Lokal(1716, 1, 1), "1716-01-01 00:00:00 +0000"},
        {Lokal(1715, 1, 1), "1970-01-01 00:00:00 +0000"},
        {Lokal(1715, 12, 31, 23, 59, 59), "1970-01-01 00:00:00 +0000"},
        {Lokal(1001, 6, 1), "1970-01-01 00:00:00 +0000"},
        {QDateTime(), "1970-01-01 00:00:00 +0000"}, // NULL in the database
        {Lokal(9999, 12, 31, 23, 59, 59), "9999-12-31 23:59:59 +0000"},
        {Lokal(2024, 7, 1, 23, 30).toUTC(), "2024-07-01 21:30:00 +0000"}, // the value's own zone
    };
    for (const auto& [datum, text] : faelle) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Date2SQLDate(datum), QString::fromLatin1(text));
    }
}

// Berlin's zone makes 2024-03-31 02:00 to 03:00 a skipped hour. Fields are read from fixed
// character positions after trimming: year 0-3, month 5-6, day 8-9, hour 11-12, minute 14-15 and
// second 17-18. Each field takes the leading digits of its two places. For example, in 2024-3-05
// 14:07:09 the hour's places hold 4: and read as 4, and the minute's places hold 7: and read as 7.
// A missing time reads as midnight, and any 1970-01-01 date reads as 1715-01-01.
TEST(Datumstext, ReadsSixFieldsByPosition)
{
    testsupport::TimeZoneScope berlin("Europe/Berlin");
    const std::pair<const char*, QDateTime> faelle[] = {
        {"2024-02-29 23:59:59 +0000", Lokal(2024, 2, 29, 23, 59, 59)},
        {"  2024-03-05 14:07:09 +0000\n", Lokal(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05 14:07:09 +0200", Lokal(2024, 3, 5, 14, 7, 9)}, // the suffix is not read
        {"2024-03-05 14:07:09", Lokal(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05", Lokal(2024, 3, 5)},
        {"2000-02-29 00:00:00 +0000", Lokal(2000, 2, 29)},
        {"2024/03/05T14.07.09", Lokal(2024, 3, 5, 14, 7, 9)}, // separators are not examined
        {"2024-3-05 14:07:09", Lokal(2024, 3, 5, 4, 7, 9)},   // each field from its own positions
        {"1970-01-01 00:00:00 +0000", Lokal(1715, 1, 1)},
        {"1970-01-01 12:34:56 +0000", Lokal(1715, 1, 1)},
        {"1970-01-01xyz", Lokal(1715, 1, 1)},
        // A time the clocks skip reads as the moment they jump to.
        {"2024-03-31 02:30:00 +0000", Lokal(2024, 3, 31, 3, 0, 0)},
        {"2024-03-31 02:00:00 +0000", Lokal(2024, 3, 31, 3, 0, 0)},
        {"2024-03-31 03:00:01 +0000", Lokal(2024, 3, 31, 3, 0, 1)},
        {"2024-03-31 01:59:59 +0000", Lokal(2024, 3, 31, 1, 59, 59)},
        // White space beyond ASCII is trimmed too; fields count characters.
        {"\u3000\u00A02024-03-05 14:07:09 +0000\u2028", Lokal(2024, 3, 5, 14, 7, 9)},
        {"2024-03-05 14:0\u00FC:09", Lokal(2024, 3, 5, 14, 0, 9)},
        {"2024-03-05 14:07:\U0001D11E9", Lokal(2024, 3, 5, 14, 7, 0)},
        {"2024-03-05 14:07:09 and a tail that is not read", Lokal(2024, 3, 5, 14, 7, 9)},
    };
    for (const auto& [text, datum] : faelle) {
        SCOPED_TRACE(text);
        const QDateTime gelesen = intern::SQLDate2Date(text);
        // Every text here yields a valid date time.
        EXPECT_TRUE(gelesen.isValid());
        EXPECT_EQ(gelesen, datum) << gelesen.toString(Qt::ISODate).toStdString();
    }
}

// Each failure is a SyncFehler carrying the name of the first field out of range. An empty or
// blank text fails on its month.
TEST(Datumstext, RefusesWhatMakesNoDateTime)
{
    const std::pair<const char*, const char*> faelle[] = {
        {"", "Month out of range"},
        {"   ", "Month out of range"},
        {"2024-xx-05 10:00:00 +0000", "Month out of range"},
        {"2024-13-05 10:00:00 +0000", "Month out of range"},
        {"0000-01-05 10:00:00 +0000", "Year out of range"},
        {"1e99-01-05 10:00:00 +0000", "Year out of range"},
        {"2023-02-29 10:00:00 +0000", "Day out of range"},
        {"1900-02-29 10:00:00 +0000", "Day out of range"},
        {"2024-02-30 10:00:00 +0000", "Day out of range"},
        {"2024-04-31 10:00:00 +0000", "Day out of range"},
        {"2024-04-00 10:00:00 +0000", "Day out of range"},
        {"2024-04-30 24:00:00 +0000", "Hour out of range"},
        {"2024-04-30 -1:00:00 +0000", "Hour out of range"},
        {"2024-04-30 10:60:00 +0000", "Minute out of range"},
        {"2024-04-30 10:00:60 +0000", "Second out of range"},
        // The month is checked before the day: both wrong names the month.
        {"2024-00-00 25:61:61 +0000", "Month out of range"},
    };
    for (const auto& [text, meldung] : faelle) {
        SCOPED_TRACE(text);
        // A text that is accepted, or a SyncFehler with another message, fails the case; any other
        // exception leaves the test.
        try {
            intern::SQLDate2Date(text);
            ADD_FAILURE() << "accepted";
        } catch (const SyncFehler& e) {
            EXPECT_STREQ(e.what(), meldung);
        }
    }
}

// The dialect's tags are looked for in UTF-8 bytes, letter case ignored as
// QString ignores it (the long s is an s, the Kelvin sign a k): the byte
// where the tag begins and the bytes it spans there.
TEST(Marken, FoundInUtf8LetterCaseIgnored)
{
    struct Fall {
        const char* text;
        const char* marke;
        qsizetype pos;
        qsizetype laenge;
    };
    const Fall faelle[] = {
        {"a<Spalte>b", "<Spalte>", 1, 8},
        {"a<sPALTE>b", "<Spalte>", 1, 8},
        {"\u00FC<\u017Fpalte>b", "<Spalte>", 2, 9},
        {"<Spal\u017Fe><Spalte>", "<Spalte>", 9, 8},
        {"<<Zeile>", "<Zeile>", 1, 7},
        {"<Zeil<Zeile>", "<Zeile>", 5, 7},
        {"<Zeile", "<Zeile>", -1, 0},
        {"\u212A<ZEILE>", "<Zeile>", 3, 7},
        {"<Proje\u212Ate>x", "<Projekte>", 0, 12},
        {"<Proje\u212Ate", "<Projekte>", -1, 0},
        {"\U0001D11E</zvx>", "</ZVX>", 4, 6},
        {"<Zeile\x1E", "<Zeile>", -1, 0},
        {"", "<ZVX>", -1, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        const intern::Fund fund = intern::FindeMarke(f.text, f.marke);
        EXPECT_EQ(fund.pos, f.pos);
        EXPECT_EQ(fund.laenge, f.laenge);
        // The same tag found in the text stands at the same character.
        const QString text = QString::fromUtf8(f.text);
        // The character index from QString's own case-insensitive search becomes a byte offset
        // through the UTF-8 of the text before it.
        const qsizetype zeichen = text.indexOf(QLatin1String(f.marke), 0, Qt::CaseInsensitive);
        EXPECT_EQ(zeichen < 0 ? -1 : text.left(zeichen).toUtf8().size(), f.pos);
        // And the comparison in the characters finds it there, in as many.
        if (zeichen >= 0) {
            // MarkeBei gives the number of characters it matched at that character, which is the
            // tag's length.
            EXPECT_EQ(intern::MarkeBei(QStringView(text), zeichen, f.marke), qstrlen(f.marke));
        }
    }
}

// Each value writes as 25 characters and reads back to the same date and to the second. This holds
// for 2024-10-27 02:30, an hour Berlin passes twice, and for the 1715 no-date value, which goes
// out as 1970 and back. Writing what was read gives the same text again.
TEST(Datumstext, RoundTripKeepsTheWallClockSecond)
{
    testsupport::TimeZoneScope berlin("Europe/Berlin");
    for (const QDateTime& datum : {Lokal(2024, 10, 27, 2, 30), Lokal(2024, 3, 31, 1, 59, 59), Lokal(1716, 1, 1),
                                   Lokal(2024, 6, 1, 12, 0, 0, 500), Lokal(1715, 1, 1)}) {
        SCOPED_TRACE(datum.toString(Qt::ISODateWithMs).toStdString());
        const QString text = Date2SQLDate(datum);
        EXPECT_EQ(text.size(), 25);
        const QDateTime gelesen = intern::SQLDate2Date(text.toUtf8());
        EXPECT_EQ(gelesen.date(), datum.date());
        EXPECT_EQ(gelesen.time(), QTime(datum.time().hour(), datum.time().minute(), datum.time().second()));
        EXPECT_EQ(Date2SQLDate(gelesen), text);
    }
}

TEST(Kategoriewert, UndefinedStandsForTheEmptyLevel)
{
    // A null category writes the -undefined- marker; any other value goes out as it is, a blank
    // included.
    EXPECT_EQ(Kategorie2SQLKategorie(QString()), QStringLiteral("-undefined-"));
    EXPECT_EQ(Kategorie2SQLKategorie(QStringLiteral("11000")), QStringLiteral("11000"));
    EXPECT_EQ(Kategorie2SQLKategorie(QStringLiteral(" ")), QStringLiteral(" "));
    // The marker reads as empty in any letter case. A value that only contains the marker, or
    // differs from it by a blank, comes back unchanged.
    for (const char* marker : {"-undefined-", "-UNDEFINED-", "-Undefined-"})
        EXPECT_EQ(SQLKategorie2Kategorie(QString::fromLatin1(marker)), QString()) << marker;
    for (const char* wert : {"11000", "", "undefined", "-undefined- ", "x-undefined-"})
        EXPECT_EQ(SQLKategorie2Kategorie(QString::fromLatin1(wert)), QString::fromLatin1(wert)) << wert;
}

} // namespace
