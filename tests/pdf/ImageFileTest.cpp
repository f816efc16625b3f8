#include "pdf/ImageFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ImageFile, ReadAllGivesTheBytesOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.png");
    EXPECT_FALSE(ImageFile::ReadAll(path)) << "missing file";
    EXPECT_FALSE(ImageFile::ReadAll(dir.path())) << "a folder";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x00\x01\xFF", 3));
    file.close();
    EXPECT_EQ(ImageFile::ReadAll(path), QByteArray("\x00\x01\xFF", 3));
}

} // namespace
