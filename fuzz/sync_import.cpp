// libFuzzer target for the exchange-file import: any bytes as a .zvx file,
// imported into a database of the program's own schema with the overwrite
// question answered "Import". Besides not crashing, leaking or hanging: an
// import that reports a failure leaves the four tables exactly as they were;
// one that reports none was given valid UTF-8 and has applied the whole file,
// so that its tables equal those of the same sections, found in the decoded
// text, applied one by one to the same start; no transaction stays open.
// The input is then a value too: written into every text column of the four
// tables, exported in a changed and in a complete file and imported into the
// emptied tables, it must come back exactly, with the overwrite question
// asked for the complete file alone; and a peer that keeps the values of the
// file as they came must read it as stored, but for the dialect's tags and
// the references its readers decode.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZOLVO_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_sync_import
//   build-fuzz/fuzz_sync_import -max_total_time=600 -dict=fuzz/sync_import.dict corpus/ fuzz/corpus/sync_import

#include "sync_fuzz_db.h"

#include "db/DBInterface.h"
#include "db/Voreinstellungen.h"
#include "platform/application/Clock.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Transaction.h"
#include "sync/SyncIntern.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>

namespace {

// Answers the overwrite question with "Import", gives the export its file,
// and counts the messages and the questions.
class Seam : public fw::QtUserSeam {
public:
    int meldungen = 0;
    int fragen = 0;
    QString exportDatei;
    void MessageBox(const QString&, const QString&) override { ++meldungen; }
    fw::CautionAnswer Caution(const fw::CautionRequest&) override
    {
        ++fragen;
        return fw::CautionAnswer::Action;
    }
    QString SaveFileDialog(const QString&, const QString&, const QList<fw::FileFilter>&) override
    {
        return exportDatei;
    }
};

Seam* g_seam = nullptr;
QString g_datei;

void Fail(const char* what)
{
    std::fprintf(stderr, "sync_import: %s\n", what);
    std::abort();
}

// The text strictly between the first "<name>" and the first "</name>",
// letter case ignored, found in the decoded text; empty when either is
// missing or the closing one comes first.
QByteArray Abschnitt(const QString& text, const char* name)
{
    const QString auf = QStringLiteral("<%1>").arg(QLatin1String(name));
    const qsizetype a = text.indexOf(auf, 0, Qt::CaseInsensitive);
    const qsizetype b = text.indexOf(QStringLiteral("</%1>").arg(QLatin1String(name)), 0, Qt::CaseInsensitive);
    if (a < 0 || b < a + auf.size())
        return QByteArray();
    return text.mid(a + auf.size(), b - a - auf.size()).toUtf8();
}

// Whether the file is a complete one: the marker stands before its first
// table, letter case ignored.
bool Komplett(const QString& text)
{
    qsizetype erste = text.size();
    for (const char* name : syncfuzz::Tabellen) {
        const qsizetype a =
            text.indexOf(QStringLiteral("<%1Tabelle>").arg(QLatin1String(name)), 0, Qt::CaseInsensitive);
        if (a >= 0)
            erste = std::min(erste, a);
    }
    const qsizetype marke = text.indexOf(QLatin1String("<GlobalReset>"), 0, Qt::CaseInsensitive);
    return marke >= 0 && marke < erste;
}

// The file's sections applied one by one, as the import means to apply them.
bool Referenz(const QString& text)
{
    using namespace Synchronisieren;
    try {
        fw::Transaction transaktion(*GlobaleDaten::Datenbank);
        if (Komplett(text)) {
            DBInterface::DBDelErstellerAll();
            DBInterface::DBDelKategorienAll();
            DBInterface::DBDelProjekteAll();
            DBInterface::DBDelGeloeschtAll();
        }
        intern::SetErsteller(Abschnitt(text, "ErstellerTabelle"));
        intern::SetKategorien(Abschnitt(text, "KategorienTabelle"));
        intern::SetProjekte(Abschnitt(text, "ProjekteTabelle"));
        intern::SetGeloescht(Abschnitt(text, "GeloeschtTabelle"));
        transaktion.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The value out through a changed and a complete file and back in.
void Rundreise(const QByteArray& bytes)
{
    const QString wert = syncfuzz::Wert(bytes);
    syncfuzz::SchreibeWert(wert);
    const QList<QStringList> vorher = syncfuzz::Austausch();
    // A complete file carries no deletions: its import leaves the log empty.
    QList<QStringList> ohneLoeschungen = vorher;
    ohneLoeschungen.removeIf([](const QStringList& zeile) { return zeile[0] == QLatin1String("Geloescht"); });
    for (const bool komplett : {false, true}) {
        // Every row changed since the last export, the deletion included.
        GlobaleDaten::VorEin->SetLetztExportZeit(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
        const int meldungen = g_seam->meldungen;
        Synchronisieren::SyncExport(komplett);
        QFile datei(g_seam->exportDatei);
        if (!datei.open(QIODevice::ReadOnly))
            Fail("the export wrote no file");
        const QString text = QString::fromUtf8(datei.readAll());
        datei.close();
        QString texte[std::size(syncfuzz::Tabellen)];
        for (std::size_t i = 0; i < std::size(syncfuzz::Tabellen); ++i)
            texte[i] = QString::fromUtf8(Abschnitt(text, (QByteArray(syncfuzz::Tabellen[i]) + "Tabelle").constData()));
        if (!syncfuzz::WieGesendetEmpfangen(wert, texte, !komplett))
            Fail("a value read as it came from the file differs from what was stored");
        syncfuzz::LeereTabellen();
        const int fragen = g_seam->fragen;
        Synchronisieren::SyncImport(g_seam->exportDatei);
        if (g_seam->meldungen != meldungen)
            Fail("a value could not be exported or imported");
        if (g_seam->fragen - fragen != (komplett ? 1 : 0))
            Fail("a changed file was taken for a complete one, or the other way round");
        if (syncfuzz::Austausch() != (komplett ? ohneLoeschungen : vorher))
            Fail("a value changed on its way through a file");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzprogramm::StarteFenster("sync_import"); // the progress window
    syncfuzz::LegeDatenbankAn("sync_import");
    g_datei = fuzzprogramm::Ordner() + QStringLiteral("/import.zvx");
    static Voreinstellungen vorEin{Voreinstellungen::OhnePrefDatei{}}; // the export's time
    GlobaleDaten::VorEin = &vorEin;
    auto seam = std::make_unique<Seam>();
    seam->exportDatei = fuzzprogramm::Ordner() + QStringLiteral("/export.zvx");
    g_seam = seam.get();
    fw::SetSeam(std::move(seam));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile datei(g_datei);
        if (!datei.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Fail("cannot write the input file");
        datei.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // The run stamp is the clock's: both runs below are given the same one.
    const QDateTime jetzt = QDateTime::currentDateTime();
    fw::SetFixedNow(jetzt);
    const QStringList vorher = syncfuzz::Inhalt();
    const int meldungen = g_seam->meldungen;
    Synchronisieren::SyncImport(g_datei);
    if (GlobaleDaten::Datenbank->InTransaction())
        Fail("transaction left open");
    const QStringList nachher = syncfuzz::Inhalt();
    if (g_seam->meldungen > meldungen) {
        if (nachher != vorher)
            Fail("a failed import changed the tables");
    } else {
        syncfuzz::SetzeZurueck();
        Synchronisieren::EingearbeitetDatum = jetzt;
        const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8(bytes);
        if (utf8.hasError())
            Fail("a file that is no UTF-8 was imported");
        if (!Referenz(text))
            Fail("the import succeeded where its sections fail");
        if (syncfuzz::Inhalt() != nachher)
            Fail("the import applied the file in part");
    }
    syncfuzz::SetzeZurueck();
    Rundreise(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    fw::SetFixedNow(QDateTime());
    syncfuzz::SetzeZurueck();
    return 0;
}
