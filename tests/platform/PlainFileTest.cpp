// The reader of files named from outside: plain files are read up to their
// cap, everything else is refused without being read or waited on.
#include "platform/files/PlainFile.h"

#include "support/KeineDateien.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Datei(const QTemporaryDir& ordner, const char* name, const QByteArray& inhalt)
{
    const QString pfad = ordner.filePath(QString::fromLatin1(name));
    QFile f(pfad);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(inhalt);
    return pfad;
}

TEST(PlainFile, PlainFilesUpToTheCapAreReadAndNothingElse)
{
    QTemporaryDir ordner;
    struct Fall {
        const char* was;
        QString pfad;
        qint64 cap;
        fw::FileRefusal refusal;
        QByteArray bytes;
    };
    const std::vector<Fall> faelle = {
        {"a plain file", Datei(ordner, "a.txt", "abc"), 10, fw::FileRefusal::None, "abc"},
        {"an empty file", Datei(ordner, "leer.txt", ""), 10, fw::FileRefusal::None, ""},
        {"a file of the cap", Datei(ordner, "genau.txt", "0123456789"), 10, fw::FileRefusal::None, "0123456789"},
        {"a file past the cap", Datei(ordner, "gross.txt", "0123456789x"), 10, fw::FileRefusal::TooLarge, ""},
        {"a missing file", ordner.filePath("fehlt.txt"), 10, fw::FileRefusal::CannotOpen, ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        const fw::FileContent inhalt = fw::ReadPlainFile(f.pfad, f.cap);
        EXPECT_EQ(inhalt.refusal, f.refusal);
        EXPECT_EQ(inhalt.bytes, f.bytes);
    }

    testsupport::KeineDateien keine(QDir(ordner.path()), QStringLiteral(".txt"));
    for (const testsupport::KeineDatei& k : keine.Faelle()) {
        SCOPED_TRACE(k.was);
        const fw::FileContent inhalt = fw::ReadPlainFile(k.pfad, 10);
        EXPECT_EQ(inhalt.refusal, fw::FileRefusal::NotPlain);
        EXPECT_TRUE(inhalt.bytes.isEmpty());
        QFile offen;
        EXPECT_EQ(fw::OpenPlainFile(k.pfad, offen), fw::FileRefusal::NotPlain);
        EXPECT_FALSE(offen.isOpen());
    }
}

TEST(PlainFile, ReadingStopsOneBytePastTheCap)
{
    // A file that grows after it was opened is read no further than the cap
    // allows either: the size known at opening does not bound the read.
    QTemporaryDir ordner;
    const QString pfad = Datei(ordner, "waechst.txt", "0123");
    QFile datei;
    ASSERT_EQ(fw::OpenPlainFile(pfad, datei), fw::FileRefusal::None);
    {
        QFile anhang(pfad);
        ASSERT_TRUE(anhang.open(QIODevice::Append));
        anhang.write(QByteArray(1000, 'x'));
    }
    QByteArray bytes;
    EXPECT_EQ(fw::ReadAtMost(datei, 100, bytes), fw::FileRefusal::TooLarge);
    EXPECT_EQ(datei.pos(), 101);
    EXPECT_TRUE(bytes.isEmpty());

    ASSERT_TRUE(datei.seek(0));
    EXPECT_EQ(fw::ReadAtMost(datei, 1004, bytes), fw::FileRefusal::None);
    EXPECT_EQ(bytes.size(), 1004);
}

} // namespace
