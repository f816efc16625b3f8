/*
 * Converts between RTF and QTextDocument in both directions. Reader::Parse walks the input one
 * character at a time, pushing a copy of GroupState at each "{" and popping it at "}"; along the
 * way it fills a font table, a colour table and a list of paragraphs made of runs. Reader::Build
 * must run after Parse; it turns those paragraphs into blocks, caching one QTextCharFormat per
 * distinct set of attributes. Writer goes the other way: it writes the body first, emitting a
 * control word only where an attribute differs from what it last wrote, and collects fonts and
 * colours as it meets them. Write then puts the two tables in front of the body.
 */
#include "platform/text/Rtf.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace fw {
namespace {

// RTF measures font sizes in half points; 24 (12 pt) is the format's default.
constexpr int kDefaultHalfPoints = 24;
// The range that \fs is clamped to, in both reading and writing: 2 to 2000 half points, which is 1
// to 1000 pt.
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 2000;
// Groups nested deeper than this share the state of the deepest kept one, so
// that a hostile nesting costs no memory per level.
constexpr int kMaxGroupDepth = 200;
// A control word longer than this is still read to its end, but it becomes an empty view, and
// ControlWord never sees it.
constexpr int kMaxControlWordLength = 32;
// A font name stops growing at this many UTF-16 units; later characters are dropped.
constexpr qsizetype kMaxFontNameLength = 256;
constexpr int kMaxUnicodeSkip = 16;
// Parameter digits saturate at this value, so param * 10 + digit can never overflow. For example,
// "\fs99999999999" reads as 1e9, and \fs then clamps it to 2000.
constexpr long long kParameterLimit = 1'000'000'000;

// The code page for \ansi and the default for documents. \mac selects the next one.
constexpr int kCodePageAnsi = 1252;
constexpr int kCodePageMacRoman = 10000;

// One character's attributes. Two neighbouring characters share a Run only when these compare
// equal.
struct CharAttrs {
    int font = -1; // number in the font table; -1 for the default font (\deff)
    int halfPoints = kDefaultHalfPoints;
    int color = 0; // index in the colour table; 0 is the automatic colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const CharAttrs&) const = default;
};

// A stretch of a paragraph whose characters all have the same attributes.
struct Run {
    CharAttrs attrs;
    QString text;
};

struct Paragraph {
    std::vector<Run> runs;
    // Build uses endAttrs for the block's character format when the paragraph has no runs.
    CharAttrs endAttrs; // the attributes at its paragraph mark: those of an empty paragraph
    Qt::Alignment alignment = Qt::AlignLeft;
};

// Says where the text of the current group goes. Each group inherits the value from its parent by
// copy.
enum class Destination { Body, FontTable, ColorTable };

// Copied on every "{", so the matching "}" brings back the outer group's settings.
struct GroupState {
    CharAttrs attrs;
    Qt::Alignment alignment = Qt::AlignLeft;
    Destination destination = Destination::Body;
    int unicodeSkip = 1; // \ucN: fallback characters after each \uN
};

struct FontEntry {
    QString name;
    // A nonzero value overrides the document's code page when \'hh bytes are decoded inside this
    // font.
    int codePage = 0; // 0: the document's code page
};

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// Returns -1 for a character that is not a hex digit, and that ends the digits of a \'hh.
int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The code page that a font's \fcharset stands for; 0 keeps the document's.
int CodePageOfCharset(long long charset)
{
    // Each \fcharset value listed here maps to a code page. Any other value gives 0, so the
    // document's code page stays in effect.
    switch (charset) {
    case 77:
        return kCodePageMacRoman;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

QByteArray CodecName(int codePage)
{
    // Returns the names that QStringDecoder is asked for. An empty result for an unlisted code
    // page makes Decoder fall back to windows-1252.
    switch (codePage) {
    case kCodePageMacRoman:
        return "macintosh";
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 65001:
        return "UTF-8";
    default:
        break;
    }
    // Code page 874 and 1250 through 1258 all follow the "windows-N" naming.
    if (codePage == 874 || (codePage >= 1250 && codePage <= 1258))
        return "windows-" + QByteArray::number(codePage);
    return QByteArray();
}

bool IsSkippedDestination(QStringView word)
{
    // A group that opens with one of these words is skipped as a whole, even without a \* before
    // it. The lookup is a linear scan, with each entry compared as Latin-1.
    static const char* const words[] = {
        "annotation",
        "atnauthor",
        "atnid",
        "author",
        "bkmkend",
        "bkmkstart",
        "colorschememapping",
        "comment",
        "datastore",
        "docvar",
        "filetbl",
        "fldinst",
        "footer",
        "footerf",
        "footerl",
        "footerr",
        "footnote",
        "generator",
        "header",
        "headerf",
        "headerl",
        "headerr",
        "info",
        "latentstyles",
        "listoverridetable",
        "listtable",
        "nonshppict",
        "object",
        "pgdsctbl",
        "pict",
        "revtbl",
        "rsidtbl",
        "rxe",
        "stylesheet",
        "tc",
        "themedata",
        "txe",
        "userprops",
        "xe",
        "xmlnstbl",
    };
    for (const char* w : words)
        if (word == QLatin1StringView(w))
            return true;
    return false;
}

// Each Reader handles a single input. The constructor opens one paragraph, so paragraphs_.back()
// is valid everywhere, even for an empty document.
class Reader {
public:
    Reader(QStringView input, bool rawBytes) : in_(input), rawBytes_(rawBytes) { paragraphs_.emplace_back(); }

    void Parse();
    void Build(QTextDocument* document);

private:
    void OpenGroup();
    bool CloseGroup();
    void ReadControl();
    void ControlWord(QStringView word, bool hasParam, long long param);
    void ControlSymbol(char16_t c);
    void Character(char16_t c);
    void Byte(uchar b);
    void FlushBytes();
    void BodyCharacter(char16_t c);
    void DecodedCharacter(char16_t c);
    void ParagraphMark();
    void OpenPendingParagraph();
    void CommitFont();
    void CommitColor();
    bool ConsumeFallback();
    int CurrentCodePage() const;
    QStringDecoder* Decoder(int codePage);
    QTextCharFormat Format(const CharAttrs& attrs);
    GroupState& State() { return stack_.back(); }

    // A view only: the string passed to the constructor has to outlive the reader. In byte mode,
    // each character holds one byte of the input.
    QStringView in_;
    qsizetype pos_ = 0;
    bool rawBytes_;

    // Empty until the first "{". Text and control words that come before it, or after the
    // outermost group has closed, are ignored.
    std::vector<GroupState> stack_;
    // Each level here holds no state of its own. CloseGroup uses up these levels before it pops
    // anything from stack_.
    int overflowDepth_ = 0; // levels beyond kMaxGroupDepth
    int skipDepth_ = 0;     // > 0 while inside a skipped destination
    int fallbackLeft_ = 0;  // characters of a \uN fallback still to drop
    bool finished_ = false;
    // The outermost group's state at the moment it closed. It supplies the end attributes of a
    // last paragraph that has no \par.
    GroupState finalState_;

    int documentCodePage_ = kCodePageAnsi;
    int defaultFont_ = 0;
    // Keyed by \fN. CommitFont uses try_emplace, so when a number appears twice the first entry
    // wins.
    std::map<int, FontEntry> fonts_;
    int fontNumber_ = 0;
    // The font-table entry being read, stored by CommitFont on ";", on the next \f, or at the
    // close of its group.
    FontEntry fontEntry_;
    bool fontPending_ = false;

    std::vector<QColor> colors_; // invalid: automatic
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorPending_ = false;

    QByteArray bytes_; // \'hh bytes not yet decoded
    // The code page that bytes_ is decoded with. Byte flushes bytes_ first whenever this code page
    // changes.
    int bytesCodePage_ = kCodePageAnsi;
    std::unordered_map<int, std::unique_ptr<QStringDecoder>> decoders_;

    std::vector<Paragraph> paragraphs_;
    bool paragraphPending_ = false; // a paragraph mark was read; the next content opens a paragraph
    // The key holds the resolved font number, so \f-less text and \f<deff> text share one cached
    // format.
    std::map<std::tuple<int, int, int, bool, bool, bool>, QTextCharFormat> formats_;
};

void Reader::Parse()
{
    const qsizetype n = in_.size();
    // Reading stops once the outermost group closes, and anything after it is ignored.
    while (pos_ < n && !finished_) {
        const char16_t c = in_[pos_].unicode();
        switch (c) {
        case u'{':
            ++pos_;
            OpenGroup();
            break;
        case u'}':
            ++pos_;
            if (!CloseGroup())
                finished_ = true;
            break;
        case u'\\':
            ++pos_;
            ReadControl();
            break;
        // A bare line break in RTF is only layout. Paragraphs come from \par, or from a backslash
        // followed by a line break.
        case u'\r':
        case u'\n':
            ++pos_;
            break;
        default:
            ++pos_;
            if (skipDepth_ > 0 || stack_.empty())
                break;
            // In byte mode a character at 0x80 or above is a raw byte in the document's code page,
            // and it is decoded together with its neighbours. In string mode it is already
            // Unicode.
            if (rawBytes_ && c >= 0x80)
                Byte(uchar(c));
            else
                Character(c);
        }
    }
    // Decodes any bytes still pending, in case the input ends without its closing braces.
    FlushBytes();
    // Stack is non-empty only when the input ended while groups were still open. In that case the
    // innermost state stands in for the final one.
    if (!stack_.empty())
        finalState_ = State();
    // If the last paragraph ended with a mark, that mark already recorded its attributes, and no
    // empty paragraph follows. For example, "{\rtf1 a\par}" gives one paragraph. Without the \par,
    // the attributes come from the final state.
    if (!paragraphPending_) {
        paragraphs_.back().endAttrs = finalState_.attrs;
        paragraphs_.back().alignment = finalState_.alignment;
    }
}

void Reader::OpenGroup()
{
    fallbackLeft_ = 0;
    // Inside a skipped group, braces are only counted so that the group's own closing brace can be
    // found.
    if (skipDepth_ > 0) {
        ++skipDepth_;
        return;
    }
    // Pending bytes are decoded before the new group can change the font and, with it, the code
    // page.
    FlushBytes();
    // The first "{" creates the root state with default values.
    if (stack_.empty()) {
        stack_.emplace_back();
        return;
    }
    // For example, with 200 states on the stack, the 201st "{" only raises overflowDepth_. Its "}"
    // lowers it again, and the settings made between the two change the deepest kept state.
    if (int(stack_.size()) >= kMaxGroupDepth) {
        ++overflowDepth_;
        return;
    }
    stack_.push_back(State());
}

// False when the outermost group closed: the document ends there.
bool Reader::CloseGroup()
{
    fallbackLeft_ = 0;
    const bool skipped = skipDepth_ > 0;
    // skipDepth_ reaches zero at the closing brace of the group where skipping began. That closing
    // brace then goes on to pop the group's state like any other.
    if (skipped && --skipDepth_ > 0)
        return true;
    // Decodes pending bytes while the closing group's font still applies.
    FlushBytes();
    if (overflowDepth_ > 0) {
        --overflowDepth_;
        return true;
    }
    if (stack_.empty())
        return true; // a stray "}" before the document began
    // A skipped group inside a font entry ({\*\panose ...}) ends nothing.
    if (!skipped && State().destination == Destination::FontTable)
        CommitFont();
    // A colour entry is added here only if components were read since the last ";". This keeps a
    // trailing ";" from producing an extra automatic colour.
    if (!skipped && State().destination == Destination::ColorTable && colorPending_)
        CommitColor();
    if (stack_.size() == 1)
        finalState_ = State();
    stack_.pop_back();
    // Returns false only when this "}" popped the root state.
    return !stack_.empty();
}

// Called just after a backslash. A letter starts a control word; any other character is a control
// symbol.
void Reader::ReadControl()
{
    const qsizetype n = in_.size();
    if (pos_ >= n)
        return;
    const char16_t first = in_[pos_].unicode();
    if (!IsAsciiLetter(first)) {
        ++pos_;
        // \'hh takes exactly two hex digits. With fewer, the digits are consumed and nothing is
        // produced.
        if (first == u'\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && pos_ < n && HexValue(in_[pos_].unicode()) >= 0) {
                value = value * 16 + HexValue(in_[pos_].unicode());
                ++pos_;
                ++digits;
            }
            if (digits == 2 && skipDepth_ == 0 && !stack_.empty())
                Byte(uchar(value));
            return;
        }
        if (skipDepth_ == 0 && !stack_.empty())
            ControlSymbol(first);
        return;
    }

    const qsizetype start = pos_;
    while (pos_ < n && IsAsciiLetter(in_[pos_].unicode()))
        ++pos_;
    // Longer words are no RTF words; they are read whole and ignored.
    const QStringView word = pos_ - start <= kMaxControlWordLength ? in_.mid(start, pos_ - start) : QStringView();

    bool hasParam = false;
    bool negative = false;
    long long param = 0;
    // A "-" is read as a sign only when a digit follows it.
    if (pos_ + 1 < n && in_[pos_] == u'-' && IsAsciiDigit(in_[pos_ + 1].unicode())) {
        negative = true;
        ++pos_;
    }
    while (pos_ < n && IsAsciiDigit(in_[pos_].unicode())) {
        hasParam = true;
        param = std::min(param * 10 + (in_[pos_].unicode() - u'0'), kParameterLimit);
        ++pos_;
    }
    if (negative)
        param = -param;
    // A single space after a control word is its delimiter and is not part of the text.
    if (pos_ < n && in_[pos_] == u' ')
        ++pos_;

    // \bin is handled even inside skipped groups, because its data may contain braces and
    // backslashes. In byte mode, each of its bytes is one character here.
    if (word == u"bin") {
        // Binary data: skipped whole wherever it stands.
        const qsizetype length = hasParam && param > 0 ? qsizetype(param) : 0;
        pos_ = std::min(n, pos_ + length);
        return;
    }
    if (skipDepth_ == 0 && !stack_.empty() && !word.isEmpty())
        ControlWord(word, hasParam, param);
}

// Drops one character of a \uN fallback; true when the token was dropped.
bool Reader::ConsumeFallback()
{
    if (fallbackLeft_ <= 0)
        return false;
    --fallbackLeft_;
    return true;
}

void Reader::ControlSymbol(char16_t c)
{
    // \* skips the rest of the current group: skipDepth_ = 1 stands for that group, and its
    // closing brace ends the skip.
    if (c == u'*') {
        // An ignorable destination: none of them is read here.
        FlushBytes();
        fallbackLeft_ = 0;
        skipDepth_ = 1;
        return;
    }
    // An escaped brace or backslash is a literal character. Character checks the fallback for it
    // as it would for any other character.
    if (c == u'\\' || c == u'{' || c == u'}') {
        Character(c);
        return;
    }
    FlushBytes();
    if (ConsumeFallback())
        return;
    switch (c) {
    case u'~':
        Character(0x00A0);
        break;
    case u'_':
        Character(0x2011);
        break;
    // A backslash before a line break marks a paragraph, but only in the body.
    case u'\r':
    case u'\n':
        if (State().destination == Destination::Body)
            ParagraphMark();
        break;
    default: // \- optional hyphen, \: index entry, \| formula: nothing to show
        break;
    }
}

void Reader::ControlWord(QStringView word, bool hasParam, long long param)
{
    FlushBytes();
    if (ConsumeFallback())
        return;
    GroupState& state = State();
    // A missing parameter or a nonzero one turns a toggle on: \b turns bold on and \b0 turns it
    // off.
    const bool on = !hasParam || param != 0;

    // The destination is set on the current group, so the entry groups nested inside it inherit it
    // when they are copied.
    if (word == u"fonttbl") {
        state.destination = Destination::FontTable;
        fontPending_ = false;
        fontEntry_ = FontEntry();
        return;
    }
    if (word == u"colortbl") {
        state.destination = Destination::ColorTable;
        colorPending_ = false;
        red_ = green_ = blue_ = 0;
        return;
    }
    // Skipping starts at this word and lasts to the end of its group.
    if (IsSkippedDestination(word)) {
        fallbackLeft_ = 0;
        skipDepth_ = 1;
        return;
    }
    if (word == u"u") {
        if (!hasParam)
            return;
        const long long value = param < 0 ? param + 65536 : param;
        DecodedCharacter(value >= 0 && value <= 0xFFFF ? char16_t(value) : char16_t(0xFFFD));
        fallbackLeft_ = state.unicodeSkip;
        return;
    }
    if (word == u"uc") {
        state.unicodeSkip = int(std::clamp(param, 0LL, (long long)kMaxUnicodeSkip));
        return;
    }

    // Inside the font table, \f starts a new entry and commits the previous one if that one has
    // content. Whichever of \fcharset or \cpg comes last sets the code page, and other words are
    // ignored.
    if (state.destination == Destination::FontTable) {
        if (word == u"f") {
            if (fontPending_ || !fontEntry_.name.isEmpty())
                CommitFont();
            fontNumber_ = int(param);
            fontPending_ = true;
        } else if (word == u"fcharset") {
            fontEntry_.codePage = CodePageOfCharset(param);
        } else if (word == u"cpg" && param > 0) {
            fontEntry_.codePage = int(param);
        }
        return;
    }
    if (state.destination == Destination::ColorTable) {
        // Components are clamped to 0 to 255. Only \red, \green and \blue mark an entry as having
        // content.
        const int component = int(std::clamp(param, 0LL, 255LL));
        if (word == u"red")
            red_ = component;
        else if (word == u"green")
            green_ = component;
        else if (word == u"blue")
            blue_ = component;
        else
            return;
        colorPending_ = true;
        return;
    }

    CharAttrs& a = state.attrs;
    if (word == u"par" || word == u"sect" || word == u"page" || word == u"row")
        ParagraphMark();
    else if (word == u"line")
        BodyCharacter(0x2028);
    else if (word == u"tab" || word == u"cell" || word == u"nestcell")
        BodyCharacter(u'\t');
    else if (word == u"plain")
        a = CharAttrs();
    else if (word == u"f")
        a.font = int(std::clamp(param, 0LL, kParameterLimit));
    else if (word == u"fs")
        a.halfPoints = param > 0 ? int(std::clamp(param, (long long)kMinHalfPoints, (long long)kMaxHalfPoints))
                                 : kDefaultHalfPoints;
    else if (word == u"b")
        a.bold = on;
    else if (word == u"i")
        a.italic = on;
    else if (word == u"ulnone")
        a.underline = false;
    else if (word.startsWith(u"ul") && word != u"ulc")
        a.underline = on; // \ul and its kinds: dotted, double, word, wave ...
    else if (word == u"cf")
        a.color = int(std::clamp(param, 0LL, kParameterLimit));
    else if (word == u"pard" || word == u"ql")
        state.alignment = Qt::AlignLeft;
    else if (word == u"qc")
        state.alignment = Qt::AlignHCenter;
    else if (word == u"qr")
        state.alignment = Qt::AlignRight;
    else if (word == u"qj" || word == u"qd")
        state.alignment = Qt::AlignJustify;
    else if (word == u"ansi")
        documentCodePage_ = kCodePageAnsi;
    else if (word == u"mac")
        documentCodePage_ = kCodePageMacRoman;
    else if (word == u"pc")
        documentCodePage_ = 437;
    else if (word == u"pca")
        documentCodePage_ = 850;
    else if (word == u"ansicpg" && param > 0)
        documentCodePage_ = int(param);
    else if (word == u"deff")
        defaultFont_ = int(std::clamp(param, 0LL, kParameterLimit));
    else if (word == u"emdash")
        BodyCharacter(0x2014);
    else if (word == u"endash")
        BodyCharacter(0x2013);
    else if (word == u"bullet")
        BodyCharacter(0x2022);
    else if (word == u"lquote")
        BodyCharacter(0x2018);
    else if (word == u"rquote")
        BodyCharacter(0x2019);
    else if (word == u"ldblquote")
        BodyCharacter(0x201C);
    else if (word == u"rdblquote")
        BodyCharacter(0x201D);
    else if (word == u"emspace")
        BodyCharacter(0x2003);
    else if (word == u"enspace")
        BodyCharacter(0x2002);
    else if (word == u"qmspace")
        BodyCharacter(0x2005);
    else if (word == u"zwj")
        BodyCharacter(0x200D);
    else if (word == u"zwnj")
        BodyCharacter(0x200C);
}

void Reader::Character(char16_t c)
{
    FlushBytes();
    if (ConsumeFallback())
        return;
    // Inside the font table, ";" ends the entry. Inside the colour table, ";" ends an entry even
    // when it has no components, which makes the first ";" the automatic colour at index 0.
    switch (State().destination) {
    case Destination::Body:
        BodyCharacter(c);
        break;
    case Destination::FontTable:
        if (c == u';')
            CommitFont();
        else if (fontEntry_.name.size() < kMaxFontNameLength)
            fontEntry_.name += QChar(c);
        break;
    case Destination::ColorTable:
        if (c == u';')
            CommitColor();
        break;
    }
}

// Inside the font table, the entry's own charset is used, so a font name written in \'hh decodes
// correctly. In the body, the current font's code page applies, then the default font's, then the
// document's.
int Reader::CurrentCodePage() const
{
    const GroupState& state = stack_.back();
    if (state.destination == Destination::FontTable)
        return fontEntry_.codePage ? fontEntry_.codePage : documentCodePage_;
    const auto it = fonts_.find(state.attrs.font < 0 ? defaultFont_ : state.attrs.font);
    if (it != fonts_.end() && it->second.codePage)
        return it->second.codePage;
    return documentCodePage_;
}

void Reader::Byte(uchar b)
{
    if (ConsumeFallback())
        return;
    // Bytes gathered under different fonts are never decoded together.
    const int codePage = CurrentCodePage();
    if (!bytes_.isEmpty() && codePage != bytesCodePage_)
        FlushBytes();
    bytesCodePage_ = codePage;
    bytes_ += char(b);
}

// Keeps one decoder per code page. A name the decoder does not know falls back to windows-1252.
// The result is null only when even that fallback is invalid, in which case FlushBytes uses
// Latin-1.
QStringDecoder* Reader::Decoder(int codePage)
{
    auto it = decoders_.find(codePage);
    if (it == decoders_.end()) {
        const QByteArray name = CodecName(codePage);
        auto decoder = std::make_unique<QStringDecoder>(name.isEmpty() ? "windows-1252" : name.constData());
        if (!decoder->isValid())
            decoder = std::make_unique<QStringDecoder>("windows-1252");
        it = decoders_.emplace(codePage, std::move(decoder)).first;
    }
    return it->second->isValid() ? it->second.get() : nullptr;
}

// Decodes the collected \'hh bytes together, so that the two bytes of a
// character in a multi-byte code page stay one character.
void Reader::FlushBytes()
{
    if (bytes_.isEmpty())
        return;
    // bytes_ is empty before the characters are passed on.
    const QByteArray bytes = std::exchange(bytes_, QByteArray());
    QString text;
    if (QStringDecoder* decoder = Decoder(bytesCodePage_)) {
        // Each batch is decoded independently, so a multi-byte sequence left incomplete at the end
        // of one batch never combines with the next batch.
        decoder->resetState();
        text = decoder->decode(bytes);
    } else {
        text = QString::fromLatin1(bytes);
    }
    // Bytes that arrive while no group is open are decoded and then dropped.
    if (stack_.empty())
        return;
    for (const QChar c : std::as_const(text))
        DecodedCharacter(c.unicode());
}

// A character given by \'hh or \uN: in a font name it never ends the entry.
void Reader::DecodedCharacter(char16_t c)
{
    if (State().destination == Destination::FontTable) {
        if (fontEntry_.name.size() < kMaxFontNameLength)
            fontEntry_.name += QChar(c);
    } else {
        BodyCharacter(c);
    }
}

// Opening a paragraph waits for content to arrive, so a \par at the end of the document leaves no
// empty paragraph behind it.
void Reader::OpenPendingParagraph()
{
    if (!paragraphPending_)
        return;
    paragraphPending_ = false;
    paragraphs_.emplace_back();
}

// If a paragraph mark is already pending, this one first opens an empty paragraph. So "a\par\par
// b" gives "a", an empty paragraph, and "b".
void Reader::ParagraphMark()
{
    OpenPendingParagraph();
    Paragraph& p = paragraphs_.back();
    p.endAttrs = State().attrs;
    p.alignment = State().alignment;
    paragraphPending_ = true;
}

void Reader::BodyCharacter(char16_t c)
{
    if (State().destination != Destination::Body)
        return;
    switch (c) {
    // NUL is dropped, and a line break or U+2029 arriving as a character marks a paragraph.
    case 0:
        return;
    case u'\n':
    case u'\r':
    case 0x2029:
        ParagraphMark();
        return;
    case 0xFDD0: // the document's own frame markers
    case 0xFDD1:
    case 0xFFFC: // object replacement: there is no object
        c = 0xFFFD;
        break;
    default:
        break;
    }
    OpenPendingParagraph();
    Paragraph& p = paragraphs_.back();
    const CharAttrs& a = State().attrs;
    // The character extends the last run when its attributes match. Otherwise it starts a new run.
    if (p.runs.empty() || !(p.runs.back().attrs == a))
        p.runs.push_back(Run{a, QString()});
    p.runs.back().text += QChar(c);
}

// Stores the entry under fontNumber_ only if it has \f or a name. Surrounding spaces and one
// trailing ";" are removed, and the entry is always reset.
void Reader::CommitFont()
{
    if (fontPending_ || !fontEntry_.name.isEmpty()) {
        QString name = fontEntry_.name.trimmed();
        if (name.endsWith(u';'))
            name.chop(1);
        fonts_.try_emplace(fontNumber_, FontEntry{name, fontEntry_.codePage});
    }
    fontPending_ = false;
    fontEntry_ = FontEntry();
}

void Reader::CommitColor()
{
    // An entry without components becomes an invalid QColor, which means automatic. An entry's
    // index is its position, so ";\red255;" puts red at index 1.
    colors_.push_back(colorPending_ ? QColor(red_, green_, blue_) : QColor());
    red_ = green_ = blue_ = 0;
    colorPending_ = false;
}

QTextCharFormat Reader::Format(const CharAttrs& a)
{
    // -1 is resolved to \deff here. A font number missing from the table falls back to the default
    // font's name, and with no name at all no family is set.
    const int font = a.font < 0 ? defaultFont_ : a.font;
    const auto key = std::make_tuple(font, a.halfPoints, a.color, a.bold, a.italic, a.underline);
    auto it = formats_.find(key);
    if (it != formats_.end())
        return it->second;
    QTextCharFormat f;
    auto entry = fonts_.find(font);
    if (entry == fonts_.end())
        entry = fonts_.find(defaultFont_);
    if (entry != fonts_.end() && !entry->second.name.isEmpty())
        f.setFontFamilies({entry->second.name});
    // Half points become points: 24 gives 12.0 pt and 21 gives 10.5 pt.
    f.setFontPointSize(a.halfPoints / 2.0);
    if (a.bold)
        f.setFontWeight(QFont::Bold);
    if (a.italic)
        f.setFontItalic(true);
    if (a.underline)
        f.setFontUnderline(true);
    // Colour 0, an index past the end of the table, or an automatic entry leaves the foreground
    // unset.
    if (a.color > 0 && size_t(a.color) < colors_.size() && colors_[size_t(a.color)].isValid())
        f.setForeground(colors_[size_t(a.color)]);
    formats_.emplace(key, f);
    return f;
}

void Reader::Build(QTextDocument* document)
{
    // Undo is turned off while the document is cleared and filled, so none of it lands on the undo
    // stack. The earlier setting is restored afterwards.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    bool first = true;
    for (const Paragraph& p : paragraphs_) {
        QTextBlockFormat blockFormat;
        if (p.alignment != Qt::AlignLeft)
            blockFormat.setAlignment(p.alignment);
        const QTextCharFormat blockCharFormat = Format(p.runs.empty() ? p.endAttrs : p.runs.front().attrs);
        // The first paragraph reuses the block that clear() leaves behind, and each later
        // paragraph inserts a new block.
        if (first) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(blockCharFormat);
            first = false;
        } else {
            cursor.insertBlock(blockFormat, blockCharFormat);
        }
        for (const Run& run : p.runs)
            cursor.insertText(run.text, Format(run.attrs));
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
    // A freshly loaded document counts as unmodified.
    document->setModified(false);
}

// ---------------------------------------------------------------------------

struct WrittenAttrs {
    int font = -1;
    int halfPoints = -1;
    int color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Writes the body first, numbering fonts and colours in the order they are first used. Write then
// puts the tables in front of the body.
class Writer {
public:
    explicit Writer(const QTextDocument* document) : document_(document) {}
    QString Write();

private:
    void Block(const QTextBlock& block);
    void Attributes(const QTextCharFormat& format);
    void Text(QStringView text);
    void Word(QLatin1StringView word);
    void Word(QLatin1StringView word, long long param);
    void Unicode(char16_t c);
    static void Escaped(QString& out, QStringView text);
    int FontIndex(const QString& family);
    int ColorIndex(QRgb rgb);

    const QTextDocument* document_;
    QString body_;
    // A control word that ends the body would absorb a following letter or digit. Text puts a
    // space before them when this is set.
    bool delimiterNeeded_ = false; // the body ends in a control word that text would run into
    WrittenAttrs written_;
    bool attrsWritten_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    QStringList fonts_;
    QHash<QString, int> fontIndex_;
    QList<QRgb> colors_;
    QHash<QRgb, int> colorIndex_;
};

void Writer::Word(QLatin1StringView word)
{
    body_ += u'\\';
    body_ += word;
    delimiterNeeded_ = true;
}

// Digits can follow, so a delimiter is still needed afterwards: "\fs24" followed by "5" would
// otherwise read as \fs245.
void Writer::Word(QLatin1StringView word, long long param)
{
    Word(word);
    body_ += QString::number(param);
}

void Writer::Unicode(char16_t c)
{
    body_ += u"\\u";
    body_ += QString::number(c > 0x7FFF ? int(c) - 0x10000 : int(c));
    body_ += u'?'; // the fallback for readers without Unicode; it also ends the word
    delimiterNeeded_ = false;
}

void Writer::Text(QStringView text)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\t') {
            Word(QLatin1StringView("tab"));
        } else if (c == 0x2028) {
            Word(QLatin1StringView("line"));
        } else if (c == 0xFFFC || c == 0) {
            continue; // an embedded object (only the text is kept), or a NUL that no reader takes
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            body_ += u'\\';
            body_ += qc;
            delimiterNeeded_ = false;
        } else if (c < 0x20 || c > 0x7E) {
            Unicode(c);
        } else {
            if (delimiterNeeded_)
                body_ += u' ';
            delimiterNeeded_ = false;
            body_ += qc;
        }
    }
}

// An index is the family's position in order of first use, and it is written as \fN.
int Writer::FontIndex(const QString& family)
{
    const auto it = fontIndex_.constFind(family);
    if (it != fontIndex_.constEnd())
        return *it;
    const int index = int(fonts_.size());
    fonts_ << family;
    fontIndex_.insert(family, index);
    return index;
}

int Writer::ColorIndex(QRgb rgb)
{
    const auto it = colorIndex_.constFind(rgb);
    if (it != colorIndex_.constEnd())
        return *it;
    colors_ << rgb;
    // The index is taken after the append, so the first colour is 1. Write emits entry 0 as a bare
    // ";".
    const int index = int(colors_.size()); // entry 0 is the automatic colour
    colorIndex_.insert(rgb, index);
    return index;
}

void Writer::Attributes(const QTextCharFormat& format)
{
    // Properties that the format leaves unset come from the document's default font.
    const QFont base = document_->defaultFont();

    QString family;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        family = families.first();
    if (family.isEmpty())
        family = base.family();

    qreal points = 0;
    if (format.hasProperty(QTextFormat::FontPointSize))
        points = format.fontPointSize();
    else if (format.hasProperty(QTextFormat::FontPixelSize))
        points = format.intProperty(QTextFormat::FontPixelSize) * 0.75;
    if (points <= 0)
        points = base.pointSizeF() > 0 ? base.pointSizeF() : base.pixelSize() * 0.75;
    if (points <= 0)
        points = kDefaultHalfPoints / 2.0;

    WrittenAttrs a;
    a.font = FontIndex(family);
    // For example, 10.5 pt gives 21 half points, clamped to the reader's range.
    a.halfPoints = std::clamp(qRound(points * 2), kMinHalfPoints, kMaxHalfPoints);
    // DemiBold and every heavier weight count as bold.
    a.bold = (format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : base.weight()) >= QFont::DemiBold;
    a.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : base.italic();
    if (format.hasProperty(QTextFormat::TextUnderlineStyle))
        a.underline = format.underlineStyle() != QTextCharFormat::NoUnderline;
    else
        a.underline = format.hasProperty(QTextFormat::FontUnderline) ? format.boolProperty(QTextFormat::FontUnderline)
                                                                     : base.underline();
    const QBrush foreground = format.foreground();
    // With no brush, the colour is automatic. Otherwise the key is forced to full alpha, so
    // colours that differ only in alpha share one table entry.
    a.color = foreground.style() == Qt::NoBrush ? 0 : ColorIndex(foreground.color().rgb() | 0xFF000000u);

    // Font and size are always written with the first attributes. The remaining attributes are
    // written only when they differ from the defaults or from the last values written.
    if (!attrsWritten_ || a.font != written_.font)
        Word(QLatin1StringView("f"), a.font);
    if (!attrsWritten_ || a.halfPoints != written_.halfPoints)
        Word(QLatin1StringView("fs"), a.halfPoints);
    if (a.bold != written_.bold)
        a.bold ? Word(QLatin1StringView("b")) : Word(QLatin1StringView("b"), 0);
    if (a.italic != written_.italic)
        a.italic ? Word(QLatin1StringView("i")) : Word(QLatin1StringView("i"), 0);
    if (a.underline != written_.underline)
        Word(QLatin1StringView(a.underline ? "ul" : "ulnone"));
    if (a.color != written_.color)
        Word(QLatin1StringView("cf"), a.color);
    written_ = a;
    attrsWritten_ = true;
}

void Writer::Block(const QTextBlock& block)
{
    const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    Qt::Alignment kind = Qt::AlignLeft;
    const char* word = "ql";
    // For a mixed alignment, centre takes precedence over justify, and justify over right. The
    // word is written only when the alignment changes.
    if (alignment & Qt::AlignHCenter) {
        kind = Qt::AlignHCenter;
        word = "qc";
    } else if (alignment & Qt::AlignJustify) {
        kind = Qt::AlignJustify;
        word = "qj";
    } else if (alignment & Qt::AlignRight) {
        kind = Qt::AlignRight;
        word = "qr";
    }
    if (kind != alignment_) {
        Word(QLatin1StringView(word));
        alignment_ = kind;
    }

    bool empty = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || fragment.length() == 0)
            continue;
        empty = false;
        Attributes(fragment.charFormat());
        Text(fragment.text());
    }
    // An empty block still writes its own character format, so an empty paragraph keeps its size
    // and font.
    if (empty)
        Attributes(block.charFormat());
    // Every block ends with \par, including the last one. The reader's pending-paragraph rule
    // keeps that final mark from adding an empty paragraph.
    Word(QLatin1StringView("par"));
}

void Writer::Escaped(QString& out, QStringView text)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += qc;
        } else if (c == u';') {
            out += u"\\'3b";
        } else if (c < 0x20 || c > 0x7E) {
            out += u"\\u";
            out += QString::number(c > 0x7FFF ? int(c) - 0x10000 : int(c));
            out += u'?';
        } else {
            out += qc;
        }
    }
}

QString Writer::Write()
{
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next())
        Block(block);

    // \deff0 makes the first font used the default. The body has already run, so the tables are
    // complete.
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (qsizetype i = 0; i < fonts_.size(); ++i) {
        rtf += QStringLiteral("{\\f%1\\fnil\\fcharset0 ").arg(i);
        Escaped(rtf, fonts_[i]);
        rtf += QStringLiteral(";}");
    }
    rtf += QStringLiteral("}{\\colortbl;");
    for (const QRgb c : std::as_const(colors_))
        rtf += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    rtf += u'}';
    rtf += body_;
    rtf += u'}';
    return rtf;
}

// Works with both QStringView and QByteArrayView. It skips leading spaces, tabs and line breaks,
// then requires the case-sensitive "{\rtf".
template <typename Text> bool StartsWithRtfHeader(const Text& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    return text.size() - i >= 5 && text[i] == '{' && text[i + 1] == '\\' && text[i + 2] == 'r' && text[i + 3] == 't' &&
           text[i + 4] == 'f';
}

} // namespace

bool IsRtf(const QString& text)
{
    QStringView view(text);
    // A leading byte order mark is skipped.
    if (view.startsWith(QChar(0xFEFF)))
        view = view.sliced(1);
    return StartsWithRtfHeader(view);
}

bool IsRtf(const QByteArray& data)
{
    QByteArrayView view(data);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    return StartsWithRtfHeader(view);
}

// Input that is not RTF is loaded as plain text and the result is false. Here the characters are
// already Unicode, so only \'hh bytes are decoded.
bool RtfToDocument(const QString& rtf, QTextDocument* document)
{
    if (!document)
        return false;
    if (!IsRtf(rtf)) {
        document->setPlainText(rtf);
        return false;
    }
    Reader reader(rtf, false);
    reader.Parse();
    reader.Build(document);
    return true;
}

// Input that is not RTF is loaded as UTF-8 text. RTF input is widened one byte per character, and
// bytes at 0x80 and above are decoded by code page while parsing.
bool RtfToDocument(const QByteArray& rtf, QTextDocument* document)
{
    if (!document)
        return false;
    if (!IsRtf(rtf)) {
        document->setPlainText(QString::fromUtf8(rtf));
        return false;
    }
    const QString bytes = QString::fromLatin1(rtf); // one character per byte; the reader decodes them
    Reader reader(bytes, true);
    reader.Parse();
    reader.Build(document);
    return true;
}

// A null document gives an empty string.
QString DocumentToRtf(const QTextDocument* document)
{
    if (!document)
        return QString();
    return Writer(document).Write();
}

// Input that is not RTF comes back through setPlainText and toPlainText.
QString RtfToPlainText(const QString& rtf)
{
    QTextDocument document;
    RtfToDocument(rtf, &document);
    return document.toPlainText();
}

} // namespace fw
