#include "SemaphorFixture.h"

#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "db/PrefDatei.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/application/Clock.h"
#include "platform/database/Database.h"
#include "support/TestZeilen.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <memory>

namespace semaphortest {
namespace {

// The two database files every test copies: made once, since building one
// takes longer than a whole case.
std::unique_ptr<QTemporaryDir> g_vorlagen;

QString Vorlage(const QString& name)
{
    return g_vorlagen->filePath(name);
}

void Kopiere(const QString& vorlage, const QString& pfad)
{
    QFile::remove(pfad);
    ASSERT_TRUE(QFile::copy(vorlage, pfad)) << pfad.toStdString();
    ASSERT_TRUE(QFile::setPermissions(pfad, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

void Einfuegen(fw::Connection& conn, const QString& id, const QString& titel)
{
    testzeilen::Schreibe(conn, testzeilen::Eintrag{.id = id, .art = 1, .erstellt = fw::Now(), .titel = titel});
}

Installation Neu(const QString& wurzel, const QString& name, const QString& maschine)
{
    Installation inst;
    inst.name = name;
    inst.maschine = maschine;
    inst.prefOrdner = wurzel + QStringLiteral("/prefs");
    inst.datenbank = wurzel + QStringLiteral("/Projects.rsd");
    return inst;
}

} // namespace

void SemaphorTest::SetUpTestSuite()
{
    g_vorlagen = std::make_unique<QTemporaryDir>();
    const QString leer = Vorlage(QStringLiteral("leer.rsd"));
    ASSERT_TRUE(DBSchema::DBAnlegen(leer, DBSchema::TypLokal));
    ASSERT_TRUE(QFile::copy(leer, Vorlage(QStringLiteral("eintrag.rsd"))));
    fw::SQLiteConnection conn(Vorlage(QStringLiteral("eintrag.rsd")));
    ASSERT_TRUE(conn.Connect());
    Einfuegen(conn, QStringLiteral("1"), QStringLiteral("Eintrag der Vorlage"));
    conn.Close();
    GlobaleDaten::DatenbankPfad.clear();
}

void SemaphorTest::TearDownTestSuite()
{
    g_vorlagen.reset();
}

void SemaphorTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    start_ = QDateTime(QDate(2024, 5, 6), QTime(10, 0));
    programm_.SetzeJetzt(start_);

    for (const QString& ordner : {SemaOrdner(), ServerOrdner()})
        ASSERT_TRUE(QDir().mkpath(ordner));
    a_ = Neu(Pfad(QStringLiteral("a")), QStringLiteral("Anna"), QStringLiteral("aa:aa:aa:00:00:01"));
    b_ = Neu(Pfad(QStringLiteral("b")), QStringLiteral("Bert"), QStringLiteral("bb:bb:bb:00:00:02"));
    for (const Installation* inst : {&a_, &b_}) {
        ASSERT_TRUE(QDir().mkpath(inst->prefOrdner));
        NeueDatenbank(inst->datenbank);
        // Both local files were last changed an hour ago.
        SetzeZeit(inst->datenbank, start_.addSecs(-3600));
        PrefDatei::Inhalt pref;
        pref.typ = DBSchema::TypLokal;
        pref.pfad = inst->datenbank;
        SchreibeBytes(QDir(inst->prefOrdner).filePath(StringUtils::ErsetzeText(GlobaleDaten::PrefDateiName())),
                      PrefDatei::Kodiere(pref));
        Werde(*inst);
        SchreibeEinstellungen(Standard(*inst));
    }
    Werde(a_);
}

void SemaphorTest::TearDown()
{
    // The rest of the program's state goes with the scope.
    ServerSemaphore::SetMaschinenIDQuelle({});
    ServerSemaphore::SetSchreibUnterbrechung({});
    fw::Application::SetQuitHandler(nullptr);
}

QString SemaphorTest::SemaDatei() const
{
    return QDir(SemaOrdner()).filePath(QStringLiteral("Zolvo.sem"));
}

QString SemaphorTest::Kopie() const
{
    return QDir(ServerOrdner()).filePath(QStringLiteral("Projects.rsd"));
}

void SemaphorTest::Werde(const Installation& inst)
{
    GlobaleDaten::PrefOrdner = inst.prefOrdner;
    const QString maschine = inst.maschine;
    ServerSemaphore::SetMaschinenIDQuelle([maschine] { return maschine; });
}

ServerSemaphore::Einstellungen SemaphorTest::Standard(const Installation& inst) const
{
    ServerSemaphore::Einstellungen w;
    w.an = true;
    w.semaOrdner = SemaOrdner();
    w.serverDBOrdner = ServerOrdner();
    w.mountBefehl = QStringLiteral("mount /share");
    w.ejectBefehl = QStringLiteral("umount /share");
    w.letztenZeigen = false;
    w.userName = inst.name;
    return w;
}

void SemaphorTest::SchreibeEinstellungen(const ServerSemaphore::Einstellungen& werte)
{
    ASSERT_TRUE(ServerSemaphore::SchreibeSemaDatei(werte));
}

void SemaphorTest::SchreibeSemaphor(qint64 zeit, const QString& maschine, const QString& inBenutzung,
                                    const QString& userName)
{
    SchreibeBytes(SemaDatei(), QString(QString::number(zeit) + QLatin1Char('\n') + maschine + QLatin1Char('\n') +
                                       inBenutzung + QLatin1Char('\n') + userName + "\n10:00\n06.05.24\n")
                                   .toUtf8());
}

bool SemaphorTest::Starte()
{
    try {
        ServerSemaphore::TesteSemaphore();
    } catch (const fw::QuitUnwind&) {
        EXPECT_TRUE(GlobaleDaten::ForceQuit) << "a forced quit without the flag";
        return true;
    }
    EXPECT_FALSE(GlobaleDaten::ForceQuit);
    EXPECT_FALSE(fw::QuitRequested());
    return false;
}

void SemaphorTest::Beende()
{
    ServerSemaphore::SchreibeSemaphore();
}

void SemaphorTest::Arbeite(const Installation& inst, const QString& titel)
{
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(inst.datenbank);
    ASSERT_TRUE(GlobaleDaten::Datenbank->Connect());
    Einfuegen(*GlobaleDaten::Datenbank, titel, titel);
    GlobaleDaten::Datenbank->Close();
    GlobaleDaten::Datenbank.reset();
    SetzeZeit(inst.datenbank, fw::Now());
}

QStringList SemaphorTest::Titel(const Installation& inst)
{
    GlobaleDaten::Datenbank = std::make_unique<fw::SQLiteConnection>(inst.datenbank);
    EXPECT_TRUE(GlobaleDaten::Datenbank->Connect());
    QStringList titel;
    for (fw::RowSet rs = DBInterface::DBSelProjekte(); !rs.IsEOF(); rs.MoveNext())
        titel << rs.Text(QStringLiteral("Titel"));
    GlobaleDaten::Datenbank->Close();
    GlobaleDaten::Datenbank.reset();
    std::sort(titel.begin(), titel.end());
    return titel;
}

void SemaphorTest::Spaeter(qint64 sekunden)
{
    fw::SetFixedNow(fw::Now().addSecs(sekunden));
}

void SemaphorTest::NaechsterFall()
{
    GlobaleDaten::ForceQuit = false;
    fw::ResetQuitState();
    Seam().shown.clear();
    programm_.LeereLog();
}

QByteArray Bytes(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void SchreibeBytes(const QString& pfad, const QByteArray& bytes)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << pfad.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void SetzeZeit(const QString& pfad, const QDateTime& zeit)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << pfad.toStdString();
    ASSERT_TRUE(f.setFileTime(zeit, QFileDevice::FileModificationTime));
}

qint64 Sekunden(const QDateTime& zeit)
{
    return zeit.toSecsSinceEpoch();
}

void NeueDatenbank(const QString& pfad)
{
    Kopiere(Vorlage(QStringLiteral("leer.rsd")), pfad);
}

void DatenbankMitEintrag(const QString& pfad)
{
    Kopiere(Vorlage(QStringLiteral("eintrag.rsd")), pfad);
}

} // namespace semaphortest
