#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QStringEncoder;

// Width table of a font: advance width of each character code 0..255 in
// thousandths of the font size.
using WidthTable = std::array<int, 256>;

// A registered font. Only the fourteen core fonts are ever registered.
struct FontRecord {
    QString key;                    // font key: lower-case family and style letters, "helveticaB"
    int i = 0;                      // font number, names the font "/F<i>" in page content
    QString type;                   // "core"
    QString name;                   // base font name, "Helvetica-Bold"
    int up = -100;                  // underline position, thousandths of the font size
    int ut = 50;                    // underline thickness, thousandths of the font size
    const WidthTable* cw = nullptr; // entry of CharWidths; null when no table could be loaded
    int n = 0;                      // object number, set when the document is finished
};

// One image of the document. Every image, whatever made it, reaches the file
// through this record: a picture painted by the program (rada::Image), or a
// JPEG or PNG file parsed by a reader. A reader fills the fields below from
// the file and hands the record to fpdf::RegisterImage, then places it with
// fpdf::PlaceImage; the document writes it as an image XObject when finished.
//   w, h    size in pixels
//   cs      colour space without slash: "DeviceRGB", "DeviceGray", "DeviceCMYK"
//           or "Indexed" (then pal holds the palette)
//   bpc     bits per colour component
//   f       stream filter without slash, "DCTDecode" or "FlateDecode"; empty: none
//   parms   one complete dictionary entry written as its own line, e.g.
//           "/DecodeParms <</Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 640>>";
//           empty: none
//   pal     palette bytes, three (r, g, b) per entry; used for "Indexed" only
//   trns    transparent colour key, one decimal value per component (a palette
//           index for "Indexed"); empty: no /Mask
//   data    the stream exactly as it goes into the file, already encoded by f
//   key     name under which the document finds it again (file name, or
//           "PDFPicture<n>.jpg" for pictures)
//   i       image number, names it "/I<i>" in page content (set by RegisterImage)
//   n       object number, set when the document is finished
struct ImageInfo {
    int w = 0;
    int h = 0;
    QString cs;
    int bpc = 8;
    QString f;
    QString parms;
    QByteArray pal;
    QStringList trns;
    QByteArray data;
    QString key;
    int i = 0;
    int n = 0;

    bool IsValid() const { return w > 0 && h > 0 && !cs.isEmpty() && !data.isEmpty(); }
};

// A clickable area of a page, in points from the page's bottom-left corner
// (y is the top edge).
struct LinkArea {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    QString link; // a web address, or an internal link identifier from AddLink
};

// Target of an internal link made by AddLink; set by SetLink.
struct InternalLink {
    bool set = false;
    int page = 0;
    double y = 0; // user units from the top of the page
};

// The border argument of Cell and MultiCell: a number (1 frames the cell) or
// a text of edge letters "L", "T", "R", "B".
struct CellBorder {
    CellBorder(int number = 0) : isText(false), number(number) {}
    CellBorder(const QString& text) : isText(true), text(text) {}
    CellBorder(const char* text) : isText(true), text(QString::fromUtf8(text)) {}

    bool isText = false;
    int number = 0;
    QString text;
};

// A PDF 1.3 writer that keeps the whole document in memory. The program uses
// it through the subclass rada, always with the unit "pt".
//
// Calling order: constructor, SetEnconding, SetFont, the information
// setters, AddPage for every page, drawing, Output. Problems are shown through
// Error (a message box through the user seam) and the operation goes on.
//
// Lengths and positions are in user units from the page's top-left corner,
// y growing downwards; k is the number of points in one user unit.
class fpdf {
public:
    fpdf(const QString& orientation = QStringLiteral("P"), const QString& unit = QStringLiteral("mm"),
         const QString& format = QStringLiteral("A4"), double width = 0, double height = 0);
    virtual ~fpdf();

    fpdf(const fpdf&) = delete;
    fpdf& operator=(const fpdf&) = delete;

    // Document object, units, margins
    virtual void SetMargins(double left, double top, double right = -1);
    virtual void Open();
    virtual void Close();
    virtual void SetDisplayMode(const QString& zoom, const QString& layout = QStringLiteral("continuous"));
    virtual void SetDrawColor(int r, int g = -1, int b = -1);
    virtual void SetFillColor(int r, int g = -1, int b = -1);
    virtual void SetTextColor(int r, int g = -1, int b = -1);
    virtual void SetLineWidth(double width);
    virtual void SetFont(const QString& family, const QString& style = QString(), int size = 0);
    virtual void Error(const QString& message);
    virtual void SetAutoPageBreak(bool autoBreak, int margin = 0);
    virtual void SetCompression();
    virtual void AddPage(const QString& orientation = QString());
    virtual void Footer();
    virtual void Header();
    virtual void Cell(double width, double height = 0, const QString& text = QString(), CellBorder border = 0,
                      int newLine = 0, const QString& align = QString(), int fill = 0, const QString& link = QString());
    // dest "F": write the file name and open it; "S": keep the file in buffer.
    virtual void Output(const QString& name = QString(), const QString& dest = QString());
    virtual double GetStringWidth(const QString& s);
    virtual void Link(double left, double top, double width, double height, const QString& link);
    virtual void SetLeftMargin(double margin);
    virtual void SetRightMargin(double margin);
    virtual void SetTopMargin(double margin);
    virtual void SetTitle(const QString& title);
    virtual void SetSubject(const QString& subject);
    virtual void SetAuthor(const QString& author);
    virtual void SetKeywords(const QString& keywords);
    virtual void SetCreator(const QString& creator);
    virtual void AliasNbPages(const QString& alias = QStringLiteral("{nb}"));
    virtual int PageNo() const;
    virtual void Line(double x1, double y1, double x2, double y2);
    virtual void Rect(double x, double y, double width, double height, const QString& style = QString());
    virtual void SetFontSize(int size);
    virtual void Text(double x, double y, const QString& txt);
    virtual bool AcceptPageBreak();
    virtual void Ln(double height = 0);
    virtual void AddFont(const QString& family, const QString& style = QString(), const QString& file = QString());
    virtual void MultiCell(double width, double height, const QString& text, CellBorder border = 0,
                           const QString& align = QStringLiteral("J"), int fill = 0);
    virtual void SetX(double value);
    virtual double GetX() const;
    virtual double GetY() const;
    virtual void SetY(double value);
    virtual void SetXY(double newX, double newY);
    virtual void Write(double height, const QString& text, const QString& link = QString());
    // Output encoding of every content line, by name ("windows-1252", "UTF-8").
    virtual void SetEnconding(const QString& encodingName);
    virtual QString AddLink();
    // -1 for targetY: the current y; -1 for targetPage: the current page.
    virtual void SetLink(const QString& link, double targetY = 0, int targetPage = -1);

    // Places a JPEG or PNG file with its top-left corner at x, y. Each file
    // name is read once per document; type "jpg", "jpeg" or "png" (any case),
    // empty: the name's extension. A size of 0 is derived as for PlaceImage.
    virtual void Image(const QString& file, double x, double y, double width = 0, double height = 0,
                       const QString& type = QString(), const QString& link = QString());

    // The one road of every image into the document: registers the record
    // under info.key, numbers it (i) and returns that number; FindImage finds
    // a record again by key (letter case ignored); PlaceImage draws a
    // registered image at x, y with the size given (0 derives it from the
    // pixel size) and adds the link area when link is not empty.
    int RegisterImage(ImageInfo info);
    const ImageInfo* FindImage(const QString& key) const;
    void PlaceImage(const ImageInfo& image, double x, double y, double width, double height,
                    const QString& link = QString());

    // The record of the current font; null before a font was selected.
    const FontRecord* CurrentFontRecord() const;

    // Fields. Collections are plain vectors indexed by page or object number.
    int Page = 0;
    int n = 2;
    std::vector<qint64> offsets;                        // byte offset of each object by object number; -1 none
    QByteArray buffer;                                  // the file outside the page contents
    std::vector<QByteArray> pages;                      // content of each page by page number; element 0 unused
    int state = 0;                                      // 0 created, 1 open, 2 page open, 3 finished
    std::vector<std::pair<QString, QString>> CoreFonts; // font key -> base font name
    bool Compress = false;
    QString DefOrientation = QStringLiteral("P");
    QString CurOrientation;
    std::vector<char> OrientationChanges; // by page number: 1 when turned against DefOrientation
    double k = 0;
    double fwPt = 0;
    double fhPt = 0;
    double fw = 0;
    double fh = 0;
    double wPt = 0;
    double hPt = 0;
    double w = 0;
    double h = 0;
    double lMargin = 0;
    double tMargin = 0;
    double rMargin = 0;
    double bMargin = 0;
    double cMargin = 0;
    double x = 0;
    double y = 0;
    double lasth = 0;
    double LineWidth = 0;
    std::vector<FontRecord> Fonts;
    std::vector<int> diffs;
    std::vector<ImageInfo> Images;
    std::vector<std::vector<LinkArea>> PageLinks; // by page number; every area of a page is kept
    std::vector<InternalLink> links;              // identifier "1" is element 0
    bool Underline = false;
    int CurrentFont = -1; // index into Fonts
    bool InFooter = false;
    QString ZoomMode;
    QString NbPagesAlias = QStringLiteral("{nb}"); // the field behind AliasNbPages()
    QString Title;
    QString Subject;
    QString Author;
    QString Keywords;
    QString Creator;
    QString LayoutMode;
    QString DrawColor;
    QString FillColor;
    QString TextColor;
    bool ColorFlag = false;
    double ws = 0;
    QString FontFamily;
    QString FontStyle;
    int FontSizePt = 12;
    QString PDFVersion;
    std::map<QString, WidthTable> CharWidths; // by width-table key
    double FontSize = 0;
    bool AutoPageBreak = false;
    double PageBreakTrigger = 0;
    QString RADAVersion = QStringLiteral("8.03.11");
    QStringList FontFiles;
    QString InternalEncoding;
    std::map<QString, QString> kCTs; // width-table key -> width-table text
    qint64 PicCount = 0;

protected:
    virtual void endpage();
    virtual void enddoc();
    virtual void out(const QString& line);
    void out(const QByteArray& rawBytes); // stream data: appended untouched
    virtual void BeginPage(const QString& orientation);
    virtual void putheader();
    virtual void putpages();
    virtual void putresources();
    virtual void newobj();
    virtual void putinfo();
    virtual void putcatalog();
    virtual void puttrailer();
    virtual void putstream(const QByteArray& s);
    virtual void putfonts();
    virtual void putresourcedict();
    virtual void putxobjectdict();
    virtual void putimages();
    virtual QByteArray gzcompress(const QByteArray& data);
    virtual QString dounderline(double ux, double uy, const QString& txt);
    // The image of a PNG or JPEG file; after the reader's message an empty
    // record (not IsValid).
    virtual ImageInfo parsePNG(const QString& file);
    virtual ImageInfo parseJPG(const QString& file);

public:
    // Shared helpers, public for the tests and for the subclass.
    static QString fNum(double value, const QString& pattern = QStringLiteral("0.00"));
    static QString escape(const QString& s);
    static QString textstring(const QString& s);
    static int substr_count(const QString& haystack, const QString& needle);
    // Code of a character in the width tables (Windows-1252); -1 when none.
    static int WidthCode(QChar ch);

private:
    bool LoadCharTable(const QString& key);
    int FindFont(const QString& fontKey) const;
    QString WidthTableKey(const QString& family, const QString& style) const;
    QByteArray Encode(const QString& line) const;
    const WidthTable* CurrentWidths(const char* operation);
    void SetObjectOffset(int object, qint64 offset);
    // The "/Annots [...]" line of a page; empty when none of its areas leads anywhere.
    QString AnnotationLine(const std::vector<LinkArea>& areas, double defaultHeight, double defaultWidth) const;

    std::unique_ptr<QStringEncoder> encoder_; // null: UTF-8
    QSet<QString> reportedFonts_;             // undefined fonts already reported
    // The arguments of the last SetFont that selected a font, and the font
    // they left: the list printing selects the font before every text, and
    // nearly always the one it has.
    struct LetzteSchrift {
        QString family, style;
        int size = 0;
        QString fontFamily, fontStyle;
        int fontSizePt = 0;
        bool underline = false;
        int font = -1;
    };
    std::optional<LetzteSchrift> letzteSchrift_;
    bool IstLetzteSchrift(const QString& family, const QString& style, int size) const;
    void MerkeSchrift(const QString& family, const QString& style, int size);
};
