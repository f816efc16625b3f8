// Images from JPEG and PNG files: fpdf::Image and the two readers' links to
// the document (message box, file access).
#include "pdf/JpegReader.h"
#include "pdf/PngReader.h"
#include "pdf/fpdf.h"

namespace {

// The type named by the file's extension: the text after the last "." of the
// name's last component; nothing when that holds no ".".
std::optional<QString> TypeFromName(const QString& file)
{
    const qsizetype slash = file.lastIndexOf(u'/');
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot < 0 || dot < slash)
        return std::nullopt;
    return file.mid(dot + 1);
}

} // namespace

void fpdf::Image(const QString& file, double ix, double iy, double width, double height, const QString& type,
                 const QString& link)
{
    if (const ImageInfo* known = FindImage(file)) {
        PlaceImage(*known, ix, iy, width, height, link);
        return;
    }
    QString imageType = type;
    if (imageType.isEmpty()) {
        const std::optional<QString> extension = TypeFromName(file);
        if (!extension) {
            Error(QStringLiteral("Image file has no extension and no type was specified: ") + file);
            return;
        }
        imageType = *extension;
    }
    imageType = imageType.toLower();
    ImageInfo info;
    if (imageType == u"jpg" || imageType == u"jpeg") {
        info = parseJPG(file);
    } else if (imageType == u"png") {
        info = parsePNG(file);
    } else {
        Error(QStringLiteral("Unsupported image type: ") + imageType);
        return;
    }
    // The reader has said what is wrong; an image it could not read is
    // neither registered nor drawn.
    if (!info.IsValid())
        return;
    info.key = file;
    RegisterImage(std::move(info));
    PlaceImage(Images.back(), ix, iy, width, height, link);
}

namespace {

ImageInfo ReadImageFile(fpdf& pdf, const QString& file, ImageFileResult (*reader)(const QByteArray&, const QString&))
{
    const std::optional<QByteArray> bytes = ImageFile::ReadAll(file);
    const ImageFileResult result =
        bytes ? reader(*bytes, file) : ImageFileResult::Failure(ImageFile::MissingFileMessage, file);
    if (!result.image) {
        pdf.Error(result.message);
        return {};
    }
    return *result.image;
}

} // namespace

ImageInfo fpdf::parsePNG(const QString& file)
{
    return ReadImageFile(*this, file, PngReader::Read);
}

ImageInfo fpdf::parseJPG(const QString& file)
{
    return ReadImageFile(*this, file, JpegReader::Read);
}
