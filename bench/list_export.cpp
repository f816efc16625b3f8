// The list exports over 100,000 rows, each side by side with a plain baseline
// in one run:
//  - the text file, along the program's whole road from the database: the
//    main list built on the 100,000-entry file (ListenDatei.h) and exported
//    through the text-file export (the save dialog answered, the progress
//    window shown), against the sqlite3 shell writing the same join with
//    -tabs into a file: the list's fourteen texts per entry, the dates
//    formatted as the list shows them;
//  - the XML file from fourteen columns of main-list texts held in memory
//    (categories, type, creator, five dates, title, a text of about 300
//    characters), against a plain loop writing the same bytes: the
//    declaration and the elements as the export writes them, each cell's
//    markup characters and Latin-1 letters as character references.
// Both sides of each pair write their file as the program writes its
// exports: into a temporary file beside it, synced to disk and renamed over
// it (Zieldatei.h). The two files of each pair are compared byte for byte
// before the clock runs.
//
//   build/bench_list_export --benchmark_repetitions=3
#include "ListenDatei.h"
#include "MitHauptfenster.h"
#include "Umgebung.h"
#include "Zieldatei.h"

#include "db/Voreinstellungen.h"
#include "exchange/Export.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/StringUtils.h"
#include "main_list/Projekte.h"
#include "platform/application/UserSeam.h"
#include "ui_common/FensterRoutinen.h"
#include "ui_common/Fortschritt.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int Rows = 100000;

using benchumgebung::Fail;

// The save dialog answers with the benchmark's file; nothing else may ask.
class Antworten : public fw::QtUserSeam {
public:
    QString datei;
    QString SaveFileDialog(const QString&, const QString&, const QList<fw::FileFilter>&) override { return datei; }
    fw::CautionAnswer Caution(const fw::CautionRequest& frage) override
    {
        qFatal("caution: %s", qPrintable(frage.message));
        return fw::CautionAnswer::Cancel;
    }
    void MessageBox(const QString& text, const QString&) override { qFatal("message: %s", qPrintable(text)); }
};

struct Fixture {
    QTemporaryDir dir;
    // The text file's side: the file of entries, the program's settings.
    QString datenbank;
    std::unique_ptr<Voreinstellungen> vorEin;
    // The XML side: the rows held in memory.
    Export::Auszug auszug;

    Fixture()
    {
        datenbank = dir.filePath(QStringLiteral("Projects.rsd"));
        listendatei::Anlegen(datenbank);
        vorEin = listendatei::Oeffne(datenbank);
        auto antworten = std::make_unique<Antworten>();
        antworten->datei = Ziel("export.txt");
        fw::SetSeam(std::move(antworten));

        auszug.ueberschriften = {"Categorie 1", "Categorie 2", "Categorie 3", "Categorie 4", "Categorie 5",
                                 "Type",        "Creator",     "Created",     "Implemented", "Documented",
                                 "Tested",      "Released",    "Title",       "Text"};
        const QString text =
            QStringLiteral("A plain line of an entry's text, with umlauts äöü & a <tag>. ").repeated(5);
        for (int i = 0; i < Rows; ++i) {
            const QString tag = QStringLiteral("%1.%2.2024")
                                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'));
            auszug.zeilenIndex.push_back(i);
            auszug.zeilen.push_back(
                {QStringLiteral("Web"), QStringLiteral("Server"), i % 2 ? QStringLiteral("Login") : QString(),
                 QString(), QString(), i % 2 ? QStringLiteral("Error") : QStringLiteral("Feature"),
                 QStringLiteral("Admin"), tag, i % 3 ? tag : QString(), QString(), i % 5 ? QString() : tag, QString(),
                 QStringLiteral("Title of entry number %1").arg(i), QString::number(i) + QLatin1Char(' ') + text});
        }
    }

    QString Ziel(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

QByteArray Inhalt(const QString& pfad)
{
    QFile f(pfad);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void SqliteTabs(const QString& ziel)
{
    QProcess p;
    p.setStandardOutputFile(zieldatei::Entwurf(ziel));
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-tabs"), Data().datenbank, listendatei::ListenAbfrage(false)});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        Fail(QStringLiteral("sqlite3 failed"));
    zieldatei::Ersetze(ziel);
}

// The list rebuilt from the database (the main window's Update), then
// File > Export > Text file of the whole list.
void TextExport()
{
    Data();
    Projekte& fenster = Projekte::Instance();
    fenster.Aktualisiere();
    Export::ExportiereDatei(*fenster.Hauptliste(), QStringLiteral("Projects"));
}

void BM_TextExport(benchmark::State& state)
{
    Data();
    for (auto _ : state)
        TextExport();
}

void BM_SqliteTabs(benchmark::State& state)
{
    Data();
    for (auto _ : state)
        SqliteTabs(Data().Ziel("sqlite.txt"));
}

void XMLExport()
{
    if (!Export::SchreibeDatei(Data().Ziel("export.xml"), [](QIODevice& d) { Export::SchreibeXML(d, Data().auszug); }))
        Fail(QStringLiteral("the XML export failed"));
}

void BM_XMLExport(benchmark::State& state)
{
    Data();
    for (auto _ : state)
        XMLExport();
}

// A cell's characters as the export writes them: the markup characters and
// the Latin-1 letters as character references, the rest of ASCII as it is.
// The rows hold no other character.
void Zeichen(QByteArray& out, const QString& text)
{
    static const std::array<QByteArray, 256> referenzen = [] {
        std::array<QByteArray, 256> r;
        for (int c = 0; c < 256; ++c)
            if (c == '&' || c == '<' || c == '>' || c >= 161)
                r[size_t(c)] = "&#" + QByteArray::number(c) + ';';
        return r;
    }();
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 256 && !referenzen[c].isEmpty())
            out += referenzen[c];
        else if (c >= 32 && c < 127)
            out += char(c);
        else
            Fail(QStringLiteral("the plain XML loop writes no character U+%1").arg(int(c), 4, 16, QLatin1Char('0')));
    }
}

void PlainXML()
{
    const Export::Auszug& a = Data().auszug;
    // The names as the export makes them from the program's name and the
    // headings.
    const auto name = [](const QString& text) { return StringUtils::XMLElementName(text).toUtf8(); };
    const QByteArray wurzel = name(StringUtils::GetProgName());
    std::vector<QByteArray> auf, zu;
    for (const QString& u : a.ueberschriften) {
        auf.push_back('<' + name(u) + '>');
        zu.push_back("</" + name(u) + '>');
    }
    zieldatei::Schreibe(Data().Ziel("plain.xml"), [&](QIODevice& f) {
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><" + wurzel + "><Liste>");
        QByteArray zeile;
        for (const QStringList& z : a.zeilen) {
            zeile = "<Zeile>";
            for (qsizetype j = 0; j < z.size(); ++j) {
                if (z.at(j).isEmpty())
                    continue;
                zeile += auf[size_t(j)];
                Zeichen(zeile, z.at(j));
                zeile += zu[size_t(j)];
            }
            zeile += "</Zeile>";
            f.write(zeile);
        }
        f.write("</Liste></" + wurzel + '>');
    });
}

void BM_PlainXML(benchmark::State& state)
{
    Data();
    for (auto _ : state)
        PlainXML();
}

BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteTabs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XMLExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainXML)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The program's windows as it shows them: the progress window of the
    // export, the window places.
    FensterRoutinen::InstalliereFensterZustand();
    Fortschritt::InstalliereAnzeige();
    return LaufeMitHauptfenster(
        argc, argv, {{"BM_TextExport", "BM_SqliteTabs", 1.5, false}, {"BM_XMLExport", "BM_PlainXML", 2.0}}, [] {
            // Both files of a pair hold the same bytes, or the comparison
            // means nothing.
            TextExport();
            SqliteTabs(Data().Ziel("sqlite.txt"));
            if (Inhalt(Data().Ziel("export.txt")) != Inhalt(Data().Ziel("sqlite.txt")))
                Fail(QStringLiteral("the text export and sqlite3 -tabs wrote different files"));
            XMLExport();
            PlainXML();
            if (Inhalt(Data().Ziel("export.xml")) != Inhalt(Data().Ziel("plain.xml")))
                Fail(QStringLiteral("the XML export and the plain loop wrote different files"));
        });
}
