// Cursor, cells, multi-line cells, flowing text and links.
#include "pdf/fpdf.h"

namespace {

// Characters first..last of the text, counted from 1.
QString Characters(const QString& text, int first, int last)
{
    // Takes characters by 1-based inclusive positions, so ("abcdef", 2, 4) gives "bcd" and last <
    // first gives an empty text.
    return last < first ? QString() : text.mid(first - 1, last - first + 1);
}

bool HasLetter(const QString& text, char letter)
{
    return text.contains(QLatin1Char(letter), Qt::CaseInsensitive);
}

} // namespace

// ---- cursor ----

double fpdf::GetX() const
{
    return x;
}

double fpdf::GetY() const
{
    return y;
}

void fpdf::SetX(double value)
{
    // A negative value measures from the right edge: with w 595, -20 gives 575.
    x = value >= 0 ? value : w + value;
}

void fpdf::SetY(double value)
{
    // Sets x back to the left margin as well as setting y.
    x = lMargin;
    y = value >= 0 ? value : h + value;
}

void fpdf::SetXY(double newX, double newY)
{
    // y is set first because SetY resets x; the reverse order would lose newX.
    SetY(newY);
    SetX(newX);
}

void fpdf::Ln(double height)
{
    x = lMargin;
    // A height of 0 advances by the height of the last cell.
    y += height == 0 ? lasth : height;
}

// ---- cells ----

void fpdf::Cell(double width, double height, const QString& text, CellBorder border, int newLine, const QString& align,
                int fill, const QString& link)
{
    // Spaces words with "0 Tw" before the break so the old page's spacing ends there. The spacing
    // is restored on the new page, and x is put back so the cell keeps its column.
    if (y + height > PageBreakTrigger && !InFooter && AcceptPageBreak()) {
        const double savedX = x;
        const double savedWs = ws;
        if (ws > 0) {
            ws = 0;
            out(QStringLiteral("0 Tw"));
        }
        AddPage(CurOrientation);
        x = savedX;
        if (savedWs > 0) {
            ws = savedWs;
            out(fNum(ws * k, QStringLiteral("0.000")) + QStringLiteral(" Tw"));
        }
    }
    // A width of 0 stretches the cell to the right margin.
    if (width == 0)
        width = w - rMargin - x;

    // A border text that reads as a whole number counts as that number, so "1" frames the cell and
    // "0" draws nothing.
    bool borderIsNumber = !border.isText;
    int borderNumber = border.number;
    if (border.isText) {
        bool ok = false;
        const int number = border.text.toInt(&ok);
        if (ok) {
            borderIsNumber = true;
            borderNumber = number;
        }
    }
    // Only the number 1 frames the cell; every other number draws no border.
    const bool frame = borderIsNumber && borderNumber == 1;

    QString s;
    if (fill == 1 || frame) {
        // A filled, framed cell uses "B", filled only uses "f", and framed only uses "S".
        const QString op = fill == 1 ? (frame ? QStringLiteral("B") : QStringLiteral("f")) : QStringLiteral("S");
        s += fNum(x * k) + u' ' + fNum((h - y) * k) + u' ' + fNum(width * k) + u' ' + fNum(-height * k) +
             QStringLiteral(" re ") + op + u' ';
    }
    if (!borderIsNumber) {
        const auto segment = [&](double x1, double y1, double x2, double y2) {
            s += fNum(x1 * k) + u' ' + fNum((h - y1) * k) + QStringLiteral(" m ") + fNum(x2 * k) + u' ' +
                 fNum((h - y2) * k) + QStringLiteral(" l S ");
        };
        // Edge letters are matched ignoring case, and each edge is drawn as its own stroked line.
        if (HasLetter(border.text, 'L'))
            segment(x, y, x, y + height);
        if (HasLetter(border.text, 'T'))
            segment(x, y, x + width, y);
        if (HasLetter(border.text, 'R'))
            segment(x + width, y, x + width, y + height);
        if (HasLetter(border.text, 'B'))
            segment(x, y + height, x + width, y + height);
    }
    if (!text.isEmpty()) {
        // Left alignment insets by cMargin. For right alignment, width 100, cMargin 2 and text
        // width 30 give 68. Centre ignores cMargin: (100 - 30) / 2 = 35.
        double offset = cMargin;
        if (align.compare(u"R", Qt::CaseInsensitive) == 0)
            offset = width - cMargin - GetStringWidth(text);
        else if (align.compare(u"C", Qt::CaseInsensitive) == 0)
            offset = (width - GetStringWidth(text)) / 2;
        // Centres the text vertically: y 50, height 10 and FontSize 10 give a baseline at 58.
        const double baseline = y + 0.5 * height + 0.3 * FontSize;
        if (ColorFlag)
            s += QStringLiteral("q ") + TextColor + u' ';
        s += QStringLiteral("BT ") + fNum((x + offset) * k) + u' ' + fNum((h - baseline) * k) + QStringLiteral(" Td ") +
             textstring(text) + QStringLiteral(" Tj ET");
        if (Underline)
            s += u' ' + dounderline(x + offset, baseline, text);
        if (ColorFlag)
            s += QStringLiteral(" Q");
        // The link area is FontSize tall, centred on the cell's middle, and as wide as the text.
        if (!link.isEmpty())
            Link(x + offset, y + 0.5 * height - 0.5 * FontSize, GetStringWidth(text), FontSize, link);
    }
    // An empty cell without border or fill writes nothing, but the cursor still moves below.
    if (!s.isEmpty())
        out(s);
    lasth = height;
    // newLine 0 moves right, 1 moves to the next line at the left margin, and 2 moves straight
    // below, keeping x.
    if (newLine > 0) {
        y += height;
        if (newLine == 1)
            x = lMargin;
    } else {
        x += width;
    }
}

void fpdf::MultiCell(double width, double height, const QString& text, CellBorder border, const QString& align,
                     int fill)
{
    // MultiCell needs the width table of the current font; without one it returns before any
    // output.
    const WidthTable* cw = CurrentWidths("MultiCell");
    if (!cw)
        return;
    if (width == 0)
        width = w - rMargin - x;
    // Expresses the usable width in thousandths of the font size: width 100, cMargin 2 and
    // FontSize 10 give 9600.
    const double limit = (width - 2 * cMargin) * 1000 / FontSize;
    const QString cleaned = QString(text).remove(u'\r');
    int scanLength = static_cast<int>(cleaned.size());
    // One trailing newline is dropped so it does not create an empty last line.
    if (scanLength > 0 && cleaned.endsWith(u'\n'))
        --scanLength;

    // Only the first line gets the top edge, only the last the bottom edge.
    QString edges;
    QString laterEdges;
    QString borderText;
    bool borderSet = false;
    // Border 1 gives the first line "LRT" and later lines "LR", and the last line gains "B".
    if (!border.isText && border.number == 1) {
        edges = QStringLiteral("LRT");
        laterEdges = QStringLiteral("LR");
        borderText = QStringLiteral("LTRB");
        borderSet = true;
    } else if (border.isText && !border.text.isEmpty()) {
        // A text border keeps L and R on every line, T on the first line only and B on the last
        // only. For example, "LTB" gives "LT", then "L", then "LB".
        laterEdges = QString(HasLetter(border.text, 'L') ? QStringLiteral("L") : QString()) +
                     (HasLetter(border.text, 'R') ? QStringLiteral("R") : QString());
        edges = HasLetter(border.text, 'T') ? laterEdges + u'T' : laterEdges;
        borderText = border.text;
        borderSet = true;
    }
    const bool justify = align.compare(u"J", Qt::CaseInsensitive) == 0;
    const auto clearSpacing = [this] {
        if (ws > 0) {
            ws = 0;
            out(QStringLiteral("0 Tw"));
        }
    };

    // Positions are 1-based to match Characters; lastBlank -1 means no blank has been seen on the
    // line yet.
    int pos = 1;
    int lineStart = 1;
    int lastBlank = -1;
    double measured = 0;
    double measuredToBlank = 0;
    int blankCount = 0;
    int lineNo = 1;
    const auto nextLine = [&] {
        lastBlank = -1;
        lineStart = pos;
        measured = 0;
        blankCount = 0;
        ++lineNo;
        // After the first line has been printed, every later line uses the edges without T.
        if (borderSet && lineNo == 2)
            edges = laterEdges;
    };
    while (pos <= scanLength) {
        const QChar ch = cleaned[pos - 1];
        if (ch == u'\n') {
            clearSpacing();
            Cell(width, height, Characters(cleaned, lineStart, pos - 1), edges, 2, align, fill);
            ++pos;
            nextLine();
            continue;
        }
        if (ch == u' ') {
            lastBlank = pos;
            measuredToBlank = measured;
            ++blankCount;
        }
        const int code = WidthCode(ch);
        // Characters without a code are measured as "@".
        measured += (*cw)[code < 0 ? '@' : code];
        if (measured > limit) {
            // With no blank the line breaks mid-word. A single character wider than the limit is
            // still printed alone so the loop always advances.
            if (lastBlank == -1) {
                if (pos == lineStart)
                    ++pos;
                clearSpacing();
                Cell(width, height, Characters(cleaned, lineStart, pos - 1), edges, 2, align, fill);
            } else {
                if (justify) {
                    // Spreads the leftover space over the gaps before the break blank. For
                    // example, limit 9600, 9000 measured, FontSize 10 and 4 blanks give 600 / 1000
                    // * 10 / 3 = 2.
                    ws = blankCount > 1 ? (limit - measuredToBlank) / 1000 * FontSize / (blankCount - 1) : 0;
                    out(fNum(ws * k, QStringLiteral("0.000")) + QStringLiteral(" Tw"));
                }
                Cell(width, height, Characters(cleaned, lineStart, lastBlank - 1), edges, 2, align, fill);
                // Resumes after the break blank, which is dropped from both lines.
                pos = lastBlank + 1;
            }
            nextLine();
        } else {
            ++pos;
        }
    }
    // The last line is never justified.
    clearSpacing();
    if (borderSet && HasLetter(borderText, 'B'))
        edges += u'B';
    Cell(width, height, Characters(cleaned, lineStart, pos - 1), edges, 2, align, fill);
    // Leaves the cursor at the left margin below the block, because each line's Cell with newLine
    // 2 kept x.
    x = lMargin;
}

// ---- flowing text ----

void fpdf::Write(double height, const QString& text, const QString& link)
{
    // Write needs the width table of the current font.
    const WidthTable* cw = CurrentWidths("Write");
    if (!cw)
        return;
    double lineWidth = 0;
    double limit = 0;
    // Measures from the current x, so the first line only gets the rest of the line the cursor is
    // on.
    const auto measureLine = [&] {
        lineWidth = w - rMargin - x;
        limit = (lineWidth - 2 * cMargin) * 1000 / FontSize;
    };
    measureLine();
    const QString cleaned = QString(text).remove(u'\r');
    const int length = static_cast<int>(cleaned.size());

    int pos = 1;
    int lineStart = 1;
    int lastBlank = -1;
    int measured = 0;
    int lineNo = 1;
    const auto nextLine = [&] {
        lastBlank = -1;
        lineStart = pos;
        measured = 0;
        // Only the first break moves to the left margin and remeasures; every later line uses the
        // full width.
        if (lineNo == 1) {
            x = lMargin;
            measureLine();
        }
        ++lineNo;
    };
    const auto print = [&](int last) {
        Cell(lineWidth, height, Characters(cleaned, lineStart, last), 0, 2, {}, 0, link);
    };
    while (pos <= length) {
        const QChar ch = cleaned[pos - 1];
        if (ch == u'\n') {
            print(pos - 1);
            ++pos;
            nextLine();
            continue;
        }
        if (ch == u' ')
            lastBlank = pos;
        const int code = WidthCode(ch);
        // Unlike MultiCell, characters without a code add no width here.
        if (code >= 0)
            measured += (*cw)[code];
        if (measured > limit) {
            // When the first word does not fit after text already on the line, Write moves down
            // one line, leaving lineStart and the measured width as they are.
            if (lastBlank == -1 && x > lMargin) {
                // The first word does not fit into the rest of the line: it
                // starts on the next line.
                x = lMargin;
                y += height;
                measureLine();
                ++pos;
                ++lineNo;
                continue;
            }
            if (lastBlank == -1) {
                if (pos == lineStart)
                    ++pos;
                print(pos - 1);
            } else {
                print(lastBlank - 1);
                pos = lastBlank + 1;
            }
            nextLine();
        } else {
            ++pos;
        }
    }
    // Prints the rest as a cell exactly as wide as its text without a line break, so a following
    // Write continues on the same line. For example, measured 2500 at FontSize 10 gives width 25.
    if (lineStart <= length)
        Cell(measured / 1000.0 * FontSize, height, Characters(cleaned, lineStart, length), 0, 0, {}, 0, link);
}

// ---- links ----

void fpdf::Link(double left, double top, double width, double height, const QString& link)
{
    // Grows the outer vector on demand so it can be indexed by page number.
    if (PageLinks.size() <= static_cast<size_t>(Page))
        PageLinks.resize(Page + 1);
    // Every area is kept: a page with several links needs all of them.
    PageLinks[Page].push_back(LinkArea{left * k, hPt - top * k, width * k, height * k, link});
}

QString fpdf::AddLink()
{
    // Identifiers are the 1-based count of links, so the first call returns "1".
    links.emplace_back();
    return QString::number(links.size());
}

void fpdf::SetLink(const QString& link, double targetY, int targetPage)
{
    // The -1 defaults are replaced by the current y and the current page.
    if (targetY == -1)
        targetY = y;
    if (targetPage == -1)
        targetPage = Page;
    bool ok = false;
    const int id = link.toInt(&ok);
    // Rejects identifiers that are not numbers or that AddLink never returned.
    if (!ok || id < 1 || static_cast<size_t>(id) > links.size()) {
        Error(QStringLiteral("Unknown link: ") + link);
        return;
    }
    // A later SetLink for the same identifier replaces the earlier target.
    links[id - 1] = InternalLink{true, targetPage, targetY};
}
