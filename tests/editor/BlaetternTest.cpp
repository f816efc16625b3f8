// Change detection and browsing through the main list on both engines: what
// counts as a change, saving at once or after asking, the documents written
// on every step, and a main list that changed behind the editor's back.

#include "EditorFixture.h"

#include "app/App.h"
#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "support/Installationen.h"
#include "support/OffeneHauptliste.h"

#include <QTest>

#include <optional>

namespace editortest {
namespace {

class Blaettern : public EditorTest {};

TEST_P(Blaettern, WhatCountsAsAChange)
{
    Db().SQLExecute(QStringLiteral("update Projekte set Textfeld = ? where ID = 'P1'"),
                    {QStringLiteral("Zeile eins\rZeile zwei")});
    Db().SQLExecute(QStringLiteral("update Projekte set Dokumentiert = ? where ID = 'P1'"),
                    {QDateTime(QDate(2023, 2, 1), QTime(14, 45))});
    struct Case {
        const char* name;
        std::function<void(ProjektBearbeiten&)> tue;
        bool geaendert;
    };
    const Case cases[] = {
        {"nothing edited, CR line ends and a time of day stored", [](ProjektBearbeiten&) {}, false},
        {"title in other letter case", [](ProjektBearbeiten& e) { e.Titel()->setText(QStringLiteral("ERSTER")); },
         false},
        {"title", [](ProjektBearbeiten& e) { e.Titel()->setText(QStringLiteral("Erste")); }, true},
        {"other creator", [](ProjektBearbeiten& e) { e.Ersteller()->SetListIndex(2); }, true},
        {"other creator and back",
         [](ProjektBearbeiten& e) {
             e.Ersteller()->SetListIndex(2);
             e.Ersteller()->SetListIndex(1);
         },
         false},
        {"type", [](ProjektBearbeiten& e) { e.Art()->SetListIndex(1); }, true},
        {"category", [](ProjektBearbeiten& e) { e.Kategorie(3)->SetListIndex(0); }, true},
        {"date written another way",
         [](ProjektBearbeiten& e) { e.Dokumentiert()->setText(QStringLiteral("1.2.2023")); }, true},
        {"date the same", [](ProjektBearbeiten& e) { e.Dokumentiert()->setText(QStringLiteral("01.02.2023")); }, false},
        {"date emptied", [](ProjektBearbeiten& e) { e.Dokumentiert()->clear(); }, true},
        {"unset date given text", [](ProjektBearbeiten& e) { e.Getestet()->setText(QStringLiteral("x")); }, true},
        {"plain text edited", [](ProjektBearbeiten& e) { QTest::keyClicks(e.TextFeld(), QStringLiteral("!")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
        c.tue(e);
        EXPECT_EQ(e.IsGeaendert(), c.geaendert);
        Schliesse();
    }

    // An empty stored category against a level without a selected row, and
    // a vanished entry.
    ProjektBearbeiten& e = Aendern(QStringLiteral("P4"));
    ASSERT_EQ(e.Kategorie(4)->ListIndex(), -1);
    EXPECT_FALSE(e.IsGeaendert());
    e.Titel()->setText(QStringLiteral("anders"));
    DBInterface::DBDelProjekteAll();
    EXPECT_FALSE(e.IsGeaendert()) << "no stored row: unchanged";
}

TEST_P(Blaettern, StoredRtfOfAnotherProgramCountsAsUnchangedUntilEdited)
{
    // Written by another program: a font table, a colour table and control
    // words the text area would write otherwise.
    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2580\n{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
        "{\\colortbl;\\red255\\green255\\blue255;\\red200\\green0\\blue0;}\n"
        "\\pard\\tx560\\pardirnatural\\partightenfactor0\n\\f0\\fs24 \\cf2 Rot \\b fett\\b0  und\\\nweiter}");
    Db().SQLExecute(QStringLiteral("update Projekte set TextStyled = ?, Textfeld = ? where ID = 'P2'"),
                    {rtf, QStringLiteral("Rot fett und\nweiter")});
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    ASSERT_TRUE(e.TextFeld()->Text().startsWith(QStringLiteral("Rot fett")));
    EXPECT_FALSE(e.IsGeaendert());
    QTest::keyClicks(e.TextFeld(), QStringLiteral("x"));
    EXPECT_TRUE(e.IsGeaendert());
}

// The stored texts changed behind the unedited editor's back: other bytes
// that are the same text but for letter case (and, in the plain text, line
// ends) still count as unchanged. Short and long texts, as a row set keeps
// long ones otherwise.
TEST_P(Blaettern, StoredTextsChangedMeanwhileAreComparedByLetterCaseAndLineEnds)
{
    const QString rtf = QStringLiteral("{\\rtf1\\ansi {\\fonttbl\\f0\\fswiss Helvetica;}\\f0 Grün\\par ");
    struct Case {
        const char* name;
        const char* feld;
        std::function<QString(const QString&)> aendere;
        bool geaendert;
    };
    const Case cases[] = {
        {"plain text in capitals", "Textfeld", [](const QString& t) { return t.toUpper(); }, false},
        {"plain text with CR LF", "Textfeld",
         [](const QString& t) { return QString(t).replace(QLatin1Char('\n'), QLatin1String("\r\n")); }, false},
        {"plain text another letter", "Textfeld", [](const QString& t) { return QString(t).replace(u'ü', u'u'); },
         true},
        {"RTF in capitals", "TextStyled", [](const QString& t) { return t.toUpper(); }, false},
        {"RTF with CR LF", "TextStyled",
         [](const QString& t) { return QString(t).replace(QLatin1Char('\n'), QLatin1String("\r\n")); }, true},
        {"RTF another letter", "TextStyled", [](const QString& t) { return QString(t).replace(u'ü', u'u'); }, true},
    };
    for (const int zeilen : {2, 2000}) {
        QString text, styled = rtf;
        for (int i = 0; i < zeilen; ++i) {
            text += QStringLiteral("Grün aus Zeile %1\n").arg(i);
            styled += QStringLiteral("Grün aus Zeile %1\\\n").arg(i);
        }
        styled += QLatin1Char('}');
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 lines, %2").arg(zeilen).arg(QString::fromLatin1(c.name)).toStdString());
            const QString setze = QStringLiteral("update Projekte set Textfeld = ?, TextStyled = ? where ID = 'P2'");
            Db().SQLExecute(setze, {text, styled});
            ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
            ASSERT_FALSE(e.IsGeaendert());
            const bool plain = QLatin1String(c.feld) == QLatin1String("Textfeld");
            Db().SQLExecute(setze, {plain ? c.aendere(text) : text, plain ? styled : c.aendere(styled)});
            EXPECT_EQ(e.IsGeaendert(), c.geaendert);
            Schliesse();
        }
    }
}

TEST_P(Blaettern, AChangedEntryIsSavedAtOnceWithAutoSpeichernOrAfterAsking)
{
    struct Case {
        const char* name;
        bool autoSpeichern;
        std::optional<fw::CautionAnswer> antwort;
        const char* gespeichert;
    };
    const Case cases[] = {
        {"AutoSpeichern", true, std::nullopt, "getippt"},
        {"asked, Change", false, fw::CautionAnswer::Action, "getippt"},
        {"asked, Cancel", false, fw::CautionAnswer::Cancel, "Erster"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Programm().VorEin().SetAutoSpeichern(c.autoSpeichern);
        Db().SQLExecute(QStringLiteral("update Projekte set Titel = 'Erster' where ID = 'P1'"));
        Db().SQLExecute(QStringLiteral("delete from Dokumente"));
        ProjektBearbeiten& e = Aendern(QStringLiteral("P1"));
        HaengeDateiAn(e, QStringLiteral("/home/me/plan.txt"));
        Seam().cautions.clear();
        if (c.antwort)
            Seam().cautionAnswers.enqueue(*c.antwort);
        e.Titel()->setText(QStringLiteral("getippt"));
        QTest::keyClick(e.Titel(), Qt::Key_PageDown);
        EXPECT_EQ(Gespeichert(QStringLiteral("P1"), {"Titel"}), QString::fromLatin1(c.gespeichert));
        ASSERT_EQ(Seam().cautions.size(), c.antwort ? 1 : 0);
        if (c.antwort) {
            EXPECT_EQ(Seam().cautions[0].message, QStringLiteral("Save the modifications?"));
            EXPECT_EQ(Seam().cautions[0].actionCaption, QStringLiteral("Change"));
            EXPECT_EQ(Seam().cautions[0].cancelCaption, QStringLiteral("Cancel"));
        }
        EXPECT_EQ(GespeicherteDokumente(), QStringList{QStringLiteral("P1:plan.txt")})
            << "the documents are written on every step";
        EXPECT_EQ(e.Dokumente()->MotherID(), QStringLiteral("P2"));
        EXPECT_EQ(e.ProjektID(), QStringLiteral("P2"));
        EXPECT_EQ(e.Titel()->text(), QStringLiteral("Zweiter")) << "nothing typed";
        EXPECT_EQ(e.SelectedRowIndex(), 1);
        EXPECT_TRUE(e.IstAendern());
        Schliesse();
    }
}

TEST_P(Blaettern, AnUneditedEntryIsLeftWithoutAQuestionFromEveryField)
{
    Programm().VorEin().SetAutoSpeichern(false);
    // P3's deleted category cannot be shown, so P3 counts as changed.
    liste_ = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P4"), QStringLiteral("P5")};
    Db().SQLExecute(QStringLiteral("insert into Dokumente (ID, MotherID, Art, Titel) values ('D4', 'P4', 3, 'Notiz')"));
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    HaengeDateiAn(e, QStringLiteral("/home/me/plan.txt"));
    QTest::keyClick(e.Getestet(), Qt::Key_PageDown);
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P4"));
    EXPECT_EQ(GespeicherteDokumente(), QStringList({QStringLiteral("P2:plan.txt"), QStringLiteral("P4:Notiz")}));
    // The list now holds the shown entry's documents.
    ASSERT_EQ(e.Dokumente()->HauptListe()->ListCount(), 1);
    EXPECT_EQ(e.Dokumente()->HauptListe()->Cell(0, DokuControl::SpTitel), QStringLiteral("Notiz"));
    QTest::keyClick(e.TextFeld(), Qt::Key_PageUp);
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P2"));
    e.RueckButton()->click();
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P1"));
    EXPECT_FALSE(e.RueckButton()->isEnabled());
    QTest::keyClick(&e, Qt::Key_PageUp); // the first row: consumed, nothing happens
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P1"));
    e.VorButton()->click();
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P2"));
    EXPECT_TRUE(Seam().cautions.isEmpty());
    EXPECT_EQ(Gespeichert(QStringLiteral("P2"), {"Geaendert"}).left(4), QStringLiteral("1715"));
}

// The arrows on an entry another installation has deleted (before the step,
// or while the step's save waits for the row): the message of OK, nothing
// written, and the editor stays on what was typed, with AutoSpeichern on
// and off.
TEST_P(Blaettern, TheArrowsStayOnAnEntryDeletedMeanwhileAndSaySo)
{
    struct Fall {
        const char* name;
        bool autoSpeichern;
        bool vor;
        bool waehrendDesSpeicherns;
    };
    const Fall faelle[] = {
        {"next, saved at once", true, true, false},
        {"previous, after asking", false, false, false},
        {"next, after asking, deleted while the save waits", false, true, true},
        {"previous, saved at once, deleted while the save waits", true, false, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (f.waehrendDesSpeicherns && !IstServer())
            continue; // a file has one writer at a time
        Db().SQLExecute(QStringLiteral("delete from Projekte where ID = 'P2'"));
        Db().SQLExecute(QStringLiteral("insert into Projekte (ID, Titel, Art) values ('P2', 'Zweiter', 1)"));
        Programm().VorEin().SetAutoSpeichern(f.autoSpeichern);
        ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
        e.Titel()->setText(QStringLiteral("getippt"));
        Seam().messages.clear();
        if (!f.autoSpeichern && f.waehrendDesSpeicherns)
            Seam().cautionAnswers.enqueue(fw::CautionAnswer::Action);
        const QString loeschen = QStringLiteral("delete from Projekte where ID = 'P2'");
        {
            std::optional<testsupport::SpaeterCommit> andere;
            if (f.waehrendDesSpeicherns) {
                andere.emplace(Programm().ZweiteVerbindung(), QStringList{loeschen});
            } else {
                Programm().ZweiteVerbindung()->SQLExecute(loeschen);
            }
            (f.vor ? e.VorButton() : e.RueckButton())->click();
            if (andere) {
                EXPECT_EQ(andere->Warte().toStdString(), "") << "the other installation";
            }
        }
        EXPECT_EQ(Seam().messages, QStringList({ProjektBearbeiten::ResProjektGeloescht()}));
        EXPECT_EQ(e.ProjektID(), QStringLiteral("P2"));
        EXPECT_EQ(e.SelectedRowIndex(), 1);
        EXPECT_EQ(e.Titel()->text(), QStringLiteral("getippt"));
        EXPECT_EQ(Gespeichert(QStringLiteral("P2"), {"Titel"}), QStringLiteral("(none)"));
        EXPECT_FALSE(Db().InTransaction());
        Schliesse();
    }
}

TEST_P(Blaettern, InsertModeAndAnUnacceptedDateConsumeThePageKeys)
{
    ProjektBearbeiten& neu = Einfuegen();
    neu.Titel()->setText(QStringLiteral("abc"));
    neu.Titel()->setCursorPosition(1);
    QTest::keyClick(neu.Titel(), Qt::Key_PageDown);
    QTest::keyClick(neu.TextFeld(), Qt::Key_PageUp);
    EXPECT_EQ(neu.Titel()->text(), QStringLiteral("abc"));
    EXPECT_FALSE(neu.IstAendern());
    Schliesse();

    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    e.Getestet()->setText(QStringLiteral("31.02.2024"));
    QTest::keyClick(e.Getestet(), Qt::Key_PageDown);
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P2"));
    EXPECT_EQ(e.Getestet()->text(), QStringLiteral("31.02.2024"));
}

TEST_P(Blaettern, AnEntryFilteredOutByItsOwnSaveIsFollowedByItsNeighbour)
{
    Programm().VorEin().SetAutoSpeichern(true);
    // The main list shows only entries not yet released.
    aktualisierung_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [this] {
        fw::RowSet rs = Db().SQLSelect(QStringLiteral("select ID from Projekte where Titel = 'raus'"));
        for (; !rs.IsEOF(); rs.MoveNext())
            liste_.removeAll(rs.Text(QStringLiteral("ID")));
    });
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    e.Titel()->setText(QStringLiteral("raus"));
    e.VorButton()->click();
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P3"));
    EXPECT_EQ(e.SelectedRowIndex(), 1);

    e.Titel()->setText(QStringLiteral("raus"));
    e.RueckButton()->click();
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P1"));
    EXPECT_EQ(e.SelectedRowIndex(), 0);
}

TEST_P(Blaettern, AShortenedListOrADeletedEntryStopTheStepSafely)
{
    ProjektBearbeiten& e = Aendern(QStringLiteral("P4"));
    liste_ = {QStringLiteral("P1"), QStringLiteral("P2")};
    e.VorButton()->click();
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P4"));
    EXPECT_FALSE(e.VorButton()->isEnabled());
    QTest::keyClick(e.Titel(), Qt::Key_PageUp); // row 2 is gone as well
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P4"));
    EXPECT_FALSE(e.VorButton()->isEnabled());

    liste_ = {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"), QStringLiteral("P4"),
              QStringLiteral("P5")};
    e.Aktualisiere();
    HaengeDateiAn(e, QStringLiteral("/home/me/plan.txt"));
    Db().SQLExecute(QStringLiteral("delete from Projekte where ID = 'P4'"));
    e.VorButton()->click();
    EXPECT_EQ(GespeicherteDokumente(), QStringList()) << "no documents under an entry that is gone";
    EXPECT_EQ(Seam().messages, QStringList({ProjektBearbeiten::ResProjektGeloescht()}));
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P4")) << "the step stays on the deleted entry";
}

// The documents of an unchanged entry go with the step; another
// installation deletes the entry while they wait for it: none is stored
// below nothing, and the step stays on the entry and says so.
TEST_P(Blaettern, DocumentsWaitingForAnEntryAnotherInstallationDeletesAreNotStored)
{
    if (!IstServer())
        GTEST_SKIP() << "a file has one writer at a time";
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    HaengeDateiAn(e, QStringLiteral("/home/me/plan.txt"));
    Seam().messages.clear();
    {
        testsupport::SpaeterCommit andere(Programm().ZweiteVerbindung(),
                                          {QStringLiteral("delete from Projekte where ID = 'P2'")});
        e.VorButton()->click();
        EXPECT_EQ(andere.Warte().toStdString(), "") << "the other installation";
    }
    EXPECT_EQ(GespeicherteDokumente(), QStringList()) << "no documents under an entry that is gone";
    EXPECT_EQ(Seam().messages, QStringList({ProjektBearbeiten::ResProjektGeloescht()}));
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P2"));
    EXPECT_FALSE(Db().InTransaction());
}

TEST_P(Blaettern, AFailingDocumentWriteEndsTheStepAndStoresNoneOfThem)
{
    Db().SQLExecute(QStringLiteral("create unique index DokuTitelEinmal on Dokumente (Titel)"));
    QStringList fehler;
    fw::Application::SetUnhandledErrorHandler([&](const std::exception*, const QString& m) { fehler << m; });
    ProjektBearbeiten& e = Aendern(QStringLiteral("P2"));
    // The first document is written, the second one fails.
    HaengeDateiAn(e, QStringLiteral("/a/Bericht.txt"));
    HaengeDateiAn(e, QStringLiteral("/b/Bericht.txt"));
    QTest::keyClick(e.Titel(), Qt::Key_PageDown);
    fw::Application::SetUnhandledErrorHandler(nullptr);
    EXPECT_EQ(fehler, QStringList()) << "the program goes on";
    ASSERT_EQ(Seam().messages.size(), 1);
    EXPECT_TRUE(Seam().messages[0].startsWith(ProjektBearbeiten::ResNichtGespeichert()));
    EXPECT_EQ(GespeicherteDokumente(), QStringList());
    EXPECT_FALSE(Db().InTransaction());
    EXPECT_EQ(e.ProjektID(), QStringLiteral("P2"));
    EXPECT_EQ(e.Dokumente()->HauptListe()->ListCount(), 2) << "the documents stay in the list";
}

ZOLVO_BEIDE_DATENBANKEN(Blaettern);

// The editor over the program's own main list, the two wired as the program
// wires them; the broadcast of saved entries refills the list, then the
// editor, as the application does. Four entries A to D, titled "A eins" to
// "D vier", created two days apart (the list's order) and implemented two
// days apart from 01.04.2024.
class BlaetternInDerHauptliste : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        app::HooksZuruecksetzen();
        aktualisierung_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Eintraege, [] {
            if (Projekte* liste = Projekte::IfOpen())
                liste->Aktualisiere();
            if (ProjektBearbeiten* e = ProjektBearbeiten::IfOpen())
                e->Aktualisiere();
        });
    }
    void TearDown() override
    {
        Schliesse();
        testsupport::OffeneHauptliste::Schliesse();
        Projekte::Hooks() = {};
        EditorTest::TearDown();
    }

    // A to D stored anew; the main list filled with them, with the word
    // filter, in their order or sorted by the implemented date.
    Projekte& Hauptliste(bool nachImplementiert = false, const QString& filter = QString())
    {
        DBInterface::DBDelProjekteAll();
        const char* titel[] = {"A eins", "B zwei", "C drei", "D vier"};
        for (int i = 0; i < 4; ++i) {
            Speichere({.id = QString(QLatin1Char(titel[i][0])),
                       .ersteller = QStringLiteral("E-A"),
                       .kategorien = {QStringLiteral("K3"), QStringLiteral("K31")},
                       .erstellt = QDateTime(QDate(2024, 3, 1 + 2 * i), QTime(0, 0)),
                       .implementiert = QDateTime(QDate(2024, 4, 1 + 2 * i), QTime(0, 0)),
                       .dokumentiert = KeinDatum,
                       .getestet = KeinDatum,
                       .freigegeben = KeinDatum,
                       .titel = QLatin1String(titel[i]),
                       .text = QString(),
                       .styled = QString()});
        }
        Projekte& liste = Projekte::Instance();
        liste.Filter()->setText(filter);
        liste.Hauptliste()->SetColumnSortDirection(1);
        liste.Hauptliste()->SetSortedColumn(nachImplementiert ? 8 : -1);
        Update(liste);
        return liste;
    }
    static void Update(Projekte& liste)
    {
        liste.Aktualisieren()->setEnabled(true);
        liste.Aktualisieren()->click();
    }
    // The editor opened on the entry by the main list's Change.
    static ProjektBearbeiten& Aendere(Projekte& liste, const QString& id)
    {
        liste.Hauptliste()->SetListIndex(liste.ZeileVon(id, -1));
        liste.Aendern()->click();
        return *ProjektBearbeiten::IfOpen();
    }
    // Another installation's entry "N neu", created on the day given.
    void NeuerEintragVonAnderen(const QDate& erstellt)
    {
        Programm().ZweiteVerbindung()->SQLExecute(
            QStringLiteral("insert into Projekte (ID, Titel, Art, Erstellt) values ('N', 'N neu', 1, ?)"),
            {QDateTime(erstellt, QTime(0, 0))});
    }
};

// The main list is refilled while the editor is open on C: a step goes to
// the neighbour of the row that shows C now, whatever came or went above it
// or where its own save sorted it; where the list no longer shows it, to the
// row it stood in (now the entry that followed) or the row before.
TEST_P(BlaetternInDerHauptliste, AStepGoesFromTheRowThatShowsTheEntryAfterARefill)
{
    Programm().VorEin().SetAutoSpeichern(true);
    const QDate zwischenBUndC(2024, 3, 4);
    struct Fall {
        const char* name;
        bool nachImplementiert;
        const char* filter;
        std::function<void(Projekte&, ProjektBearbeiten&)> aendere;
        const char* zurueck; // the entry shown after a step back
        const char* vor;     // and after a step forward
    };
    const Fall faelle[] = {
        {"another installation inserts an entry above, Update", false, "",
         [&](Projekte& liste, ProjektBearbeiten&) {
             NeuerEintragVonAnderen(zwischenBUndC);
             Update(liste);
         },
         "N", "D"},
        {"another installation deletes an entry above, Update", false, "",
         [this](Projekte& liste, ProjektBearbeiten&) {
             Programm().ZweiteVerbindung()->SQLExecute(QStringLiteral("delete from Projekte where ID = 'B'"));
             Update(liste);
         },
         "A", "D"},
        {"its own save sorts it above B in a list sorted by the implemented date", true, "",
         [](Projekte&, ProjektBearbeiten& e) { e.Implementiert()->setText(QStringLiteral("02.04.2024")); }, "A", "B"},
        {"a word filter hides it, Update", false, "",
         [](Projekte& liste, ProjektBearbeiten&) {
             liste.Filter()->setText(QStringLiteral("eins zwei vier"));
             Update(liste);
         },
         "B", "D"},
        {"another installation inserts an entry above, Update, its own save takes it out of the word filter", false,
         "eins zwei drei vier neu",
         [&](Projekte& liste, ProjektBearbeiten& e) {
             NeuerEintragVonAnderen(zwischenBUndC);
             Update(liste);
             e.Titel()->setText(QStringLiteral("C"));
         },
         "N", "D"},
    };
    for (const Fall& f : faelle) {
        for (const bool vor : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (vor ? ", next" : ", previous"));
            Projekte& liste = Hauptliste(f.nachImplementiert, QLatin1String(f.filter));
            ProjektBearbeiten& e = Aendere(liste, QStringLiteral("C"));
            ASSERT_EQ(e.SelectedRowIndex(), 2);
            f.aendere(liste, e);
            (vor ? e.VorButton() : e.RueckButton())->click();
            EXPECT_EQ(e.ProjektID(), QLatin1String(vor ? f.vor : f.zurueck));
            EXPECT_EQ(liste.GetID(int(e.SelectedRowIndex())), e.ProjektID());
            EXPECT_TRUE(Seam().messages.isEmpty()) << Seam().messages.join(QLatin1Char('\n')).toStdString();
            Schliesse();
        }
    }
}

// A refill the editor hears of (the main list's own Delete) brings the arrows
// up to date by the row that shows the entry now: above the first entry
// another installation's entry stands, and the step back goes to it.
TEST_P(BlaetternInDerHauptliste, TheArrowsFollowTheEntryAcrossARefill)
{
    Projekte& liste = Hauptliste();
    ProjektBearbeiten& e = Aendere(liste, QStringLiteral("A"));
    EXPECT_FALSE(e.RueckButton()->isEnabled());

    NeuerEintragVonAnderen(QDate(2024, 2, 1));
    testsupport::OffeneHauptliste::Waehle({QStringLiteral("D")});
    Seam().cautionAnswers << fw::CautionAnswer::Action;
    liste.Loeschen()->click();
    ASSERT_EQ(liste.GetListAnzahl(), 4);
    EXPECT_TRUE(e.RueckButton()->isEnabled());
    EXPECT_TRUE(e.VorButton()->isEnabled());
    e.RueckButton()->click();
    EXPECT_EQ(e.ProjektID(), QStringLiteral("N"));
    EXPECT_EQ(e.SelectedRowIndex(), 0);
}

// The lookup of the entry's row goes through every row where the row it
// stood in does not show it: a step where nothing moved, and typing a date
// of a new entry, never take that way (a list of 100,000 entries, and the
// load's fields asking at each change).
TEST_P(BlaetternInDerHauptliste, WhereNothingMovedNoStepLooksThroughTheRows)
{
    int durchsucht = 0;
    const auto zaehle = [&durchsucht] {
        const auto haken = ProjektBearbeiten::Hooks().ListZeile;
        ProjektBearbeiten::Hooks().ListZeile = [haken, &durchsucht](const QString& id, int vermutet) {
            const int zeile = haken(id, vermutet);
            durchsucht += zeile != vermutet;
            return zeile;
        };
    };
    Projekte& liste = Hauptliste();
    ProjektBearbeiten& e = Aendere(liste, QStringLiteral("B"));
    zaehle();
    e.VorButton()->click();
    e.RueckButton()->click();
    EXPECT_EQ(e.ProjektID(), QStringLiteral("B"));
    EXPECT_EQ(durchsucht, 0);
    Schliesse();

    ProjektBearbeiten& neu = Einfuegen();
    neu.Implementiert()->setText(QStringLiteral("02.04.2024"));
    EXPECT_EQ(durchsucht, 0);
}

ZOLVO_BEIDE_DATENBANKEN(BlaetternInDerHauptliste);

} // namespace
} // namespace editortest
