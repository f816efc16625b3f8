// The main list: which entries it shows and how, its word filter, its order,
// its row colours, and the update state of the filter bar and the buttons.

#include "ProjekteFixture.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Transaction.h"
#include "support/KeinSortierPlatz.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"
#include "support/Werkzeuge.h"
#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"

#include <QImage>
#include <QPainter>

#include <functional>

namespace projektetest {
namespace {

// A way that something asks for a fill of the list, by its name.
struct Weg {
    const char* name;
    std::function<void()> fuelle;
};

class ProjekteListe : public ProjekteTest {
protected:
    void SetUp() override
    {
        ProjekteTest::SetUp();
        // The entries of each test are its own.
        Db().SQLExecute(QStringLiteral("delete from Kategorien"));
        Db().SQLExecute(QStringLiteral("delete from Ersteller"));
        Programm().VorEin().SetDatumFormat(0);
    }

    void Baue() { Fenster().Aktualisiere(); }
};

TEST_P(ProjekteListe, TitleHeadingsAndCellsOfAnEntry)
{
    Ersteller(QStringLiteral("c1"), QStringLiteral("Ada"));
    Kategorie(QStringLiteral("100"), QStringLiteral("Top"), 1, QStringLiteral("Printing"));
    Kategorie(QStringLiteral("110"), QStringLiteral("100"), 2, QStringLiteral("Preview"));
    Neu({.id = QStringLiteral("e1"),
         .art = 2,
         .ersteller = QStringLiteral("c1"),
         .erstellt = Am(2021, 3, 4),
         .kategorien = {QStringLiteral("100"), QStringLiteral("110"), QStringLiteral("999")},
         .implementiert = Am(2021, 3, 5),
         .titel = QStringLiteral("The title"),
         .text = QStringLiteral("Plain text")});
    Programm().VorEin().SetKategorienName(2, QStringLiteral("Area"));
    Projekte& fenster = Fenster();
    Programm().LeereLog();
    Baue();
    EXPECT_EQ(fenster.windowTitle(), QStringLiteral("Projects"));
    const QStringList ueberschriften{"Categorie 1", "Area",     "Categorie 3", "Categorie 4", "Categorie 5",
                                     "Type",        "Creator",  "Created",     "Implemented", "Documented",
                                     "Tested",      "Released", "Title",       "Text"};
    for (int c = 0; c < 14; ++c)
        EXPECT_EQ(fenster.Hauptliste()->Heading(c), ueberschriften.at(c));
    ASSERT_EQ(fenster.GetListAnzahl(), 1);
    QStringList zellen;
    for (int c = 0; c <= 14; ++c)
        zellen << fenster.Hauptliste()->Cell(0, c);
    EXPECT_EQ(zellen, (QStringList{"Printing", "Preview", "", "", "", "Function", "Ada", "04.03.2021", "05.03.2021", "",
                                   "", "", "The title", "Plain text", "e1"}));
    EXPECT_EQ(fenster.GetID(0), QStringLiteral("e1"));
    EXPECT_EQ(Programm().LogLines().filter(QStringLiteral("Projekte")).size(), 2);
}

// "Open" and "Done" of each status date, with an entry whose date is NULL
// counted as not set and shown empty.
TEST_P(ProjekteListe, StatusFiltersCountANullDateAsOpen)
{
    const char* spalten[] = {"Implementiert", "Dokumentiert", "Getestet", "Freigegeben"};
    for (int status = 0; status < 4; ++status) {
        SCOPED_TRACE(spalten[status]);
        Db().SQLExecute(QStringLiteral("delete from Projekte"));
        Eintrag gesetzt{.id = QStringLiteral("gesetzt"), .erstellt = Am(2020, 1, 1)};
        Eintrag offen{.id = QStringLiteral("offen"), .erstellt = Am(2020, 1, 2)};
        Eintrag leer{.id = QStringLiteral("null"), .erstellt = Am(2020, 1, 3)};
        std::optional<QDateTime>* felder[3][4] = {
            {&gesetzt.implementiert, &gesetzt.dokumentiert, &gesetzt.getestet, &gesetzt.freigegeben},
            {&offen.implementiert, &offen.dokumentiert, &offen.getestet, &offen.freigegeben},
            {&leer.implementiert, &leer.dokumentiert, &leer.getestet, &leer.freigegeben}};
        *felder[0][status] = Am(2021, 6, 1);
        *felder[2][status] = std::nullopt;
        Neu(gesetzt);
        Neu(offen);
        Neu(leer);
        fw::PopupMenu* popups[] = {Fenster().Implementiert(), Fenster().Dokumentiert(), Fenster().Getestet(),
                                   Fenster().Freigegeben()};
        for (fw::PopupMenu* p : popups)
            p->SetListIndex(0);
        popups[status]->SetListIndex(1);
        Baue();
        EXPECT_EQ(Ids(), (QStringList{"offen", "null"}));
        EXPECT_EQ(Spalte(8 + status), (QStringList{"", ""}));
        popups[status]->SetListIndex(2);
        Baue();
        EXPECT_EQ(Ids(), QStringList{"gesetzt"});
        EXPECT_EQ(Spalte(8 + status), QStringList{"01.06.2021"});
        popups[status]->SetListIndex(0);
    }
}

TEST_P(ProjekteListe, TypeFilterAndTheOrderByCreation)
{
    for (int art = 0; art <= 3; ++art)
        Neu({.id = QStringLiteral("art%1").arg(art), .art = art, .erstellt = Am(2020, 1, 10 - art)});
    Baue();
    EXPECT_EQ(Ids(), (QStringList{"art3", "art2", "art1", "art0"}));
    EXPECT_EQ(Spalte(5), (QStringList{"", "Function", "Error", ""}));
    Fenster().Art()->SetListIndex(2);
    Baue();
    EXPECT_EQ(Ids(), QStringList{"art2"});
    Fenster().Art()->SetListIndex(1);
    Baue();
    EXPECT_EQ(Ids(), QStringList{"art1"});
}

TEST_P(ProjekteListe, WordFilter)
{
    Kategorie(QStringLiteral("7"), QStringLiteral("Top"), 1, QStringLiteral("Printer"));
    Neu({.id = QStringLiteral("titel"), .erstellt = Am(2021, 3, 1), .titel = QStringLiteral("Print preview")});
    Neu({.id = QStringLiteral("neu"), .erstellt = Am(2021, 4, 2), .titel = QStringLiteral("new print previews")});
    Neu({.id = QStringLiteral("zwei"), .erstellt = Am(2021, 5, 3), .titel = QStringLiteral("print  preview")});
    Neu({.id = QStringLiteral("um"), .erstellt = Am(2021, 6, 4), .titel = QStringLiteral("preview print")});
    Neu({.id = QStringLiteral("crash"),
         .art = 2,
         .erstellt = Am(2022, 7, 5),
         .titel = QStringLiteral("Crash"),
         .text = QStringLiteral("an error")});
    Neu({.id = QStringLiteral("beide"),
         .erstellt = Am(2022, 8, 6),
         .kategorien = {QStringLiteral("7")},
         .titel = QStringLiteral("crash at start")});
    struct Fall {
        const char* filter;
        int art;
        QStringList ids;
    };
    const Fall faelle[] = {
        {"", 0, {"titel", "neu", "zwei", "um", "crash", "beide"}},
        {"print preview", 2, {"titel", "neu"}},
        {"crash printer", 0, {"crash", "beide"}},
        {"crash  printer", 1, {"beide"}},
        {"   ", 0, {}},
        {"   ", 1, {"titel", "neu", "zwei", "um", "crash", "beide"}},
        {"ERROR", 0, {"titel", "neu", "zwei", "um", "crash", "beide"}},
        {"error", 2, {"titel", "neu", "zwei", "um", "crash", "beide"}},
        {"an ERROR", 2, {"crash"}},
        {".03.", 0, {"titel"}},
        {"2022", 1, {"crash", "beide"}},
        {"print", 7, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.filter);
        Fenster().Filter()->setText(QString::fromUtf8(f.filter));
        Fenster().FilterArt()->SetListIndex(f.art);
        Baue();
        EXPECT_EQ(Ids(), f.ids);
    }
}

// The type's name "Error" is a displayed text: every entry of type 1 holds
// it. Values from another installation select only their own rows.
TEST_P(ProjekteListe, ValuesWithQuotesSelectOnlyTheirOwnRows)
{
    const QString boese = QStringLiteral("x') or ('1'='1");
    Ersteller(boese, QStringLiteral("Quoted"));
    Kategorie(boese, QStringLiteral("Top"), 1, QStringLiteral("Quoted category"));
    Neu({.id = QStringLiteral("eigen"), .ersteller = boese, .kategorien = {boese}});
    Neu({.id = QStringLiteral("fremd"), .ersteller = QStringLiteral("c2"), .kategorien = {QStringLiteral("1")}});
    Schliesse();
    Projekte& fenster = Fenster();
    fenster.Ersteller()->SetListIndex(1);
    ASSERT_EQ(fenster.Ersteller()->List(1), QStringLiteral("Quoted"));
    Baue();
    EXPECT_EQ(Ids(), QStringList{"eigen"});
    EXPECT_EQ(Spalte(6), QStringList{"Quoted"});
    fenster.Ersteller()->SetListIndex(0);
    fenster.Kategorie(1)->SetListIndex(1);
    Baue();
    EXPECT_EQ(Ids(), QStringList{"eigen"});
    EXPECT_EQ(Spalte(0), QStringList{"Quoted category"});
}

TEST_P(ProjekteListe, SortRulesAndTheOrderAfterAnUpdate)
{
    const QString lang = QStringLiteral("1234567890123456789012345");
    const std::pair<QString, QDateTime> zeilen[] = {
        {QStringLiteral("9"), Am(2040, 1, 1)},    {QStringLiteral("10"), Am(1950, 1, 1)},
        {QStringLiteral("100"), Am(1969, 6, 15)}, {QString(), KeinDatum()},
        {QStringLiteral("-5"), Am(1970, 1, 2)},   {lang, Am(2001, 1, 1)},
    };
    int n = 0;
    for (const auto& [kategorie, datum] : zeilen) {
        if (!kategorie.isEmpty())
            Kategorie(kategorie, QStringLiteral("Top"), 1, kategorie);
        Neu({.id = QStringLiteral("r%1").arg(n),
             .erstellt = Am(2020, 1, 1 + n),
             .kategorien = {kategorie},
             .implementiert = datum});
        ++n;
    }
    Baue();
    fw::ListBox* liste = Fenster().Hauptliste();
    struct Fall {
        int spalte;
        int richtung;
        QStringList zellen;
    };
    const Fall faelle[] = {
        {0, 1, {"-5", "", "9", "10", "100", lang}},
        {0, -1, {lang, "100", "10", "9", "", "-5"}},
        {8, 1, {"01.01.1950", "15.06.1969", "", "02.01.1970", "01.01.2040"}},
        {8, -1, {"01.01.2040", "02.01.1970", "", "15.06.1969", "01.01.1950"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.spalte * f.richtung);
        liste->SetColumnSortDirection(f.richtung);
        liste->SetSortedColumn(f.spalte);
        QStringList zellen = Spalte(f.spalte);
        if (f.spalte == 8)
            zellen.removeAll(QStringLiteral("01.01.2001"));
        EXPECT_EQ(zellen, f.zellen);
        const QStringList ids = Ids();
        Fenster().Aktualisieren()->setEnabled(true);
        Fenster().Aktualisieren()->click();
        EXPECT_EQ(Ids(), ids) << "the same order after an update";
    }
}

// The server's session ended (a restart): the next Update rebuilds the list
// in the same run, on a new session, with what another installation stored
// meanwhile.
TEST_P(ProjekteListe, AfterTheServersSessionEndedTheUpdateRebuildsTheList)
{
    if (!IstServer())
        GTEST_SKIP() << "a session that ends is a server's";
    Neu({.id = QStringLiteral("a"), .titel = QStringLiteral("vorher")});
    Baue();
    ASSERT_EQ(Spalte(12), QStringList{QStringLiteral("vorher")});
    testsupport::BeendeSitzung(Db());
    Programm().ZweiteVerbindung()->SQLExecute(QStringLiteral("update Projekte set Titel = 'nachher' where ID = 'a'"));
    Fenster().Aktualisieren()->setEnabled(true);
    Fenster().Aktualisieren()->click();
    EXPECT_EQ(Seam().messages, QStringList());
    EXPECT_EQ(Spalte(12), QStringList{QStringLiteral("nachher")});
}

// The server goes away while the list fills, on each way a fill runs: the
// list says that it is not current (the hint, Update, the wheel stopped),
// whatever step of the fill broke off, and the error goes on to whoever
// asked for the fill. The rows and the category popup keep what they
// showed, the popup its choice, but for the rows of the database before a
// change of the database, which are not the new one's to show: Update with
// the server back makes the list current under the filter chosen.
TEST_P(ProjekteListe, AFillThatBreaksOffSaysTheListIsNotCurrentOnEveryPath)
{
    if (!IstServer())
        GTEST_SKIP() << "a server that goes away is a server's";
    Kategorie(QStringLiteral("100"), QStringLiteral("Top"), 1, QStringLiteral("Printing"));
    Neu({.id = QStringLiteral("a"), .kategorien = {QStringLiteral("100")}});
    Neu({.id = QStringLiteral("b")});
    struct Fall {
        const char* name;
        std::function<void()> fuelle;
        QStringList ids; // the rows shown afterwards
    };
    const Fall faelle[] = {
        {"entries changed", [] { Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege); }, {"a"}},
        {"incoming changes, the categories or the preferences",
         [] { Aktualisierung::Melde(Aktualisierung::Anlass::Hauptliste); },
         {"a"}},
        {"another database, its settings read afresh",
         [this] {
             Programm().VorEin().ResetPuffer();
             Aktualisierung::Melde(Aktualisierung::Anlass::Datenbank);
         },
         {}},
    };
    Projekte& fenster = Fenster();
    fw::PopupMenu* kategorie = fenster.Kategorie(1);
    kategorie->SetListIndex(1);
    const auto zustand = [&] {
        return std::make_tuple(fenster.Hinweis()->isVisible(), fenster.Aktualisieren()->isEnabled(),
                               fenster.InArbeit()->isVisible());
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        testsupport::ProgrammUeberRelais relais;
        Baue();
        relais.Relais().Sperre(true);
        relais.Relais().Trenne();
        EXPECT_THROW(f.fuelle(), fw::DatabaseError);
        EXPECT_EQ(zustand(), std::make_tuple(true, true, false));
        EXPECT_EQ(Ids(), f.ids);
        EXPECT_EQ(std::make_pair(kategorie->ListCount(), kategorie->ListIndex()), std::make_pair(2, 1));

        relais.Relais().Sperre(false);
        fenster.Aktualisieren()->click();
        EXPECT_EQ(Ids(), QStringList{"a"});
        EXPECT_EQ(zustand(), std::make_tuple(false, false, false));
    }
}

// A fill that breaks off, whatever asked for it, leaves the list showing the
// rows it showed: the same entries in the same order, sorted by the same
// column, the same of them selected. On either engine the list's sort finds
// no room; on a server the path also goes as the list is read, after the
// work and the reads that came before it in the same fill. Update once the
// database answers again shows the entries as stored.
TEST_P(ProjekteListe, AFillThatBreaksOffKeepsTheRowsItShowed)
{
    testsupport::SchreibeLangeEintraege(Db(), 1000);
    Projekte& fenster = Fenster();
    fw::ListBox* liste = fenster.Hauptliste();
    testsupport::UnbehandelteFehler fehler;
    const Weg wege[] = {
        {"Update",
         [&] {
             fenster.Aktualisieren()->setEnabled(true);
             testsupport::ImProgramm([&] { fenster.Aktualisieren()->click(); });
             EXPECT_EQ(fehler.meldungen.size(), 1);
         }},
        {"an entry stored",
         [] { EXPECT_THROW(Aktualisierung::Melde(Aktualisierung::Anlass::Eintraege), fw::DatabaseError); }},
        {"the phone's SetAktualisieren",
         [] {
             EXPECT_EQ(Synchronisieren::intern::Synchronisiere("<SetAktualisieren></SetAktualisieren>"),
                       QLatin1String(Synchronisieren::Fehler));
         }},
    };
    struct Bruch {
        const char* name;
        bool server; // a server's alone
        std::function<void(const std::function<void()>& fuelle)> mit;
    };
    const Bruch brueche[] = {
        {"no room for the list's sort", false,
         [](const std::function<void()>& fuelle) {
             testsupport::KeinSortierPlatz voll;
             fuelle();
         }},
        {"the server path gone as the list is read", true,
         [](const std::function<void()>& fuelle) {
             testsupport::ProgrammUeberRelais relais;
             relais.Relais().HalbOffenVor("Titel, Textfeld");
             relais.Relais().Sperre(true);
             fuelle();
             EXPECT_EQ(relais.Relais().HalbOffen(), 1);
         }},
    };
    const auto zustand = [&] {
        return std::make_tuple(fenster.Hinweis()->isVisible(), fenster.Aktualisieren()->isEnabled(),
                               fenster.InArbeit()->isVisible());
    };
    Baue();
    liste->SetColumnSortDirection(-1);
    liste->SetSortedColumn(12);
    const QStringList ids = Ids();
    ASSERT_EQ(ids.size(), 1000);
    for (const Bruch& b : brueche) {
        if (b.server && !IstServer())
            continue;
        for (const Weg& w : wege) {
            SCOPED_TRACE(std::string(b.name) + ", " + w.name);
            fehler.meldungen.clear();
            liste->SetListIndex(3);
            liste->SetSelected(5, true);
            const QStringList gewaehlt = Gewaehlte();
            ASSERT_EQ(gewaehlt.size(), 2);
            b.mit(w.fuelle);
            EXPECT_EQ(Ids(), ids);
            EXPECT_EQ(Gewaehlte(), gewaehlt);
            EXPECT_EQ(liste->SortedColumn(), 12);
            EXPECT_EQ(liste->ColumnSortDirection(), -1);
            EXPECT_EQ(zustand(), std::make_tuple(true, true, false));

            fenster.Aktualisieren()->click();
            EXPECT_EQ(Ids(), ids);
            EXPECT_EQ(zustand(), std::make_tuple(false, false, false));
        }
    }
}

// Where nothing moved, the first selected row is selected again, alone;
// after a change of the database, whose entries are others, the row at the
// same place; none where the list is shorter now.
TEST_P(ProjekteListe, OfSeveralSelectedTheFirstIsSelectedAgainAndAnotherDatabasesRowByItsPlace)
{
    for (int i = 0; i < 8; ++i)
        Neu({.id = QStringLiteral("e%1").arg(i), .erstellt = Am(2020, 1, 1 + i)});
    Baue();
    fw::ListBox* liste = Fenster().Hauptliste();
    liste->SetSelected(2, true);
    liste->SetSelected(7, true);
    Baue();
    EXPECT_EQ(liste->SelCount(), 1);
    EXPECT_EQ(liste->ListIndex(), 2);
    liste->SetListIndex(4);
    Aktualisierung::Melde(Aktualisierung::Anlass::Datenbank);
    EXPECT_EQ(liste->ListIndex(), 4) << "also after a change of the database";

    liste->SetListIndex(5);
    Db().SQLExecute(QStringLiteral("delete from Projekte where Erstellt > ?"), {Am(2020, 1, 3, 23)});
    Baue();
    EXPECT_EQ(liste->ListCount(), 3);
    EXPECT_EQ(liste->ListIndex(), -1);
    for (QWidget* knopf : std::initializer_list<QWidget*>{Fenster().Aendern(), Fenster().Loeschen(),
                                                          Fenster().Kopieren(), Fenster().DatumSetzen()})
        EXPECT_FALSE(knopf->isEnabled()) << knopf->objectName().toStdString();
}

// After Update or an incoming sync the entry that was selected (the first of
// several) is selected again wherever it now stands: another installation
// deleted or inserted an entry above it, the list is sorted, a word filter
// hides the rows above. Where it is shown no more, the row at its place is.
// Delete, answered OK, then deletes the entry selected and no other.
TEST_P(ProjekteListe, TheSelectedEntryIsSelectedAgainWhereverItNowStands)
{
    Projekte& fenster = Fenster();
    fw::ListBox* liste = fenster.Hauptliste();
    const std::unique_ptr<fw::Connection> andere = Programm().ZweiteVerbindung();
    const auto loesche = [&andere](const char* id) {
        andere->SQLExecute(QStringLiteral("delete from Projekte where ID = ?"), {QString::fromLatin1(id)});
    };
    const auto gespeichert = [&andere] {
        QStringList ids;
        for (fw::RowSet rs = andere->SQLSelect(QStringLiteral("select ID from Projekte order by ID")); !rs.IsEOF();
             rs.MoveNext())
            ids << rs.Text(QStringLiteral("ID"));
        return ids;
    };
    const Weg wege[] = {
        {"Update",
         [&] {
             fenster.Aktualisieren()->setEnabled(true);
             fenster.Aktualisieren()->click();
         }},
        {"an incoming sync",
         [] {
             EXPECT_EQ(Synchronisieren::intern::Synchronisiere("<SetAktualisieren></SetAktualisieren>"),
                       QStringLiteral("<ZVX><SetAktualisierenOK></ZVX>"));
         }},
    };
    struct Fall {
        const char* name;
        bool absteigend; // sorted by title, the last first
        QStringList waehle;
        std::function<void()> aendere;
        QString danach; // the entry selected after the refill
    };
    // e0 to e5 are listed in this order, two days apart.
    const Fall faelle[] = {
        {"the entry above deleted", false, {"e3", "e5"}, [&] { loesche("e1"); }, "e3"},
        {"an entry inserted above",
         false,
         {"e3", "e5"},
         [&] { Neu({.id = QStringLiteral("neu"), .erstellt = Am(2020, 1, 4)}, *andere); },
         "e3"},
        {"the selected entry deleted", false, {"e3"}, [&] { loesche("e3"); }, "e4"},
        {"sorted, the entry above deleted", true, {"e1", "e3"}, [&] { loesche("e4"); }, "e3"},
        {"a word filter hiding the rows above",
         false,
         {"e3"},
         [&] { fenster.Filter()->setText(QStringLiteral("e3 e4 e5")); },
         "e3"},
    };
    for (const Weg& w : wege) {
        for (const Fall& f : faelle) {
            SCOPED_TRACE(std::string(w.name) + ", " + f.name);
            Db().SQLExecute(QStringLiteral("delete from Projekte"));
            for (int i = 0; i < 6; ++i)
                Neu({.id = QStringLiteral("e%1").arg(i), .erstellt = Am(2020, 1, 1 + 2 * i)});
            fenster.Filter()->clear();
            liste->SetColumnSortDirection(f.absteigend ? -1 : 1);
            liste->SetSortedColumn(f.absteigend ? 12 : -1);
            Baue();
            Waehle(f.waehle);
            f.aendere();
            w.fuelle();
            EXPECT_EQ(Gewaehlte(), QStringList{f.danach});

            QStringList uebrig = gespeichert();
            uebrig.removeOne(f.danach);
            Seam().cautionAnswers.clear();
            Seam().cautionAnswers << fw::CautionAnswer::Action;
            fenster.Loeschen()->click();
            EXPECT_EQ(gespeichert(), uebrig);
        }
    }
}

TEST_P(ProjekteListe, IncomingChangesAndADatabaseSwitchRebuildTheOpenListOnly)
{
    Fenster();
    // Each rebuild shows the entries the database holds at that moment.
    Neu({.id = QStringLiteral("e1")});
    Aktualisierung::Melde(Aktualisierung::Anlass::Hauptliste);
    EXPECT_EQ(Ids(), QStringList{"e1"});
    Neu({.id = QStringLiteral("e2"), .erstellt = Am(2020, 2, 1)});
    Aktualisierung::Melde(Aktualisierung::Anlass::Datenbank);
    EXPECT_EQ(Ids(), (QStringList{"e1", "e2"}));

    Schliesse();
    Aktualisierung::Melde(Aktualisierung::Anlass::Hauptliste);
    Aktualisierung::Melde(Aktualisierung::Anlass::Datenbank);
    EXPECT_EQ(Projekte::IfOpen(), nullptr) << "a closed main list is not brought back";
}

TEST_P(ProjekteListe, TheUpdateStateFollowsTheFilters)
{
    Projekte& fenster = Fenster();
    auto zustand = [&] {
        return std::make_tuple(fenster.Hinweis()->isVisible(), fenster.Aktualisieren()->isEnabled(),
                               fenster.Hauptliste()->isEnabled());
    };
    const auto aktuell = std::make_tuple(false, false, true);
    const auto geaendert = std::make_tuple(true, true, false);
    EXPECT_EQ(zustand(), aktuell);
    fenster.Filter()->setText(QStringLiteral("abc"));
    EXPECT_EQ(zustand(), geaendert);
    fenster.Filter()->clear();
    EXPECT_EQ(zustand(), aktuell);
    fenster.Filter()->setText(QStringLiteral("abc"));
    fenster.Aktualisieren()->click();
    EXPECT_EQ(zustand(), aktuell);
    fenster.Filter()->setText(QStringLiteral("ABC"));
    EXPECT_EQ(zustand(), aktuell) << "letter case is no change";
    fenster.Getestet()->SetListIndex(2);
    EXPECT_EQ(zustand(), geaendert);
    fenster.Getestet()->SetListIndex(0);
    EXPECT_EQ(zustand(), aktuell);
}

TEST_P(ProjekteListe, ButtonsFollowTheSelectionAndTheEditor)
{
    for (int i = 0; i < 3; ++i)
        Neu({.id = QStringLiteral("e%1").arg(i), .erstellt = Am(2020, 1, 1 + i)});
    Baue();
    Projekte& fenster = Fenster();
    fw::ListBox* liste = fenster.Hauptliste();
    struct Fall {
        bool editor;
        int ausgewaehlt;
        std::array<bool, 5> an; // Insert, Change, Delete, Copy, Set
    };
    const Fall faelle[] = {
        {false, 0, {true, false, false, false, false}}, {false, 1, {true, true, true, true, true}},
        {false, 2, {true, false, true, false, true}},   {true, 0, {false, false, false, false, false}},
        {true, 1, {false, false, true, false, false}},  {true, 2, {false, false, true, false, false}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.editor << "/" << f.ausgewaehlt);
        if (f.editor)
            Programm().VorEin().SetOffen(QStringLiteral("ProjektAendern"));
        else
            Programm().VorEin().ResetOffen(QStringLiteral("ProjektAendern"));
        liste->SetListIndex(-1);
        for (int r = 0; r < f.ausgewaehlt; ++r)
            liste->SetSelected(r, true);
        const std::array<bool, 5> an{fenster.Einfuegen()->isEnabled(), fenster.Aendern()->isEnabled(),
                                     fenster.Loeschen()->isEnabled(), fenster.Kopieren()->isEnabled(),
                                     fenster.DatumSetzen()->isEnabled()};
        EXPECT_EQ(an, f.an);
    }
}

// One build looks each creator and category up once, however many entries
// share them.
TEST_P(ProjekteListe, ABuildLooksUpEachCreatorAndCategoryOnce)
{
    for (int c = 0; c < 3; ++c)
        Ersteller(QStringLiteral("c%1").arg(c), QStringLiteral("Creator %1").arg(c));
    for (int k = 0; k < 5; ++k)
        Kategorie(QStringLiteral("%1").arg(k), QStringLiteral("Top"), 1, QStringLiteral("Category %1").arg(k));
    auto fuelle = [&](int von, int bis) {
        fw::Transaction t(Db());
        for (int i = von; i < bis; ++i)
            Neu({.id = QStringLiteral("e%1").arg(i),
                 .ersteller = QStringLiteral("c%1").arg(i % 3),
                 .erstellt = Am(2020, 1, 1).addSecs(i),
                 .kategorien = {QStringLiteral("%1").arg(i % 5)}});
        t.Commit();
    };
    auto anweisungen = [&] {
        GlobaleDaten::KategorienPuffer.clear();
        const quint64 vorher = Db().StatementCount();
        Baue();
        return Db().StatementCount() - vorher;
    };
    fuelle(0, 10);
    Fenster();
    const quint64 zehn = anweisungen();
    fuelle(10, 1000);
    const quint64 tausend = anweisungen();
    EXPECT_EQ(Fenster().GetListAnzahl(), 1000);
    EXPECT_LE(tausend, zehn);
}

// Past the first few distinct creators and categories of a build, each entry
// still shows its own.
TEST_P(ProjekteListe, ManyCreatorsAndCategoriesEachShowTheirOwnText)
{
    QStringList namen, werte, ids;
    {
        fw::Transaction t(Db());
        for (int i = 0; i < 40; ++i) {
            Ersteller(QStringLiteral("c%1").arg(i), QStringLiteral("Creator %1").arg(i));
            Kategorie(QStringLiteral("%1").arg(100 + i), QStringLiteral("Top"), 1,
                      QStringLiteral("Category %1").arg(i));
        }
        // Every entry twice, the second round in another order, so that a
        // text is looked up again after the others.
        for (int i = 0; i < 80; ++i) {
            const int k = i < 40 ? i : 79 - i;
            Neu({.id = QStringLiteral("e%1").arg(i),
                 .ersteller = QStringLiteral("c%1").arg(k),
                 .erstellt = Am(2020, 1, 1).addSecs(i),
                 .kategorien = {QStringLiteral("%1").arg(100 + k)}});
            namen << QStringLiteral("Creator %1").arg(k);
            werte << QStringLiteral("Category %1").arg(k);
            ids << QStringLiteral("e%1").arg(i);
        }
        t.Commit();
    }
    Baue();
    EXPECT_EQ(Ids(), ids);
    EXPECT_EQ(Spalte(6), namen);
    EXPECT_EQ(Spalte(0), werte);
}

// A date shows from the year after the no-date value's on.
TEST_P(ProjekteListe, DatesUpToTheNoDateYearShowEmpty)
{
    const struct {
        QDateTime datum;
        const char* gezeigt;
    } faelle[] = {
        {KeinDatum(), ""},
        {Am(1715, 12, 31, 23), ""},
        {Am(1200, 6, 15), ""},
        {Am(1716, 1, 1, 0), "01.01.1716"},
        {Am(2021, 3, 5), "05.03.2021"},
    };
    QStringList erwartet;
    for (int i = 0; i < int(std::size(faelle)); ++i) {
        Neu({.id = QStringLiteral("e%1").arg(i), .erstellt = Am(2020, 1, 1 + i), .getestet = faelle[i].datum});
        erwartet << QString::fromLatin1(faelle[i].gezeigt);
    }
    Baue();
    EXPECT_EQ(Spalte(10), erwartet);
}

TEST_P(ProjekteListe, EveryOtherRowTakesTheListColour)
{
    Projekte& fenster = Fenster();
    const QColor farbe = Programm().VorEin().GetListFarbe();
    auto gemalt = [&](int zeile) {
        QImage bild(20, 10, QImage::Format_RGB32);
        bild.fill(Qt::white);
        QPainter g(&bild);
        fenster.Hauptliste()->CellBackgroundPaint(g, bild.size(), zeile, 3);
        g.end();
        return bild.pixelColor(10, 5);
    };
    EXPECT_EQ(gemalt(0), farbe);
    EXPECT_EQ(gemalt(1), QColor(Qt::white));
    EXPECT_EQ(gemalt(2), farbe);
    Programm().VorEin().SetListHintergrund(false);
    EXPECT_EQ(gemalt(0), QColor(Qt::white));
    EXPECT_EQ(gemalt(1), QColor(Qt::white));
}

ZOLVO_BEIDE_DATENBANKEN(ProjekteListe);

} // namespace
} // namespace projektetest
