// The framework layer is the only place that talks to the database libraries,
// to OpenSSL and to Qt's own dialogs, the layers include only what lies below
// them, and statement text lives in src/db: a boundary nobody checks erodes.
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>

// The file dialogs, too, are opened through the seam's OpenFile, SaveFile
// and ChooseFolder only, which start them in the folder of their kind.
TEST(Boundary, DatabaseHeadersAndDialogsOnlyInPlatform)
{
    const QString src = QStringLiteral(ZOLVO_SOURCE_DIR "/src");
    const QRegularExpression forbidden(QStringLiteral(
        R"(#\s*include\s*[<"](sqlite3\.h|libpq-fe\.h|openssl/[^>"]+|QMessageBox|QFileDialog)[>"]|\bQMessageBox::|)"
        R"(\bQFileDialog::|\b(OpenFileDialog|SaveFileDialog|FolderDialog)\s*\()"));
    QStringList offenders;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(src + QStringLiteral("/platform/")))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (forbidden.match(QString::fromUtf8(f.readAll())).hasMatch())
            offenders << path.mid(src.size() + 1);
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral(", ")).toStdString();
}

namespace {

// A source text taken apart as the compiler reads it: comments are no code,
// a comment marker inside a string literal is text, and adjacent string
// literals are one string.
struct Quelltext {
    QString code;      // without comments; string literals as written
    QString ohneText;  // without comments and without what string literals hold
    QStringList texte; // what the string literals hold, adjacent ones joined
};

Quelltext Zerlege(const QString& quelle)
{
    Quelltext aus;
    const qsizetype n = quelle.size();
    qsizetype wort = -1;   // where the identifier or number being read began
    bool nachText = false; // only white space and comments since the last literal
    auto code = [&](QStringView stueck, bool auchOhneText = true) {
        aus.code += stueck;
        if (auchOhneText)
            aus.ohneText += stueck;
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = quelle[i];
        if (c == u'/' && i + 1 < n && (quelle[i + 1] == u'/' || quelle[i + 1] == u'*')) {
            const bool zeile = quelle[i + 1] == u'/';
            qsizetype ende = quelle.indexOf(zeile ? QStringLiteral("\n") : QStringLiteral("*/"), i + 2);
            ende = ende < 0 ? n : (zeile ? ende : ende + 2);
            code(u" ");
            wort = -1;
            i = ende;
            continue;
        }
        if (c == u'"') {
            const QString vorsatz = wort >= 0 ? quelle.mid(wort, i - wort) : QString();
            const bool roh = QStringList{"R", "u8R", "uR", "UR", "LR"}.contains(vorsatz);
            qsizetype ende = i + 1;
            QString inhalt;
            if (roh) {
                const qsizetype klammer = quelle.indexOf(u'(', i + 1);
                const QString schluss = QStringLiteral(")") + quelle.mid(i + 1, klammer - i - 1) + QLatin1Char('"');
                const qsizetype zu = klammer < 0 ? -1 : quelle.indexOf(schluss, klammer + 1);
                inhalt = zu < 0 ? QString() : quelle.mid(klammer + 1, zu - klammer - 1);
                ende = zu < 0 ? n : zu + schluss.size();
            } else {
                while (ende < n && quelle[ende] != u'"' && quelle[ende] != u'\n')
                    ende += quelle[ende] == u'\\' ? 2 : 1;
                inhalt = quelle.mid(i + 1, std::min(ende, n) - i - 1);
                ende = std::min(ende + 1, n);
            }
            if (nachText && !aus.texte.isEmpty())
                aus.texte.last() += inhalt;
            else
                aus.texte << inhalt;
            code(QStringView(quelle).mid(i, ende - i), false);
            aus.ohneText += QStringLiteral("\"\"");
            nachText = true;
            wort = -1;
            i = ende;
            continue;
        }
        // A quote inside a number separates its digits (1'000); elsewhere it
        // begins a character literal, which may hold a double quote.
        if (c == u'\'' && !(wort >= 0 && quelle[wort].isDigit())) {
            qsizetype ende = i + 1;
            while (ende < n && quelle[ende] != u'\'' && quelle[ende] != u'\n')
                ende += quelle[ende] == u'\\' ? 2 : 1;
            ende = std::min(ende + 1, n);
            code(QStringView(quelle).mid(i, ende - i));
            nachText = false;
            wort = -1;
            i = ende;
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_' || c == u'\'') {
            if (wort < 0)
                wort = i;
        } else {
            wort = -1;
        }
        if (!c.isSpace())
            nachText = false;
        code(QStringView(quelle).mid(i, 1));
        ++i;
    }
    return aus;
}

QString Lies(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The names the text includes, as written, comments left out.
QStringList Includes(const QString& inhalt)
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    QStringList names;
    auto it = include.globalMatch(Zerlege(inhalt).code);
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

// Where an include of a file below src/ leads, as a path below src/, as the
// compiler finds it: beside the including file first, then below src/.
// Empty when it leads out of src/ (the system's and Qt's headers).
QString Aufgeloest(const QString& src, const QString& datei, const QString& name)
{
    const auto unserer = [](const QString& pfad) {
        return !pfad.isEmpty() && pfad != QLatin1String("..") && !pfad.startsWith(QLatin1String("../")) &&
               !QDir::isAbsolutePath(pfad);
    };
    const QString nebenan = QDir::cleanPath(QFileInfo(datei).path() + QLatin1Char('/') + name);
    if (unserer(nebenan) && QFile::exists(src + QLatin1Char('/') + nebenan))
        return nebenan;
    if (name.startsWith(QLatin1String("./")) || name.startsWith(QLatin1String("../")))
        return unserer(nebenan) ? nebenan : QString();
    const QString vonSrc = QDir::cleanPath(name);
    if (unserer(vonSrc) && (vonSrc.contains(QLatin1Char('/')) || QFile::exists(src + QLatin1Char('/') + vonSrc)))
        return vonSrc;
    return QString();
}

// Every source file below src/, as its path relative to src/.
QStringList Sources(const QString& src)
{
    QStringList files;
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(src.size() + 1);
    files.sort();
    return files;
}

const QString& Src()
{
    static const QString src = QStringLiteral(ZOLVO_SOURCE_DIR "/src");
    return src;
}

} // namespace

TEST(Boundary, TheSourceReaderSkipsCommentsAndJoinsLiterals)
{
    struct Fall {
        const char* quelle;
        const char* code;
        QStringList texte;
    };
    const Fall faelle[] = {
        {"a; // rs.Edit();", "a;  ", {}},
        {"a; /* rs.Edit(); */ b;", "a;   b;", {}},
        {"u = \"http://x\"; rs.Edit();", "u = \"http://x\"; rs.Edit();", {"http://x"}},
        {"\"a /* b\" c */", "\"a /* b\" c */", {"a /* b"}},
        {"\"select \" \"ID from Projekte\"", "\"select \" \"ID from Projekte\"", {"select ID from Projekte"}},
        {"\"select \"\n  // the table\n  \"ID\"", "\"select \"\n   \n  \"ID\"", {"select ID"}},
        {"f(\"a\", \"b\")", "f(\"a\", \"b\")", {"a", "b"}},
        {"\"a\\\"b\" x", "\"a\\\"b\" x", {"a\\\"b"}},
        {"R\"x(a \"//\" b)x\" c", "R\"x(a \"//\" b)x\" c", {"a \"//\" b"}},
        {"c = '\"'; \"d\"", "c = '\"'; \"d\"", {"d"}},
        {"n = 1'000; \"e\" // '", "n = 1'000; \"e\"  ", {"e"}},
    };
    for (const Fall& f : faelle) {
        const Quelltext q = Zerlege(QString::fromUtf8(f.quelle));
        EXPECT_EQ(q.code, QString::fromUtf8(f.code)) << f.quelle;
        EXPECT_EQ(q.texte, f.texte) << f.quelle;
    }
}

namespace {

// Whether an include brings in a widget header: one of Qt's widget module or
// one of ours that includes such a header, however deeply.
class Widgetkoepfe {
public:
    Widgetkoepfe() : widgets_(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets")) {}
    bool Gefunden() const { return widgets_.exists(QStringLiteral("QWidget")); }

    // The include of name in the file datei (below src/).
    bool Ist(const QString& datei, const QString& name)
    {
        if (name.startsWith(QLatin1String("QtWidgets")))
            return true;
        const QString pfad = Aufgeloest(Src(), datei, name);
        if (pfad.isEmpty() || !QFile::exists(Src() + QLatin1Char('/') + pfad))
            return !name.contains(QLatin1Char('/')) && name.startsWith(QLatin1Char('Q')) && widgets_.exists(name);
        if (auto it = bekannt_.find(pfad); it != bekannt_.end())
            return it->second;
        bekannt_[pfad] = false; // breaks include cycles
        bool widget = false;
        for (const QString& weiter : Includes(Lies(Src() + QLatin1Char('/') + pfad)))
            widget = widget || Ist(pfad, weiter);
        return bekannt_[pfad] = widget;
    }

    // The includes of a file of the core that bring in a widget header.
    QStringList Verstoesse(const QString& datei, const QString& inhalt)
    {
        const QString folder = datei.section(QLatin1Char('/'), 0, 0);
        if (folder != QLatin1String("foundation") && folder != QLatin1String("db") && folder != QLatin1String("pdf"))
            return {};
        QStringList verstoesse;
        for (const QString& name : Includes(inhalt)) {
            if (Ist(datei, name))
                verstoesse << datei + QStringLiteral(" includes ") + name;
        }
        return verstoesse;
    }

private:
    QDir widgets_;
    std::map<QString, bool> bekannt_; // our headers: whether they bring in a widget header
};

// The layers from the ground up: platform, the core, ui_common, the window
// folders, main.cpp. The includes of a file that reach a higher layer, or a
// folder of its own layer it must not stand on.
QStringList SchichtVerstoesse(const QString& datei, const QString& inhalt)
{
    static const std::map<QString, int> layers{
        {QStringLiteral("platform"), 0},   {QStringLiteral("foundation"), 1},     {QStringLiteral("db"), 1},
        {QStringLiteral("pdf"), 1},        {QStringLiteral("ui_common"), 2},      {QStringLiteral("db_admin"), 3},
        {QStringLiteral("app"), 3},        {QStringLiteral("main_list"), 3},      {QStringLiteral("date_picker"), 3},
        {QStringLiteral("categories"), 3}, {QStringLiteral("documents"), 3},      {QStringLiteral("editor"), 3},
        {QStringLiteral("exchange"), 3},   {QStringLiteral("import_dialogs"), 3}, {QStringLiteral("printing"), 3},
        {QStringLiteral("charts"), 3},     {QStringLiteral("sync"), 3},           {QStringLiteral("prefs_window"), 3},
        {QStringLiteral("main.cpp"), 4},
    };
    // Folders of one layer that never include the other: (folder, included).
    static const std::set<std::pair<QString, QString>> stehtDarauf{
        {QStringLiteral("foundation"), QStringLiteral("db")}};

    const auto layer = layers.find(datei.section(QLatin1Char('/'), 0, 0));
    if (layer == layers.end())
        return {datei + QStringLiteral(" lies in a folder of no layer")};
    QStringList verstoesse;
    for (const QString& name : Includes(inhalt)) {
        const QString pfad = Aufgeloest(Src(), datei, name);
        if (!pfad.contains(QLatin1Char('/')))
            continue;
        const auto target = layers.find(pfad.section(QLatin1Char('/'), 0, 0));
        if (target == layers.end())
            continue;
        if (target->second > layer->second || stehtDarauf.count({layer->first, target->first}))
            verstoesse << datei + QStringLiteral(" includes ") + name;
    }
    return verstoesse;
}

} // namespace

// The core (foundation, db, pdf) holds no widget: it reaches windows only
// through hooks they install.
TEST(Boundary, TheCoreIncludesNoWidgetHeader)
{
    Widgetkoepfe widgetkoepfe;
    ASSERT_TRUE(widgetkoepfe.Gefunden());
    QStringList offenders;
    for (const QString& file : Sources(Src()))
        offenders << widgetkoepfe.Verstoesse(file, Lies(Src() + QLatin1Char('/') + file));
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

// Lines planted in a file of a folder: the rules must see through every way
// of writing an include.
TEST(Boundary, TheIncludeRulesSeeThroughEveryWayOfWritingAnInclude)
{
    struct Fall {
        const char* datei;
        const char* zeile;
        bool schicht; // breaks the layers
        bool widget;  // brings a widget into the core
    };
    const Fall faelle[] = {
        {"foundation/Gepflanzt.cpp", "#include \"db/DBInterface.h\"", true, false},
        {"foundation/Gepflanzt.cpp", "#include \"../db/DBInterface.h\"", true, false},
        {"foundation/Gepflanzt.cpp", "#include \"foundation/../db/DBInterface.h\"", true, false},
        {"foundation/Gepflanzt.cpp", "#include \"./../db/DBInterface.h\"", true, false},
        {"ui_common/Gepflanzt.cpp", "#include \"../app/App.h\"", true, false},
        {"ui_common/Gepflanzt.cpp", "#  include <app/App.h>", true, false},
        {"db/Gepflanzt.cpp", "#include \"../platform/Application.h\"", false, true},
        {"db/Gepflanzt.cpp", "#include <QLineEdit>", false, true},
        {"db/Gepflanzt.cpp", "#include \"platform/Quit.h\"", false, false},
        {"db/Gepflanzt.cpp", "#include \"../foundation/Debug.h\"", false, false},
        {"db/Gepflanzt.cpp", "#include \"DBInterface.h\"", false, false},
        {"foundation/Gepflanzt.cpp", "#include \"Debug.h\"", false, false},
        {"foundation/Gepflanzt.cpp", "#include <QString>", false, false},
        {"foundation/Gepflanzt.cpp", "// #include \"../db/DBInterface.h\"", false, false},
        {"foundation/Gepflanzt.cpp", "/*\n#include \"../db/DBInterface.h\"\n*/", false, false},
    };
    Widgetkoepfe widgetkoepfe;
    for (const Fall& f : faelle) {
        const QString datei = QString::fromUtf8(f.datei), zeile = QString::fromUtf8(f.zeile);
        EXPECT_EQ(!SchichtVerstoesse(datei, zeile).isEmpty(), f.schicht) << f.datei << ": " << f.zeile;
        EXPECT_EQ(!widgetkoepfe.Verstoesse(datei, zeile).isEmpty(), f.widget) << f.datei << ": " << f.zeile;
    }
}

// A lower layer never includes a higher one, so nothing below the window
// folders includes the application (app/): what windows and context menus
// share of the menus lies in ui_common. Within the core, db stands on
// foundation: foundation includes nothing of db and hears from it only
// through hooks the database layer installs (the date format).
TEST(Boundary, LowerLayersNeverIncludeHigherOnes)
{
    QStringList offenders;
    for (const QString& file : Sources(Src()))
        offenders << SchichtVerstoesse(file, Lies(Src() + QLatin1Char('/') + file));
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

// No folder cycle: whatever the layers allow, no folder of src/ reaches
// itself through the includes of its files, directly or around a ring of
// folders. Window folders that call each other both ways do it through hooks.
TEST(Boundary, NoFolderIncludesItselfAroundARing)
{
    const QString src = Src();
    // Folder -> the folders its files include, each with one include that does.
    std::map<QString, std::map<QString, QString>> kanten;
    for (const QString& file : Sources(src)) {
        const QString folder = file.section(QLatin1Char('/'), 0, 0);
        for (const QString& included : Includes(Lies(src + QLatin1Char('/') + file))) {
            const QString pfad = Aufgeloest(src, file, included);
            const QString ziel = pfad.section(QLatin1Char('/'), 0, 0);
            if (pfad.contains(QLatin1Char('/')) && ziel != folder && QFile::exists(src + QLatin1Char('/') + pfad))
                kanten[folder].emplace(ziel, file + QStringLiteral(" includes ") + included);
        }
    }

    // Depth first: an include that leads back to a folder on the current
    // path closes a ring.
    QStringList ringe;
    std::map<QString, int> stand; // 1 on the path, 2 done
    QStringList pfad;
    std::function<void(const QString&)> besuche = [&](const QString& folder) {
        stand[folder] = 1;
        pfad << folder;
        for (const auto& [ziel, beleg] : kanten[folder]) {
            if (stand[ziel] == 1) {
                const QStringList ring = pfad.mid(pfad.indexOf(ziel)) << ziel;
                QStringList belege;
                for (qsizetype i = 0; i + 1 < ring.size(); ++i)
                    belege << kanten[ring[i]][ring[i + 1]];
                ringe << ring.join(QStringLiteral(" -> ")) + QStringLiteral(" (") + belege.join(QStringLiteral("; ")) +
                             QStringLiteral(")");
            } else if (stand[ziel] == 0) {
                besuche(ziel);
            }
        }
        pfad.removeLast();
        stand[folder] = 2;
    };
    for (const QString& file : Sources(src)) {
        const QString folder = file.section(QLatin1Char('/'), 0, 0);
        if (stand[folder] == 0)
            besuche(folder);
    }
    EXPECT_TRUE(ringe.isEmpty()) << ringe.join(QStringLiteral("\n")).toStdString();
}

namespace {

// Whether a string literal of the source holds a statement: one that begins
// with a statement's own words, as every statement text of the program does.
bool IstSql(const QString& literal)
{
    static const QRegularExpression sql(
        QStringLiteral(R"(^\s*(select\s.*\bfrom\b|select\s+\w+\s*\(|insert\s+(or\s+\w+\s+)?into\b|replace\s+into\b|)"
                       R"(delete\s+from\b|update\s+(or\s+\w+\s+)?\w+\s+set\b|)"
                       R"((create|drop|alter)\s+(unique\s+)?(table|index|view|database)\b|)"
                       R"(pragma\s+\w|(begin|commit|rollback)\s+(transaction|immediate|exclusive|work)\b|)"
                       R"(rollback\s+to\b|savepoint\s+\w|release\s+savepoint\b|vacuum\b|reindex\b))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(QStringLiteral(R"(^\s*(BEGIN|COMMIT|ROLLBACK|VACUUM)\s*;?\s*$)"));
    return sql.match(literal).hasMatch() || bare.match(literal).hasMatch();
}

// The statements among the string literals of a source text, adjacent
// literals joined as the compiler joins them, comments left out.
QStringList Anweisungen(const QString& quelle)
{
    QStringList anweisungen;
    for (const QString& text : Zerlege(quelle).texte) {
        if (IstSql(text))
            anweisungen << text;
    }
    return anweisungen;
}

} // namespace

TEST(Boundary, TheSqlDetectorTellsStatementsFromTexts)
{
    const std::pair<const char*, bool> cases[] = {
        {"select * from Projekte order by Erstellt", true},
        {"select Max( ID) from ", true},
        {"select pg_advisory_xact_lock(?)", true},
        {"  Delete From Kategorien where (ID = ?)", true},
        {"insert into t values (?)", true},
        {"UPDATE Projekte SET Titel = ?", true},
        {"Create Index ProjekteE on Projekte (Eingearbeitet)", true},
        {"ALTER TABLE Voreinstellung ADD CONSTRAINT", true},
        {"PRAGMA integrity_check", true},
        {"BEGIN TRANSACTION", true},
        {"COMMIT", true},
        {"ROLLBACK TO SAVEPOINT ", true},
        {"Delete ^P file ^1?", false},
        {"Please select another one folder, remove the protection", false},
        {"Select", false},
        {"Begin Transaction wiederholt aufgerufen", true}, // reads as one: such a text belongs in src/db
        {"Commit ohne aktive Transaktion", false},
        {"Update", false},
        {"Reorganize", false},
        {"INSERT OR REPLACE INTO Projekte (ID) values (?)", true},
        {"insert or ignore into Ersteller (ID) values (?)", true},
        {"Replace Into Projekte values (?)", true},
        {"update or replace Projekte set Titel = ?", true},
        {"Insert or cancel?", false},
        {"Replace", false},
    };
    for (const auto& [text, isSql] : cases)
        EXPECT_EQ(IstSql(QString::fromUtf8(text)), isSql) << text;
}

// Lines planted in a source file: a statement is found however its text is
// written, and a comment holds none.
TEST(Boundary, TheStatementRuleFindsStatementsHoweverTheyAreWritten)
{
    const std::pair<const char*, bool> cases[] = {
        {"db.SQLExecute(\"INSERT OR REPLACE INTO Projekte (ID) values (?)\");", true},
        {"QStringLiteral(\"select \" \"ID from Projekte\")", true},
        {"QStringLiteral(\"select \"\n               \"ID from Projekte\")", true},
        {"\"delete \" /* the rows */ \"from Projekte\"", true},
        {"const char* u = \"http://x\"; const char* s = \"select ID from Projekte\";", true},
        {"R\"(select ID from Projekte where Titel like '%\"%')\"", true},
        {"char c = '\"'; const char* s = \"select ID from Projekte\";", true},
        {"// db.SQLExecute(\"delete from Projekte\");", false},
        {"/* \"delete from Projekte\" */", false},
        {"f(\"select \", \"ID from Projekte\")", false},
        {"Meldung(\"Delete the entry from the list?\")", false},
    };
    for (const auto& [zeile, sql] : cases)
        EXPECT_EQ(!Anweisungen(QString::fromUtf8(zeile)).isEmpty(), sql) << zeile;
}

TEST(Boundary, StatementTextOnlyInTheDatabaseLayer)
{
    const QString src = QStringLiteral(ZOLVO_SOURCE_DIR "/src");
    // The access functions, and the framework's connection, which writes the
    // statements of transactions, savepoints and row writes itself.
    const QStringList allowed = {QStringLiteral("db/"), QStringLiteral("platform/Database.cpp"),
                                 QStringLiteral("platform/SQLiteConnection.cpp"),
                                 QStringLiteral("platform/PostgreSQLConnection.cpp")};
    QStringList offenders;
    for (const QString& relative : Sources(src)) {
        if (std::any_of(allowed.begin(), allowed.end(), [&](const QString& a) { return relative.startsWith(a); }))
            continue;
        for (const QString& anweisung : Anweisungen(Lies(src + QLatin1Char('/') + relative)))
            offenders << relative + QStringLiteral(": ") + anweisung;
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

namespace {

// A row write of the framework in a source text: a new row added to a table,
// or the current row of a row set edited and saved. Comments and the text of
// string literals are left out.
bool SchreibtZeilen(const QString& source)
{
    static const QRegularExpression schreiben(
        QStringLiteral(R"(\bInsertRecord\s*\(|(\.|->)\s*(Edit|Update)\s*\(\s*\))"));
    return schreiben.match(Zerlege(source).ohneText).hasMatch();
}

} // namespace

TEST(Boundary, TheRowWriteDetectorFindsRowWritesOnly)
{
    const std::pair<const char*, bool> cases[] = {
        {"db.InsertRecord(QStringLiteral(\"Projekte\"), r);", true},
        {"ziel_.InsertRecord(tabelle, w.zeile);", true},
        {"DBInterface::Datenbank().InsertRecord (name, row);", true},
        {"rs.Edit();", true},
        {"gespeichert.Update();", true},
        {"zeile->Update( );", true},
        {"rs.SetValue(spalte, wert);", false},
        {"liste->EditCell(zeile, 0);", false},
        {"widget->update();", false},
        {"Aktualisiere(); DBUpdProjekt(p);", false},
        {"// rs.Edit(); rs.Update(); as the row set once did", false},
        {"const char* u = \"http://x\"; rs.Edit(); rs.Update();", true},
        {"const char* u = \"a /* b\"; rs.Edit(); // */", true},
        {"/* rs.Edit();\n   rs.Update(); */", false},
        {"Meldung(\"Call rs.Edit() first\");", false},
    };
    for (const auto& [text, schreibt] : cases)
        EXPECT_EQ(SchreibtZeilen(QString::fromUtf8(text)), schreibt) << text;
}

// Rows of Projekte, Kategorien, Ersteller and Dokumente, and of the deletion
// log, are written by the typed write functions of src/db alone, the settings
// by their own code there. Outside src/db and the framework that makes the row
// writes, no file adds a row or saves an edited row, whatever its table, but
// the two that write rows by table name and take the columns as they come:
// the copy of whole tables between databases and the synchronisation's rows.
TEST(Boundary, RowsAreWrittenInTheDatabaseLayer)
{
    const QString src = QStringLiteral(ZOLVO_SOURCE_DIR "/src");
    const QStringList erlaubt = {QStringLiteral("db/"), QStringLiteral("platform/"),
                                 QStringLiteral("db_admin/TabellenKopie.cpp"),
                                 QStringLiteral("sync/SynchronisierenZeilen.cpp")};
    QStringList offenders;
    for (const QString& file : Sources(src)) {
        if (std::any_of(erlaubt.begin(), erlaubt.end(), [&](const QString& e) { return file.startsWith(e); }))
            continue;
        QFile f(src + QLatin1Char('/') + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        if (SchreibtZeilen(QString::fromUtf8(f.readAll())))
            offenders << file;
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
    // The two exceptions still write rows: a rule naming files that no longer
    // do would let the next one in unseen.
    for (const char* ausnahme : {"db_admin/TabellenKopie.cpp", "sync/SynchronisierenZeilen.cpp"}) {
        QFile f(src + QLatin1Char('/') + QLatin1String(ausnahme));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ausnahme;
        EXPECT_TRUE(SchreibtZeilen(QString::fromUtf8(f.readAll()))) << ausnahme;
    }
}
