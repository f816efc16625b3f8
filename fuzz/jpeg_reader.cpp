// libFuzzer target for the JPEG reader: any bytes must end in an image or a
// message, and the image's data is the file itself.
#include "pdf/JpegReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ImageFileResult result = JpegReader::Read(bytes, QStringLiteral("fuzz.jpg"));
    if (result.image.has_value() == !result.message.isEmpty())
        abort();
    if (result.image && (result.image->data != bytes || result.image->w <= 0 || result.image->h <= 0))
        abort();
    return 0;
}
