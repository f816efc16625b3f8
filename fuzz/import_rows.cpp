// libFuzzer target for the import's row checks and the import of rows, the
// path every imported cell takes (text files, XML, the clipboard,
// spreadsheets): any texts in the 14 cells of up to four preview rows of an
// offscreen import dialog, checked by PruefeVorschau against a small database
// of the program's own schema; rows that pass are imported. Besides not
// crashing, leaking or hanging:
// - the checks mark exactly the cells a plain model of them marks, and
//   passes exactly when it marks none;
// - an import that reports no failure has stored every row as the model
//   says (categories, type, creator, dates, texts) in preview order; a
//   trigger refuses the title "refuse", and an import that reports that
//   failure has stored nothing, names the row and keeps the preview as it
//   was; no transaction and no busy flag is left behind.
//
// The input: the first byte picks the date format, the rest is UTF-8 with
// rows separated by \x1e and cells by \x1f.
//
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DZOLVO_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_import_rows
//   build-fuzz/fuzz_import_rows -max_total_time=600 -dict=fuzz/import_rows.dict corpus/ fuzz/corpus/import_rows

#include "FuzzProgramm.h"

#include "foundation/DatenbankBeschaeftigt.h"
#include "foundation/GlobaleDaten.h"
#include "foundation/Hilfsroutinen.h"
#include "foundation/StringUtils.h"
#include "foundation/ZeitUtils.h"
#include "platform/application/Clock.h"
#include "platform/application/UserSeam.h"
#include "platform/database/Database.h"
#include "support/VorschauImport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr int Spalten = 14;
constexpr int MaxZeilen = 4;

struct Kategorie {
    const char* nummer;
    const char* mutter;
    int ebene;
    const char* wert;
};

// A → B → C → "é" → Z, a second B under X, D twice under A, and a value with
// a quote.
const Kategorie Baum[] = {
    {"N1", "Top", 1, "A"}, {"N2", "N1", 2, "B"},  {"N3", "N2", 3, "C"}, {"N4", "Top", 1, "X"},
    {"N5", "N1", 2, "D"},  {"N6", "N1", 2, "D"},  {"N7", "N4", 2, "B"}, {"N8", "Top", 1, "O'Brien"},
    {"N9", "N3", 4, "é"},  {"N10", "N9", 5, "Z"},
};

class Seam : public fw::QtUserSeam {
public:
    QStringList meldungen;
    void MessageBox(const QString& text, const QString&) override { meldungen << text; }
};

using Dialog = testsupport::VorschauImport;

Seam* g_seam = nullptr;
int g_format = 0;
const QDateTime Jetzt(QDate(2026, 3, 4), QTime(10, 11, 12));

void Fail(const char* what, int zeile = -1, int spalte = -1)
{
    std::fprintf(stderr, "import_rows: %s (row %d, column %d)\n", what, zeile, spalte);
    std::abort();
}

void LegeDatenbankAn()
{
    fw::Connection& db = fuzzprogramm::NeueDatenbank("import_rows");
    db.SQLExecute(QStringLiteral("delete from Kategorien"));
    db.SQLExecute(QStringLiteral("delete from Ersteller"));
    db.SQLExecute(QStringLiteral("delete from Projekte"));
    for (const Kategorie& k : Baum) {
        db.SQLExecute(QStringLiteral("insert into Kategorien (ID, Nummer, MotherNummer, Ebene, Wert) values (?, ?, ?, "
                                     "?, ?)"),
                      {QString::fromUtf8(k.nummer), QString::fromUtf8(k.nummer), QString::fromUtf8(k.mutter), k.ebene,
                       QString::fromUtf8(k.wert)});
    }
    db.SQLExecute(QStringLiteral("insert into Ersteller (ID, Name) values ('E1', 'Admin'), ('E2', 'Sam'), ('E3', "
                                 "'Sam')"));
    db.SQLExecute(QStringLiteral("create trigger nein before insert on Projekte when new.Titel = 'refuse' "
                                 "begin select raise(abort, 'row refused'); end"));
}

// ---- the model of the checks and of the stored row

struct Erwartet {
    std::vector<bool> marke = std::vector<bool>(Spalten, false);
    QString kategorie[5];
    qint64 art = 1;
    QString ersteller;
    QDateTime datum[5];
};

std::optional<QString> Kind(const QString& wert, const QString& mutter, int ebene)
{
    bool aufEbene = false;
    int anzahl = 0;
    QString nummer;
    for (const Kategorie& k : Baum) {
        const QString w = QString::fromUtf8(k.wert);
        aufEbene = aufEbene || (k.ebene == ebene && w == wert);
        if (w == wert && QString::fromUtf8(k.mutter) == mutter) {
            ++anzahl;
            nummer = QString::fromUtf8(k.nummer);
        }
    }
    if (!aufEbene || anzahl != 1)
        return std::nullopt;
    return nummer;
}

Erwartet Modell(const QStringList& z)
{
    Erwartet e;
    QString mutter = QStringLiteral("Top");
    for (int k = 0; k < 5; ++k) {
        e.kategorie[k] = QStringLiteral("Top");
        if (z[k].isEmpty())
            continue;
        const std::optional<QString> kind = Kind(z[k], mutter, k + 1);
        if (!kind) {
            e.marke[k] = true;
            break;
        }
        mutter = *kind;
        e.kategorie[k] = mutter;
    }
    if (z[5].compare(QLatin1String("Error"), Qt::CaseInsensitive) == 0)
        e.art = 1;
    else if (z[5].compare(QLatin1String("Function"), Qt::CaseInsensitive) == 0)
        e.art = 2;
    else
        e.marke[5] = true;
    if (z[6] == QLatin1String("Admin"))
        e.ersteller = QStringLiteral("E1");
    else if (z[6] != QLatin1String("Sam"))
        e.marke[6] = true;
    for (int i = 0; i < 5; ++i) {
        const QString t = StringUtils::TextEncode(z[7 + i]);
        e.datum[i] = Hilfsroutinen::GetDatumUngueltig();
        if (t.isEmpty())
            continue;
        QDateTime d;
        // A date is one the database can store and give back.
        if (ZeitUtils::ParseDatum(t, d) && d.date().year() <= 9999)
            e.datum[i] = d;
        else
            e.marke[7 + i] = true;
    }
    e.marke[12] = StringUtils::TextEncode(z[12]).toUcs4().size() > 250;
    e.marke[13] = StringUtils::TextEncode(z[13]).toUcs4().size() > 1000;
    return e;
}

void PruefeGespeichert(const std::vector<QStringList>& zeilen, const std::vector<Erwartet>& erwartet)
{
    fw::RowSet rs = GlobaleDaten::Datenbank->SQLSelect(QStringLiteral("select * from Projekte"));
    struct Gespeichert {
        double id;
        QString titel, text, styled, ersteller, kategorie[5];
        qint64 art;
        QDateTime datum[5], geaendert, eingearbeitet;
    };
    static const char* const Felder[] = {"Erstellt", "Implementiert", "Dokumentiert", "Getestet", "Freigegeben"};
    std::vector<Gespeichert> rows;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        Gespeichert g;
        g.id = rs.Text(QStringLiteral("ID")).toDouble();
        g.titel = rs.Text(QStringLiteral("Titel"));
        g.text = rs.Text(QStringLiteral("Textfeld"));
        g.styled = rs.Text(QStringLiteral("TextStyled"));
        g.ersteller = rs.Text(QStringLiteral("Ersteller"));
        for (int k = 0; k < 5; ++k)
            g.kategorie[k] = rs.Text(QStringLiteral("Kategorie%1").arg(k + 1));
        g.art = rs.Integer(QStringLiteral("Art"));
        for (int i = 0; i < 5; ++i)
            g.datum[i] = rs.DateTime(QString::fromLatin1(Felder[i]));
        g.geaendert = rs.DateTime(QStringLiteral("Geaendert"));
        g.eingearbeitet = rs.DateTime(QStringLiteral("Eingearbeitet"));
        rows.push_back(g);
    }
    if (rows.size() != zeilen.size())
        Fail("an import without a failure stored another number of rows");
    std::sort(rows.begin(), rows.end(), [](const Gespeichert& a, const Gespeichert& b) { return a.id < b.id; });
    for (size_t r = 0; r < rows.size(); ++r) {
        const Gespeichert& g = rows[r];
        const Erwartet& e = erwartet[r];
        const int zeile = int(r);
        if (g.titel != zeilen[r][12])
            Fail("title stored otherwise", zeile, 12);
        if (g.text != zeilen[r][13])
            Fail("text stored otherwise", zeile, 13);
        if (!g.styled.isEmpty())
            Fail("styled text not empty", zeile);
        for (int k = 0; k < 5; ++k) {
            if (g.kategorie[k] != e.kategorie[k])
                Fail("category stored otherwise", zeile, k);
        }
        if (g.art != e.art)
            Fail("type stored otherwise", zeile, 5);
        if (g.ersteller != e.ersteller)
            Fail("creator stored otherwise", zeile, 6);
        for (int i = 0; i < 5; ++i) {
            if (g.datum[i] != e.datum[i])
                Fail("date stored otherwise", zeile, 7 + i);
        }
        if (g.geaendert != Jetzt)
            Fail("change date not now", zeile);
        if (g.eingearbeitet != Hilfsroutinen::GetDatumUngueltig())
            Fail("merge date not the no-date value", zeile);
    }
}

int Anzahl()
{
    return GlobaleDaten::Datenbank->SQLSelect(QStringLiteral("select ID from Projekte")).RecordCount();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzprogramm::StarteFenster("import_rows"); // the dialogs and the progress window
    LegeDatenbankAn();
    fw::SetFixedNow(Jetzt);
    ZeitUtils::SetDatumFormatQuelle([] { return std::optional<int>(g_format); });
    auto seam = std::make_unique<Seam>();
    g_seam = seam.get();
    fw::SetSeam(std::move(seam));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    g_format = data[0] % 5;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    std::vector<QStringList> zeilen;
    for (const QString& zeile : text.split(QChar(0x1e))) {
        if (int(zeilen.size()) == MaxZeilen)
            break;
        QStringList z = zeile.split(QChar(0x1f)).mid(0, Spalten);
        while (z.size() < Spalten)
            z << QString();
        zeilen.push_back(z);
    }

    // One dialog serves the inputs until an import closes it.
    static std::unique_ptr<Dialog> dialog;
    if (!dialog || dialog->IsClosed()) {
        dialog = std::make_unique<Dialog>();
        dialog->SetzeProjekte(dialog->Liste());
    }
    fw::ListBox& liste = dialog->Liste();
    liste.DeleteAllRows();
    for (const QStringList& z : zeilen)
        liste.AddRow(z);
    for (int r = 0; r < liste.ListCount(); ++r)
        ImportDialog::SetzeHerkunft(liste, r, QStringLiteral("line %1").arg(r + 1));

    std::vector<Erwartet> erwartet;
    bool alleGueltig = true;
    for (const QStringList& z : zeilen) {
        erwartet.push_back(Modell(z));
        alleGueltig = alleGueltig && std::none_of(erwartet.back().marke.begin(), erwartet.back().marke.end(),
                                                  [](bool m) { return m; });
    }

    const bool gueltig = dialog->PruefeVorschau();
    if (gueltig != alleGueltig)
        Fail(gueltig ? "checks passed an invalid row" : "checks refused valid rows");
    for (int r = 0; r < liste.ListCount(); ++r) {
        for (int c = 0; c < Spalten; ++c) {
            if (liste.CellMark(r, c) != erwartet[size_t(r)].marke[size_t(c)])
                Fail("mark differs from the model", r, c);
        }
    }

    if (gueltig) {
        int refused = -1;
        for (size_t r = 0; r < zeilen.size() && refused < 0; ++r) {
            if (zeilen[r][12] == QLatin1String("refuse"))
                refused = int(r);
        }
        g_seam->meldungen.clear();
        dialog->ImportiereVorschau();
        if (GlobaleDaten::Datenbank->InTransaction())
            Fail("transaction left open");
        if (DatenbankBeschaeftigt::Aktiv())
            Fail("busy flag left set");
        if (refused >= 0) {
            if (g_seam->meldungen.size() != 1 ||
                !g_seam->meldungen.first().contains(QStringLiteral("Row %1 ").arg(refused + 1)))
                Fail("refused row not named", refused);
            if (Anzahl() != 0)
                Fail("a failed import stored rows");
            if (!dialog->ErneutZeigen() || dialog->IsClosed())
                Fail("the dialog is not shown again");
            if (liste.ListCount() != int(zeilen.size()))
                Fail("the preview lost rows");
            for (int r = 0; r < liste.ListCount(); ++r) {
                for (int c = 0; c < Spalten; ++c) {
                    if (liste.Cell(r, c) != zeilen[size_t(r)][c])
                        Fail("the preview changed", r, c);
                }
            }
        } else {
            if (!g_seam->meldungen.isEmpty())
                Fail("an import of valid rows failed");
            PruefeGespeichert(zeilen, erwartet);
            if (!dialog->IsClosed())
                Fail("the dialog stayed open");
        }
        GlobaleDaten::Datenbank->SQLExecute(QStringLiteral("delete from Projekte"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
