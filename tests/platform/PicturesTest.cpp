/*
 * Checks that a resource picture is loaded once and then shared: after its file is deleted, the
 * same pixmap, with the same cache key, comes back. A name with no file gives a null pixmap.
 */
#include "platform/windows/Pictures.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Pictures, ReadOnceAndSharedMissingIsNull)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage image(18, 18, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.filePath("Enabled18x18.png")));
    fw::SetResourcesFolder(folder.path());

    const QPixmap first = fw::ResourcePicture("Enabled18x18");
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(18, 18));
    QFile::remove(folder.filePath("Enabled18x18.png"));
    EXPECT_EQ(fw::ResourcePicture("Enabled18x18").cacheKey(), first.cacheKey());
    EXPECT_TRUE(fw::ResourcePicture("Disabled18x18").isNull());

    // The resources folder is global, so it is cleared for later tests.
    fw::SetResourcesFolder(QString());
}

} // namespace
