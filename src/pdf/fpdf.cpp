// Document object, pages, output and the file structure of the PDF writer.
#include "pdf/fpdf.h"

#include "foundation/Hilfsroutinen.h"
#include "foundation/Resourcen.h"
#include "pdf/FontWidths.h"
#include "pdf/zlib.h"
#include "platform/application/UserSeam.h"
#include "platform/files/WholeFile.h"

#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Gives the page count as plain ASCII digits, so putpages can splice it straight into the already
// encoded page bytes.
QByteArray Decimal(qint64 value)
{
    return QByteArray::number(value);
}

// Replaces every occurrence of needle, ASCII letters compared without regard
// to case, in one pass (linear in the page size).
void ReplaceNoCase(QByteArray& text, const QByteArray& needle, const QByteArray& replacement)
{
    // An empty needle would match at every position, and a text shorter than the needle cannot
    // hold it. Both cases leave the text untouched.
    if (needle.isEmpty() || text.size() < needle.size())
        return;
    const QByteArray lowerNeedle = needle.toLower();
    // The result is built only after the first match. A text without the needle is never copied,
    // and the early return further down keeps the original.
    QByteArray result;
    qsizetype from = 0;
    qsizetype pos = 0;
    bool found = false;
    // Candidates are found by the needle's first byte; memchr jumps to them
    // when that byte has no other case, as the "{" of "{nb}".
    const char* data = text.constData();
    // last is the final position where a whole needle still fits. For a 10-byte text and the
    // 4-byte "{nb}" the positions 0 to 6 are tried.
    const qsizetype last = text.size() - needle.size();
    const char lowerFirst = lowerNeedle[0];
    const char upperFirst = needle.toUpper()[0];
    while (pos <= last) {
        // When the first byte has no case (a digit, a bracket), memchr skips straight to its next
        // occurrence. Letters are instead scanned one byte at a time, because either case could
        // start a match.
        if (lowerFirst == upperFirst) {
            const void* hit = std::memchr(data + pos, lowerFirst, static_cast<size_t>(last - pos + 1));
            if (!hit)
                break;
            pos = static_cast<const char*>(hit) - data;
        }
        const char c = data[pos];
        // The cheap first-byte test comes before the full compare without case. Matches never
        // overlap: with "aa" in "aaa" only the match at 0 is replaced, pos becomes 2, which is
        // past last, and the trailing "a" is kept.
        if ((c == lowerFirst || c == upperFirst) &&
            qstrnicmp(data + pos, needle.size(), lowerNeedle.constData(), needle.size()) == 0) {
            if (!found) {
                result.reserve(text.size());
                found = true;
            }
            // Copies the untouched stretch since the previous match, then the replacement; from
            // marks where the next stretch begins.
            result.append(data + from, pos - from);
            result.append(replacement);
            pos += needle.size();
            from = pos;
        } else {
            ++pos;
        }
    }
    if (!found)
        return;
    // Appends the tail after the last match before swapping the new text in.
    result.append(text.constData() + from, text.size() - from);
    text = result;
}

} // namespace

fpdf::fpdf(const QString& orientation, const QString& unit, const QString& format, double width, double height)
{
    // Empty document
    pages.assign(1, QByteArray());
    // Offsets are indexed by object number. Objects 1 (the Pages tree) and 2 (the resource
    // dictionary) are reserved and get their offsets only when putpages and putresources write
    // them; -1 marks an offset not yet known.
    offsets.assign(3, -1);
    OrientationChanges.assign(1, 0);
    PageLinks.assign(1, {});
    diffs.assign(1, -1);

    // Drawing state
    DrawColor = QStringLiteral("0 G");
    FillColor = QStringLiteral("0 g");
    TextColor = QStringLiteral("0 g");

    // Maps each family key plus style letters to the PostScript name of a standard Type 1 font;
    // putfonts writes that name as /BaseFont.
    CoreFonts = {
        {"courier", "Courier"},
        {"courierB", "Courier-Bold"},
        {"courierI", "Courier-Oblique"},
        {"courierBI", "Courier-BoldOblique"},
        {"helvetica", "Helvetica"},
        {"helveticaB", "Helvetica-Bold"},
        {"helveticaI", "Helvetica-Oblique"},
        {"helveticaBI", "Helvetica-BoldOblique"},
        {"times", "Times-Roman"},
        {"timesB", "Times-Bold"},
        {"timesI", "Times-Italic"},
        {"timesBI", "Times-BoldItalic"},
        {"symbol", "Symbol"},
        {"zapfdingbats", "ZapfDingbats"},
    };
    for (const auto& table : FontWidths::BuiltinTables())
        kCTs[QString::fromLatin1(table.key)] = QString::fromLatin1(table.text);

    InternalEncoding = QStringLiteral("UTF-8");

    // Unit
    const QString lowerUnit = unit.toLower();
    // k is points per user unit: 1 for pt, 72/25.4 ≈ 2.8346 for mm, 72/2.54 ≈ 28.35 for cm, 72 for
    // in. Error only shows a message, so construction goes on after a bad unit.
    if (lowerUnit == u"pt")
        k = 1;
    else if (lowerUnit == u"mm")
        k = 72 / 25.4;
    else if (lowerUnit == u"cm")
        k = 72 / 2.54;
    else if (lowerUnit == u"in")
        k = 72;
    else
        Error(QStringLiteral("Incorrect unit: ") + unit);

    // Page format
    if (format.isEmpty()) {
        // An empty format takes width and height in user units and converts them to points; for
        // example 210 mm gives 210 × 2.8346 ≈ 595.28 pt.
        fwPt = width * k;
        fhPt = height * k;
    } else {
        // Sizes in points, portrait. A4 is 595.28 × 841.89, that is 210 × 297 mm.
        static const struct {
            const char* name;
            double width;
            double height;
        } formats[] = {
            {"a3", 841.89, 1190.55}, {"a4", 595.28, 841.89}, {"a5", 420.94, 595.28},
            {"letter", 612, 792},    {"legal", 612, 1008},
        };
        const QString lowerFormat = format.toLower();
        bool known = false;
        // The names are distinct, so at most one entry sets fwPt and fhPt.
        for (const auto& f : formats) {
            if (lowerFormat == QLatin1String(f.name)) {
                fwPt = f.width;
                fhPt = f.height;
                known = true;
            }
        }
        if (!known)
            Error(QStringLiteral("Unknown page format: ") + format);
    }

    // An unknown unit leaves k at 0; the lengths derived from it then stay 0
    // instead of becoming infinite, so nothing later divides by zero twice.
    const auto perUnit = [this](double points) { return k != 0 ? points / k : 0.0; };
    fw = perUnit(fwPt);
    fh = perUnit(fhPt);

    // Orientation
    const QString lowerOrientation = orientation.toLower();
    // Landscape only swaps the point sizes; fwPt and fhPt stay portrait, and BeginPage swaps from
    // them again for each page.
    if (lowerOrientation == u"p" || lowerOrientation == u"portrait") {
        DefOrientation = QStringLiteral("P");
        wPt = fwPt;
        hPt = fhPt;
    } else if (lowerOrientation == u"l" || lowerOrientation == u"landscape") {
        DefOrientation = QStringLiteral("L");
        wPt = fhPt;
        hPt = fwPt;
    } else {
        Error(QStringLiteral("Incorrect orientation: ") + lowerOrientation);
    }
    CurOrientation = DefOrientation;
    w = perUnit(wPt);
    h = perUnit(hPt);

    // 28.35 pt is 1 cm, so in mm units the margins are 10 mm, cMargin 1 mm and LineWidth 0.567 pt
    // ≈ 0.2 mm.
    const double margin = perUnit(28.35);
    SetMargins(margin, margin, -1);
    cMargin = margin / 10;
    LineWidth = perUnit(0.567);
    // The bottom margin is passed as int and truncated: 20.0 mm stays 20, while in pt units 56.7
    // becomes 56.
    SetAutoPageBreak(true, static_cast<int>(2 * margin));
    SetDisplayMode(QStringLiteral("fullwidth"), QStringLiteral("continuous"));
    SetCompression();
    PDFVersion = QStringLiteral("1.3");
}

fpdf::~fpdf() = default;

// ---- margins, page break, display mode ----

void fpdf::SetMargins(double left, double top, double right)
{
    lMargin = left;
    tMargin = top;
    // -1 stands for "same as left", so SetMargins(10, 10, -1) gives equal side margins.
    rMargin = right == -1 ? left : right;
}

void fpdf::SetLeftMargin(double margin)
{
    lMargin = margin;
    // The cursor is moved only while a page exists (Page > 0); before the first page BeginPage
    // sets x to lMargin anyway.
    if (Page > 0 && x < margin)
        x = margin;
}

void fpdf::SetRightMargin(double margin)
{
    rMargin = margin;
}

void fpdf::SetTopMargin(double margin)
{
    tMargin = margin;
}

void fpdf::SetAutoPageBreak(bool autoBreak, int margin)
{
    AutoPageBreak = autoBreak;
    bMargin = margin;
    // Uses the current page height. BeginPage recomputes the trigger from bMargin whenever the
    // orientation changes.
    PageBreakTrigger = h - margin;
}

bool fpdf::AcceptPageBreak()
{
    return AutoPageBreak;
}

void fpdf::SetDisplayMode(const QString& zoom, const QString& layout)
{
    static const QStringList zooms{"fullpage", "fullwidth", "real", "default"};
    static const QStringList layouts{"single", "continuous", "two", "default"};
    // Checked without case but stored as given; putcatalog also compares without case. "default"
    // passes the check and writes no catalog entry.
    if (zooms.contains(zoom, Qt::CaseInsensitive))
        ZoomMode = zoom;
    else
        Error(QStringLiteral("Incorrect zoom display mode: ") + zoom);
    if (layouts.contains(layout, Qt::CaseInsensitive))
        LayoutMode = layout;
    else
        Error(QStringLiteral("Incorrect layout display mode: ") + layout);
}

void fpdf::SetCompression()
{
    // When zlib is unavailable, page streams and palettes are written uncompressed.
    Compress = zlib::zlibAvailable();
}

QByteArray fpdf::gzcompress(const QByteArray& data)
{
    // An empty result is read by putpages and putimages as a failed compression, and they then
    // write the data plain.
    return zlib::zlibCompress(data);
}

// ---- document information ----

void fpdf::SetTitle(const QString& title)
{
    Title = title;
}

void fpdf::SetSubject(const QString& subject)
{
    Subject = subject;
}

void fpdf::SetAuthor(const QString& author)
{
    Author = author;
}

void fpdf::SetKeywords(const QString& keywords)
{
    Keywords = keywords;
}

void fpdf::SetCreator(const QString& creator)
{
    Creator = creator;
}

void fpdf::AliasNbPages(const QString& alias)
{
    NbPagesAlias = alias;
}

// ---- page lifecycle ----

void fpdf::Open()
{
    // Document states as used here: 0 not opened, 1 open between pages (out writes to buffer), 2
    // inside a page (out writes to pages[Page]), 3 finished by enddoc.
    state = 1;
}

void fpdf::Close()
{
    // Finishing twice would append a second file structure to buffer, so a finished document is
    // left alone.
    if (state == 3)
        return;
    // Forces at least one page, so the Pages tree and the catalog's OpenAction reference to object
    // 3 always have a page to point to.
    if (Page == 0)
        AddPage(QString());
    // InFooter is set only while Footer runs, so code it calls can tell it is inside the footer.
    InFooter = true;
    Footer();
    InFooter = false;
    endpage();
    enddoc();
}

void fpdf::AddPage(const QString& orientation)
{
    if (state == 0)
        Open();
    // The drawing state is saved before Footer and endpage run, because the footer may change
    // fonts, colours or line width; the new page gets the state that was in effect before the
    // footer.
    const QString family = FontFamily;
    const QString style = FontStyle + (Underline ? QStringLiteral("U") : QString());
    const int size = FontSizePt;
    const double lw = LineWidth;
    const QString dc = DrawColor;
    const QString fc = FillColor;
    const QString tc = TextColor;
    const bool cf = ColorFlag;
    if (Page > 0) {
        InFooter = true;
        Footer();
        InFooter = false;
        endpage();
    }
    BeginPage(orientation);
    // Sets PDF line cap style 2 (projecting square) at the start of every page stream, since each
    // page's content starts with a fresh graphics state.
    out(QStringLiteral("2 J"));
    LineWidth = lw;
    out(fNum(lw * k) + QStringLiteral(" w"));
    // BeginPage cleared FontFamily, so SetFont cannot treat the font as already current and writes
    // it into the new page.
    if (!family.isEmpty())
        SetFont(family, style, size);
    DrawColor = dc;
    if (dc != u"0 G")
        out(dc);
    FillColor = fc;
    if (fc != u"0 g")
        out(fc);
    TextColor = tc;
    ColorFlag = cf;
    Header();
    // Header may change the drawing state. Any change is reversed so the body of the page starts
    // with the saved state, and the operator is written only when something differs.
    if (LineWidth != lw) {
        LineWidth = lw;
        out(fNum(lw * k) + QStringLiteral(" w"));
    }
    if (!family.isEmpty())
        SetFont(family, style, size);
    if (DrawColor != dc) {
        DrawColor = dc;
        out(dc);
    }
    if (FillColor != fc) {
        FillColor = fc;
        out(fc);
    }
    // Text colour and ColorFlag are restored in memory only; no operator is written for them here.
    TextColor = tc;
    ColorFlag = cf;
}

void fpdf::Footer() {}

void fpdf::Header() {}

int fpdf::PageNo() const
{
    return Page;
}

void fpdf::BeginPage(const QString& orientation)
{
    ++Page;
    // pages grows by exactly one per page. With the placeholder at 0, pages[Page] is this page's
    // content buffer.
    pages.emplace_back();
    OrientationChanges.push_back(0);
    // PageLinks may already be longer than Page, so it is only grown, never truncated.
    if (PageLinks.size() <= static_cast<size_t>(Page))
        PageLinks.resize(Page + 1);
    state = 2;
    x = lMargin;
    y = tMargin;
    FontFamily.clear();

    // Only the first letter counts, uppercased: "landscape" gives "L". An empty argument keeps the
    // default orientation.
    const QString letter = orientation.isEmpty() ? DefOrientation : orientation.left(1).toUpper();
    // Pages that differ from the default are flagged; putpages gives them their own swapped
    // MediaBox, and AnnotationLine uses the swapped height for them.
    if (letter.compare(DefOrientation, Qt::CaseInsensitive) != 0)
        OrientationChanges[Page] = 1;
    if (letter.compare(CurOrientation, Qt::CaseInsensitive) != 0) {
        // Any letter other than P takes the swapped, landscape sizes.
        if (letter == u"P") {
            wPt = fwPt;
            hPt = fhPt;
            w = fw;
            h = fh;
        } else {
            wPt = fhPt;
            hPt = fwPt;
            w = fh;
            h = fw;
        }
        PageBreakTrigger = h - bMargin;
        CurOrientation = letter;
    }
}

void fpdf::endpage()
{
    // Back to state 1, so later out calls (the next page or the file structure) go to buffer.
    state = 1;
}

// ---- lines, numbers, strings ----

void fpdf::SetEnconding(const QString& encodingName)
{
    // The name is kept even when Qt does not know it; Encode then falls back to UTF-8 because no
    // encoder is stored.
    InternalEncoding = encodingName;
    auto encoder = std::make_unique<QStringEncoder>(encodingName.toLatin1().constData());
    if (!encoder->isValid() || encoder->name() == QLatin1String("UTF-8"))
        encoder.reset(); // UTF-8, and the fallback for a name Qt does not know
    encoder_ = std::move(encoder);
}

QByteArray fpdf::Encode(const QString& line) const
{
    // No encoder means UTF-8.
    if (!encoder_)
        return line.toUtf8();
    // Nearly every line is plain ASCII, which Windows-1252 leaves as it is:
    // those skip the converter, the writer's most frequent call.
    if (InternalEncoding.compare(u"windows-1252", Qt::CaseInsensitive) == 0 &&
        std::all_of(line.cbegin(), line.cend(), [](QChar ch) { return ch.unicode() < 0x80; }))
        return line.toLatin1();
    return encoder_->encode(line);
}

void fpdf::out(const QString& line)
{
    out(Encode(line));
}

void fpdf::out(const QByteArray& rawBytes)
{
    // Routing depends on state: page content goes into the current page, everything else into the
    // file buffer. Each line ends with '\n'.
    QByteArray& target = state == 2 ? pages[Page] : buffer;
    target.append(rawBytes);
    target.append('\n');
}

QString fpdf::fNum(double value, const QString& pattern)
{
    // The number of digits after '.' in the pattern gives the decimals: "0.00" gives 2, and a
    // pattern without a point gives 0.
    const qsizetype point = pattern.indexOf(u'.');
    const int decimals = point < 0 ? 0 : static_cast<int>(pattern.size() - point - 1);
    QString text = QString::number(value, 'f', decimals);
    // A tiny negative value rounds to zero; PDF readers take "-0.00" as well,
    // but the plain form keeps files comparable.
    if (text.startsWith(u'-') && text.toDouble() == 0)
        text.remove(0, 1);
    return text;
}

QString fpdf::escape(const QString& s)
{
    // One pass, and none for the usual text without a backslash or brackets.
    const auto special = [](QChar ch) { return ch == u'\\' || ch == u'(' || ch == u')'; };
    // Each special character gains one backslash, so the result is exactly count characters
    // longer: "a(b)" becomes "a\(b\)", 4 + 2 characters.
    const auto count = std::count_if(s.cbegin(), s.cend(), special);
    if (count == 0)
        return s;
    QString result;
    result.reserve(s.size() + count);
    for (const QChar ch : s) {
        if (special(ch))
            result += u'\\';
        result += ch;
    }
    return result;
}

QString fpdf::textstring(const QString& s)
{
    // Wraps the escaped text as a PDF literal string, for example "(Title)".
    return u'(' + escape(s) + u')';
}

void fpdf::Error(const QString& message)
{
    // Only shows a message and returns; callers continue with whatever state they had.
    fw::Seam().MessageBox(message);
}

// ---- output ----

void fpdf::Output(const QString& name, const QString& dest)
{
    // Output finishes the document first, so buffer holds the complete file before any destination
    // is handled.
    if (state < 3)
        Close();
    QString path = name;
    QString destination = dest;
    // Without a name the document always goes to doc.pdf on disk, whatever dest says.
    if (path.isEmpty()) {
        path = QStringLiteral("doc.pdf");
        destination = QStringLiteral("F");
    }
    // "S" ends without writing anything; the finished file stays in buffer.
    if (destination.compare(u"S", Qt::CaseInsensitive) == 0)
        return;
    if (destination.compare(u"F", Qt::CaseInsensitive) != 0) {
        Error(QStringLiteral("Incorrect output destination: ") + dest);
        return;
    }
    // Written whole: a failed write leaves the earlier file of that name
    // untouched.
    const fw::FileWritten written = fw::WriteFileWhole(path, buffer);
    if (!written) {
        fw::Seam().MessageBox(Resourcen::SchreibFehler(Resourcen::ResSchreibschutztDatei(), written.error));
        return;
    }
    // The written file is opened by its absolute path, so a relative name does not depend on the
    // viewer's working directory.
    fw::Seam().OpenDocument(QFileInfo(path).absoluteFilePath());
}

// ---- file structure ----

void fpdf::SetObjectOffset(int object, qint64 offset)
{
    // Grows the table with -1 entries, so object numbers can be set in any order, such as 1 and 2
    // after the pages.
    if (offsets.size() <= static_cast<size_t>(object))
        offsets.resize(object + 1, -1);
    offsets[object] = offset;
}

void fpdf::newobj()
{
    ++n;
    // The offset is taken before the "n 0 obj" line is written, so it points at that line's first
    // byte. This assumes state is not 2; otherwise the header would go into a page while the
    // offset is taken from buffer.
    SetObjectOffset(n, buffer.size());
    out(QString::number(n) + QStringLiteral(" 0 obj"));
}

void fpdf::putstream(const QByteArray& s)
{
    out(QStringLiteral("stream"));
    // out appends '\n' after the data, so the line ending before "endstream" is not counted in the
    // stream's /Length.
    out(s);
    out(QStringLiteral("endstream"));
}

void fpdf::putheader()
{
    out(QStringLiteral("%PDF-") + PDFVersion);
}

void fpdf::enddoc()
{
    putheader();
    // Order fixes the numbering: pages from object 3 on, then object 1, fonts, images, object 2,
    // then info and catalog as the last two objects. puttrailer relies on info being n-1 and the
    // catalog n.
    putpages();
    putresources();
    newobj();
    out(QStringLiteral("<<"));
    putinfo();
    out(QStringLiteral(">>"));
    out(QStringLiteral("endobj"));
    newobj();
    out(QStringLiteral("<<"));
    putcatalog();
    out(QStringLiteral(">>"));
    out(QStringLiteral("endobj"));
    // startxref must point at the first byte of the "xref" line, so the offset is read just before
    // it is written.
    const qint64 xref = buffer.size();
    out(QStringLiteral("xref"));
    out(QStringLiteral("0 ") + QString::number(n + 1));
    // Every entry is 19 characters plus out's '\n', the fixed 20 bytes an xref entry takes; the
    // free entry heads the list for object 0.
    out(QStringLiteral("0000000000 65535 f "));
    for (int object = 1; object <= n; ++object) {
        const qint64 offset = static_cast<size_t>(object) < offsets.size() ? offsets[object] : 0;
        // An offset still -1 is written as 0000000000; a real one is padded to ten digits, for
        // example 1234 as 0000001234.
        out(QStringLiteral("%1 00000 n ").arg(std::max<qint64>(offset, 0), 10, 10, QLatin1Char('0')));
    }
    out(QStringLiteral("trailer"));
    out(QStringLiteral("<<"));
    puttrailer();
    out(QStringLiteral(">>"));
    out(QStringLiteral("startxref"));
    out(QString::number(xref));
    out(QStringLiteral("%%EOF"));
    state = 3;
}

QString fpdf::AnnotationLine(const std::vector<LinkArea>& areas, double defaultHeight, double defaultWidth) const
{
    QString annotations;
    for (const LinkArea& area : areas) {
        // An identifier made by AddLink is an internal link: it jumps to a
        // destination in this document, and while its target is not set or
        // lies on no page of the document it has nowhere to go and gets no
        // annotation. Every other text is a web address.
        bool isNumber = false;
        const int id = area.link.toInt(&isNumber);
        QString action;
        // The id counts from 1 into links. A number outside 1..links.size() falls through and
        // becomes a URI.
        if (isNumber && id >= 1 && static_cast<size_t>(id) <= links.size()) {
            const InternalLink& target = links[id - 1];
            if (!target.set || target.page < 1 || target.page > Page)
                continue;
            // Object 2*page+1 is that page's page object. /XYZ's top is measured from the bottom
            // in points: on A4 portrait a target at y = 10 mm gives 841.89 − 28.35 ≈ 813.54.
            const double pageHeight = OrientationChanges[target.page] ? defaultWidth : defaultHeight;
            action = QStringLiteral("/Dest [") + QString::number(2 * target.page + 1) + QStringLiteral(" 0 R /XYZ 0 ") +
                     fNum(pageHeight - k * target.y) + QStringLiteral(" null]");
        } else {
            action = QStringLiteral("/A <</S /URI /URI ") + textstring(area.link) + QStringLiteral(">>");
        }
        // The area values are written without conversion, and the rectangle runs from (x, y) to (x
        // + w, y − h).
        annotations += QStringLiteral("<</Type /Annot /Subtype /Link /Rect [") + fNum(area.x) + u' ' + fNum(area.y) +
                       u' ' + fNum(area.x + area.w) + u' ' + fNum(area.y - area.h) +
                       QStringLiteral("] /Border [0 0 0] ") + action + QStringLiteral(">>");
    }
    // An empty string tells putpages to leave out /Annots for the page.
    return annotations.isEmpty() ? QString() : QStringLiteral("/Annots [") + annotations + u']';
}

void fpdf::putpages()
{
    const int pageCount = Page;
    if (!NbPagesAlias.isEmpty()) {
        // The alias is encoded the same way as the page text, so its bytes match what out wrote
        // into the pages.
        const QByteArray alias = Encode(NbPagesAlias);
        const QByteArray count = Decimal(pageCount);
        for (int i = 1; i <= pageCount; ++i)
            ReplaceNoCase(pages[i], alias, count);
    }
    const bool portrait = DefOrientation.compare(u"P", Qt::CaseInsensitive) == 0;
    const double defaultWidth = portrait ? fwPt : fhPt;
    const double defaultHeight = portrait ? fhPt : fwPt;
    for (int j = 1; j <= pageCount; ++j) {
        // Each page takes two objects in a row, the page object 2*j+1 and its content stream
        // 2*j+2; the /Contents reference n+1 names the next object before it exists.
        newobj();
        out(QStringLiteral("<</Type /Page"));
        out(QStringLiteral("/Parent 1 0 R"));
        if (OrientationChanges[j])
            out(QStringLiteral("/MediaBox [0 0 ") + fNum(defaultHeight) + u' ' + fNum(defaultWidth) + u']');
        out(QStringLiteral("/Resources 2 0 R"));
        const QString annotations = AnnotationLine(PageLinks[j], defaultHeight, defaultWidth);
        if (!annotations.isEmpty())
            out(annotations);
        out(QStringLiteral("/Contents ") + QString::number(n + 1) + QStringLiteral(" 0 R>>"));
        out(QStringLiteral("endobj"));
        // A page whose compression fails is written plain rather than empty.
        QByteArray data = Compress ? gzcompress(pages[j]) : QByteArray();
        const bool compressed = !data.isEmpty();
        if (!compressed)
            data = pages[j];
        newobj();
        out(QStringLiteral("<<") + (compressed ? QStringLiteral("/Filter /FlateDecode ") : QString()) +
            QStringLiteral("/Length ") + QString::number(data.size()) + QStringLiteral(">>"));
        putstream(data);
        out(QStringLiteral("endobj"));
    }
    // Object 1 was reserved in the constructor, so its offset is set here directly rather than
    // through newobj.
    SetObjectOffset(1, buffer.size());
    out(QStringLiteral("1 0 obj"));
    out(QStringLiteral("<</Type /Pages"));
    QString kids = QStringLiteral("/Kids [");
    // Rebuilds the numbers from the two-objects-per-page layout; this holds only if nothing else
    // calls newobj between pages.
    for (int j = 1; j <= pageCount; ++j)
        kids += QString::number(2 * j + 1) + QStringLiteral(" 0 R ");
    out(kids + u']');
    out(QStringLiteral("/Count ") + QString::number(pageCount));
    // The default page size, inherited by every page without its own MediaBox.
    out(QStringLiteral("/MediaBox [0 0 ") + fNum(defaultWidth) + u' ' + fNum(defaultHeight) + u']');
    out(QStringLiteral(">>"));
    out(QStringLiteral("endobj"));
}

void fpdf::putresources()
{
    // Fonts and images are written first because they set font.n and image.n, which the dictionary
    // below refers to.
    putfonts();
    putimages();
    SetObjectOffset(2, buffer.size());
    out(QStringLiteral("2 0 obj"));
    out(QStringLiteral("<<"));
    putresourcedict();
    out(QStringLiteral(">>"));
    out(QStringLiteral("endobj"));
}

void fpdf::putresourcedict()
{
    out(QStringLiteral("/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]"));
    out(QStringLiteral("/Font <<"));
    // Each font is listed as /F<i> with the object number putfonts assigned to it.
    for (const FontRecord& font : Fonts)
        out(QStringLiteral("/F%1 %2 0 R").arg(font.i).arg(font.n));
    out(QStringLiteral(">>"));
    out(QStringLiteral("/XObject <<"));
    putxobjectdict();
    out(QStringLiteral(">>"));
}

void fpdf::putxobjectdict()
{
    for (const ImageInfo& image : Images)
        out(QStringLiteral("/I%1 %2 0 R").arg(image.i).arg(image.n));
}

void fpdf::putinfo()
{
    const QDateTime now = Hilfsroutinen::GetDatumHeute();
    // The Producer entry is always written; the other entries only when set.
    out(QStringLiteral("/Producer ") + textstring(QStringLiteral("RADA v") + RADAVersion));
    if (!Title.isEmpty())
        out(QStringLiteral("/Title ") + textstring(Title));
    if (!Subject.isEmpty())
        out(QStringLiteral("/Subject ") + textstring(Subject));
    if (!Author.isEmpty())
        out(QStringLiteral("/Author ") + textstring(Author));
    if (!Keywords.isEmpty())
        out(QStringLiteral("/Keywords ") + textstring(Keywords));
    if (!Creator.isEmpty())
        out(QStringLiteral("/Creator ") + textstring(Creator));
    out(QStringLiteral("/CreationDate ") +
        textstring(QStringLiteral("D:") + now.toString(QStringLiteral("yyyyMMddHHmmss"))));
}

void fpdf::putcatalog()
{
    out(QStringLiteral("/Type /Catalog"));
    out(QStringLiteral("/Pages 1 0 R"));
    // Object 3 is the first page's page object, so the viewer opens at page 1. "default" writes no
    // OpenAction.
    if (ZoomMode.compare(u"fullpage", Qt::CaseInsensitive) == 0)
        out(QStringLiteral("/OpenAction [3 0 R /Fit]"));
    else if (ZoomMode.compare(u"fullwidth", Qt::CaseInsensitive) == 0)
        out(QStringLiteral("/OpenAction [3 0 R /FitH null]"));
    else if (ZoomMode.compare(u"real", Qt::CaseInsensitive) == 0)
        out(QStringLiteral("/OpenAction [3 0 R /XYZ null null 1]"));
    if (LayoutMode.compare(u"single", Qt::CaseInsensitive) == 0)
        out(QStringLiteral("/PageLayout /SinglePage"));
    else if (LayoutMode.compare(u"continuous", Qt::CaseInsensitive) == 0)
        out(QStringLiteral("/PageLayout /OneColumn"));
    else if (LayoutMode.compare(u"two", Qt::CaseInsensitive) == 0)
        out(QStringLiteral("/PageLayout /TwoColumnLeft"));
}

void fpdf::puttrailer()
{
    // Size counts object 0 as well, hence n+1.
    out(QStringLiteral("/Size ") + QString::number(n + 1));
    out(QStringLiteral("/Root ") + QString::number(n) + QStringLiteral(" 0 R"));
    out(QStringLiteral("/Info ") + QString::number(n - 1) + QStringLiteral(" 0 R"));
}

void fpdf::putfonts()
{
    for (FontRecord& font : Fonts) {
        // n+1 is the number the following newobj assigns.
        font.n = n + 1;
        newobj();
        out(QStringLiteral("<</Type /Font"));
        out(QStringLiteral("/BaseFont /") + font.name);
        out(QStringLiteral("/Subtype /Type1"));
        // Symbol and ZapfDingbats use their own built-in encodings, so only the other fonts get
        // WinAnsiEncoding.
        if (font.name != u"Symbol" && font.name != u"ZapfDingbats")
            out(QStringLiteral("/Encoding /WinAnsiEncoding"));
        out(QStringLiteral(">>"));
        out(QStringLiteral("endobj"));
    }
}

void fpdf::putimages()
{
    const QString paletteFilter = Compress ? QStringLiteral("/Filter /FlateDecode ") : QString();
    for (ImageInfo& image : Images) {
        newobj();
        // Set after newobj, so image.n is this image's object; an indexed image's palette stream
        // is written next as image.n+1.
        image.n = n;
        out(QStringLiteral("<</Type /XObject"));
        out(QStringLiteral("/Subtype /Image"));
        out(QStringLiteral("/Width ") + QString::number(image.w));
        out(QStringLiteral("/Height ") + QString::number(image.h));
        const bool indexed = image.cs.compare(u"Indexed", Qt::CaseInsensitive) == 0;
        if (indexed) {
            // The highest palette index is pal.size()/3 − 1; a 768-byte palette gives 255.
            out(QStringLiteral("/ColorSpace [/Indexed /DeviceRGB ") + QString::number(image.pal.size() / 3 - 1) + u' ' +
                QString::number(image.n + 1) + QStringLiteral(" 0 R]"));
        } else {
            out(QStringLiteral("/ColorSpace /") + image.cs);
            if (image.cs.compare(u"DeviceCMYK", Qt::CaseInsensitive) == 0)
                out(QStringLiteral("/Decode [1 0 1 0 1 0 1 0]"));
        }
        out(QStringLiteral("/BitsPerComponent ") + QString::number(image.bpc));
        if (!image.f.isEmpty())
            out(QStringLiteral("/Filter /") + image.f);
        if (!image.parms.isEmpty())
            out(image.parms);
        if (!image.trns.isEmpty()) {
            QStringList mask;
            // Each colour key value is listed twice, as the low and high end of one range: a key
            // {"255"} gives "/Mask [255 255]".
            for (const QString& value : image.trns)
                mask << value << value;
            out(QStringLiteral("/Mask [") + mask.join(u' ') + u']');
        }
        // image.data is written as it is, with the filter and parameters the reader stored, and
        // not compressed again.
        out(QStringLiteral("/Length ") + QString::number(image.data.size()) + QStringLiteral(">>"));
        putstream(image.data);
        out(QStringLiteral("endobj"));
        if (indexed) {
            // A palette that fails to compress is written plain: the colour
            // space above must find its palette.
            QByteArray palette = Compress ? gzcompress(image.pal) : QByteArray();
            const bool compressed = !palette.isEmpty();
            if (!compressed)
                palette = image.pal;
            newobj();
            out(QStringLiteral("<<") + (compressed ? paletteFilter : QString()) + QStringLiteral("/Length ") +
                QString::number(palette.size()) + QStringLiteral(">>"));
            putstream(palette);
            out(QStringLiteral("endobj"));
        }
    }
}

// ---- images ----

int fpdf::RegisterImage(ImageInfo info)
{
    // Images are numbered from 1 in the order they are registered; the number names the XObject
    // /I<i>.
    info.i = static_cast<int>(Images.size()) + 1;
    Images.push_back(std::move(info));
    return Images.back().i;
}

const ImageInfo* fpdf::FindImage(const QString& key) const
{
    for (const ImageInfo& image : Images) {
        // Keys match without regard to case. The returned pointer points into Images, and a later
        // push_back there may reallocate the vector and invalidate it.
        if (image.key.compare(key, Qt::CaseInsensitive) == 0)
            return &image;
    }
    return nullptr;
}

void fpdf::PlaceImage(const ImageInfo& image, double ix, double iy, double width, double height, const QString& link)
{
    // With both sizes 0 each pixel becomes one point: 600 px in mm units gives 600 / 2.8346 ≈
    // 211.7 mm.
    if (width == 0 && height == 0) {
        width = image.w / k;
        height = image.h / k;
    }
    // With one size given, the other keeps the aspect ratio: 600 × 300 px at width 100 gives
    // height 50.
    if (width == 0 && image.h != 0)
        width = image.w * height / image.h;
    if (height == 0 && image.w != 0)
        height = image.h * width / image.w;
    // The cm matrix scales the unit square to the image size in points, and y is flipped because
    // PDF counts from the bottom. q and Q keep the matrix from affecting later drawing.
    out(QStringLiteral("q ") + fNum(width * k) + QStringLiteral(" 0 0 ") + fNum(height * k) + u' ' + fNum(ix * k) +
        u' ' + fNum((h - (iy + height)) * k) + QStringLiteral(" cm /I") + QString::number(image.i) +
        QStringLiteral(" Do Q"));
    if (!link.isEmpty())
        Link(ix, iy, width, height, link);
}
