// libFuzzer target for the PNG reader: any bytes must end in an image or a
// message, and an image never holds more bytes than the file.
#include "pdf/PngReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ImageFileResult result = PngReader::Read(bytes, QStringLiteral("fuzz.png"));
    if (result.image.has_value() == !result.message.isEmpty())
        abort();
    if (result.image) {
        const ImageInfo& image = *result.image;
        if (image.w <= 0 || image.h <= 0 || image.data.isEmpty() || image.data.size() + image.pal.size() > bytes.size())
            abort();
        if (image.cs == QLatin1String("Indexed") && (image.pal.isEmpty() || image.pal.size() % 3 != 0))
            abort();
    }
    return 0;
}
