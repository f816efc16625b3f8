// The seed corpora of the two image fuzz targets: every valid seed is read as
// an image and every damaged one ("damaged-" in its name) ends in the
// reader's message, so the fuzzer starts from both sides of the checks.
#include "pdf/JpegReader.h"
#include "pdf/PngReader.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(FuzzCorpus, SeedsAreReadAsTheirNamesSay)
{
    const struct {
        const char* folder;
        ImageFileResult (*read)(const QByteArray&, const QString&);
    } targets[] = {{"png_reader", &PngReader::Read}, {"jpeg_reader", &JpegReader::Read}};
    for (const auto& target : targets) {
        const QDir folder(QStringLiteral(ZOLVO_SOURCE_DIR "/fuzz/corpus/") + QLatin1String(target.folder));
        const QStringList seeds = folder.entryList(QDir::Files);
        EXPECT_GE(seeds.size(), 3) << target.folder;
        int damaged = 0;
        for (const QString& name : seeds) {
            SCOPED_TRACE(name.toStdString());
            QFile f(folder.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const ImageFileResult result = target.read(f.readAll(), name);
            const bool shouldFail = name.startsWith(QStringLiteral("damaged-"));
            damaged += shouldFail;
            EXPECT_EQ(result.image.has_value(), !shouldFail) << result.message.toStdString();
        }
        EXPECT_GE(damaged, 1) << target.folder;
    }
}

} // namespace
