// The entry editor's change check on an unedited entry with 1 MB of styled
// text, against a plain sqlite3 read of the same row, in one run. The plain
// side runs the select the check makes (a statement prepared once, as the
// connection keeps it), keeps the bytes of every column of the row as the
// row set keeps a long text, and compares the plain and the styled text with
// the bytes loaded before, as the check does for an unedited entry. The check
// must not write the text area's RTF anew. Before the timing both sides read
// the same bytes and find the entry unchanged.
//
//   build/bench_editor_change_check --benchmark_repetitions=3
#include "Umgebung.h"
#include "Verhaeltnis.h"

#include "db/DBInterface.h"
#include "db/DBSchema.h"
#include "db/Voreinstellungen.h"
#include "editor/ProjektBearbeiten.h"
#include "foundation/GlobaleDaten.h"
#include "platform/database/Database.h"
#include "support/TestZeilen.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using benchumgebung::Fail;

// The row as the plain side keeps it: the bytes of every column.
struct Zeile {
    std::vector<QByteArray> spalten;
    int textfeld = -1;
    int textStyled = -1;
};

struct Fixture {
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Voreinstellungen> einstellungen;
    ProjektBearbeiten* editor = nullptr;
    sqlite3* plain = nullptr;
    sqlite3_stmt* select = nullptr;
    Zeile geladen; // what the plain side read first, as the editor loaded it

    Fixture()
    {
        path = dir.filePath(QStringLiteral("Projects.rsd"));
        DBSchema::DBAnlegen(path, DBSchema::TypLokal);
        auto db = std::make_unique<fw::SQLiteConnection>(path);
        db->Connect();
        GlobaleDaten::Datenbank = std::move(db);
        GlobaleDaten::DatenbankTyp = 3;
        einstellungen = std::make_unique<Voreinstellungen>(Voreinstellungen::OhnePrefDatei{});
        GlobaleDaten::VorEin = einstellungen.get();

        // About 1 MB of RTF as another program writes it: a font and a colour
        // table, paragraphs with bold, italic and coloured runs.
        QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\cocoartf2580\n{\\fonttbl\\f0\\fswiss\\fcharset0 "
                                     "Helvetica;}\n{\\colortbl;\\red255\\green255\\blue255;\\red200\\green0\\blue0;}"
                                     "\n\\pard\\tx560\\pardirnatural\\partightenfactor0\n\\f0\\fs24 \\cf0 ");
        QString text;
        for (int i = 0; rtf.size() < 1000000; ++i) {
            rtf += QStringLiteral("Line %1 with \\b bold\\b0 , \\i italic\\i0  and \\cf2 red\\cf0  words.\\\n").arg(i);
            text += QStringLiteral("Line %1 with bold, italic and red words.\n").arg(i);
        }
        rtf += QLatin1Char('}');
        const QDateTime keinDatum = testzeilen::KeinDatum();
        testzeilen::Schreibe(*GlobaleDaten::Datenbank, testzeilen::Eintrag{.id = QStringLiteral("B1"),
                                                                           .art = 1,
                                                                           .ersteller = QString(),
                                                                           .erstellt = keinDatum,
                                                                           .implementiert = keinDatum,
                                                                           .dokumentiert = keinDatum,
                                                                           .getestet = keinDatum,
                                                                           .freigegeben = keinDatum,
                                                                           .kategorie = testzeilen::Pfad({}),
                                                                           .titel = QStringLiteral("A long entry"),
                                                                           .textfeld = text,
                                                                           .textStyled = rtf,
                                                                           .geaendert = keinDatum,
                                                                           .eingearbeitet = keinDatum});

        ProjektBearbeiten::Aendern(QStringLiteral("B1"), 0);
        editor = ProjektBearbeiten::IfOpen();

        sqlite3_open_v2(path.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(plain, "select * from Projekte where (ID = ?)", -1, &select, nullptr);
    }
    ~Fixture()
    {
        sqlite3_finalize(select);
        sqlite3_close(plain);
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

Zeile Lies()
{
    sqlite3_stmt* s = Data().select;
    Zeile z;
    sqlite3_bind_text(s, 1, "B1", 2, SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) {
        const int n = sqlite3_column_count(s);
        z.spalten.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const char* name = sqlite3_column_name(s, i);
            if (qstricmp(name, "Textfeld") == 0)
                z.textfeld = i;
            else if (qstricmp(name, "TextStyled") == 0)
                z.textStyled = i;
            const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            z.spalten.emplace_back(bytes, sqlite3_column_bytes(s, i));
        }
    }
    sqlite3_reset(s);
    return z;
}

// The plain side of the check: the row read again, its texts against those
// loaded.
bool Geaendert(const Zeile& z)
{
    const Zeile& g = Data().geladen;
    if (z.spalten.empty())
        return false;
    return z.spalten[size_t(z.textfeld)] != g.spalten[size_t(g.textfeld)] ||
           z.spalten[size_t(z.textStyled)] != g.spalten[size_t(g.textStyled)];
}

void GleichesErgebnis()
{
    Fixture& d = Data();
    d.geladen = Lies();
    if (d.geladen.textfeld < 0 || d.geladen.textStyled < 0)
        Fail("the plain read found no row");
    fw::RowSet rs = DBInterface::DBSelProjekteID(QStringLiteral("B1"));
    for (int i = 0; i < rs.FieldCount(); ++i)
        if (rs.TextUtf8(rs.ColumnName(i)) != d.geladen.spalten[size_t(i)])
            Fail("the row set and the plain read hold different bytes");
    if (d.editor->IsGeaendert() || Geaendert(Lies()))
        Fail("an unedited entry counts as changed");
}

void IsGeaendert(benchmark::State& state)
{
    ProjektBearbeiten* editor = Data().editor;
    for (auto _ : state) {
        const bool geaendert = editor->IsGeaendert();
        benchmark::DoNotOptimize(geaendert);
    }
}

void PlainRead(benchmark::State& state)
{
    for (auto _ : state) {
        const bool geaendert = Geaendert(Lies());
        benchmark::DoNotOptimize(geaendert);
    }
}

BENCHMARK(IsGeaendert)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GleichesErgebnis();
    return verhaeltnis::Laufe(argc, argv, {{"IsGeaendert", "PlainRead", 1.5}});
}
