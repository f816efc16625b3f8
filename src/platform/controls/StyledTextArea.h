#pragma once

#include <QColor>
#include <QTextCharFormat>
#include <QTextEdit>

namespace fw {

// The multi-line styled text area of the editors: its content goes in and out
// as RTF (the stored form) or as plain text, and the styling bars read and set
// the selection's font, size, bold, italic, underline and text colour.
//
// What the selection reports: with a selection, an attribute that all selected
// characters share; where they differ, the size is 0, the font name empty,
// bold, italic and underline are on only when every character has them, and
// the colour is that of the first character. Without a selection, the
// attributes of the insertion point.
// Spell checking is switched with fw::SetAutomaticSpellChecking.
class StyledTextArea : public QTextEdit {
    Q_OBJECT
public:
    explicit StyledTextArea(QWidget* parent = nullptr);

    // Content. SetStyledText takes RTF; text that is not RTF is shown as
    // plain text, and the empty text empties the area. Setting content is
    // not limited by MaximumCharacters and leaves the undo history empty.
    void SetStyledText(const QString& rtf);
    QString StyledText() const;
    void SetText(const QString& text);
    QString Text() const;

    // The selection's attributes; the setters apply to the selected text or,
    // without a selection, to what is typed next.
    QString SelTextFont() const;
    void SetSelTextFont(const QString& family);
    qreal SelTextSize() const;
    void SetSelTextSize(qreal points);
    bool SelBold() const;
    void SetSelBold(bool on);
    bool SelItalic() const;
    void SetSelItalic(bool on);
    bool SelUnderline() const;
    void SetSelUnderline(bool on);
    QColor SelTextColor() const;
    void SetSelTextColor(const QColor& color);

    // Bold (italic, underline) off when the whole selection has it, else on.
    void ToggleSelectionBold();
    void ToggleSelectionItalic();
    void ToggleSelectionUnderline();

    // The most characters the user can type or paste; 0 means no limit.
    // Text longer than this that is set from code is kept whole.
    int MaximumCharacters() const { return maximumCharacters_; }
    void SetMaximumCharacters(int count) { maximumCharacters_ = count; }

signals:
    // The selection or the insertion point moved (once per move).
    void SelChange();
    // The area got the keyboard focus.
    void GotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    struct Summary {
        QTextCharFormat first; // resolved format of the first character
        bool sameFamily = true;
        bool sameSize = true;
        bool allBold = true;
        bool allItalic = true;
        bool allUnderline = true;
    };
    Summary SelectionSummary() const;
    QTextCharFormat Resolved(QTextCharFormat format) const;
    void MergeFormat(const QTextCharFormat& format);
    void CursorMoved();
    int Room() const; // characters that may still be typed; -1 without a limit

    int maximumCharacters_ = 0;
    int lastPosition_ = -1;
    int lastAnchor_ = -1;
};

} // namespace fw
