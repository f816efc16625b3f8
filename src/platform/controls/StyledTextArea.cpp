/*
 * Implements the styled text area. Content goes in through an RTF conversion or as plain text, and
 * the cursor is then put at the start. Every selection getter builds a Summary by walking the text
 * fragments the selection overlaps. Each fragment's format is resolved against the document's
 * default font, so that unset properties compare as the values actually drawn. The setters merge a
 * format carrying one property into the current character format. Typed keys, input method commits
 * and pastes are checked against Room, which counts characters rather than UTF-16 units.
 */
#include "platform/controls/StyledTextArea.h"

#include "platform/text/Characters.h"
#include "platform/text/Rtf.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace fw {

StyledTextArea::StyledTextArea(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    // Both signals lead to CursorMoved, and one move can fire both; CursorMoved lets only one
    // SelChange through.
    connect(this, &QTextEdit::cursorPositionChanged, this, &StyledTextArea::CursorMoved);
    connect(this, &QTextEdit::selectionChanged, this, &StyledTextArea::CursorMoved);
}

void StyledTextArea::SetStyledText(const QString& rtf)
{
    if (rtf.isEmpty())
        clear();
    else
        RtfToDocument(rtf, document());
    // After loading, the insertion point is at the start rather than wherever the old content left
    // it.
    moveCursor(QTextCursor::Start);
}

QString StyledTextArea::StyledText() const
{
    return DocumentToRtf(document());
}

void StyledTextArea::SetText(const QString& text)
{
    setPlainText(text);
    moveCursor(QTextCursor::Start);
}

QString StyledTextArea::Text() const
{
    return toPlainText();
}

// The format with every font property it leaves open taken from the area's
// font, and the automatic colour as the colour it is drawn in.
QTextCharFormat StyledTextArea::Resolved(QTextCharFormat format) const
{
    const QFont base = document()->defaultFont();
    const QStringList families = format.fontFamilies().toStringList();
    if (families.isEmpty() || families.first().isEmpty())
        format.setFontFamilies({base.family()});
    if (!format.hasProperty(QTextFormat::FontPointSize) || format.fontPointSize() <= 0)
        format.setFontPointSize(base.pointSizeF() > 0 ? base.pointSizeF() : base.pixelSize() * 0.75);
    if (!format.hasProperty(QTextFormat::FontWeight))
        format.setFontWeight(base.weight());
    if (!format.hasProperty(QTextFormat::FontItalic))
        format.setFontItalic(base.italic());
    if (!format.hasProperty(QTextFormat::TextUnderlineStyle) && !format.hasProperty(QTextFormat::FontUnderline))
        format.setFontUnderline(base.underline());
    // A foreground with no brush is the automatic colour; it is resolved to the palette's text
    // colour so it compares and reports as drawn.
    if (format.foreground().style() == Qt::NoBrush)
        format.setForeground(palette().color(QPalette::Text));
    return format;
}

StyledTextArea::Summary StyledTextArea::SelectionSummary() const
{
    const QTextCursor cursor = textCursor();
    Summary s;
    auto underlined = [](const QTextCharFormat& f) { return f.underlineStyle() != QTextCharFormat::NoUnderline; };
    if (!cursor.hasSelection()) {
        s.first = Resolved(currentCharFormat());
        s.allBold = s.first.fontWeight() >= QFont::DemiBold;
        s.allItalic = s.first.fontItalic();
        s.allUnderline = underlined(s.first);
        return s;
    }
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    bool found = false;
    // Walks the blocks from the one holding the selection start until a block begins at or past
    // the selection end.
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments wholly outside the selection are skipped. For a selection from 5 to 10, a
            // fragment at 10 and one at 2 of length 3 (ending at 5) are both left out.
            if (fragment.position() >= end || fragment.position() + fragment.length() <= start)
                continue;
            const QTextCharFormat f = Resolved(fragment.charFormat());
            if (!found) {
                s.first = f;
                found = true;
            } else {
                s.sameFamily = s.sameFamily && f.fontFamilies() == s.first.fontFamilies();
                // Sizes are compared fuzzily, so that 12.0 and a size that converted to nearly 12
                // count as the same.
                s.sameSize = s.sameSize && qFuzzyCompare(f.fontPointSize(), s.first.fontPointSize());
            }
            s.allBold = s.allBold && f.fontWeight() >= QFont::DemiBold;
            s.allItalic = s.allItalic && f.fontItalic();
            s.allUnderline = s.allUnderline && underlined(f);
        }
    }
    // Paragraph separators belong to no fragment, so a selection of only line ends finds nothing;
    // the cursor's format stands in.
    if (!found) { // only paragraph marks selected
        s.first = Resolved(cursor.charFormat());
        s.allBold = s.first.fontWeight() >= QFont::DemiBold;
        s.allItalic = s.first.fontItalic();
        s.allUnderline = underlined(s.first);
    }
    return s;
}

QString StyledTextArea::SelTextFont() const
{
    const Summary s = SelectionSummary();
    // Mixed fonts report an empty name.
    if (!s.sameFamily)
        return QString();
    const QStringList families = s.first.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families.first();
}

qreal StyledTextArea::SelTextSize() const
{
    const Summary s = SelectionSummary();
    // Mixed sizes report 0.
    return s.sameSize ? s.first.fontPointSize() : 0;
}

bool StyledTextArea::SelBold() const
{
    return SelectionSummary().allBold;
}

bool StyledTextArea::SelItalic() const
{
    return SelectionSummary().allItalic;
}

bool StyledTextArea::SelUnderline() const
{
    return SelectionSummary().allUnderline;
}

QColor StyledTextArea::SelTextColor() const
{
    // Gives the first character's colour, even when the selected characters differ.
    return SelectionSummary().first.foreground().color();
}

void StyledTextArea::MergeFormat(const QTextCharFormat& format)
{
    mergeCurrentCharFormat(format);
}

void StyledTextArea::SetSelTextFont(const QString& family)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    MergeFormat(f);
}

void StyledTextArea::SetSelTextSize(qreal points)
{
    // A size of zero or below is ignored rather than merged.
    if (points <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    MergeFormat(f);
}

void StyledTextArea::SetSelBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    MergeFormat(f);
}

void StyledTextArea::SetSelItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    MergeFormat(f);
}

void StyledTextArea::SetSelUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    MergeFormat(f);
}

void StyledTextArea::SetSelTextColor(const QColor& color)
{
    QTextCharFormat f;
    f.setForeground(color);
    MergeFormat(f);
}

void StyledTextArea::ToggleSelectionBold()
{
    // Turns bold off only when the whole selection is bold, and on otherwise.
    SetSelBold(!SelBold());
}

void StyledTextArea::ToggleSelectionItalic()
{
    SetSelItalic(!SelItalic());
}

void StyledTextArea::ToggleSelectionUnderline()
{
    SetSelUnderline(!SelUnderline());
}

void StyledTextArea::CursorMoved()
{
    const QTextCursor cursor = textCursor();
    // Skipped when neither the position nor the anchor changed; both start at -1, so the first
    // real move always emits.
    if (cursor.position() == lastPosition_ && cursor.anchor() == lastAnchor_)
        return;
    lastPosition_ = cursor.position();
    lastAnchor_ = cursor.anchor();
    emit SelChange();
}

void StyledTextArea::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    emit GotFocus();
}

int StyledTextArea::Room() const
{
    // Any limit of 0 or below means no limit.
    if (maximumCharacters_ <= 0)
        return -1;
    // Characters as the user sees them: a surrogate pair is one.
    const int length = CharacterCount(toPlainText());
    const int selected = CharacterCount(textCursor().selectedText());
    // The selected text will be replaced, so it counts as free room. With a limit of 10, 8
    // characters present and 3 selected, room is 5.
    return std::max(0, maximumCharacters_ - (length - selected));
}

void StyledTextArea::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // The first character as a whole: an emoji arrives as a surrogate pair.
    const char32_t first = text.isEmpty() ? 0 : text.toUcs4().constFirst();
    // Only printable characters, Enter, and Tab when it is not used to move the focus count as
    // typing; Backspace, arrows and shortcuts always pass.
    const bool types =
        first != 0 && (QChar::isPrint(first) || first == U'\r' || (first == U'\t' && !tabChangesFocus()));
    const int room = Room();
    if (types && room >= 0 && CharacterCount(text) > room && !isReadOnly()) {
        // The key is swallowed whole, so it does not reach the parent either.
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void StyledTextArea::inputMethodEvent(QInputMethodEvent* event)
{
    const int room = Room();
    if (room >= 0 && CharacterCount(event->commitString()) > room) {
        // The commit is cut to what fits, while the preedit and its attributes are kept, so a
        // composition in progress stays intact.
        QInputMethodEvent shortened(event->preeditString(), event->attributes());
        shortened.setCommitString(LeftCharacters(event->commitString(), room), event->replacementStart(),
                                  event->replacementLength());
        QTextEdit::inputMethodEvent(&shortened);
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

void StyledTextArea::insertFromMimeData(const QMimeData* source)
{
    const int room = Room();
    if (room >= 0 && source && source->hasText() && CharacterCount(source->text()) > room) {
        // Only what fits is taken, as plain text.
        QTextCursor cursor = textCursor();
        // insertText replaces the selection, the same way Room counted it; any formatting from the
        // source is dropped.
        cursor.insertText(LeftCharacters(source->text(), room));
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    // Data without text, or text that fits, is inserted the usual way.
    QTextEdit::insertFromMimeData(source);
}

} // namespace fw
