// The list exports' writing over 100,000 rows of main-list texts (fourteen
// columns: categories, type, creator, five dates, title, a text of about
// 300 characters), each side by side with a plain baseline in one run:
//  - the text file, against the sqlite3 shell writing the same rows with
//    ".mode tabs" from a table of the same fourteen text columns into a file
//    (the two files are compared byte for byte once);
//  - the XML file, against a plain QXmlStreamWriter loop writing the same
//    rows as elements into a file.
//
//   build/bench_list_export --benchmark_repetitions=5
#include "exchange/Export.h"

#include "foundation/StringUtils.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Rows = 100000;

struct Fixture {
    QTemporaryDir dir;
    QString datenbank;
    Export::Auszug auszug;

    Fixture()
    {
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
        datenbank = dir.filePath(QStringLiteral("liste.db"));
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(datenbank).constData(), &db);
        sqlite3_exec(db,
                     "create table t (c0 text, c1 text, c2 text, c3 text, c4 text, c5 text, c6 text, c7 text, c8 text, "
                     "c9 text, c10 text, c11 text, c12 text, c13 text); begin",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "insert into t values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (const QStringList& z : auszug.zeilen) {
            for (int j = 0; j < 14; ++j) {
                const QByteArray b = z.at(j).toUtf8();
                sqlite3_bind_text(st, j + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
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
    p.setStandardOutputFile(ziel);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-tabs"), Data().datenbank, QStringLiteral("select * from t")});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed\n");
        std::abort();
    }
}

void TextExport(const QString& ziel)
{
    if (!Export::SchreibeDatei(ziel, [](QIODevice& d) { Export::SchreibeText(d, Data().auszug); }))
        std::abort();
}

void BM_TextExport(benchmark::State& state)
{
    Data();
    for (auto _ : state)
        TextExport(Data().Ziel("export.txt"));
}

void BM_SqliteTabs(benchmark::State& state)
{
    Data();
    for (auto _ : state)
        SqliteTabs(Data().Ziel("sqlite.txt"));
}

void BM_XMLExport(benchmark::State& state)
{
    Data();
    for (auto _ : state)
        if (!Export::SchreibeDatei(Data().Ziel("export.xml"),
                                   [](QIODevice& d) { Export::SchreibeXML(d, Data().auszug); }))
            std::abort();
}

void BM_QXmlStreamWriter(benchmark::State& state)
{
    const Export::Auszug& a = Data().auszug;
    QStringList namen;
    for (const QString& u : a.ueberschriften)
        namen << StringUtils::XMLElementName(u);
    for (auto _ : state) {
        QFile f(Data().Ziel("plain.xml"));
        f.open(QIODevice::WriteOnly);
        QXmlStreamWriter w(&f);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("Mac-Zolvo"));
        w.writeStartElement(QStringLiteral("Liste"));
        for (const QStringList& z : a.zeilen) {
            w.writeStartElement(QStringLiteral("Zeile"));
            for (qsizetype j = 0; j < z.size(); ++j)
                if (!z.at(j).isEmpty())
                    w.writeTextElement(namen.at(j), z.at(j));
            w.writeEndElement();
        }
        w.writeEndDocument();
    }
}

BENCHMARK(BM_TextExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteTabs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XMLExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QXmlStreamWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Both text files hold the same bytes, or the comparison means nothing.
    TextExport(Data().Ziel("export.txt"));
    SqliteTabs(Data().Ziel("sqlite.txt"));
    if (Inhalt(Data().Ziel("export.txt")) != Inhalt(Data().Ziel("sqlite.txt"))) {
        std::fprintf(stderr, "the text export and sqlite3 -tabs wrote different files\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
