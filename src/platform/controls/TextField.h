#pragma once

#include <QLineEdit>

namespace fw {

// A one-line text field whose character limit holds for what the user types,
// pastes or drops, and not for text the program sets: a stored title longer
// than the limit is shown and handed out whole. (QLineEdit::setMaxLength
// would cut it.) Characters are counted as the user sees them, and a paste
// that does not fit is cut without splitting a character.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    // 0 means no limit.
    int MaximumCharacters() const { return maximumCharacters_; }
    void SetMaximumCharacters(int count) { maximumCharacters_ = count; }

protected:
    // Changes made while the field handles the user's input are the user's.
    bool event(QEvent* event) override;

private:
    class Limit;
    friend class Limit;

    int maximumCharacters_ = 0;
    int userInput_ = 0;
    QString before_; // the text before the user's change
};

} // namespace fw
