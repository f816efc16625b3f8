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

const QRegularExpression& IncludeLine()
{
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    return include;
}

QStringList Includes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    auto it = IncludeLine().globalMatch(QString::fromUtf8(f.readAll()));
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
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

} // namespace

// The core (foundation, db, pdf) holds no widget: it reaches windows only
// through hooks they install. A widget header is one of Qt's widget module
// or one of ours that includes such a header, however deeply.
TEST(Boundary, TheCoreIncludesNoWidgetHeader)
{
    const QString src = QStringLiteral(ZOLVO_SOURCE_DIR "/src");
    const QDir widgets(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
    ASSERT_TRUE(widgets.exists(QStringLiteral("QWidget"))) << widgets.path().toStdString();

    std::map<QString, bool> known; // our headers: whether they bring in a widget header
    std::function<bool(const QString&)> isWidgetHeader = [&](const QString& name) -> bool {
        if (name.startsWith(QLatin1String("QtWidgets")))
            return true;
        if (!name.contains(QLatin1Char('/')))
            return name.startsWith(QLatin1Char('Q')) && widgets.exists(name);
        const QString path = src + QLatin1Char('/') + name;
        if (!QFile::exists(path))
            return false;
        if (auto it = known.find(name); it != known.end())
            return it->second;
        known[name] = false; // breaks include cycles
        bool widget = false;
        for (const QString& included : Includes(path))
            widget = widget || isWidgetHeader(included);
        return known[name] = widget;
    };

    QStringList offenders;
    for (const QString& file : Sources(src)) {
        const QString folder = file.section(QLatin1Char('/'), 0, 0);
        if (folder != QLatin1String("foundation") && folder != QLatin1String("db") && folder != QLatin1String("pdf"))
            continue;
        for (const QString& included : Includes(src + QLatin1Char('/') + file)) {
            if (isWidgetHeader(included))
                offenders << file + QStringLiteral(" includes ") + included;
        }
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
    // The rule sees the widget headers it is meant to find.
    EXPECT_TRUE(isWidgetHeader(QStringLiteral("QLineEdit")));
    EXPECT_TRUE(isWidgetHeader(QStringLiteral("platform/Application.h")));
    EXPECT_FALSE(isWidgetHeader(QStringLiteral("platform/Quit.h")));
}

// The layers from the ground up: platform, the core, ui_common, the window
// folders, main.cpp. A lower layer never includes a higher one, so nothing
// below the window folders includes the application (app/): what windows
// and context menus share of the menus lies in ui_common. Within the core,
// db stands on foundation: foundation includes nothing of db and hears from
// it only through hooks the database layer installs (the date format).
TEST(Boundary, LowerLayersNeverIncludeHigherOnes)
{
    const std::map<QString, int> layers{
        {QStringLiteral("platform"), 0},   {QStringLiteral("foundation"), 1},     {QStringLiteral("db"), 1},
        {QStringLiteral("pdf"), 1},        {QStringLiteral("ui_common"), 2},      {QStringLiteral("db_admin"), 3},
        {QStringLiteral("app"), 3},        {QStringLiteral("main_list"), 3},      {QStringLiteral("date_picker"), 3},
        {QStringLiteral("categories"), 3}, {QStringLiteral("documents"), 3},      {QStringLiteral("editor"), 3},
        {QStringLiteral("exchange"), 3},   {QStringLiteral("import_dialogs"), 3}, {QStringLiteral("printing"), 3},
        {QStringLiteral("charts"), 3},     {QStringLiteral("sync"), 3},           {QStringLiteral("prefs_window"), 3},
        {QStringLiteral("main.cpp"), 4},
    };
    // Folders of one layer that never include the other: (folder, included).
    const std::set<std::pair<QString, QString>> stehtDarauf{{QStringLiteral("foundation"), QStringLiteral("db")}};

    const QString src = QStringLiteral(ZOLVO_SOURCE_DIR "/src");
    QStringList offenders;
    for (const QString& file : Sources(src)) {
        const auto layer = layers.find(file.section(QLatin1Char('/'), 0, 0));
        if (layer == layers.end()) {
            offenders << file + QStringLiteral(" lies in a folder of no layer");
            continue;
        }
        for (const QString& included : Includes(src + QLatin1Char('/') + file)) {
            if (!included.contains(QLatin1Char('/')))
                continue;
            const auto target = layers.find(included.section(QLatin1Char('/'), 0, 0));
            if (target == layers.end())
                continue;
            if (target->second > layer->second || stehtDarauf.count({layer->first, target->first}))
                offenders << file + QStringLiteral(" includes ") + included;
        }
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

// No folder cycle: whatever the layers allow, no folder of src/ reaches
// itself through the includes of its files, directly or around a ring of
// folders. Window folders that call each other both ways do it through hooks.
TEST(Boundary, NoFolderIncludesItselfAroundARing)
{
    const QString src = QStringLiteral(ZOLVO_SOURCE_DIR "/src");
    // Folder -> the folders its files include, each with one include that does.
    std::map<QString, std::map<QString, QString>> kanten;
    for (const QString& file : Sources(src)) {
        const QString folder = file.section(QLatin1Char('/'), 0, 0);
        for (const QString& included : Includes(src + QLatin1Char('/') + file)) {
            const QString ziel = included.section(QLatin1Char('/'), 0, 0);
            if (included.contains(QLatin1Char('/')) && ziel != folder &&
                QFile::exists(src + QLatin1Char('/') + included))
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
        QStringLiteral(R"(^\s*(select\s.*\bfrom\b|select\s+\w+\s*\(|insert\s+into\b|delete\s+from\b|)"
                       R"(update\s+\w+\s+set\b|(create|drop|alter)\s+(unique\s+)?(table|index|view|database)\b|)"
                       R"(pragma\s+\w|(begin|commit|rollback)\s+(transaction|immediate|exclusive|work)\b|)"
                       R"(rollback\s+to\b|savepoint\s+\w|release\s+savepoint\b|vacuum\b|reindex\b))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(QStringLiteral(R"(^\s*(BEGIN|COMMIT|ROLLBACK|VACUUM)\s*;?\s*$)"));
    return sql.match(literal).hasMatch() || bare.match(literal).hasMatch();
}

QStringList StringLiterals(const QString& source)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QStringList found;
    for (auto it = literal.globalMatch(source); it.hasNext();)
        found << it.next().captured(1);
    return found;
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
    };
    for (const auto& [text, isSql] : cases)
        EXPECT_EQ(IstSql(QString::fromUtf8(text)), isSql) << text;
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
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(src.size() + 1);
        if (std::any_of(allowed.begin(), allowed.end(), [&](const QString& a) { return relative.startsWith(a); }))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString& literal : StringLiterals(QString::fromUtf8(f.readAll())))
            if (IstSql(literal))
                offenders << relative + QStringLiteral(": ") + literal;
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
}

namespace {

// A row write of the framework in a source text: a new row added to a table,
// or the current row of a row set edited and saved. Comments are left out.
bool SchreibtZeilen(const QString& source)
{
    static const QRegularExpression kommentar(QStringLiteral(R"(//[^\n]*)"));
    static const QRegularExpression schreiben(
        QStringLiteral(R"(\bInsertRecord\s*\(|(\.|->)\s*(Edit|Update)\s*\(\s*\))"));
    QString code = source;
    code.remove(kommentar);
    return schreiben.match(code).hasMatch();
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
