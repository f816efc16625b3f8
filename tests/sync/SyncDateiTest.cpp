// Exchange files: the bytes the exports write, the import in one
// transaction, and what bad files get.
#include "SyncFixture.h"

#include "db/Voreinstellungen.h"
#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/FileTypes.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "foundation/StringUtils.h"
#include "main_list/Projekte.h"
#include "platform/database/Transaction.h"
#include "platform/files/SystemCause.h"
#include "support/DateiGrenze.h"
#include "support/KeinSortierPlatz.h"
#include "support/KeineDateien.h"
#include "support/OffeneHauptliste.h"
#include "support/PgProxy.h"
#include "support/PgServer.h"
#include "support/Systemaufrufe.h"
#include "support/TimeZoneScope.h"
#include "support/Werkzeuge.h"
#include "sync/Synchronisieren.h"
#include "ui_common/Aktualisierung.h"
#include "ui_common/Fortschritt.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <memory>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <thread>
#include <utility>

namespace synctest {
namespace {

using namespace Synchronisieren;

// A write that fails as on a disk that fails.
ssize_t Ausfall(int, const void*, size_t, off_t)
{
    errno = EIO;
    return -1;
}

const QByteArray LeerKomplett = "<GlobalReset><ErstellerTabelle></ErstellerTabelle><KategorienTabelle></"
                                "KategorienTabelle><ProjekteTabelle></ProjekteTabelle>";

class SyncDatei : public SyncTest {
protected:
    void SetUp() override
    {
        SyncTest::SetUp();
        FileTypes::_Initialize(); // as the program does at start
        // The milliseconds tell a floored export time from a rounded one.
        Programm().SetzeJetzt(QDateTime(QDate(2024, 1, 5), QTime(9, 3, 7, 600)));
        ordner_ = Programm().Ordner();
        hauptliste_ = Aktualisierung::Abonniere(Aktualisierung::Anlass::Hauptliste, [this] {
            ++neuAufgebaut_;
            EXPECT_FALSE(Db().InTransaction());
        });
    }

    QString Pfad(const QString& name) const { return QDir(ordner_).filePath(name); }

    QByteArray Exportiere(bool komplett, const QString& name = QStringLiteral("out.zvx"))
    {
        Programm().Seam().fileAnswers << Pfad(name);
        SyncExport(komplett);
        QFile f(Pfad(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void Schreibe(const QString& name, const QByteArray& bytes)
    {
        QFile f(Pfad(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Imports the file, answering the overwrite question when it comes.
    void Importiere(const QString& name, std::optional<fw::CautionAnswer> antwort = fw::CautionAnswer::Action)
    {
        if (antwort)
            Programm().Seam().cautionAnswers << *antwort;
        SyncImport(Pfad(name));
    }

    // A database with rows in every exchanged table.
    void Fuelle()
    {
        Ersteller(QStringLiteral("E1"), QStringLiteral("Anna"), At(2023, 12, 1));
        Ersteller(QStringLiteral("E2"), QStringLiteral("Jörg & Co"), At(2023, 12, 2));
        Kategorie(QStringLiteral("K1"), QStringLiteral("10000"), QStringLiteral("00000"), 1, QStringLiteral("Main"),
                  At(2023, 12, 3));
        Kategorie(QStringLiteral("K2"), QStringLiteral("11000"), QStringLiteral("10000"), 2, QStringLiteral("Sub"),
                  At(2023, 12, 3));
        Eintrag e;
        e.id = QStringLiteral("P1");
        e.textfeld = QStringLiteral("line one\r\nline &#38; two");
        e.titel = QStringLiteral("Ä title");
        e.implementiert = At(2023, 12, 20, 8, 15, 0);
        e.geaendert = At(2023, 12, 21);
        Projekt(e);
        e.id = QStringLiteral("P2");
        e.art = 2;
        e.kategorien = {QStringLiteral("10000"), QString(), QString(), QString(), QString()};
        Projekt(e);
        Geloescht(QStringLiteral("G1"), At(2023, 12, 30), QStringLiteral("P0"), QStringLiteral("Projekte"));
    }

    // An entry's row as a writer puts it that escapes nothing.
    static QByteArray EintragZeile(const QByteArray& id, const QByteArray& titel)
    {
        const QByteArray datum = "<Spalte>2024-01-01 00:00:00 +0000";
        return id + "<Spalte>1<Spalte>E1" + datum.repeated(5) +
               "<Spalte>10000<Spalte>-undefined-<Spalte>-undefined-<Spalte>-undefined-<Spalte>-undefined-<Spalte>"
               "text<Spalte>" +
               titel + datum;
    }

    QString ordner_;
    int neuAufgebaut_ = 0;
    Aktualisierung::Abo hauptliste_;
};

TEST_P(SyncDatei, DefaultNameAndFileType)
{
    EXPECT_EQ(GetSyncDateiName(), "Mac-Zolvo (20240105090307).zvx");
    Exportiere(true);
    ASSERT_EQ(Programm().Seam().fileFilters.size(), 1);
    ASSERT_EQ(Programm().Seam().fileFilters[0].size(), 1);
    EXPECT_EQ(Programm().Seam().fileFilters[0][0].extensions, QStringList{QStringLiteral("zvx")});
    // A cancelled dialog sets, writes and stores nothing.
    Programm().VorEin().SetLetztExportZeit(At(2024, 1, 1));
    Programm().Seam().fileAnswers << QString();
    SyncExport(false);
    EXPECT_EQ(Programm().VorEin().GetLetztExportZeit(), At(2024, 1, 1));
    EXPECT_TRUE(GlobalReset);
}

TEST_P(SyncDatei, CompleteExportOfAnEmptyDatabase)
{
    EXPECT_EQ(Exportiere(true), LeerKomplett);
    EXPECT_TRUE(GlobalReset);
    EXPECT_FALSE(DatenbankBeschaeftigt::Aktiv());
}

TEST_P(SyncDatei, ChangedExportWithNothingChanged)
{
    Programm().VorEin().SetLetztExportZeit(At(2024, 1, 4, 15, 0, 0));
    // Dates at midnight: a server database keeps days.
    Ersteller(QStringLiteral("E1"), QStringLiteral("Anna"), At(2024, 1, 3, 0, 0, 0));
    Geloescht(QStringLiteral("G1"), At(2024, 1, 4, 0, 0, 0), QStringLiteral("P9"), QStringLiteral("Projekte"));
    Geloescht(QStringLiteral("G2"), At(2024, 1, 3, 23, 59, 0), QStringLiteral("P8"), QStringLiteral("Projekte"));
    Geloescht(QStringLiteral("G3"), At(2022, 12, 1), QStringLiteral("P7"), QStringLiteral("Projekte"));

    EXPECT_EQ(Exportiere(false), "<ErstellerTabelle></ErstellerTabelle><KategorienTabelle></KategorienTabelle>"
                                 "<ProjekteTabelle></ProjekteTabelle><GeloeschtTabelle>2024-01-04 00:00:00 "
                                 "+0000<Spalte>P9<Spalte>Projekte</GeloeschtTabelle>");
    // The run's start, floored to the second; the year-old deletion purged.
    EXPECT_EQ(Programm().VorEin().GetLetztExportZeit(), QDateTime(QDate(2024, 1, 5), QTime(9, 3, 7)));
    EXPECT_EQ(Count("Geloescht"), 2);
    EXPECT_FALSE(GlobalReset);
}

TEST_P(SyncDatei, WithoutAPastExportTimeEveryDatedRowGoes)
{
    for (const bool zukunft : {false, true}) {
        SCOPED_TRACE(zukunft ? "stored time in the future" : "no time stored");
        Db().SQLExecute(QStringLiteral("delete from Ersteller"));
        Db().SQLExecute(QStringLiteral("delete from Geloescht"));
        if (zukunft)
            Programm().VorEin().SetLetztExportZeit(At(2024, 2, 1));
        else
            Db().SQLExecute(QStringLiteral("delete from Voreinstellung where Feld = 'LetztExportZeit'"));
        Programm().VorEin().ResetPuffer();
        Ersteller(QStringLiteral("E1"), QStringLiteral("Anna"), At(2001, 1, 1, 0, 0, 0));
        Ersteller(QStringLiteral("E2"), QStringLiteral("Bert"), NoDate());
        Geloescht(QStringLiteral("G1"), At(2023, 6, 1, 0, 0, 0), QStringLiteral("P9"), QStringLiteral("Projekte"));
        const QByteArray datei = Exportiere(false);
        EXPECT_TRUE(datei.startsWith("<ErstellerTabelle>E1<Spalte>Anna<Spalte>2001-01-01 00:00:00 "
                                     "+0000</ErstellerTabelle>"));
        EXPECT_TRUE(datei.endsWith("<GeloeschtTabelle>2023-06-01 00:00:00 +0000<Spalte>P9<Spalte>Projekte"
                                   "</GeloeschtTabelle>"));
    }
}

TEST_P(SyncDatei, AFolderThatCannotBeWrittenChangesNothing)
{
    Programm().VorEin().SetLetztExportZeit(At(2024, 1, 4, 15, 0, 0));
    Geloescht(QStringLiteral("G3"), At(2022, 12, 1), QStringLiteral("P7"), QStringLiteral("Projekte"));
    const std::pair<QString, int> faelle[] = {{QStringLiteral("missing/out.zvx"), ENOENT},
                                              {QStringLiteral("plain file/out.zvx"), ENOTDIR}};
    for (const auto& [name, fehler] : faelle) {
        Schreibe(QStringLiteral("plain file"), "x");
        Programm().Seam().messages.clear();
        Exportiere(false, name);
        EXPECT_FALSE(QFile::exists(Pfad(name)));
        EXPECT_EQ(Programm().Seam().messages,
                  QStringList{fw::WithCause(Resourcen::ResSchreibschutztDatei(), fw::SystemWords(fehler))});
    }
    EXPECT_EQ(Programm().VorEin().GetLetztExportZeit(), At(2024, 1, 4, 15, 0, 0));
    EXPECT_EQ(Count("Geloescht"), 1);
    EXPECT_FALSE(Fortschritt::IfOpen());
}

// The device fails a write (an I/O error): the message adds the cause in the
// system's words, and the old file stays.
TEST_P(SyncDatei, AnIOErrorIsNamedInTheSystemsWords)
{
    if (IstServer())
        GTEST_SKIP() << "the child would share the parent's server session";
    Fuelle();
    Schreibe(QStringLiteral("out.zvx"), "the old exchange file");
    EXPECT_TRUE(testsupport::EndetNormal([&] {
        if (!testsupport::Verweigere({{SYS_fsync, {}}, {SYS_fdatasync, {}}}, EIO))
            return true;
        Exportiere(true);
        return Programm().Seam().messages ==
               QStringList{fw::WithCause(Resourcen::ResSchreibschutztDatei(), fw::SystemWords(EIO))};
    }));
    QFile f(Pfad(QStringLiteral("out.zvx")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the old exchange file"));
}

// Another installation saves back to back while the complete exchange file
// is written from a server: a creator, a category and an entry of that
// creator filed under it, in one transaction each, while each of the
// export's reads takes a round trip of 60 ms. The file holds the server at
// one moment: of each save the creator, the category and the entry, or
// none of them.
TEST_P(SyncDatei, TheCompleteExportOfAServerHoldsOneMomentOfIt)
{
    if (!IstServer())
        GTEST_SKIP() << "no other installation writes a file the program has open";
    Fuelle();
    testsupport::ProgrammUeberRelais relais;
    relais.Relais().Forme({.verzoegerungMs = 30});
    std::atomic<int> gespeichert = 0;
    std::atomic<bool> genug = false;
    std::unique_ptr<fw::Connection> andere = Programm().ZweiteVerbindung();
    std::thread andereInstallation([&] {
        while (!genug) {
            const QString n = QString::number(gespeichert + 1);
            fw::Transaction t(*andere);
            testzeilen::Schreibe(*andere, testzeilen::Ersteller{.id = "Andere" + n, .name = "Andere " + n});
            testzeilen::Schreibe(*andere, testzeilen::Kategorie{.id = "KAndere" + n,
                                                                .nummer = "9000" + n,
                                                                .motherNummer = QStringLiteral("00000"),
                                                                .ebene = 1,
                                                                .wert = "Andere " + n});
            testzeilen::Schreibe(*andere, testzeilen::Eintrag{.id = "PAndere" + n,
                                                              .art = 1,
                                                              .ersteller = "Andere" + n,
                                                              .erstellt = At(2024, 1, 4),
                                                              .kategorie = testzeilen::Pfad({"9000" + n}),
                                                              .titel = "Andere " + n});
            t.Commit();
            ++gespeichert;
        }
    });
    const auto halt = qScopeGuard([&] {
        genug = true;
        andereInstallation.join();
    });
    while (gespeichert < 1)
        std::this_thread::yield();
    const int vorher = gespeichert;
    const QByteArray datei = Exportiere(true);
    const int nachher = gespeichert;

    const auto abschnitt = [&datei](const char* tabelle) {
        const qsizetype anfang = datei.indexOf("<" + QByteArray(tabelle) + ">");
        return datei.mid(anfang, datei.indexOf("</" + QByteArray(tabelle) + ">") - anfang);
    };
    // The other installation's rows, by the name and the title it gave them.
    const qsizetype ersteller = abschnitt("ErstellerTabelle").count("<Spalte>Andere ");
    EXPECT_EQ(abschnitt("KategorienTabelle").count("<Spalte>Andere "), ersteller);
    EXPECT_EQ(abschnitt("ProjekteTabelle").count("<Spalte>Andere "), ersteller);
    EXPECT_GE(ersteller, vorher);
    // Saves came while the tables were read: thousands on an idle machine.
    // Where the other installation hardly got its turn, the file could show
    // nothing of a moment.
    if (nachher - vorher <= 2)
        GTEST_SKIP() << "too slow a machine: the other installation saved " << nachher - vorher
                     << " times while the tables were read";
}

// A window's setting written while the export of a server runs (its
// progress window lets the event loop run, a window closes) is stored, and
// the export completes: no write meets the export's read-only moment.
TEST_P(SyncDatei, ASettingWrittenWhileTheExportRunsIsStored)
{
    if (!IstServer())
        GTEST_SKIP() << "a file's export reads no moment of its own";
    Fuelle();
    testsupport::ProgrammUeberRelais relais;
    relais.Relais().Forme({.verzoegerungMs = 30});
    int geschrieben = 0;
    QTimer fenster;
    QObject::connect(&fenster, &QTimer::timeout, [&] {
        Programm().VorEin().SetFensterWert(QStringLiteral("Test"), 1, QString::number(++geschrieben));
    });
    fenster.start(0);
    const QByteArray datei = Exportiere(true);
    fenster.stop();
    EXPECT_TRUE(datei.startsWith("<GlobalReset><ErstellerTabelle>E1<Spalte>Anna")) << datei.left(80).toStdString();
    EXPECT_TRUE(Programm().Seam().messages.isEmpty()) << Programm().Seam().messages.join('\n').toStdString();
    // Once as the export began, once after its reads at the least.
    EXPECT_GE(geschrieben, 2);
    fw::RowSet gespeichert =
        Db().SQLSelect(QStringLiteral("select Wert from Voreinstellung where Feld = 'WertTest' and Nummer = 1"));
    ASSERT_EQ(gespeichert.RecordCount(), 1);
    EXPECT_EQ(gespeichert.Text(QStringLiteral("Wert")), QString::number(geschrieben));
}

// The stick fills up midway (a file size limit): the old file stays byte
// for byte, and the export counts as not done: the next one sends the same.
TEST_P(SyncDatei, AWriteThatFailsMidwayKeepsTheOldFileAndChangesNothing)
{
    Fuelle();
    Eintrag gross;
    gross.id = QStringLiteral("P3");
    gross.textfeld = QString(20000, QLatin1Char('t'));
    gross.geaendert = At(2023, 12, 22);
    Projekt(gross);
    const QDateTime letzte = At(2023, 6, 1, 15, 0, 0);
    for (const bool komplett : {true, false}) {
        SCOPED_TRACE(komplett ? "complete" : "changed");
        Programm().VorEin().SetLetztExportZeit(letzte);
        Schreibe(QStringLiteral("out.zvx"), "the old exchange file");
        Programm().Seam().messages.clear();
        const bool reset = GlobalReset;
        const QDateTime eingearbeitet = EingearbeitetDatum;
        const QDateTime abgleich = LetztAbgleich;
        {
            testsupport::DateiGrenze grenze(4096);
            Exportiere(komplett);
        }
        QFile f(Pfad(QStringLiteral("out.zvx")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("the old exchange file"));
        // No room is not "write protected".
        EXPECT_EQ(Programm().Seam().messages,
                  QStringList{fw::WithCause(Resourcen::ResKeinPlatz(), fw::SystemWords(EFBIG))});
        EXPECT_EQ(Programm().VorEin().GetLetztExportZeit(), letzte);
        EXPECT_EQ(Count("Geloescht"), 1) << "the deletion log is not purged";
        EXPECT_EQ(GlobalReset, reset);
        EXPECT_EQ(EingearbeitetDatum, eingearbeitet);
        EXPECT_EQ(LetztAbgleich, abgleich);
        EXPECT_FALSE(Fortschritt::IfOpen());
        EXPECT_EQ(QDir(ordner_).entryList({QStringLiteral("*.zvx*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("out.zvx")});
    }
    // With room again the same export goes out whole, the large entry too.
    EXPECT_TRUE(Exportiere(false).contains(QString(20000, QLatin1Char('t')).toUtf8()));
    EXPECT_GT(Programm().VorEin().GetLetztExportZeit(), letzte);
}

TEST_P(SyncDatei, RoundTripThroughACompleteFile)
{
    Fuelle();
    const QStringList vorher = Austausch();
    const QByteArray datei = Exportiere(true);
    ASSERT_TRUE(datei.startsWith("<GlobalReset><ErstellerTabelle>"));
    LeereTabellen();

    Importiere(QStringLiteral("out.zvx"));
    EXPECT_EQ(Programm().Seam().cautions.size(), 1);
    EXPECT_EQ(Programm().Seam().cautions[0].message, ResGesamtText());
    EXPECT_EQ(Programm().Seam().cautions[0].actionCaption, "Import");
    EXPECT_EQ(Programm().Seam().cautions[0].cancelCaption, Resourcen::ResAbbrechen());
    EXPECT_TRUE(Programm().Seam().messages.isEmpty());

    // The stored reference comes back as it was: its "&" went out as one.
    EXPECT_EQ(Austausch(), vorher);
    EXPECT_EQ(Row("Projekte", QStringLiteral("P1")).Text(QStringLiteral("TextStyled")), QString());
    EXPECT_EQ(Count("Geloescht"), 0); // a complete file carries no deletions
    EXPECT_EQ(neuAufgebaut_, 1);
    EXPECT_FALSE(DatenbankBeschaeftigt::Aktiv());
}

// Through a changed and a complete file a value goes out as it is stored,
// unless it holds a tag of the dialect or a reference its reader decodes:
// those go out as references. A peer that keeps what it receives as it came
// reads every other value exactly; the import gets every value back, no
// section is cut, no row dropped, and only the complete file asks to
// overwrite everything.
TEST_P(SyncDatei, ValuesGoOutAsStoredButForTheDialectsTagsAndReferencesAndComeBackExactly)
{
    Programm().VorEin().SetLetztExportZeit(At(2023, 6, 1));
    const QList<Wertfall> faelle = Wertfaelle();
    FuelleMitWerten(faelle);
    const QStringList vorher = Austausch();
    const QStringList vorherLog = Loeschungen();
    ASSERT_EQ(vorher.size(), 3 * faelle.size());

    const QByteArray geaendert = Exportiere(false, QStringLiteral("changed.zvx"));
    const QByteArray komplett = Exportiere(true, QStringLiteral("complete.zvx"));
    ASSERT_FALSE(geaendert.contains("<GlobalReset>"));
    for (const QByteArray& datei : {geaendert, komplett}) {
        const QString text = QString::fromUtf8(datei);
        PruefeWieEmpfangen(
            faelle, Abschnitt(text, QStringLiteral("ErstellerTabelle")),
            Abschnitt(text, QStringLiteral("KategorienTabelle")), Abschnitt(text, QStringLiteral("ProjekteTabelle")),
            datei == geaendert ? std::optional(Abschnitt(text, QStringLiteral("GeloeschtTabelle"))) : std::nullopt);
    }
    struct Fall {
        const char* datei;
        bool frage;
        QStringList log; // the deletions the file carries
    };
    for (const Fall& f : {Fall{"complete.zvx", true, {}}, Fall{"changed.zvx", false, vorherLog}}) {
        SCOPED_TRACE(f.datei);
        LeereTabellen();
        Programm().Seam().cautions.clear();
        Importiere(QLatin1String(f.datei), f.frage ? std::optional(fw::CautionAnswer::Action) : std::nullopt);
        EXPECT_EQ(Programm().Seam().cautions.size(), f.frage ? 1 : 0);
        EXPECT_TRUE(Programm().Seam().messages.isEmpty());
        EXPECT_EQ(Austausch(), vorher);
        EXPECT_EQ(Loeschungen(), f.log);
    }
    // Written again, the file holds the same rows (in the order of the
    // queries, which on a server database need not be the order before).
    auto zeilen = [](const QByteArray& datei) {
        QStringList alle;
        for (const char* name : {"ErstellerTabelle", "KategorienTabelle", "ProjekteTabelle"}) {
            for (const QStringList& zeile : WieEmpfangen(Abschnitt(QString::fromUtf8(datei), QLatin1String(name))))
                alle << QLatin1String(name) + QLatin1Char('|') + zeile.join(QLatin1Char('|'));
        }
        alle.sort();
        return alle;
    };
    const QByteArray wieder = Exportiere(true, QStringLiteral("again.zvx"));
    EXPECT_EQ(zeilen(wieder), zeilen(komplett));
    if (!IsServer()) {
        EXPECT_EQ(wieder, komplett);
    }
}

// A text column comes back with the approximations that the dialect's reader
// makes of what arrives (the typographic single quotes, the ellipsis, "≠",
// the ligatures fi and fl); a key and a category level come back exactly.
TEST_P(SyncDatei, TextColumnsComeBackApproximatedKeysAndCategoriesExactly)
{
    Programm().VorEin().SetLetztExportZeit(At(2023, 6, 1));
    const QString wert = QString::fromUtf8("Don\u2019t\u2026 \u2018a\u2019 \u2260 \uFB01\uFB02");
    Ersteller(QStringLiteral("E") + wert, wert, At(2023, 12, 1));
    Eintrag e;
    e.id = QStringLiteral("P") + wert;
    e.titel = wert;
    e.kategorien = QStringList({wert, QString(), QString(), QString(), QString()});
    e.geaendert = At(2023, 12, 1);
    Projekt(e);
    const QByteArray datei = Exportiere(false);
    ASSERT_TRUE(datei.contains(wert.toUtf8()));
    LeereTabellen();
    Importiere(QStringLiteral("out.zvx"), std::nullopt);
    const QString genaehert = QStringLiteral("Don't... 'a' <> fifl");
    EXPECT_EQ(Row(QStringLiteral("Ersteller"), QStringLiteral("E") + wert).Text(QStringLiteral("Name")), genaehert);
    fw::RowSet eintrag = Row(QStringLiteral("Projekte"), QStringLiteral("P") + wert);
    EXPECT_EQ(eintrag.Text(QStringLiteral("Titel")), genaehert);
    EXPECT_EQ(eintrag.Text(QStringLiteral("Kategorie1")), wert);
}

// "<GlobalReset>" makes a file complete where the export writes it: before
// the first table. Written inside a value by an older export, it is the
// value's.
TEST_P(SyncDatei, OnlyTheMarkerBeforeTheTablesAsksToOverwrite)
{
    const QByteArray ersteller = "<ErstellerTabelle>E9<Spalte>x <GlobalReset> y<Spalte>2024-01-01 00:00:00 "
                                 "+0000</ErstellerTabelle>";
    const QByteArray kategorien = "<KategorienTabelle></KategorienTabelle>";
    const std::pair<QByteArray, bool> faelle[] = {
        {"<GlobalReset>" + ersteller, true},
        {"<gLoBaLrEsEt>" + kategorien + ersteller, true},
        {ersteller, false},
        {kategorien + "<GlobalReset>" + ersteller, false},
        {ersteller + "<GlobalReset>", false},
    };
    for (const auto& [inhalt, frage] : faelle) {
        SCOPED_TRACE(inhalt.toStdString());
        Fuelle();
        Programm().Seam().cautions.clear();
        Schreibe(QStringLiteral("in.zvx"), inhalt);
        Importiere(QStringLiteral("in.zvx"), frage ? std::optional(fw::CautionAnswer::Action) : std::nullopt);
        EXPECT_EQ(Programm().Seam().cautions.size(), frage ? 1 : 0);
        EXPECT_EQ(Count("Ersteller"), frage ? 1 : 3);
        EXPECT_EQ(Row("Ersteller", QStringLiteral("E9")).Text(QStringLiteral("Name")), "x <GlobalReset> y");
        LeereTabellen();
    }
}

// A file written without the dialect's escaping (by an older export, or by a
// writer that follows the dialect to the letter) whose value holds a table's
// tag does not read as its tables one after the other: it is refused before
// anything is emptied or applied, and the message names it and the tag in a
// value, also where a table's closing tag stands before its opening tag. A
// file that ends inside a table says so.
TEST_P(SyncDatei, AFileWhoseValueCutsOrBeginsATableIsRefusedWhole)
{
    for (int i = 0; i < 50; ++i) {
        Eintrag e;
        e.id = QStringLiteral("P%1").arg(i);
        Projekt(e);
    }
    const QStringList vorher = Inhalt();
    const QByteArray datum = "<Spalte>2024-01-01 00:00:00 +0000";
    const auto eintrag = EintragZeile;
    const QByteArray ersteller = "<ErstellerTabelle>E1<Spalte>Anna" + datum + "</ErstellerTabelle>";
    const QByteArray kategorien = "<KategorienTabelle></KategorienTabelle>";
    const QByteArray projekte = "<ProjekteTabelle>" + eintrag("N1", "x</ProjekteTabelle>y") + "<Zeile>" +
                                eintrag("N2", "plain") + "</ProjekteTabelle>";
    const char* inWert = "its tables do not follow one another: a value in it holds a table's tag, or other text "
                         "stands between them.";
    const char* abgebrochen = "it ends in the middle of a table.";
    struct Fall {
        const char* fall;
        QByteArray inhalt;
        const char* grund;
    };
    const Fall faelle[] = {
        {"a closing tag in the first title, complete", "<GlobalReset>" + ersteller + kategorien + projekte, inWert},
        {"the same, changed", ersteller + kategorien + projekte + "<GeloeschtTabelle></GeloeschtTabelle>", inWert},
        {"a closing tag in the first title, in capitals",
         "<GlobalReset>" + ersteller + kategorien +
             QByteArray(projekte).replace("x</ProjekteTabelle>y", "x</PROJEKTETABELLE>y"),
         inWert},
        {"the entries' opening tag in a creator's name",
         "<GlobalReset><ErstellerTabelle>E1<Spalte>x<ProjekteTabelle>y" + datum + "</ErstellerTabelle>" + kategorien +
             "<ProjekteTabelle>" + eintrag("N2", "plain") + "</ProjekteTabelle>",
         inWert},
        {"a closing and an opening tag in a creator's name",
         "<GlobalReset><ErstellerTabelle>E1<Spalte>x</ErstellerTabelle><KategorienTabelle>y" + datum +
             "</ErstellerTabelle>" + kategorien + "<ProjekteTabelle></ProjekteTabelle>",
         inWert},
        // The first closing tag of a table stands before its opening tag.
        {"a later table's closing tag in a creator's name",
         "<GlobalReset><ErstellerTabelle>E1<Spalte>x</KategorienTabelle>y" + datum + "</ErstellerTabelle>" +
             kategorien + "<ProjekteTabelle></ProjekteTabelle>",
         inWert},
        {"the deletions' opening tag in an entry, complete",
         "<GlobalReset>" + ersteller + kategorien + "<ProjekteTabelle>" + eintrag("N1", "x<GeloeschtTabelle>y") +
             "</ProjekteTabelle>",
         inWert},
        {"text between two tables", ersteller + "Zeile" + kategorien, inWert},
        {"cut in its last table", "<GlobalReset>" + ersteller + kategorien + "<ProjekteTabelle>" + eintrag("N1", "x"),
         abgebrochen},
    };
    for (const auto& [fall, inhalt, grund] : faelle) {
        SCOPED_TRACE(fall);
        Programm().Seam().messages.clear();
        Schreibe(QStringLiteral("old.zvx"), inhalt);
        Importiere(QStringLiteral("old.zvx"), std::nullopt);
        EXPECT_TRUE(Programm().Seam().cautions.isEmpty());
        EXPECT_EQ(
            Programm().Seam().messages,
            QStringList{QStringLiteral("The file \"%1\" could not be imported: %2\n\nThe database was not "
                                       "changed.")
                            .arg(QDir::toNativeSeparators(Pfad(QStringLiteral("old.zvx"))), QLatin1String(grund))});
        EXPECT_EQ(Count("Projekte"), 50);
        EXPECT_EQ(Inhalt(), vorher);
        EXPECT_EQ(neuAufgebaut_, 0);
    }
    // Blanks and line ends between the tables and after them are no text.
    Programm().Seam().messages.clear();
    Schreibe(QStringLiteral("spaced.zvx"), ersteller + "\r\n" + kategorien + " \t\n");
    Importiere(QStringLiteral("spaced.zvx"), std::nullopt);
    EXPECT_TRUE(Programm().Seam().messages.isEmpty());
    EXPECT_EQ(Count("Ersteller"), 1);
}

// A writer that escapes nothing (as the phone writes) cuts a row where a
// value holds a separator of rows or columns: a complete or a changed file
// with such a row, or with a row of too few columns, is refused before
// anything is asked, emptied or written; the message names the file.
TEST_P(SyncDatei, AFileWithARowNotOfItsTablesColumnsIsRefusedWhole)
{
    Fuelle();
    const QStringList vorher = Inhalt();
    // A database file is left as it was, byte for byte.
    auto dateien = [this] {
        QStringList inhalt;
        if (!IsServer())
            for (const QFileInfo& datei : QDir(ordner_).entryInfoList({QStringLiteral("Projects.rsd*")}, QDir::Files)) {
                QFile f(datei.filePath());
                EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                inhalt << datei.fileName() + QLatin1Char(':') +
                              QString::fromLatin1(
                                  QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
            }
        return inhalt;
    };
    const QStringList vorherDateien = dateien();
    ASSERT_TRUE(IsServer() || !vorherDateien.isEmpty());
    const QByteArray datum = "<Spalte>2024-01-01 00:00:00 +0000";
    const QByteArray ersteller = "<ErstellerTabelle>E1<Spalte>Anna" + datum + "</ErstellerTabelle>";
    const QByteArray kategorien =
        "<KategorienTabelle>K1<Spalte>10000<Spalte>00000<Spalte>1<Spalte>Main" + datum + "</KategorienTabelle>";
    QByteArray projekte = "<ProjekteTabelle>";
    for (int i = 0; i < 50; ++i)
        projekte += (i > 0 ? "<Zeile>" : "") + EintragZeile("N" + QByteArray::number(i), i == 20 ? "a<Spalte>b" : "t");
    projekte += "</ProjekteTabelle>";
    const QByteArray geloescht = "<GeloeschtTabelle>2024-01-02 00:00:00 +0000<Spalte>P1<Spalte>Projekte"
                                 "</GeloeschtTabelle>";
    const std::pair<const char*, QByteArray> faelle[] = {
        {"a column's separator in a title, complete", "<GlobalReset>" + ersteller + kategorien + projekte},
        {"the same, changed", ersteller + kategorien + projekte + geloescht},
        {"a row's separator in a creator's name, changed",
         QByteArray(ersteller).replace("Anna", "An<zeile>na") + geloescht},
        {"a column's separator in a deletion's ID",
         ersteller + QByteArray(geloescht).replace("<Spalte>P1", "<Spalte>P<SPALTE>1")},
        {"a category of five columns, complete", "<GlobalReset>" + QByteArray(kategorien).replace("<Spalte>00000", "")},
    };
    for (const auto& [fall, inhalt] : faelle) {
        SCOPED_TRACE(fall);
        Programm().Seam().messages.clear();
        Schreibe(QStringLiteral("raw.zvx"), inhalt);
        Importiere(QStringLiteral("raw.zvx"), std::nullopt);
        EXPECT_TRUE(Programm().Seam().cautions.isEmpty());
        EXPECT_EQ(Programm().Seam().messages,
                  QStringList{QStringLiteral("The file \"%1\" could not be imported: one of its rows does not have "
                                             "its table's columns: a value in it may hold a separator of rows or "
                                             "columns.\n\nThe database was not changed.")
                                  .arg(QDir::toNativeSeparators(Pfad(QStringLiteral("raw.zvx"))))});
        EXPECT_EQ(Inhalt(), vorher);
        EXPECT_EQ(dateien(), vorherDateien);
        EXPECT_EQ(neuAufgebaut_, 0);
    }
    // Without the cut row the same file is read whole; an empty piece left
    // by a trailing row separator holds nothing and is no cut row.
    Schreibe(QStringLiteral("whole.zvx"), ersteller + kategorien +
                                              QByteArray(projekte)
                                                  .replace("a<Spalte>b", "a b")
                                                  .replace("</ProjekteTabelle>", "<Zeile></ProjekteTabelle>"));
    Programm().Seam().messages.clear();
    Importiere(QStringLiteral("whole.zvx"), std::nullopt);
    EXPECT_TRUE(Programm().Seam().messages.isEmpty());
    EXPECT_EQ(Count("Projekte"), 52);
}

// Change dates and the time of the last export hold whole seconds: a change
// saved in the second an export began, after the export read its rows, goes
// with the next changed export.
TEST_P(SyncDatei, AChangeInTheSecondOfTheLastExportGoesOut)
{
    Eintrag e;
    for (const char* id : {"P1", "P2"}) {
        e.id = QLatin1String(id);
        e.geaendert = At(2025, 3, 1);
        Projekt(e);
    }
    auto uhr = [this](int minute, int ms) {
        Programm().SetzeJetzt(QDateTime(QDate(2025, 3, 15), QTime(10, minute, 0, ms)));
    };
    auto gesendet = [](const QByteArray& datei) {
        QStringList ids;
        for (const QStringList& zeile :
             WieEmpfangen(Abschnitt(QString::fromUtf8(datei), QStringLiteral("ProjekteTabelle"))))
            ids << zeile.first();
        ids.sort();
        return ids;
    };
    uhr(0, 300);
    EXPECT_EQ(gesendet(Exportiere(false)), QStringList({"P1", "P2"}));
    uhr(0, 800);
    Db().SQLExecute(QStringLiteral("update Projekte set Titel = ?, Geaendert = ? where ID = ?"),
                    {QStringLiteral("changed"), Hilfsroutinen::GetDatumHeute(), QStringLiteral("P2")});
    uhr(5, 0);
    EXPECT_EQ(gesendet(Exportiere(false)), QStringList{"P2"});
    // The next one begins after that second; a server database keeps days.
    uhr(10, 0);
    EXPECT_EQ(gesendet(Exportiere(false)), IsServer() ? QStringList{"P2"} : QStringList());
}

// An export in the first pass of the hour the clocks repeat, changes in the
// second pass (dated earlier on the wall clock; one in its very first
// second), and then a changed export and a Get after the first export's
// time: the changes go out in both. A change dated before the repeated hour
// does not, but on a server database, whose dates hold days, where every
// change of the baseline's day goes.
TEST_P(SyncDatei, AChangeInTheSecondPassOfTheRepeatedHourGoesOut)
{
    struct Fall {
        const char* zone;
        QDate tag;
        qint64 exportUtc;     // in the first pass
        qint64 aenderungUtc;  // in the second pass, earlier on the wall clock
        qint64 wechselUtc;    // the second pass's first second
        qint64 spaeterUtc;    // in the second pass, later on the wall clock
        QTime davor;          // before the repeated span
        const char* abgleich; // the export's wall-clock time
    };
    auto utc = [](int y, int m, int d, int h, int mi) {
        return QDateTime(QDate(y, m, d), QTime(h, mi), Qt::UTC).toSecsSinceEpoch();
    };
    const Fall faelle[] = {
        // 03:00 summer time becomes 02:00 again: 02:00 to 02:59 come twice.
        {"Europe/Berlin", QDate(2024, 10, 27), utc(2024, 10, 27, 0, 40), utc(2024, 10, 27, 1, 20),
         utc(2024, 10, 27, 1, 0), utc(2024, 10, 27, 1, 50), QTime(1, 50), "2024-10-27 02:40:00 +0000"},
        // 02:00 summer time becomes 01:30: half an hour comes twice.
        {"Australia/Lord_Howe", QDate(2024, 4, 7), utc(2024, 4, 6, 14, 40), utc(2024, 4, 6, 15, 5),
         utc(2024, 4, 6, 15, 0), utc(2024, 4, 6, 15, 20), QTime(1, 20), "2024-04-07 01:40:00 +0000"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zone);
        testsupport::TimeZoneScope zone(f.zone);
        LeereTabellen();
        auto uhr = [&](qint64 sekunde) {
            Programm().SetzeJetzt(QDateTime::fromSecsSinceEpoch(sekunde, Qt::LocalTime));
        };
        Eintrag e;
        e.id = QStringLiteral("P1");
        e.geaendert = At(2024, 3, 1);
        Projekt(e);
        e.id = QStringLiteral("P2");
        e.geaendert = QDateTime(f.tag, f.davor);
        Projekt(e);
        e.id = QStringLiteral("P3");
        Projekt(e);
        uhr(f.exportUtc);
        Exportiere(false);

        for (const auto& [id, sekunde] : {std::pair(QStringLiteral("P3"), f.wechselUtc), {"P1", f.aenderungUtc}}) {
            uhr(sekunde);
            ASSERT_EQ(Programm().VorEin().GetLetztExportZeit().toSecsSinceEpoch(), f.exportUtc);
            const QDateTime jetzt = Hilfsroutinen::GetDatumHeute();
            ASSERT_LT(jetzt.time(), QDateTime::fromSecsSinceEpoch(f.exportUtc, Qt::LocalTime).time());
            Db().SQLExecute(QStringLiteral("update Projekte set Titel = ?, Geaendert = ? where ID = ?"),
                            {QStringLiteral("changed"), jetzt, id});
        }

        // The IDs and titles of the entries sent.
        auto gesendet = [](const QString& zeilen) {
            QStringList eintraege;
            for (const QStringList& zeile : WieEmpfangen(zeilen))
                eintraege << zeile.first() + QLatin1Char(' ') + zeile.value(14);
            eintraege.sort();
            return eintraege;
        };
        const QStringList erwartet =
            IsServer() ? QStringList{"P1 changed", "P2 title", "P3 changed"} : QStringList{"P1 changed", "P3 changed"};
        uhr(f.spaeterUtc);
        EXPECT_EQ(gesendet(Abschnitt(QString::fromUtf8(Exportiere(false)), QStringLiteral("ProjekteTabelle"))),
                  erwartet);

        Befehl(QStringLiteral("TesteVerbindung"));
        Befehl(QStringLiteral("GlobalReset"), QStringLiteral("0"));
        ASSERT_EQ(Befehl(QStringLiteral("AbgleichZeit"), QLatin1String(f.abgleich)), "<ZVX><AbgleichZeitOK></ZVX>");
        const QString projekte = Befehl(QStringLiteral("GetProjekte"));
        ASSERT_TRUE(projekte.startsWith(QStringLiteral("<ZVX>")) && projekte.endsWith(QStringLiteral("</ZVX>")));
        EXPECT_EQ(gesendet(projekte.sliced(5, projekte.size() - 11)), erwartet);
    }
}

// A time of day that the local clocks skip (it was written where they do
// not) goes out and comes back with its digits, through a file and through
// the commands; a server database keeps the day.
TEST_P(SyncDatei, ATimeTheClocksSkipKeepsItsDigits)
{
    testsupport::TimeZoneScope berlin("Europe/Berlin");
    const QDateTime luecke = At(2024, 3, 31, 2, 30);
    Ersteller(QStringLiteral("E1"), QStringLiteral("Anna"), luecke);
    Eintrag e;
    e.id = QStringLiteral("P1");
    e.erstellt = luecke;
    e.getestet = luecke;
    e.geaendert = luecke;
    Projekt(e);
    Geloescht(QStringLiteral("G1"), luecke, QStringLiteral("D1"), QStringLiteral("Dokumente"));
    const QStringList vorher = Austausch() + Loeschungen();
    const QString text = QStringLiteral("2024-03-31 %1:00 +0000").arg(IsServer() ? "00:00" : "02:30");
    auto erstellt = [&] {
        return Row(QStringLiteral("Projekte"), QStringLiteral("P1")).Text(QStringLiteral("Erstellt"));
    };
    const QString gespeichert = IsServer() ? QStringLiteral("2024-03-31") : QStringLiteral("2024-03-31 02:30:00");
    ASSERT_EQ(erstellt(), gespeichert);

    Programm().VorEin().SetLetztExportZeit(At(2023, 6, 1));
    const QByteArray datei = Exportiere(false);
    EXPECT_EQ(datei.count(text.toUtf8()), 5);
    LeereTabellen();
    Importiere(QStringLiteral("out.zvx"), std::nullopt);
    EXPECT_EQ(erstellt(), gespeichert);
    EXPECT_EQ(Austausch() + Loeschungen(), vorher);

    Befehl(QStringLiteral("GlobalReset"), QStringLiteral("1"));
    const QString projekte = GetProjekte(false);
    const QString loeschungen = GetGeloescht(false);
    EXPECT_EQ(projekte.count(text), 3);
    for (const char* table : {"Projekte", "Geloescht"})
        Db().SQLExecute(QStringLiteral("delete from ") + QLatin1String(table));
    Befehl(QStringLiteral("SetProjekte"), projekte);
    Befehl(QStringLiteral("SetGeloescht"), loeschungen);
    EXPECT_EQ(erstellt(), gespeichert);
    EXPECT_EQ(Austausch() + Loeschungen(), vorher);
}

TEST_P(SyncDatei, TheOverwriteQuestionCancelledChangesNothing)
{
    Fuelle();
    GlobaleDaten::KategorienPuffer.insert(QStringLiteral("10000"), QStringLiteral("Main"));
    const QStringList vorher = Inhalt();
    Schreibe(QStringLiteral("in.zvx"), "<globalreset><ErstellerTabelle>E9<Spalte>x<Spalte>2024-01-01 00:00:00 "
                                       "+0000</ErstellerTabelle>");
    Importiere(QStringLiteral("in.zvx"), fw::CautionAnswer::Cancel);
    EXPECT_EQ(Programm().Seam().cautions.size(), 1);
    EXPECT_EQ(Inhalt(), vorher);
    EXPECT_EQ(neuAufgebaut_, 0);
    EXPECT_EQ(GlobaleDaten::KategorienPuffer.size(), 1);
}

TEST_P(SyncDatei, AChangedFileIsAppliedWithoutEmptying)
{
    Fuelle();
    GlobaleDaten::KategorienPuffer.insert(QStringLiteral("10000"), QStringLiteral("Main"));
    Schreibe(QStringLiteral("in.zvx"),
             "<geloeschttabelle>2024-01-02 00:00:00 +0000<Spalte>E1<Spalte>Ersteller</geloeschttabelle>"
             "<KategorienTabelle>K1<Spalte>10000<Spalte>00000<Spalte>1<Spalte>Renamed<Spalte>2024-01-02 "
             "00:00:00 +0000</KategorienTabelle>");
    Importiere(QStringLiteral("in.zvx"), std::nullopt);
    EXPECT_TRUE(Programm().Seam().cautions.isEmpty());
    EXPECT_EQ(Count("Ersteller"), 1);
    EXPECT_EQ(Count("Projekte"), 2);
    EXPECT_EQ(Row("Kategorien", QStringLiteral("K1")).Text(QStringLiteral("Wert")), "Renamed");
    EXPECT_EQ(Row("Kategorien", QStringLiteral("K1")).DateTime(QStringLiteral("Eingearbeitet")).date(),
              QDate(2024, 1, 5));
    EXPECT_EQ(Count("Geloescht"), 2);
    EXPECT_TRUE(GlobaleDaten::KategorienPuffer.isEmpty());
    EXPECT_EQ(neuAufgebaut_, 1);
}

// The main list's rebuild after an exchange file is imported finds no room
// for its sort: the import is stored, the user hears that it is and that the
// list is not current, and the list offers Update, which with room shows the
// imported entry.
TEST_P(SyncDatei, ARebuildThatFailsAfterTheImportSaysTheImportIsStored)
{
    Fuelle();
    testsupport::SchreibeLangeEintraege(Db(), 1000);
    // The open main list rebuilds itself on the broadcast.
    testsupport::OffeneHauptliste hauptliste;
    Projekte& liste = *hauptliste;
    const int vorher = Count("Projekte");
    Schreibe(QStringLiteral("in.zvx"), "<ProjekteTabelle>" + EintragZeile("P9", "imported") + "</ProjekteTabelle>");
    {
        testsupport::KeinSortierPlatz voll;
        EXPECT_NO_THROW(Importiere(QStringLiteral("in.zvx"), std::nullopt));
    }
    EXPECT_EQ(Count("Projekte"), vorher + 1);
    EXPECT_EQ(Row("Projekte", QStringLiteral("P9")).Text(QStringLiteral("Titel")), QStringLiteral("imported"));
    ASSERT_EQ(Programm().Seam().messages.size(), 1);
    const QString& meldung = Programm().Seam().messages.first();
    EXPECT_TRUE(meldung.startsWith(Aktualisierung::ResGespeichertNichtAktuell() + QStringLiteral("\n\n")))
        << meldung.toStdString();
    EXPECT_TRUE(testsupport::NenntKeinenSortierPlatz(meldung)) << meldung.toStdString();
    EXPECT_FALSE(DatenbankBeschaeftigt::Aktiv());
    EXPECT_TRUE(liste.Aktualisieren()->isEnabled());

    liste.Aktualisieren()->click();
    EXPECT_EQ(Programm().Seam().messages.size(), 1);
    EXPECT_EQ(liste.GetListAnzahl(), vorher + 1);
}

TEST_P(SyncDatei, AFailedImportLeavesEveryTableAsItWas)
{
    const QByteArray gut = "<ErstellerTabelle>E9<Spalte>New<Spalte>2024-01-01 00:00:00 +0000</ErstellerTabelle>";
    const std::pair<const char*, QByteArray> faelle[] = {
        {"malformed date", "<GlobalReset>" + gut +
                               "<ProjekteTabelle>P9<Spalte>1<Spalte>E9<Spalte>2024-02-30 00:00:00 +0000<Spalte>"
                               "1970-01-01 00:00:00 +0000<Spalte>1970-01-01 00:00:00 +0000<Spalte>1970-01-01 "
                               "00:00:00 +0000<Spalte>1970-01-01 00:00:00 +0000<Spalte>a<Spalte>b<Spalte>c<Spalte>"
                               "d<Spalte>e<Spalte>text<Spalte>title<Spalte>2024-01-01 00:00:00 "
                               "+0000</ProjekteTabelle>"},
        {"stops inside a table", "<GlobalReset>" + gut + "<ProjekteTabelle>P9<Spalte>1<Spalte>E9<Spalte>2024-0"},
        // A picture's first bytes, NULs and bytes that are no UTF-8 among them.
        {"binary", QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe") + gut},
        {"no table at all", "<GlobalReset>just some text"},
        {"empty", ""},
    };
    for (const auto& [fall, inhalt] : faelle) {
        SCOPED_TRACE(fall);
        Fuelle();
        const QStringList vorher = Inhalt();
        Programm().Seam().messages.clear();
        Programm().Seam().cautions.clear();
        Schreibe(QStringLiteral("bad.zvx"), inhalt);
        const bool frage = QByteArray(fall) == "malformed date";
        Importiere(QStringLiteral("bad.zvx"), frage ? std::optional(fw::CautionAnswer::Action) : std::nullopt);
        EXPECT_EQ(Inhalt(), vorher);
        ASSERT_EQ(Programm().Seam().messages.size(), 1);
        EXPECT_TRUE(Programm().Seam().messages[0].contains(QDir::toNativeSeparators(Pfad(QStringLiteral("bad.zvx")))));
        EXPECT_FALSE(Programm().Seam().messages[0].contains(QLatin1String("P9")));
        EXPECT_EQ(Programm().Seam().cautions.size(), frage ? 1 : 0);
        EXPECT_EQ(neuAufgebaut_, 0);
        EXPECT_FALSE(Db().InTransaction());
        for (const char* table : {"Ersteller", "Kategorien", "Projekte", "Geloescht", "Dokumente"})
            Db().SQLExecute(QStringLiteral("delete from ") + QLatin1String(table));
    }
}

TEST_P(SyncDatei, TextBeyondAsciiIsStoredExactly)
{
    // A byte order mark in front, tags in other letter case (the k of one as
    // the Kelvin sign), values with umlauts, a sharp s, an emoji and a long s.
    Schreibe(QStringLiteral("in.zvx"),
             "\xEF\xBB\xBF<erstellerTABELLE>E7<Spalte>Gr\xC3\xBC\xC3\x9F"
             "e \xF0\x9F\x98\x80 &#38; \xC5\xBF<Spalte>2024-01-"
             "01 00:00:00 +0000<Zeile>E8<Spalte>\xE2\x84\xAA<Spalte>2024-01-01 00:00:00 +0000</ERSTELLERtabelle>"
             "<\xE2\x84\xAA"
             "ategorienTabelle>K7<Spalte>10000<Spalte>00000<Spalte>1<Spalte>\xF0\x9F\x93\x81 "
             "Ordner<Spalte>2024-01-01 00:00:00 +0000</kategorientabelle>");
    Importiere(QStringLiteral("in.zvx"), std::nullopt);
    EXPECT_TRUE(Programm().Seam().messages.isEmpty());
    EXPECT_EQ(Row("Ersteller", QStringLiteral("E7")).Text(QStringLiteral("Name")),
              QString::fromUtf8("Grüße \xF0\x9F\x98\x80 & \xC5\xBF"));
    EXPECT_EQ(Row("Ersteller", QStringLiteral("E8")).Text(QStringLiteral("Name")), QString::fromUtf8("\xE2\x84\xAA"));
    EXPECT_EQ(Row("Kategorien", QStringLiteral("K7")).Text(QStringLiteral("Wert")),
              QString::fromUtf8("\xF0\x9F\x93\x81 Ordner"));
    EXPECT_EQ(neuAufgebaut_, 1);
}

TEST_P(SyncDatei, WhatIsNoUtf8IsRefusedAndChangesNothing)
{
    const std::pair<const char*, QByteArray> faelle[] = {
        {"a lone continuation byte", "\x80"},    {"a character cut at the end", "\xF0\x9F\x98"},
        {"an overlong slash", "\xC0\xAF"},       {"a surrogate", "\xED\xA0\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80"}, {"a Latin-1 umlaut", "J\xF6rg"},
    };
    Fuelle();
    const QStringList vorher = Inhalt();
    for (const auto& [fall, fehler] : faelle) {
        SCOPED_TRACE(fall);
        Programm().Seam().messages.clear();
        Schreibe(QStringLiteral("bad.zvx"),
                 "<ErstellerTabelle>E9<Spalte>" + fehler + "<Spalte>2024-01-01 00:00:00 +0000</ErstellerTabelle>");
        Importiere(QStringLiteral("bad.zvx"), std::nullopt);
        EXPECT_EQ(Programm().Seam().messages,
                  QStringList{QStringLiteral("The file \"%1\" could not be imported: it is no text in UTF-8.\n\nThe "
                                             "database was not changed.")
                                  .arg(QDir::toNativeSeparators(Pfad(QStringLiteral("bad.zvx"))))});
        EXPECT_EQ(Inhalt(), vorher);
        EXPECT_EQ(neuAufgebaut_, 0);
        EXPECT_FALSE(Db().InTransaction());
    }
}

TEST_P(SyncDatei, ARowTheDatabaseRefusesUndoesTheImport)
{
    Fuelle();
    if (IsServer()) {
        Db().SQLExecute(QStringLiteral("create function nein() returns trigger as $$ begin raise exception 'no'; "
                                       "end $$ language plpgsql"));
        Db().SQLExecute(
            QStringLiteral("create trigger nein before insert on Kategorien for each row execute function nein()"));
    } else {
        Db().SQLExecute(
            QStringLiteral("create trigger nein before insert on Kategorien begin select raise(abort, 'no'); end"));
    }
    const QStringList vorher = Inhalt();
    Schreibe(QStringLiteral("in.zvx"), "<GlobalReset><ErstellerTabelle>E9<Spalte>New<Spalte>2024-01-01 00:00:00 "
                                       "+0000</ErstellerTabelle><KategorienTabelle>K9<Spalte>12000<Spalte>10000"
                                       "<Spalte>2<Spalte>New<Spalte>2024-01-01 00:00:00 +0000</KategorienTabelle>");
    Importiere(QStringLiteral("in.zvx"));
    EXPECT_EQ(Inhalt(), vorher);
    EXPECT_EQ(Programm().Seam().messages.size(), 1);
    EXPECT_EQ(neuAufgebaut_, 0);
}

// The server refuses a row of the file in words that quote its value: the
// import is undone, and the log names the file and the error's code, never
// the server's words.
TEST_P(SyncDatei, ARowTheServerRefusesIsLoggedByItsCodeNotItsValue)
{
    if (!IsServer())
        GTEST_SKIP() << "SQLite's refusals quote no value";
    Fuelle();
    Db().SQLExecute(QStringLiteral("create function nein() returns trigger as $$ begin "
                                   "raise exception 'refused %', new.Name; end $$ language plpgsql"));
    Db().SQLExecute(
        QStringLiteral("create trigger nein before insert on Ersteller for each row execute function nein()"));
    const QStringList vorher = Inhalt();
    Programm().LeereLog();
    Schreibe(QStringLiteral("in.zvx"),
             "<ErstellerTabelle>E9<Spalte>Geheimnis<Spalte>2024-01-01 00:00:00 +0000</ErstellerTabelle>");
    Importiere(QStringLiteral("in.zvx"), std::nullopt);
    EXPECT_EQ(Inhalt(), vorher);
    EXPECT_EQ(Programm().Seam().messages,
              QStringList{QStringLiteral("The file \"%1\" could not be imported: the database refused one of its "
                                         "rows.\n\nThe database was not changed.")
                              .arg(QDir::toNativeSeparators(Pfad(QStringLiteral("in.zvx"))))});
    const QStringList zeilen = Log().filter(QStringLiteral("Synchronisation: import of "));
    ASSERT_EQ(zeilen.size(), 1) << Log().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(zeilen[0].startsWith(
        QStringLiteral("Synchronisation: import of %1 failed: database error ").arg(Pfad(QStringLiteral("in.zvx")))))
        << zeilen[0].toStdString();
    EXPECT_TRUE(zeilen[0].endsWith(QStringLiteral(" P0001"))) << zeilen[0].toStdString();
    EXPECT_TRUE(Log().filter(QStringLiteral("Geheimnis")).isEmpty()) << Log().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(neuAufgebaut_, 0);
}

// The connection to the server breaks during the import of a complete file.
// Midway: nothing changed, and the message names the connection, not a row.
// As the COMMIT is answered: the server, asked afterwards, has the import,
// and the message says what the database holds now; when the server cannot
// be asked, that it may hold it.
TEST_P(SyncDatei, AnImportWhoseConnectionBrokeSaysWhatTheDatabaseHolds)
{
    if (!IsServer())
        GTEST_SKIP() << "a connection that breaks is a server's";
    using testsupport::Bruch;
    Fuelle();
    Eintrag e;
    e.geaendert = At(2023, 12, 21);
    for (int i = 0; i < 300; ++i) {
        e.id = QStringLiteral("Z%1").arg(i, 4, 10, QLatin1Char('0'));
        Projekt(e);
    }
    Exportiere(true, QStringLiteral("voll.zvx"));
    const QString datei = QDir::toNativeSeparators(Pfad(QStringLiteral("voll.zvx")));
    for (const Bruch bruch : testsupport::Brueche) {
        SCOPED_TRACE(testsupport::BruchName(bruch));
        // An entry the file does not hold: a complete import takes it away.
        Db().SQLExecute(QStringLiteral("delete from Projekte where ID = 'NurHier'"));
        e.id = QStringLiteral("NurHier");
        Projekt(e);
        const QStringList vorher = Inhalt();
        Programm().Seam().messages.clear();
        neuAufgebaut_ = 0;
        {
            testsupport::ProgrammUeberRelais relais;
            testsupport::Stelle(relais.Relais(), bruch, "Z0150");
            Importiere(QStringLiteral("voll.zvx"));
        }
        ASSERT_EQ(Programm().Seam().messages.size(), 1);
        const QString& meldung = Programm().Seam().messages.first();
        const char* anfang = bruch == Bruch::Mitte     ? "could not be imported: the connection to the server broke."
                             : bruch == Bruch::Antwort ? "is imported."
                                                       : "may be imported.";
        EXPECT_TRUE(meldung.startsWith(QStringLiteral("The file \"%1\" ").arg(datei) + QLatin1String(anfang)))
            << meldung.toStdString();
        EXPECT_FALSE(meldung.contains(QLatin1String("one of its rows"))) << meldung.toStdString();
        EXPECT_FALSE(Db().InTransaction());
        if (bruch == Bruch::Mitte) {
            EXPECT_TRUE(meldung.contains(QLatin1String("The database was not changed."))) << meldung.toStdString();
            EXPECT_EQ(Inhalt(), vorher);
        } else {
            // The server had the COMMIT: the file's content in place of all.
            EXPECT_EQ(Db().SQLSelect(QStringLiteral("select ID from Projekte where ID = 'NurHier'")).RecordCount(), 0);
            EXPECT_EQ(Count("Projekte"), 302);
        }
        if (bruch == Bruch::Antwort) {
            EXPECT_TRUE(meldung.contains(QLatin1String("in place of all it held before"))) << meldung.toStdString();
            EXPECT_EQ(neuAufgebaut_, 1);
        } else {
            EXPECT_TRUE(meldung.contains(QLatin1String("The connection to the server broke off")))
                << meldung.toStdString();
            EXPECT_EQ(neuAufgebaut_, 0);
        }
    }
}

// Another installation holds a row the import changes past the lock
// time-out: the import is undone, and the message says that another
// installation was in the way, in the words every save uses for it, not
// that the database refused a row.
TEST_P(SyncDatei, AnImportThatWaitedForAnotherInstallationInVainSaysSo)
{
    if (!IsServer())
        GTEST_SKIP() << "a wait for a row's lock is a server's";
    Fuelle();
    const QStringList vorher = Inhalt();
    const testsupport::ProgrammUeberRelais kurz({.lockTimeoutMilliseconds = 300});
    auto andere = Programm().ZweiteVerbindung();
    andere->Begin();
    andere->SQLExecute(QStringLiteral("update Ersteller set Name = 'gehalten' where ID = 'E1'"));
    Schreibe(QStringLiteral("in.zvx"),
             "<ErstellerTabelle>E1<Spalte>Neu<Spalte>2024-01-01 00:00:00 +0000</ErstellerTabelle>");
    Importiere(QStringLiteral("in.zvx"), std::nullopt);
    andere->Rollback();
    EXPECT_EQ(Programm().Seam().messages,
              QStringList{QStringLiteral("The file \"%1\" could not be imported: another installation was working on "
                                         "the same data.\n\nThe database was not changed.\n\n")
                              .arg(QDir::toNativeSeparators(Pfad(QStringLiteral("in.zvx")))) +
                          StringUtils::ErsetzeText(Resourcen::ResAndereInstallationHaelt())});
    EXPECT_EQ(Inhalt(), vorher);
    EXPECT_EQ(neuAufgebaut_, 0);
    EXPECT_FALSE(Db().InTransaction());
}

// The database file cannot be written (a failing disk, a stick pulled): the
// import is undone and the message gives the system's cause.
TEST_P(SyncDatei, AnImportTheFileCannotTakeGivesTheSystemsCause)
{
    if (IsServer())
        GTEST_SKIP() << "the server's disk is not the test's to break";
    Fuelle();
    const QStringList vorher = Inhalt();
    Schreibe(QStringLiteral("in.zvx"),
             "<ErstellerTabelle>E1<Spalte>Neu<Spalte>2024-01-01 00:00:00 +0000</ErstellerTabelle>");
    {
        // Every write SQLite makes to a file fails, as on a failing disk.
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        ASSERT_TRUE(vfs && vfs->xSetSystemCall);
        ASSERT_EQ(vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&Ausfall)), SQLITE_OK);
        const std::unique_ptr<sqlite3_vfs, void (*)(sqlite3_vfs*)> zurueck(
            vfs, [](sqlite3_vfs* v) { v->xSetSystemCall(v, "pwrite64", nullptr); });
        Importiere(QStringLiteral("in.zvx"), std::nullopt);
    }
    EXPECT_EQ(Programm().Seam().messages,
              QStringList{QStringLiteral("The file \"%1\" could not be imported: the database file could not be read "
                                         "or written.\n\nThe database was not changed.\n\n%2")
                              .arg(QDir::toNativeSeparators(Pfad(QStringLiteral("in.zvx"))), fw::SystemWords(EIO))});
    EXPECT_EQ(Inhalt(), vorher);
    EXPECT_EQ(neuAufgebaut_, 0);
}

TEST_P(SyncDatei, AFileBeyondTheCapIsRefusedUnread)
{
    QFile f(Pfad(QStringLiteral("big.zvx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(GroessteNachricht + 1)); // sparse: nothing is written
    f.close();
    Importiere(QStringLiteral("big.zvx"), std::nullopt);
    EXPECT_EQ(Programm().Seam().messages.size(), 1);
    EXPECT_FALSE(Fortschritt::IfOpen());
}

TEST_P(SyncDatei, WhatIsNoFileIsRefusedUnreadAndChangesNothing)
{
    Fuelle();
    const QStringList vorher = Inhalt();
    testsupport::KeineDateien keine(QDir(ordner_), QStringLiteral(".zvx"));
    for (const testsupport::KeineDatei& k : keine.Faelle()) {
        SCOPED_TRACE(k.was);
        Programm().Seam().messages.clear();
        SyncImport(k.pfad);
        ASSERT_EQ(Programm().Seam().messages.size(), 1);
        EXPECT_EQ(Programm().Seam().messages[0],
                  QStringLiteral("The file \"%1\" could not be imported: it is no file but a folder, a device or a "
                                 "pipe.\n\nThe database was not changed.")
                      .arg(QDir::toNativeSeparators(k.pfad)));
        EXPECT_EQ(Inhalt(), vorher);
        EXPECT_TRUE(Programm().Seam().cautions.isEmpty());
        EXPECT_EQ(neuAufgebaut_, 0);
        EXPECT_FALSE(Db().InTransaction());
        EXPECT_FALSE(Fortschritt::IfOpen());
    }
}

TEST_P(SyncDatei, ACancelledOpenDialogBeginsNothing)
{
    Programm().Seam().fileAnswers << QString();
    SyncImport();
    EXPECT_TRUE(Programm().Seam().messages.isEmpty());
    EXPECT_EQ(neuAufgebaut_, 0);
}

ZOLVO_BEIDE_DATENBANKEN(SyncDatei);

} // namespace
} // namespace synctest
