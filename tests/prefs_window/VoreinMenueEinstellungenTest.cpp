// The preferences window's settings on both engines: what each control
// loads, the rules while the user edits, what OK stores (all or nothing),
// what Cancel and closing do.

#include "VoreinMenueFixture.h"

#include "support/KeinSortierPlatz.h"
#include "support/OffeneHauptliste.h"
#include "support/PgProxy.h"
#include "support/Werkzeuge.h"
#include "support/WindowShots.h"

#include "db/Voreinstellungen.h"
#include "foundation/GlobaleDaten.h"
#include "main_list/Projekte.h"
#include "platform/application/Application.h"
#include "platform/application/Quit.h"
#include "platform/controls/Canvas.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "platform/windows/Desktop.h"
#include "sync/Synchronisieren.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTest>

#include <functional>

namespace voreinmenuetest {
namespace {

using Einstellungen = VoreinMenueTest;

// Every setting OK writes, as the table holds it afterwards.
TEST_P(Einstellungen, OKStoresEverySettingAsTheControlsShowIt)
{
    Voreinstellungen& vorEin = Programm().VorEin();
    vorEin.SetSchriftArtBildschirm(QStringLiteral("No Such Font 1234"));
    vorEin.SetSchriftGroesseBildschirm(17); // not in the list: "System"
    vorEin.SetSchriftGroesseDrucker(15);    // not in the list: "11"
    vorEin.SetDruckenPDF(true);
    vorEin.SetDruckenCUPS(true);
    vorEin.SetLinuxDistribution(9); // no such row: the first
    vorEin.SetDatumFormat(3);
    vorEin.SetPort(QStringLiteral("8123"));
    vorEin.SetiOSSyncDirekt(true);

    VoreinMenue& f = U().Oeffne();
    EXPECT_EQ(f.SchriftArtBildschirm()->Text(), QStringLiteral("System"));
    EXPECT_EQ(f.SchriftGroesseBildschirm()->Text(), QStringLiteral("System"));
    EXPECT_EQ(f.SchriftGroesseDrucker()->Text(), QStringLiteral("11"));
    EXPECT_EQ(f.LinuxDistribution()->ListIndex(), 0);
    EXPECT_EQ(f.Datumformat()->Text(), QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(f.IPPort()->text(), QStringLiteral("8123"));
    EXPECT_TRUE(f.iOSSyncCheckDirekt()->isChecked());
    // The stored CUPS setting does not tick the box behind a ticked PDF box.
    EXPECT_FALSE(f.DruckCUPS()->isChecked());
    EXPECT_FALSE(f.DruckCUPS()->isEnabled());

    f.LinuxDistribution()->SetListIndex(2);
    f.IPPort()->clear();
    f.AutoSpeichern()->click();
    f.ListHintergrund()->click();
    f.iOSSyncCheckDirekt()->click();
    f.KatContainer()->NameFeld(2)->setText(QStringLiteral("Modul"));
    f.OK()->click();

    const std::pair<const char*, const char*> erwartet[] = {
        {"ListSchriftArtBildschirm", "System"},
        {"ListSchriftGroesseBildschirm", "0"},
        {"ListSchriftArtDrucker", "System"},
        {"ListSchriftGroesseDrucker", "11"},
        {"LinuxDistribution", "3"},
        {"ListHintergrund", "0"},
        {"ListFarbe", "237,243,254"},
        {"Rechtschreibkorrektur", "1"},
        {"iOSSyncDirekt", "0"},
        {"Port", ""},
        {"AutoSpeichern", "1"},
        {"DruckenCUPS", "0"},
        {"DruckenPDF", "1"},
        {"DatumFormat", "3"},
    };
    for (const auto& [feld, wert] : erwartet)
        EXPECT_EQ(Zeile(QString::fromLatin1(feld)), QString::fromLatin1(wert)) << feld;
    EXPECT_EQ(Zeile(QStringLiteral("KategorienName"), 2), QStringLiteral("Modul"));
    EXPECT_EQ(vorEin.GetPort(), QString());

    // Opening stopped the server; OK restarts it as the box says, rebuilds
    // the main list and closes.
    EXPECT_EQ(U().server, (QList<bool>{false, false}));
    EXPECT_EQ(U().hauptlisteAktualisiert, 1);
    EXPECT_EQ(VoreinMenue::IfOpen(), nullptr);
}

// The main list's rebuild after OK finds no room for its sort: the settings
// are stored, the user hears that they are and that the list is not current,
// and the window closes as after any OK.
TEST_P(Einstellungen, ARebuildThatFailsAfterOKSaysTheSettingsAreStoredAndCloses)
{
    testsupport::SchreibeLangeEintraege(Programm().Db(), 1000);
    testsupport::UnbehandelteFehler fehler;
    testsupport::OffeneHauptliste hauptliste;
    const bool vorher = Programm().VorEin().GetAutoSpeichern();
    VoreinMenue& f = U().Oeffne();
    f.AutoSpeichern()->click();
    {
        testsupport::KeinSortierPlatz voll;
        testsupport::ImProgramm([&f] { f.OK()->click(); });
    }
    EXPECT_EQ(fehler.meldungen, QStringList());
    EXPECT_EQ(Zeile(QStringLiteral("AutoSpeichern")), vorher ? QStringLiteral("0") : QStringLiteral("1"));
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    EXPECT_TRUE(Programm().Seam().messages.first().startsWith(Aktualisierung::ResGespeichertNichtAktuell() +
                                                              QStringLiteral("\n\n")))
        << Programm().Seam().messages.first().toStdString();
    EXPECT_EQ(VoreinMenue::IfOpen(), nullptr);
    EXPECT_TRUE(hauptliste->Aktualisieren()->isEnabled());
}

TEST_P(Einstellungen, ASettingRefusedHalfWayLeavesEverySettingAsItWas)
{
    Voreinstellungen& vorEin = Programm().VorEin();
    vorEin.SetDatumFormat(0);
    const auto alles = [this] {
        QStringList zeilen;
        fw::RowSet rs = Programm().Db().SQLSelect(
            QStringLiteral("select Feld, Nummer, Wert from Voreinstellung order by Feld, Nummer"));
        for (; !rs.IsEOF(); rs.MoveNext())
            zeilen << rs.Text("Feld") + QLatin1Char('/') + rs.Text("Nummer") + QLatin1Char('=') + rs.Text("Wert");
        return zeilen;
    };
    VoreinMenue& f = U().Oeffne();
    const QStringList vorher = alles();
    // The CUPS setting is the twelfth of fifteen writes.
    if (IstServer()) {
        Programm().Db().SQLExecute(QStringLiteral("CREATE OR REPLACE FUNCTION stopp() RETURNS trigger AS $$ BEGIN "
                                                  "RAISE EXCEPTION 'stopped'; END $$ LANGUAGE plpgsql"));
        Programm().Db().SQLExecute(QStringLiteral("CREATE TRIGGER Stopp BEFORE INSERT OR UPDATE ON Voreinstellung FOR "
                                                  "EACH ROW WHEN (new.Feld = 'DruckenCUPS') EXECUTE FUNCTION stopp()"));
    } else {
        for (const char* ereignis : {"INSERT", "UPDATE"})
            Programm().Db().SQLExecute(QStringLiteral("CREATE TRIGGER Stopp%1 BEFORE %1 ON Voreinstellung WHEN "
                                                      "new.Feld = 'DruckenCUPS' BEGIN SELECT RAISE(ABORT, 'stopped'); "
                                                      "END")
                                           .arg(QLatin1String(ereignis)));
    }
    f.IPPort()->setText(QStringLiteral("9000"));
    f.Datumformat()->SetListIndex(1);
    f.AutoSpeichern()->click();
    f.KatContainer()->NameFeld(1)->setText(QStringLiteral("Produkt"));

    testsupport::UnbehandelteFehler fehler;
    QTest::mouseClick(f.OK(), Qt::LeftButton);

    // The user hears it with the cause; the window stays as the user left it.
    EXPECT_EQ(fehler.meldungen, QStringList());
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    const QString& meldung = Programm().Seam().messages.first();
    EXPECT_TRUE(meldung.startsWith(VoreinMenue::ResEinstellungenNichtGespeichert() + QStringLiteral("\n\n")))
        << meldung.toStdString();
    EXPECT_TRUE(meldung.contains(QStringLiteral("stopped"))) << meldung.toStdString();
    EXPECT_EQ(VoreinMenue::IfOpen(), &f);
    EXPECT_EQ(f.IPPort()->text(), QStringLiteral("9000"));
    EXPECT_EQ(f.KatContainer()->NameFeld(1)->text(), QStringLiteral("Produkt"));
    EXPECT_EQ(alles(), vorher);
    EXPECT_FALSE(Programm().Db().InTransaction());
    // Nor does the settings object hold what the table lost.
    EXPECT_EQ(vorEin.GetPort(), QStringLiteral("8080"));
    EXPECT_EQ(vorEin.GetDatumFormat(), 0);
    EXPECT_FALSE(vorEin.GetAutoSpeichern());
    EXPECT_EQ(vorEin.GetKategorienName(1), QStringLiteral("Categorie 1"));
    // Nothing after the settings ran.
    EXPECT_EQ(U().server, QList<bool>{false});
    EXPECT_EQ(U().hauptlisteAktualisiert, 0);
}

// OK with its connection broken midway, the answer to its COMMIT lost, or
// its COMMIT lost on a path broken half-open, the server away afterwards or
// not: the user hears what the server says of the settings (stored: nothing,
// and the window closes as after any OK; not stored: why; may be stored: so),
// the program goes on, the settings object says what the table holds, and
// unless the settings are stored the window stays open as the user left it,
// the sync server stopped. OK again once the server is back stores them.
TEST_P(Einstellungen, AnOKWhoseCommitWentUnheardIsToldAsTheServerSaysAndTheWindowStays)
{
    if (!IstServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    using testsupport::Bruch;
    Voreinstellungen& vorEin = Programm().VorEin();
    const Bruch brueche[] = {Bruch::Mitte, Bruch::Antwort, Bruch::AntwortGesperrt, Bruch::HalbOffenGesperrt};
    for (const Bruch bruch : brueche) {
        SCOPED_TRACE(testsupport::BruchName(bruch));
        vorEin.SetPort(QStringLiteral("8080"));
        Programm().Seam().messages.clear();
        U().server.clear();
        U().hauptlisteAktualisiert = 0;
        VoreinMenue& f = U().Oeffne();
        f.IPPort()->setText(QStringLiteral("9317"));
        testsupport::UnbehandelteFehler fehler;
        {
            testsupport::ProgrammUeberRelais relais;
            // The port's write carries its value.
            testsupport::Stelle(relais.Relais(), bruch, "9317");
            testsupport::ImProgramm([&f] { f.OK()->click(); });
        }
        EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join('\n').toStdString();
        const bool gespeichert = bruch == Bruch::Antwort || bruch == Bruch::AntwortGesperrt;
        EXPECT_EQ(Zeile(QStringLiteral("Port")), gespeichert ? QStringLiteral("9317") : QStringLiteral("8080"));
        EXPECT_EQ(vorEin.GetPort(), Zeile(QStringLiteral("Port")));
        EXPECT_FALSE(Programm().Db().InTransaction());
        if (bruch == Bruch::Antwort) {
            EXPECT_EQ(Programm().Seam().messages, QStringList());
            EXPECT_EQ(VoreinMenue::IfOpen(), nullptr);
            EXPECT_EQ(U().server, (QList<bool>{false, false}));
            U().Aufraeumen();
            continue;
        }
        ASSERT_EQ(Programm().Seam().messages.size(), 1);
        const QString& meldung = Programm().Seam().messages.first();
        EXPECT_TRUE(meldung.startsWith((bruch == Bruch::Mitte ? VoreinMenue::ResEinstellungenNichtGespeichert()
                                                              : VoreinMenue::ResEinstellungenVielleichtGespeichert()) +
                                       QStringLiteral("\n\n")))
            << meldung.toStdString();
        EXPECT_TRUE(meldung.contains(QStringLiteral("The connection to the server broke off")))
            << meldung.toStdString();
        ASSERT_EQ(VoreinMenue::IfOpen(), &f);
        EXPECT_EQ(f.IPPort()->text(), QStringLiteral("9317"));
        EXPECT_EQ(U().server, QList<bool>{false}) << "stopped while the window is open";
        EXPECT_EQ(U().hauptlisteAktualisiert, 0);

        // The server back, the user presses OK again.
        Programm().Seam().messages.clear();
        testsupport::ImProgramm([&f] { f.OK()->click(); });
        EXPECT_TRUE(fehler.meldungen.isEmpty()) << fehler.meldungen.join('\n').toStdString();
        EXPECT_EQ(Programm().Seam().messages, QStringList());
        EXPECT_EQ(VoreinMenue::IfOpen(), nullptr);
        EXPECT_EQ(Zeile(QStringLiteral("Port")), QStringLiteral("9317"));
        EXPECT_EQ(vorEin.GetPort(), QStringLiteral("9317"));
        EXPECT_EQ(U().server, (QList<bool>{false, false}));
        EXPECT_EQ(U().hauptlisteAktualisiert, 1);
        U().Aufraeumen();
    }
}

// The settings stored, and the server gone before the main list is rebuilt:
// the user hears once that they are stored and the list is not current,
// never that the program must end, and the window closes as after any OK.
TEST_P(Einstellungen, TheServerGoneRightAfterTheSettingsAreStoredIsToldOnceAsStored)
{
    if (!IstServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    testsupport::UnbehandelteFehler fehler;
    testsupport::OffeneHauptliste hauptliste;
    VoreinMenue& f = U().Oeffne();
    f.IPPort()->setText(QStringLiteral("9318"));
    {
        testsupport::ProgrammUeberRelais relais;
        // The first statement after OK's COMMIT is cut, and no connection
        // reaches the server any more.
        relais.Relais().HalbOffenNach("COMMIT", 1);
        relais.Relais().Sperre(true);
        testsupport::ImProgramm([&f] { f.OK()->click(); });
        EXPECT_EQ(relais.Relais().HalbOffen(), 1) << "the cut met the rebuild";
    }
    EXPECT_EQ(fehler.meldungen, QStringList());
    EXPECT_FALSE(fw::QuitRequested());
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    EXPECT_TRUE(Programm().Seam().messages.first().startsWith(Aktualisierung::ResGespeichertNichtAktuell() +
                                                              QStringLiteral("\n\n")))
        << Programm().Seam().messages.first().toStdString();
    EXPECT_EQ(Zeile(QStringLiteral("Port")), QStringLiteral("9318"));
    EXPECT_EQ(VoreinMenue::IfOpen(), nullptr);
    EXPECT_TRUE(hauptliste->Aktualisieren()->isEnabled());
}

TEST_P(Einstellungen, CancelStoresNothingButTheEditorsTreeChangesStay)
{
    Voreinstellungen& vorEin = Programm().VorEin();
    {
        VoreinMenue& f = U().Oeffne();
        f.VoreinTab()->setCurrentIndex(2);
        KategorienContainer* editor = f.KatContainer();
        fw::ListBox* liste = editor->Liste(1);
        const QString nummer = liste->Cell(0, 1); // the hidden cell
        liste->EditCell(0, 0);
        auto* zelle = liste->findChild<QLineEdit*>();
        ASSERT_NE(zelle, nullptr);
        zelle->setFocus();
        zelle->setText(QStringLiteral("Umbenannt"));
        QTest::keyClick(zelle, Qt::Key_Return);
        QCoreApplication::processEvents();
        editor->NameFeld(1)->setText(QStringLiteral("Produkt"));
        f.AutoSpeichern()->click();
        GlobaleDaten::KategorienPuffer.insert(QStringLiteral("x"), QStringLiteral("y"));
        f.Abbrechen()->click();

        fw::RowSet rs =
            Programm().Db().SQLSelect(QStringLiteral("select Wert from Kategorien where Nummer = ?"), {nummer});
        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.Text("Wert"), QStringLiteral("Umbenannt"));
    }
    vorEin.ResetPuffer();
    EXPECT_EQ(vorEin.GetKategorienName(1), QStringLiteral("Categorie 1"));
    EXPECT_FALSE(vorEin.GetAutoSpeichern());
    EXPECT_TRUE(GlobaleDaten::KategorienPuffer.isEmpty());
    EXPECT_EQ(U().hauptlisteAktualisiert, 0);
    U().Aufraeumen();
    EXPECT_EQ(U().Oeffne().KatContainer()->NameFeld(1)->text(), QStringLiteral("Categorie 1"));
}

// The server follows the box as it stands when the window closes; opening
// always stops it.
TEST_P(Einstellungen, OKAndCancelRestartTheServerAsTheBoxSays)
{
    struct Fall {
        const char* name;
        bool gespeichert;
        bool klicken;
        bool ok;
        QList<bool> server;
        const char* danach; // the stored setting afterwards
    };
    const Fall faelle[] = {
        {"on, Cancel", true, false, false, {false, true}, "1"},
        {"off, ticked, Cancel", false, true, false, {false, true}, "0"},
        {"on, unticked, Cancel", true, true, false, {false, false}, "1"},
        {"off, ticked, OK", false, true, true, {false, true}, "1"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Programm().VorEin().SetiOSSyncDirekt(fall.gespeichert);
        U().server.clear();
        VoreinMenue& f = U().Oeffne();
        EXPECT_EQ(U().server, QList<bool>{false});
        if (fall.klicken)
            f.iOSSyncCheckDirekt()->click();
        // The box enables the address and port and starts nothing itself.
        EXPECT_EQ(f.IPPort()->isEnabled(), f.iOSSyncCheckDirekt()->isChecked());
        EXPECT_EQ(f.IPAdresse()->isEnabled(), f.iOSSyncCheckDirekt()->isChecked());
        EXPECT_EQ(U().server, QList<bool>{false});
        (fall.ok ? f.OK() : f.Abbrechen())->click();
        EXPECT_EQ(U().server, fall.server);
        EXPECT_EQ(Zeile(QStringLiteral("iOSSyncDirekt")), QString::fromLatin1(fall.danach));
        U().Aufraeumen();
    }
}

// A connection to the synchronisation server on the loopback address is
// taken (the kernel completes it while the server listens) or refused.
bool Verbindet(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    const bool verbunden = socket.waitForConnected(5000);
    socket.abort();
    return verbunden;
}

// The real server on a free port: stopped while the window is open, and
// listening after Cancel whenever the box is ticked, whatever is stored.
TEST_P(Einstellungen, TheServerIsStoppedWhileTheWindowIsOpen)
{
    VoreinMenue::SetzeServerNeustart({});
    const quint16 port = testsupport::FreierPort();
    ASSERT_NE(port, 0);
    Programm().VorEin().SetPort(QString::number(port));
    struct Fall {
        const char* name;
        bool gespeichert;
        bool klicken;
        bool hoertDanach;
        const char* danach; // the stored setting afterwards
    };
    const Fall faelle[] = {
        {"on, Cancel", true, false, true, "1"},
        {"off, ticked, Cancel", false, true, true, "0"},
        {"on, unticked, Cancel", true, true, false, "1"},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Programm().VorEin().SetiOSSyncDirekt(fall.gespeichert);
        Synchronisieren::SyncServerRestart(fall.gespeichert);
        ASSERT_EQ(Verbindet(port), fall.gespeichert);
        VoreinMenue& f = U().Oeffne();
        EXPECT_FALSE(Verbindet(port));
        if (fall.klicken)
            f.iOSSyncCheckDirekt()->click();
        EXPECT_FALSE(Verbindet(port)) << "the box alone starts nothing";
        f.Abbrechen()->click();
        EXPECT_EQ(Verbindet(port), fall.hoertDanach);
        EXPECT_EQ(Zeile(QStringLiteral("iOSSyncDirekt")), QString::fromLatin1(fall.danach));
        EXPECT_TRUE(Programm().Seam().messages.isEmpty());
        U().Aufraeumen();
    }
}

TEST_P(Einstellungen, PrintingToPDFTakesCUPSAway)
{
    struct Fall {
        const char* name;
        bool pdf, cups;                  // stored
        std::vector<const char*> klicks; // "pdf" or "cups"
        bool cupsHaken, cupsAn;
    };
    const Fall faelle[] = {
        {"PDF stored", true, false, {}, false, false},
        {"CUPS stored", false, true, {}, true, true},
        {"PDF ticked", false, true, {"pdf"}, false, false},
        {"PDF unticked again", false, true, {"pdf", "pdf"}, false, true},
        {"PDF unticked, CUPS ticked", true, false, {"pdf", "cups"}, true, true},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Programm().VorEin().SetDruckenPDF(fall.pdf);
        Programm().VorEin().SetDruckenCUPS(fall.cups);
        VoreinMenue& f = U().Oeffne();
        for (const char* klick : fall.klicks)
            (QLatin1String(klick) == QLatin1String("pdf") ? f.DruckPDF() : f.DruckCUPS())->click();
        EXPECT_EQ(f.DruckCUPS()->isChecked(), fall.cupsHaken);
        EXPECT_EQ(f.DruckCUPS()->isEnabled(), fall.cupsAn);
        U().Aufraeumen();
    }
}

TEST_P(Einstellungen, TheColourShowsOnlyWithColouredLinesAndIsStoredAnyway)
{
    VoreinMenue& f = U().Oeffne();
    ASSERT_TRUE(f.ListHintergrund()->isChecked());
    EXPECT_FALSE(f.ListFarbe()->isHidden());
    f.ListHintergrund()->click();
    EXPECT_TRUE(f.ListFarbe()->isHidden());
    EXPECT_TRUE(f.ListFarbeText()->isHidden());
    EXPECT_TRUE(f.ListFarbe()->isEnabled());
    f.ListHintergrund()->click();
    EXPECT_FALSE(f.ListFarbeText()->isHidden());

    Programm().Seam().colorAnswers << QColor(10, 20, 30) << QColor();
    QTest::mouseClick(f.ListFarbe(), Qt::LeftButton);
    QTest::mouseClick(f.ListFarbe(), Qt::LeftButton);
    EXPECT_EQ(Programm().Seam().colorPresets, (QList<QColor>{QColor(237, 243, 254), QColor(10, 20, 30)}));
    EXPECT_EQ(Programm().Seam().shown.count(QStringLiteral("color: List backgound")), 2);
    // The swatch shows the colour edited, in a black outline.
    const QImage bild = f.ListFarbe()->grab().toImage();
    EXPECT_EQ(bild.pixelColor(12, 9), QColor(10, 20, 30));
    EXPECT_EQ(bild.pixelColor(0, 0), QColor(0, 0, 0));
    f.ListHintergrund()->click();
    f.OK()->click();
    EXPECT_EQ(Zeile(QStringLiteral("ListFarbe")), QStringLiteral("10,20,30"));
    EXPECT_EQ(Zeile(QStringLiteral("ListHintergrund")), QStringLiteral("0"));
}

TEST_P(Einstellungen, TheDarkAppearanceEditsItsOwnColour)
{
    fw::DesktopForTests::darkMode = 1;
    Programm().VorEin().SetListFarbe(QColor(1, 2, 3));
    Programm().Seam().colorAnswers << QColor(4, 5, 6);
    VoreinMenue& f = U().Oeffne();
    QTest::mouseClick(f.ListFarbe(), Qt::LeftButton);
    f.OK()->click();
    fw::DesktopForTests::darkMode = -1;
    EXPECT_EQ(Programm().Seam().colorPresets, QList<QColor>{QColor(1, 2, 3)});
    EXPECT_EQ(Zeile(QStringLiteral("ListFarbeDark")), QStringLiteral("4,5,6"));
    EXPECT_EQ(Zeile(QStringLiteral("ListFarbe")), QStringLiteral("(none)"));
}

TEST_P(Einstellungen, WithoutANetworkAddressTheLabelSaysError)
{
    fw::DesktopForTests::localIPv4Address = QString();
    EXPECT_EQ(U().Oeffne().IPAdresse()->text(), QStringLiteral("Error"));
}

// The store edition has no Linux group, no CUPS and no shared file; the
// gaps close and the window is 91 lower.
TEST_P(Einstellungen, TheStoreEditionClosesTheGapsOfWhatItLacks)
{
    GlobaleDaten::StoreVersion = true;
    VoreinMenue& f = U().Oeffne();
    EXPECT_EQ(f.size(), QSize(589, 408));
    EXPECT_EQ(f.minimumSize(), QSize(589, 408));
    EXPECT_TRUE(f.DialogLinuxBox()->isHidden());
    EXPECT_TRUE(f.DruckCUPS()->isHidden());
    EXPECT_TRUE(f.SemaphorenBox()->isHidden());
    EXPECT_EQ(f.Rechtschreibkorrektur()->text(), QStringLiteral("Spell check while entering"));

    const auto imFenster = [&f](QWidget* w) { return QRect(w->mapTo(&f, QPoint(0, 0)), w->size()); };
    const std::pair<QWidget*, QRect> erwartet[] = {
        {f.VoreinTab(), QRect(20, 0, 559, 430 - 91)},
        {f.OK(), QRect(503, 459 - 91, 60, 20)},
        {f.Abbrechen(), QRect(373, 459 - 91, 90, 20)},
        {f.SonstigesBox(), QRect(30, 207, 539, 142 - 20)},
        {f.Datumformat(), QRect(89, 303 - 71, 103, 20)},
        {f.DruckPDF(), QRect(39, 330 - 71, 499, 20)},
        {f.AutoSpeichern(), QRect(39, 370 - 71 - 20, 499, 20)},
        {f.Rechtschreibkorrektur(), QRect(39, 390 - 71 - 20, 499, 20)},
        {f.ListenDrucker(), QRect(30, 136, 539, 55)},
        {f.MobilBox(), QRect(30, 40, 539, 74)},
    };
    for (const auto& [w, rect] : erwartet)
        EXPECT_EQ(imFenster(w), rect) << w->objectName().toStdString();
    EXPECT_EQ(testsupport::LayoutDifferences(f).join(QStringLiteral("; ")).toStdString(), "");
    // OK still stores, and the settings file keeps what was read.
    f.OK()->click();
    EXPECT_EQ(Zeile(QStringLiteral("DruckenCUPS")), QStringLiteral("0"));
}

TEST_P(Einstellungen, OutsideTheStoreEditionNothingMoves)
{
    VoreinMenue& f = U().Oeffne();
    EXPECT_EQ(f.size(), QSize(589, 499));
    EXPECT_FALSE(f.DialogLinuxBox()->isHidden());
    EXPECT_EQ(f.Rechtschreibkorrektur()->text(), QStringLiteral("Spell check while entering (only macOS)"));
    EXPECT_EQ(testsupport::LayoutDifferences(f).join(QStringLiteral("; ")).toStdString(), "");
}

TEST_P(Einstellungen, ThePositionIsKeptAndEveryCloseEmptiesTheCategoryCache)
{
    Programm().VorEin().SetFensterInfo(QStringLiteral("VoreinMenue"), 40, 50, 589, 499);
    VoreinMenue& f = U().Oeffne();
    EXPECT_EQ(f.pos(), QPoint(40, 50));
    f.move(60, 70);
    GlobaleDaten::KategorienPuffer.insert(QStringLiteral("N1"), QStringLiteral("Alpha"));
    QTest::keyClick(f.IPPort(), Qt::Key_Escape);
    EXPECT_TRUE(GlobaleDaten::KategorienPuffer.isEmpty());
    qint64 l = 0, t = 0, b = 0, h = 0;
    ASSERT_TRUE(Programm().VorEin().GetFensterInfo(QStringLiteral("VoreinMenue"), l, t, b, h));
    EXPECT_EQ(QRect(int(l), int(t), int(b), int(h)), QRect(60, 70, 589, 499));
    EXPECT_FALSE(Programm().VorEin().IstOffen(QStringLiteral("VoreinMenue")));
}

ZOLVO_BEIDE_DATENBANKEN(Einstellungen);

} // namespace
} // namespace voreinmenuetest
