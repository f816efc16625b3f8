/*
 * Provides the helpers for the synchronisation tests. Each test starts with the four sync tables
 * emptied, a fixed current time and an empty log. It then seeds rows through testzeilen::Schreibe,
 * sends a command through Befehl, and inspects the database or the reply. Wertfaelle builds value
 * cases along with the forms they must take on the wire. FuelleMitWerten writes one row per case
 * into each of the four tables, and PruefeWieEmpfangen splits the received table text with
 * WieEmpfangen and compares chosen columns with those forms. Spalten turns a table into ordered
 * "table|value|…" lines, which Inhalt, Austausch and Loeschungen use to compare database states.
 */
#include "SyncFixture.h"

#include "sync/SyncIntern.h"
#include "sync/Synchronisieren.h"

#include "platform/database/Transaction.h"

#include <functional>
#include <span>

namespace synctest {

void SyncTest::SetUp()
{
    ProgrammTest::SetUp();
    // The program's clock is pinned to the fixture's time before any row is written, so timestamps
    // the sync code produces are predictable.
    Programm().SetzeJetzt(Jetzt());
    LeereTabellen();
    Programm().LeereLog();
}

void SyncTest::LeereTabellen()
{
    for (const char* table : {"Ersteller", "Kategorien", "Projekte", "Geloescht"})
        Db().SQLExecute(QStringLiteral("delete from ") + QLatin1String(table));
}

QString SyncTest::Befehl(const QString& name, const QString& parameter)
{
    // Wraps the parameter unescaped in an element named after the command and passes it as UTF-8
    // to the sync entry point, returning its reply; Befehl("GetErsteller", "x") sends
    // "<GetErsteller>x</GetErsteller>".
    return Synchronisieren::intern::Synchronisiere(
        (QLatin1Char('<') + name + QLatin1Char('>') + parameter + QStringLiteral("</") + name + QLatin1Char('>'))
            .toUtf8());
}

void SyncTest::Ersteller(const QString& id, const QString& name, const QDateTime& geaendert)
{
    // Leaves the row marked as not yet processed by setting eingearbeitet to NoDate().
    testzeilen::Schreibe(
        Db(), testzeilen::Ersteller{.id = id, .name = name, .geaendert = geaendert, .eingearbeitet = NoDate()});
}

void SyncTest::Kategorie(const QString& id, const QString& nummer, const QString& mother, int ebene,
                         const QString& wert, const QDateTime& geaendert)
{
    testzeilen::Schreibe(
        Db(),
        testzeilen::Kategorie{
            .id = id, .nummer = nummer, .motherNummer = mother, .ebene = ebene, .wert = wert, .geaendert = geaendert});
}

void SyncTest::Projekt(const Eintrag& e)
{
    // Copies the entry field by field, folds its category list into one path through
    // testzeilen::Pfad and adds a fixed RTF text, so tests never set the styled text themselves.
    testzeilen::Schreibe(Db(), testzeilen::Eintrag{.id = e.id,
                                                   .art = e.art,
                                                   .ersteller = e.ersteller,
                                                   .erstellt = e.erstellt,
                                                   .implementiert = e.implementiert,
                                                   .dokumentiert = e.dokumentiert,
                                                   .getestet = e.getestet,
                                                   .freigegeben = e.freigegeben,
                                                   .kategorie = testzeilen::Pfad(e.kategorien),
                                                   .titel = e.titel,
                                                   .textfeld = e.textfeld,
                                                   .textStyled = QStringLiteral("{\\rtf1 styled}"),
                                                   .geaendert = e.geaendert,
                                                   .eingearbeitet = NoDate()});
}

void SyncTest::Dokument(const QString& id, const QString& mother)
{
    testzeilen::Schreibe(
        Db(), testzeilen::Dokument{.id = id, .art = 1, .motherID = mother, .titel = QStringLiteral("doc ") + id});
}

void SyncTest::Geloescht(const QString& id, const QDateTime& datum, const QString& loeschID, const QString& tabelle)
{
    testzeilen::Schreibe(
        Db(), testzeilen::Geloescht{.id = id, .loeschDatum = datum, .loeschID = loeschID, .loeschTabelle = tabelle});
}

int SyncTest::Count(const QString& table)
{
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select count(*) as n from ") + table);
    // The count is read back through the alias n given in the query.
    return int(rs.Integer(QStringLiteral("n")));
}

fw::RowSet SyncTest::Row(const QString& table, const QString& id)
{
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select * from ") + table + QStringLiteral(" where ID = ?"), {id});
    // A missing or duplicated ID fails the test but still returns the row set, positioned on its
    // first row if there is one.
    EXPECT_EQ(rs.RecordCount(), 1) << table.toStdString() << " " << id.toStdString();
    rs.MoveFirst();
    return rs;
}

QStringList SyncTest::Inhalt()
{
    QStringList rows;
    // Unlike LeereTabellen, this also lists Dokumente, so documents a test creates show up in the
    // comparison.
    for (const char* table : {"Ersteller", "Kategorien", "Projekte", "Geloescht", "Dokumente"})
        rows << Spalten(table, "*", "ID");
    return rows;
}

QStringList SyncTest::Austausch()
{
    // The tables before the deletion log, each by ID.
    const std::span tabellen(testzeilen::AustauschSpalten);
    QStringList zeilen;
    // first(size - 1) drops the last entry of AustauschSpalten, which Loeschungen reads on its
    // own.
    for (const auto& [tabelle, spalten] : tabellen.first(tabellen.size() - 1))
        zeilen << Spalten(tabelle, spalten, "ID");
    return zeilen;
}

QStringList SyncTest::Loeschungen()
{
    const char* spalten = std::span(testzeilen::AustauschSpalten).back().spalten;
    // The same column list serves as the ORDER BY, so rows sort by every exported column rather
    // than by ID alone.
    return Spalten("Geloescht", spalten, spalten);
}

QList<SyncTest::Wertfall> SyncTest::Wertfaelle()
{
    QList<Wertfall> faelle;
    // Plain cases expect the value to arrive unchanged in both wire forms.
    auto gleich = [&](const QString& wert) { faelle.append({wert, wert, wert}); };
    for (const char* wert : {"List<String>",
                             "if a<b then",
                             "<br>",
                             "<b>bold</b> if a<b",
                             "<",
                             "<3",
                             "a <= b",
                             ">",
                             "]]>",
                             "<Zeilen>",
                             "<Spalte",
                             "< Zeile>",
                             "<ZVX/>",
                             "<Fehler>",
                             "<SetProjekteOK>",
                             "<Sp\u00E4lte>",
                             "a & b",
                             "AT&T",
                             "&amp;",
                             "&lt;b&gt;",
                             "&x",
                             "&#",
                             "&#x41;",
                             "&#1234;",
                             "&#060;",
                             "&#60",
                             "x&",
                             "Gr\u00FC\u00DFe \U0001F600\r\nline two\ttab"})
        gleich(QString::fromUtf8(wert));
    // References a reader decodes: a key's reader only the two for "&" and
    // "<".
    faelle.append({"&#38;", "&#38;#38;", "&#38;#38;"});
    // "x&#60;y" must travel as "x&#38;#60;y" in both forms, otherwise either reader would turn it
    // into "x<y".
    faelle.append({"x&#60;y", "x&#38;#60;y", "x&#38;#60;y"});
    faelle.append(
        {"&#62; &#228; &#145; &#8730;", "&#38;#62; &#38;#228; &#38;#145; &#38;#8730;", "&#62; &#228; &#145; &#8730;"});
    // A reference that is already escaped gets escaped again, one level deeper.
    faelle.append({"&#38;#60;", "&#38;#38;#60;", "&#38;#38;#60;"});
    // Every tag the dialect's readers search for.
    QStringList marken = {"<Zeile>", "<Spalte>", "<ZVX>", "</ZVX>", "<GlobalReset>"};
    for (const char* tabelle : {"Ersteller", "Kategorien", "Projekte", "Geloescht"})
        marken << QStringLiteral("<%1Tabelle>").arg(QLatin1String(tabelle))
               << QStringLiteral("</%1Tabelle>").arg(QLatin1String(tabelle));
    for (const char* befehl :
         {"TesteVerbindung", "GlobalReset", "AbgleichZeit", "GetErsteller", "SetErsteller", "GetKategorien",
          "SetKategorien", "GetProjekte", "SetProjekte", "GetGeloescht", "SetGeloescht", "SetAktualisieren"})
        marken << QStringLiteral("<%1>").arg(QLatin1String(befehl))
               << QStringLiteral("</%1>").arg(QLatin1String(befehl));
    // "<GlobalReset>" appears both in the fixed tags and among the commands, so it would otherwise
    // produce its cases twice.
    marken.removeDuplicates();
    for (const QString& marke : marken) {
        QString gefaltet = marke;
        // Replaces s and S with the long s and k and K with the Kelvin sign, both of which
        // case-fold to plain letters, so a reader matching tags by Unicode folding would still
        // find the tag.
        gefaltet.replace(QLatin1Char('s'), QChar(0x017F), Qt::CaseInsensitive);
        gefaltet.replace(QLatin1Char('k'), QChar(0x212A), Qt::CaseInsensitive);
        // Each tag is tried as written, in lower case and in upper case, plus the folded spelling
        // whenever it differs.
        QStringList formen{marke, marke.toLower(), marke.toUpper()};
        if (gefaltet != marke)
            formen << gefaltet;
        for (const QString& form : formen) {
            // Every tag starts with "<", so mid(1) drops it and the expected form escapes only
            // that character; "<Zeile>" gives the value "a<Zeile>b" and the expected form
            // "a&#60;Zeile>b".
            const QString maskiert = QStringLiteral("a&#60;") + form.mid(1) + QStringLiteral("b");
            faelle.append({QStringLiteral("a") + form + QStringLiteral("b"), maskiert, maskiert});
        }
    }
    return faelle;
}

void SyncTest::FuelleMitWerten(const QList<Wertfall>& faelle)
{
    const QDateTime geaendert = At(2023, 12, 1);
    // One transaction: a few hundred rows, not a few hundred commits.
    fw::Transaction transaktion(Db());
    // The index prefix keeps IDs and category numbers distinct per case, even where case values
    // coincide apart from case.
    for (qsizetype i = 0; i < faelle.size(); ++i) {
        const QString& wert = faelle[i].wert;
        const QString n = QString::number(i);
        Ersteller(n + wert, wert, geaendert);
        Kategorie(n + wert, wert + n, wert, int(i), wert, geaendert);
        Eintrag e;
        e.id = n + wert;
        e.ersteller = wert;
        // The category path repeats the value at several levels, includes an empty level and has
        // one level with the index appended, so escaping is checked at each position.
        e.kategorien = QStringList({wert, wert + n, QString(), wert, wert});
        e.textfeld = wert + QStringLiteral("\r\n") + wert;
        e.titel = wert;
        e.geaendert = geaendert;
        Projekt(e);
        // Deletion IDs are "G" plus the index; the value goes into the deletion's own ID column
        // instead.
        Geloescht(QStringLiteral("G") + n, geaendert, wert, QStringLiteral("Dokumente"));
    }
    transaktion.Commit();
}

QList<QStringList> SyncTest::WieEmpfangen(const QString& zeilen)
{
    auto teile = [](const QString& text, const QString& trenner) {
        QStringList teile;
        qsizetype von = 0;
        // Splits without decoding and case-insensitively; "a<Spalte>b<Zeile>c" gives rows [a, b]
        // and [c], and a separator at the very start yields an empty first piece.
        for (qsizetype bei; (bei = text.indexOf(trenner, von, Qt::CaseInsensitive)) >= 0; von = bei + trenner.size())
            teile << text.sliced(von, bei - von);
        return teile << text.sliced(von);
    };
    QList<QStringList> rows;
    // An empty reply means no rows at all rather than one empty row.
    if (!zeilen.isEmpty())
        for (const QString& zeile : teile(zeilen, QStringLiteral("<Zeile>")))
            rows << teile(zeile, QStringLiteral("<Spalte>"));
    return rows;
}

QString SyncTest::Abschnitt(const QString& datei, const QString& name)
{
    const QString auf = QLatin1Char('<') + name + QLatin1Char('>');
    const qsizetype a = datei.indexOf(auf, 0, Qt::CaseInsensitive);
    // Both searches start at 0, so the first closing tag anywhere is used, even one that lies
    // before the opening tag.
    const qsizetype b = datei.indexOf(QStringLiteral("</") + name + QLatin1Char('>'), 0, Qt::CaseInsensitive);
    EXPECT_GE(a, 0) << name.toStdString();
    EXPECT_GE(b, a + auf.size()) << name.toStdString();
    // For "<A>xy</A>" and name "A", a is 0, the tag length is 3 and b is 5, so it returns
    // sliced(3, 2), which is "xy"; a missing or misplaced tag returns an empty string after the
    // failed expectation.
    return a < 0 || b < a + auf.size() ? QString() : datei.sliced(a + auf.size(), b - a - auf.size());
}

void SyncTest::PruefeWieEmpfangen(const QList<Wertfall>& faelle, const QString& ersteller, const QString& kategorien,
                                  const QString& projekte, const std::optional<QString>& geloescht)
{
    // The values of one column of every row, and what the cases make of them.
    auto spalte = [&](const char* tabelle, const QString& zeilen, qsizetype spalten, qsizetype index) {
        // Every table must arrive with one row per case and a fixed column count; a short row
        // contributes an empty value so the comparison still runs.
        const QList<QStringList> rows = WieEmpfangen(zeilen);
        EXPECT_EQ(rows.size(), faelle.size()) << tabelle;
        QStringList werte;
        for (const QStringList& row : rows) {
            EXPECT_EQ(row.size(), spalten) << tabelle << ": " << row.join(QStringLiteral(" | ")).toStdString();
            werte << (index < row.size() ? row[index] : QString());
        }
        // Both sides are sorted, so the order in which rows arrive does not matter.
        werte.sort();
        return werte;
    };
    auto erwartet = [&](const std::function<QString(const Wertfall&, const QString&)>& wie) {
        QStringList werte;
        for (qsizetype i = 0; i < faelle.size(); ++i)
            werte << wie(faelle[i], QString::number(i));
        werte.sort();
        return werte;
    };
    const auto text = [](const Wertfall& f, const QString&) { return f.text; };
    const auto schluessel = [](const Wertfall& f, const QString&) { return f.schluessel; };
    // IDs were written as index plus value, so case 3 with key form "x" expects "3x".
    const auto id = [](const Wertfall& f, const QString& n) { return n + f.schluessel; };
    EXPECT_EQ(spalte("Ersteller", ersteller, 3, 0), erwartet(id));
    EXPECT_EQ(spalte("Ersteller", ersteller, 3, 1), erwartet(text));
    EXPECT_EQ(spalte("Kategorien", kategorien, 6, 0), erwartet(id));
    EXPECT_EQ(spalte("Kategorien", kategorien, 6, 1),
              erwartet([](const Wertfall& f, const QString& n) { return f.text + n; }));
    EXPECT_EQ(spalte("Kategorien", kategorien, 6, 4), erwartet(text));
    EXPECT_EQ(spalte("Projekte", projekte, 16, 0), erwartet(id));
    EXPECT_EQ(spalte("Projekte", projekte, 16, 2), erwartet(text));
    // Columns 8 and 9 of Projekte must carry the key form, while the other checked columns carry
    // the text form.
    EXPECT_EQ(spalte("Projekte", projekte, 16, 8), erwartet(schluessel));
    EXPECT_EQ(spalte("Projekte", projekte, 16, 9),
              erwartet([](const Wertfall& f, const QString& n) { return f.schluessel + n; }));
    EXPECT_EQ(spalte("Projekte", projekte, 16, 13),
              erwartet([](const Wertfall& f, const QString&) { return f.text + QStringLiteral("\r\n") + f.text; }));
    EXPECT_EQ(spalte("Projekte", projekte, 16, 14), erwartet(text));
    // Passing std::nullopt skips the deletion log for replies that do not contain it.
    if (geloescht) {
        EXPECT_EQ(spalte("Geloescht", *geloescht, 3, 1), erwartet(text));
    }
}

QStringList SyncTest::Spalten(const char* tabelle, const char* spalten, const char* ordnung)
{
    QStringList zeilen;
    // Table, columns and ordering are pasted straight into the SQL text, so callers pass fixed
    // identifiers only.
    fw::RowSet rs = Db().SQLSelect(QStringLiteral("select %1 from %2 order by %3")
                                       .arg(QLatin1String(spalten), QLatin1String(tabelle), QLatin1String(ordnung)));
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
        // Each line starts with the table name, so lines from different tables stay
        // distinguishable in one combined list.
        QStringList zellen{QLatin1String(tabelle)};
        for (int i = 0; i < rs.FieldCount(); ++i)
            zellen << rs.Value(i).toString();
        zeilen << zellen.join(QLatin1Char('|'));
    }
    return zeilen;
}

} // namespace synctest
