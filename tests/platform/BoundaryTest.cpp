// The framework layer is the only place that talks to the database libraries
// and to Qt's own dialogs: a boundary nobody checks erodes.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(Boundary, DatabaseHeadersAndDialogsOnlyInPlatform)
{
    const QString src = QStringLiteral(ZOLVO_SOURCE_DIR "/src");
    const QRegularExpression forbidden(
        QStringLiteral(R"(#\s*include\s*[<"](sqlite3\.h|libpq-fe\.h|QMessageBox|QFileDialog)[>"]|\bQMessageBox::|\bQFileDialog::)"));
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
