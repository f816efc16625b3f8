// The two rules of the status dates without a window or a database: the
// editor's cascade of texts and the main list's stage rule.

#include "FoundationFixture.h"

#include "foundation/StatusDaten.h"

namespace {

class StatusDatenRegeln : public FoundationTest {};

using Texte = std::array<QString, StatusDaten::Anzahl>;

// Builds the four texts in the order Implementiert, Dokumentiert, Getestet, Freigegeben.
Texte T(const char* implementiert, const char* dokumentiert, const char* getestet, const char* freigegeben)
{
    return {QString::fromUtf8(implementiert), QString::fromUtf8(dokumentiert), QString::fromUtf8(getestet),
            QString::fromUtf8(freigegeben)};
}

TEST_F(StatusDatenRegeln, TheCascadeFillsEmptyEarlierTextsFromTheNextLaterOne)
{
    struct Case {
        const char* rule;
        int feld; // the field left: 0 Implementiert .. 3 Freigegeben
        Texte vorher;
        Texte nachher;
    };
    // Kaskade fills only the fields before the one just left, walking towards field 0. Each empty
    // field takes the text of the nearest later field, and a field holding any text stops the
    // copying and passes on its own text. Dates are never parsed, so a blank, a refused input or
    // an out-of-order date counts as text. Example: leaving field 3 with "", "02.02.2024", "",
    // "03.03.2024" gives 02.02, 02.02, 03.03, 03.03.
    const Case cases[] = {
        {"a released date alone runs down into all three", 3, T("", "", "", "05.05.2024"),
         T("05.05.2024", "05.05.2024", "05.05.2024", "05.05.2024")},
        {"it stops at the first field that holds text", 3, T("01.01.2024", "", "", "05.05.2024"),
         T("01.01.2024", "05.05.2024", "05.05.2024", "05.05.2024")},
        {"a field in between keeps its date and passes it on", 3, T("", "02.02.2024", "", "03.03.2024"),
         T("02.02.2024", "02.02.2024", "03.03.2024", "03.03.2024")},
        {"dates are not compared: an earlier later date stays", 3, T("", "", "09.09.2024", "01.01.2020"),
         T("09.09.2024", "09.09.2024", "09.09.2024", "01.01.2020")},
        {"refused input and blanks are copied and kept as text", 2, T("", "", "abc", ""), T("abc", "abc", "abc", "")},
        {"a blank is text: it stops the date and runs down itself", 3, T("", " ", "", "05.05.2024"),
         T(" ", " ", "05.05.2024", "05.05.2024")},
        {"leaving Getestet leaves Freigegeben alone", 2, T("", "", "", "05.05.2024"), T("", "", "", "05.05.2024")},
        {"leaving Dokumentiert fills Implementiert only", 1, T("", "02.02.2024", "", "05.05.2024"),
         T("02.02.2024", "02.02.2024", "", "05.05.2024")},
        {"leaving Implementiert changes nothing", 0, T("", "02.02.2024", "", ""), T("", "02.02.2024", "", "")},
        {"all empty stay empty", 3, T("", "", "", ""), T("", "", "", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        // Kaskade changes the array in place, so each case works on its own copy of the starting
        // texts.
        Texte texte = c.vorher;
        StatusDaten::Kaskade(texte, c.feld);
        EXPECT_EQ(texte, c.nachher);
    }
}

TEST_F(StatusDatenRegeln, ADateCountsAsSetFromTheYearAfterTheNoDateValue)
{
    // Gesetzt is false for an invalid QDateTime and for any moment up to the end of 1715, earlier
    // years included. It is true from the first instant of 1716 on.
    const std::pair<QDateTime, bool> cases[] = {
        {QDateTime(), false},
        {QDateTime(QDate(1715, 1, 1), QTime(0, 0)), false},
        {QDateTime(QDate(1715, 12, 31), QTime(23, 59, 59)), false},
        {QDateTime(QDate(1600, 5, 5), QTime(0, 0)), false},
        {QDateTime(QDate(1716, 1, 1), QTime(0, 0)), true},
        {QDateTime(QDate(2024, 6, 15), QTime(10, 30)), true},
    };
    for (const auto& [datum, gesetzt] : cases) {
        SCOPED_TRACE(datum.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(StatusDaten::Gesetzt(datum), gesetzt);
    }
}

TEST_F(StatusDatenRegeln, AStageSetsTheDatesUpToItKeepsThoseSetAndClearsTheLaterOnes)
{
    using S = StatusDaten::Schritt;
    // leer mixes the stored no-date value with an invalid QDateTime to show that ZurStufe treats
    // both as unset.
    const QDateTime keins(QDate(1715, 1, 1), QTime(0, 0));
    const QDateTime frueher(QDate(2023, 6, 1), QTime(0, 0));
    const std::array<QDateTime, 4> leer{keins, QDateTime(), keins, keins};
    const std::array<QDateTime, 4> alle{frueher, frueher, frueher, frueher};
    const std::array<QDateTime, 4> nurImplementiert{frueher, keins, keins, keins};
    struct Case {
        const char* rule;
        int stufe;
        std::array<QDateTime, 4> daten;
        std::array<S, 4> schritte;
    };
    // ZurStufe gives one step per date. Stage 0 clears all four, and stages outside 0 to 4 leave
    // all four. A stage n from 1 to 4 keeps each of the first n dates that is already set, sets
    // the others to now and clears the rest. Example: stage 3 with only Implementiert set gives
    // Bleibt, Jetzt, Jetzt, KeinDatum.
    const Case cases[] = {
        {"created clears all four, set or not", 0, alle, {S::KeinDatum, S::KeinDatum, S::KeinDatum, S::KeinDatum}},
        {"implemented on nothing set", 1, leer, {S::Jetzt, S::KeinDatum, S::KeinDatum, S::KeinDatum}},
        {"documented on nothing set: a missing value counts as unset",
         2,
         leer,
         {S::Jetzt, S::Jetzt, S::KeinDatum, S::KeinDatum}},
        {"tested keeps what is set", 3, nurImplementiert, {S::Bleibt, S::Jetzt, S::Jetzt, S::KeinDatum}},
        {"released keeps an old implemented date", 4, nurImplementiert, {S::Bleibt, S::Jetzt, S::Jetzt, S::Jetzt}},
        {"released twice changes no date", 4, alle, {S::Bleibt, S::Bleibt, S::Bleibt, S::Bleibt}},
        {"implemented moves a released entry back", 1, alle, {S::Bleibt, S::KeinDatum, S::KeinDatum, S::KeinDatum}},
        {"no menu row chosen leaves all four", -1, alle, {S::Bleibt, S::Bleibt, S::Bleibt, S::Bleibt}},
        {"a stage past released leaves all four", 5, leer, {S::Bleibt, S::Bleibt, S::Bleibt, S::Bleibt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(StatusDaten::ZurStufe(c.stufe, c.daten), c.schritte);
    }
}

} // namespace
