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

TEST(Boundary, DatabaseHeadersAndDialogsOnlyInPlatform)
{
    const QString src = QStringLiteral(ZOLVO_SOURCE_DIR "/src");
    const QRegularExpression forbidden(QStringLiteral(
        R"(#\s*include\s*[<"](sqlite3\.h|libpq-fe\.h|openssl/[^>"]+|QMessageBox|QFileDialog)[>"]|\bQMessageBox::|\bQFileDialog::)"));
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
// folders, main.cpp. A lower layer never includes a higher one.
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
    // CMRoutinen shows the menu bar's items and texts in its context menus;
    // they belong to the application's menus one layer up.
    const QStringList allowed{QStringLiteral("ui_common/CMRoutinen.cpp includes app/Menue.h")};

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
            const QString use = file + QStringLiteral(" includes ") + included;
            if (target != layers.end() && target->second > layer->second && !allowed.contains(use))
                offenders << use;
        }
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QStringLiteral("\n")).toStdString();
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
        {"Begin Transaction wiederholt aufgerufen", true}, // the log line reads as one: it lives in src/db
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
