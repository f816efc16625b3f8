// Core fonts, colours, line width, lines, rectangles and text.
#include "pdf/fpdf.h"

#include <QStringBuilder>

namespace {

// Windows-1252 code of the characters that Unicode keeps outside Latin-1.
int Windows1252Code(char16_t unicode)
{
    // Maps the Windows-1252 characters in codes 128..159 to their codes, for example 0x20AC to
    // 128; every other code point, including surrogate halves, gives -1, and codes 129, 141, 143,
    // 144 and 157 are never returned.
    switch (unicode) {
    case 0x20AC:
        return 128;
    case 0x201A:
        return 130;
    case 0x0192:
        return 131;
    case 0x201E:
        return 132;
    case 0x2026:
        return 133;
    case 0x2020:
        return 134;
    case 0x2021:
        return 135;
    case 0x02C6:
        return 136;
    case 0x2030:
        return 137;
    case 0x0160:
        return 138;
    case 0x2039:
        return 139;
    case 0x0152:
        return 140;
    case 0x017D:
        return 142;
    case 0x2018:
        return 145;
    case 0x2019:
        return 146;
    case 0x201C:
        return 147;
    case 0x201D:
        return 148;
    case 0x2022:
        return 149;
    case 0x2013:
        return 150;
    case 0x2014:
        return 151;
    case 0x02DC:
        return 152;
    case 0x2122:
        return 153;
    case 0x0161:
        return 154;
    case 0x203A:
        return 155;
    case 0x0153:
        return 156;
    case 0x017E:
        return 158;
    case 0x0178:
        return 159;
    default:
        return -1;
    }
}

// The leading number of a text, as a whole number ("278x" gives 278, "" 0).
int LeadingNumber(QStringView text)
{
    qsizetype end = 0;
    while (end < text.size() && (text[end].isDigit() || (end == 0 && (text[end] == u'-' || text[end] == u'+'))))
        ++end;
    while (end < text.size() && text[end] == u'.')
        ++end; // "600.5" reads 600 after truncation
    bool ok = false;
    const double value = text.left(end).toDouble(&ok);
    return ok ? static_cast<int>(value) : 0;
}

QString ColorOperator(int r, int g, int b, const char* greyOperator, const char* rgbOperator)
{
    // Uses the grey operator when g is -1 or all three are 0. For example, (255, -1, -1) gives
    // "1.000 G" with " G", and (255, 0, 0) gives "1.000 0.000 0.000 RG".
    if ((r == 0 && g == 0 && b == 0) || g == -1)
        return fpdf::fNum(r / 255.0, QStringLiteral("0.000")) + QLatin1String(greyOperator);
    return fpdf::fNum(r / 255.0, QStringLiteral("0.000")) + u' ' + fpdf::fNum(g / 255.0, QStringLiteral("0.000")) +
           u' ' + fpdf::fNum(b / 255.0, QStringLiteral("0.000")) + QLatin1String(rgbOperator);
}

} // namespace

// Feeds the width tables, which are indexed 0..255.
int fpdf::WidthCode(QChar ch)
{
    const char16_t unicode = ch.unicode();
    // Code units 0..255 are returned unchanged, so U+00E9 indexes entry 233.
    if (unicode <= 255)
        return unicode;
    return Windows1252Code(unicode);
}

// ---- fonts ----

const FontRecord* fpdf::CurrentFontRecord() const
{
    // Relies on CurrentFont, when not -1, always being a valid index into Fonts.
    return CurrentFont >= 0 ? &Fonts[CurrentFont] : nullptr;
}

int fpdf::FindFont(const QString& fontKey) const
{
    // Does a linear search with an exact, case-sensitive key match. Fonts holds at most the
    // registered core fonts.
    for (size_t index = 0; index < Fonts.size(); ++index) {
        if (Fonts[index].key == fontKey)
            return static_cast<int>(index);
    }
    return -1;
}

QString fpdf::WidthTableKey(const QString& family, const QString& style) const
{
    // Only times and helvetica have one table per style. For example, ("helvetica", "BI") gives
    // "helveticabi", while ("courier", "B") uses the shared "courier" table.
    if (family == u"times" || family == u"helvetica")
        return family + style.toLower();
    return family;
}

bool fpdf::LoadCharTable(const QString& key)
{
    // The table text is a list of fields separated by ":", each "code;width" with anything after a
    // second ";" ignored. "65;667:66;611" sets entries 65 and 66. Returns false only when the key
    // is absent.
    const auto found = kCTs.find(key);
    if (found == kCTs.end())
        return false;
    WidthTable table{};
    const QString& text = found->second;
    for (const QStringView field : QStringView(text).split(u':')) {
        const qsizetype semicolon = field.indexOf(u';');
        const QStringView codeText = semicolon < 0 ? field : field.left(semicolon);
        QStringView widthText = semicolon < 0 ? QStringView() : field.mid(semicolon + 1);
        const qsizetype next = widthText.indexOf(u';');
        if (next >= 0)
            widthText = widthText.left(next);
        bool ok = false;
        const int code = codeText.toInt(&ok);
        // Fields whose code is not a number in 0..255 are skipped, and every unlisted code keeps
        // width 0.
        if (ok && code >= 0 && code <= 255)
            table[code] = LeadingNumber(widthText);
    }
    // Stores the table in a std::map, whose elements keep their address on insertion and on
    // reassignment. This keeps FontRecord::cw pointers valid when more tables load.
    CharWidths[key] = table;
    return true;
}

// Compares both the raw arguments and the font state they produced. Any change in between, such as
// SetFontSize altering FontSizePt, makes the shortcut fail and SetFont does the full work.
bool fpdf::IstLetzteSchrift(const QString& family, const QString& style, int size) const
{
    const auto& l = letzteSchrift_;
    return l && size == l->size && family == l->family && style == l->style && FontSizePt == l->fontSizePt &&
           Underline == l->underline && CurrentFont == l->font && FontFamily == l->fontFamily &&
           FontStyle == l->fontStyle;
}

void fpdf::MerkeSchrift(const QString& family, const QString& style, int size)
{
    // Records the arguments unnormalised, so the next identical call, including size 0, matches
    // before any lower-casing or parsing.
    letzteSchrift_ = LetzteSchrift{family, style, size, FontFamily, FontStyle, FontSizePt, Underline, CurrentFont};
}

void fpdf::SetFont(const QString& family, const QString& style, int size)
{
    // The same arguments as the last call, with the font as that call left
    // it, select the same font: nothing to work out or write.
    if (IstLetzteSchrift(family, style, size))
        return;
    // An empty family keeps the current family, "arial" becomes helvetica, and symbol and
    // zapfdingbats take no style.
    QString fontFamily = family.toLower();
    QString fontStyle = style;
    if (fontFamily.isEmpty()) {
        fontFamily = FontFamily;
    } else if (fontFamily == u"arial") {
        fontFamily = QStringLiteral("helvetica");
    } else if (fontFamily == u"symbol" || fontFamily == u"zapfdingbats") {
        fontStyle.clear();
    }
    // The style is upper-cased before the first "U" is taken out as underline. For example, "bu"
    // gives Underline true and style "B", and "IB" is then reordered to the key's "BI".
    fontStyle = fontStyle.toUpper();
    const bool previousUnderline = Underline;
    const qsizetype underline = fontStyle.indexOf(u'U');
    Underline = underline >= 0;
    if (Underline)
        fontStyle.remove(underline, 1);
    if (fontStyle == u"IB")
        fontStyle = QStringLiteral("BI");
    // Keeps the size as passed, because 0 stands for the current size and the shortcut must see
    // the call as made.
    const int gegeben = size;
    if (size == 0)
        size = FontSizePt;
    // When the same font is already selected, nothing is written, but the Underline change above
    // still takes effect.
    if (fontFamily == FontFamily && fontStyle == FontStyle && size == FontSizePt) {
        MerkeSchrift(family, style, gegeben);
        return;
    }

    // Forms the key from the lower-case family and upper-case style, for example "helveticaB"; it
    // must match a CoreFonts entry to be registered.
    const QString fontKey = fontFamily + fontStyle;
    int index = FindFont(fontKey);
    if (index < 0) {
        const auto core =
            std::find_if(CoreFonts.begin(), CoreFonts.end(), [&](const auto& entry) { return entry.first == fontKey; });
        if (core == CoreFonts.end()) {
            // The list printing selects the font before every text: one
            // message per family is enough, and the previous font stays.
            if (!reportedFonts_.contains(fontFamily)) {
                reportedFonts_.insert(fontFamily);
                Error(QStringLiteral("Undefined font: ") + fontFamily + u' ' + fontStyle);
            }
            // An unknown font leaves the previous font and its underline state unchanged, and the
            // shortcut is not updated.
            Underline = previousUnderline;
            return;
        }
        const QString widthKey = WidthTableKey(fontFamily, fontStyle);
        // Both messages can fire in turn. If the table still cannot be loaded, the record gets a
        // null cw, so GetStringWidth then gives 0 and MultiCell and Write refuse to run.
        if (CharWidths.find(widthKey) == CharWidths.end()) {
            if (!LoadCharTable(widthKey))
                Error(QStringLiteral("Could not include font file"));
            if (CharWidths.find(widthKey) == CharWidths.end())
                Error(QStringLiteral("Could not include font metric file"));
        }
        FontRecord font;
        font.key = fontKey;
        // Font numbers start at 1, so the first registered font is written as "/F1".
        font.i = static_cast<int>(Fonts.size()) + 1;
        font.type = QStringLiteral("core");
        font.name = core->second;
        const auto widths = CharWidths.find(widthKey);
        font.cw = widths == CharWidths.end() ? nullptr : &widths->second;
        Fonts.push_back(font);
        index = static_cast<int>(Fonts.size()) - 1;
    }
    FontFamily = fontFamily;
    FontStyle = fontStyle;
    FontSizePt = size;
    // Converts the size from points into user units; with unit "pt", k is 1 and 12 stays 12.
    FontSize = size / k;
    CurrentFont = index;
    // Before the first page only the state changes; on a page the font switch is written at once.
    if (Page > 0)
        out(u"BT /F" % QString::number(Fonts[index].i) % u' ' % fNum(size) % u" Tf ET");
    MerkeSchrift(family, style, gegeben);
}

void fpdf::SetFontSize(int size)
{
    // Changes only the size. The SetFont shortcut stays correct because it also compares
    // FontSizePt.
    if (size == FontSizePt)
        return;
    FontSizePt = size;
    FontSize = size / k;
    if (Page > 0 && CurrentFont >= 0)
        out(QStringLiteral("BT /F") + QString::number(Fonts[CurrentFont].i) + u' ' + fNum(size) +
            QStringLiteral(" Tf ET"));
}

double fpdf::GetStringWidth(const QString& s)
{
    const FontRecord* font = CurrentFontRecord();
    if (!font || !font->cw)
        return 0;
    // Sums widths in thousandths of the font size; characters without a code add nothing. Two
    // characters of width 500 at FontSize 10 give 10 * 1000 / 1000 = 10.
    long sum = 0;
    for (const QChar ch : s) {
        const int code = WidthCode(ch);
        if (code >= 0)
            sum += (*font->cw)[code];
    }
    return FontSize * sum / 1000;
}

void fpdf::AddFont(const QString& family, const QString& style, const QString& file)
{
    // The file key is formed before the arial alias is applied. For example, ("Arial", "B") looks
    // up the table "arialb" but checks the font key "helveticaB".
    QString fontFamily = family.toLower();
    QString fileKey = file;
    if (fileKey.isEmpty())
        fileKey = QString(fontFamily).remove(u' ') + style.toLower();
    if (fontFamily == u"arial")
        fontFamily = QStringLiteral("helvetica");
    QString fontStyle = style.toUpper();
    if (fontStyle == u"IB")
        fontStyle = QStringLiteral("BI");
    if (FindFont(fontFamily + fontStyle) >= 0) {
        Error(QStringLiteral("Font already added: ") + fontFamily + u' ' + fontStyle);
        return;
    }
    // Only loads the width table; the font record itself is created by SetFont when the font is
    // first selected.
    if (!LoadCharTable(fileKey))
        Error(QStringLiteral("Could not include font definition file"));
}

const WidthTable* fpdf::CurrentWidths(const char* operation)
{
    // Returns the current font's widths, or reports the calling operation and returns null so the
    // caller can stop.
    const FontRecord* font = CurrentFontRecord();
    if (font && font->cw)
        return font->cw;
    Error(QLatin1String(operation) + QStringLiteral(": no font has been selected"));
    return nullptr;
}

// ---- colours and drawing ----

void fpdf::SetDrawColor(int r, int g, int b)
{
    // Uses the stroke operators "G" or "RG"; the value is kept so the state can be written even
    // when no page is open yet.
    DrawColor = ColorOperator(r, g, b, " G", " RG");
    if (Page > 0)
        out(DrawColor);
}

void fpdf::SetFillColor(int r, int g, int b)
{
    FillColor = ColorOperator(r, g, b, " g", " rg");
    // Fill and text colour share the operators "g" and "rg". When they differ, ColorFlag makes
    // Text and Cell wrap each text in q..Q with its own colour.
    ColorFlag = FillColor.compare(TextColor, Qt::CaseInsensitive) != 0;
    if (Page > 0)
        out(FillColor);
}

void fpdf::SetTextColor(int r, int g, int b)
{
    // Nothing is written here; the text colour is applied per text through ColorFlag.
    TextColor = ColorOperator(r, g, b, " g", " rg");
    ColorFlag = FillColor.compare(TextColor, Qt::CaseInsensitive) != 0;
}

void fpdf::SetLineWidth(double width)
{
    LineWidth = width;
    // Writes the width in points, so 0.5 user units with k 2.835 becomes "1.42 w".
    if (Page > 0)
        out(fNum(width * k) + QStringLiteral(" w"));
}

void fpdf::Line(double x1, double y1, double x2, double y2)
{
    // Flips y because PDF measures from the bottom. For example, with h 842 and k 1, y1 100
    // becomes 742.
    out(fNum(x1 * k) + u' ' + fNum((h - y1) * k) + QStringLiteral(" m ") + fNum(x2 * k) + u' ' + fNum((h - y2) * k) +
        QStringLiteral(" l S"));
}

void fpdf::Rect(double rx, double ry, double width, double height, const QString& style)
{
    // Maps "F" to fill only and "FD" or "DF" to fill and stroke, ignoring case; any other style
    // strokes.
    QString op = QStringLiteral("S");
    if (style.compare(u"F", Qt::CaseInsensitive) == 0)
        op = QStringLiteral("f");
    else if (style.compare(u"FD", Qt::CaseInsensitive) == 0 || style.compare(u"DF", Qt::CaseInsensitive) == 0)
        op = QStringLiteral("B");
    // The negative height draws the rectangle downwards from its top edge in the flipped
    // coordinates.
    out(fNum(rx * k) + u' ' + fNum((h - ry) * k) + u' ' + fNum(width * k) + u' ' + fNum(-height * k) +
        QStringLiteral(" re ") + op);
}

// ty is the baseline, not the top of the text.
void fpdf::Text(double tx, double ty, const QString& txt)
{
    // Built in one allocation: the list printing writes a line per text.
    QString s = u"BT " % fNum(tx * k) % u' ' % fNum((h - ty) * k) % u" Td (" % escape(txt) % u") Tj ET";
    if (Underline && !txt.isEmpty())
        s += u' ' + dounderline(tx, ty, txt);
    // q..Q confines the text colour so the fill colour set earlier still holds for later fills.
    if (ColorFlag)
        s = QStringLiteral("q ") + TextColor + u' ' + s + QStringLiteral(" Q");
    out(s);
}

QString fpdf::dounderline(double ux, double uy, const QString& txt)
{
    const FontRecord* font = CurrentFontRecord();
    // Without a font record the underline uses position -100 and thickness 50.
    const double up = font ? font->up : -100;
    const double ut = font ? font->ut : 50;
    // Adds the word spacing once per blank so justified text is underlined to its full stretched
    // width.
    const double width = GetStringWidth(txt) + ws * substr_count(txt, QStringLiteral(" "));
    // The negative position puts the bar below the baseline. At FontSize 12 and uy 100 its top is
    // at 101.2, and at 12 pt the thickness is 0.60.
    return fNum(ux * k) + u' ' + fNum((h - (uy - up / 1000 * FontSize)) * k) + u' ' + fNum(width * k) + u' ' +
           fNum(-ut / 1000 * FontSizePt) + QStringLiteral(" re f");
}

int fpdf::substr_count(const QString& haystack, const QString& needle)
{
    // Counts only single-character needles, ignoring case; any longer or empty needle gives 0.
    if (needle.size() != 1)
        return 0;
    int count = 0;
    for (const QChar ch : haystack) {
        if (QStringView(&ch, 1).compare(needle, Qt::CaseInsensitive) == 0)
            ++count;
    }
    return count;
}
