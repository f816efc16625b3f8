// The pictures of the resources folder: kept once read, looked for again
// while missing, and every file drawn at its size.

#include "app/Bilder.h"
#include "platform/windows/Pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

class BilderTest : public ::testing::Test {
protected:
    // Clearing the folder after each test keeps the next test from reading a temporary directory
    // that no longer exists.
    void TearDown() override { fw::SetResourcesFolder(QString()); }
};

TEST_F(BilderTest, APictureIsReadOnceAndAMissingOneIsFoundWhenItAppears)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    fw::SetResourcesFolder(dir.path());
    // Before the file exists the picture is null, and the test needs that miss not to be kept,
    // because the next call must find the file once it is saved.
    EXPECT_TRUE(Bilder::Linkspfeil().isNull());

    const QString datei = dir.filePath(QStringLiteral("Linkspfeil.png"));
    // This is 12 by 12 because that is the size the other test expects for Linkspfeil.
    QImage bild(12, 12, QImage::Format_ARGB32);
    bild.fill(Qt::red);
    ASSERT_TRUE(bild.save(datei));
    const QPixmap erst = Bilder::Linkspfeil();
    ASSERT_FALSE(erst.isNull());

    // With the file gone, a fresh read would give a null pixmap or a new cache key, so an equal
    // key shows the picture came from memory.
    ASSERT_TRUE(QFile::remove(datei));
    const QPixmap zweit = Bilder::Linkspfeil();
    EXPECT_EQ(zweit.cacheKey(), erst.cacheKey()) << "the kept picture, the file is not read again";
}

TEST_F(BilderTest, EveryFileOfTheResourcesFolderHasItsSize)
{
    // The macro's string literal joins the suffix at compile time, so the pictures come from the
    // source tree and not from a temporary directory.
    fw::SetResourcesFolder(QStringLiteral(ZOLVO_SOURCE_DIR "/resources"));
    struct Case {
        const char* name;
        // A std::function lets each Bilder getter sit in one table beside its name and expected
        // size.
        std::function<QPixmap()> bild;
        QSize size;
    };
    // The icons are smaller than their buttons (a 17 by 17 calendar icon on a 23 by 23 button), so
    // any size change here must still fit.
    const Case cases[] = {
        {"Disabled18x18", Bilder::Disabled18x18, {18, 18}},
        {"Disabled20x20", Bilder::Disabled20x20, {20, 20}},
        {"Disabled22x18", Bilder::Disabled22x18, {22, 18}},
        {"Disabled22x22", Bilder::Disabled22x22, {22, 22}},
        {"Disabled26x18", Bilder::Disabled26x18, {26, 18}},
        {"Disabled43x20", Bilder::Disabled43x20, {43, 20}},
        {"Disabled80x20", Bilder::Disabled80x20, {80, 20}},
        {"Disabled150x20", Bilder::Disabled150x20, {150, 20}},
        {"Enabled18x18", Bilder::Enabled18x18, {18, 18}},
        {"Enabled20x20", Bilder::Enabled20x20, {20, 20}},
        {"Enabled22x18", Bilder::Enabled22x18, {22, 18}},
        {"Enabled22x22", Bilder::Enabled22x22, {22, 22}},
        {"Enabled26x18", Bilder::Enabled26x18, {26, 18}},
        {"Enabled43x20", Bilder::Enabled43x20, {43, 20}},
        {"Enabled80x20", Bilder::Enabled80x20, {80, 20}},
        {"Enabled150x20", Bilder::Enabled150x20, {150, 20}},
        // The icons fit their buttons: 23 x 23 (calendar), 18 x 18 and 26 x 26 (arrows).
        {"KalenderIcon", Bilder::KalenderIcon, {17, 17}},
        {"KalenderIconDark", Bilder::KalenderIconDark, {17, 17}},
        {"Linkspfeil", Bilder::Linkspfeil, {12, 12}},
        {"LinkspfeilDark", Bilder::LinkspfeilDark, {12, 12}},
        {"Rechtspfeil", Bilder::Rechtspfeil, {12, 12}},
        {"RechtspfeilDark", Bilder::RechtspfeilDark, {12, 12}},
        {"LinksPfeilGross", Bilder::LinksPfeilGross, {20, 20}},
        {"LinksPfeilGrossDark", Bilder::LinksPfeilGrossDark, {20, 20}},
        {"RechtsPfeilGross", Bilder::RechtsPfeilGross, {20, 20}},
        {"RechtsPfeilGrossDark", Bilder::RechtsPfeilGrossDark, {20, 20}},
        {"SchriftzugMac", Bilder::SchriftzugMac, {236, 60}},
        {"SchriftzugX", Bilder::SchriftzugX, {242, 65}},
        {"SchriftzugWin", Bilder::SchriftzugWin, {242, 65}},
        {"SchriftzugLin", Bilder::SchriftzugLin, {236, 60}},
        {"SchriftzugStore", Bilder::SchriftzugStore, {242, 65}},
    };
    for (const Case& c : cases) {
        // Each failure in the loop is labelled with the case's name, so one wrong picture is named
        // among the 31.
        SCOPED_TRACE(c.name);
        const QPixmap bild = c.bild();
        EXPECT_EQ(bild.size(), c.size);
        // Calling the getter a second time and comparing cache keys shows each picture is read
        // once and then kept.
        EXPECT_EQ(bild.cacheKey(), c.bild().cacheKey());
    }
    // The build puts them into Resources/ beside the program.
    const QDir neben(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources"));
    // The check runs only where the build placed a Resources folder beside the test program;
    // elsewhere it is skipped instead of failing.
    if (neben.exists()) {
        for (const Case& c : cases)
            EXPECT_TRUE(neben.exists(QString::fromLatin1(c.name) + QStringLiteral(".png"))) << c.name;
    }
}

} // namespace
