#include "pdf/rada.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

double rada::GetStringWidth(const QString& s)
{
    return fpdf::GetStringWidth(s);
}

qint64 rada::GetHeight() const
{
    return static_cast<qint64>(h);
}

qint64 rada::GetWidth() const
{
    return static_cast<qint64>(w);
}

void rada::Image(const QImage& picture, double px, double py, double width, double height)
{
    ++PicCount;
    // The record declares three 8-bit components: paint the picture on an
    // opaque white ground so that transparent parts do not turn black.
    QImage rgb(picture.size(), QImage::Format_RGB888);
    QByteArray jpeg;
    if (!picture.isNull()) {
        rgb.fill(Qt::white);
        QPainter painter(&rgb);
        // Pixel for pixel, whatever screen resolution the picture was made for.
        painter.drawImage(QRect(QPoint(0, 0), picture.size()), picture);
        painter.end();
        QBuffer device(&jpeg);
        device.open(QIODevice::WriteOnly);
        if (!rgb.save(&device, "JPG", 100))
            jpeg.clear();
    }
    if (jpeg.isEmpty()) {
        Error(QStringLiteral("Picture could not be encoded as JPEG"));
        return;
    }
    ImageInfo info;
    info.w = picture.width();
    info.h = picture.height();
    info.cs = QStringLiteral("DeviceRGB");
    info.bpc = 8;
    info.f = QStringLiteral("DCTDecode");
    info.data = jpeg;
    info.key = QStringLiteral("PDFPicture") + QString::number(PicCount) + QStringLiteral(".jpg");
    RegisterImage(std::move(info));
    PlaceImage(Images.back(), px, py, width, height);
}
