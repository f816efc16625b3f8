#pragma once

#include "pdf/fpdf.h"

class QImage;

// The document class the program creates: fpdf plus the page size as whole
// numbers and the placing of a painted picture (a chart) as a JPEG image.
class rada : public fpdf {
public:
    using fpdf::fpdf;
    using fpdf::Image;

    double GetStringWidth(const QString& s) override;
    virtual qint64 GetHeight() const;
    virtual qint64 GetWidth() const;
    // Places the picture with its top-left corner at x, y; a width or height
    // of 0 is derived from the picture's proportions (both 0: one pixel per
    // point).
    virtual void Image(const QImage& picture, double x, double y, double width = 0, double height = 0);
};
