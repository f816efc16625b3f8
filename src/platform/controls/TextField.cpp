#include "platform/controls/TextField.h"

#include "platform/text/Characters.h"

#include <QEvent>
#include <QValidator>

#include <algorithm>

namespace fw {

// Every change of the field passes the validator, the program's own changes
// too; it cuts only what the user's input added beyond the limit.
class TextField::Limit : public QValidator {
public:
    explicit Limit(TextField* field) : QValidator(field), field_(field) {}

    State validate(QString& input, int& pos) const override
    {
        const int limit = field_->maximumCharacters_;
        if (field_->userInput_ > 0 && limit > 0 && CharacterCount(input) > limit)
            Cut(input, pos, limit);
        field_->before_ = input;
        return Acceptable;
    }

private:
    // What was inserted lies between the parts that the text before and the
    // text now share at their start and at their end.
    void Cut(QString& input, int& pos, int limit) const
    {
        const QString& before = field_->before_;
        qsizetype start = 0;
        while (start < before.size() && start < input.size() && before.at(start) == input.at(start))
            ++start;
        qsizetype end = 0;
        while (end < before.size() - start && end < input.size() - start &&
               before.at(before.size() - 1 - end) == input.at(input.size() - 1 - end))
            ++end;
        // Never start or end the comparison inside a surrogate pair.
        if (start > 0 && input.at(start - 1).isHighSurrogate())
            --start;
        if (end > 0 && input.at(input.size() - end).isLowSurrogate())
            --end;
        const QString inserted = input.mid(start, input.size() - start - end);
        const int kept = CharacterCount(input) - CharacterCount(inserted);
        const QString fits = LeftCharacters(inserted, std::max(0, limit - kept));
        input = input.left(start) + fits + input.right(end);
        pos = int(start + fits.size());
    }

    TextField* field_;
};

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new Limit(this));
}

bool TextField::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::Drop:
    case QEvent::MouseButtonRelease: // the selection pasted with the middle button
    case QEvent::ContextMenu:        // its Paste runs inside the event
    {
        before_ = text();
        ++userInput_;
        const bool handled = QLineEdit::event(event);
        --userInput_;
        return handled;
    }
    default:
        return QLineEdit::event(event);
    }
}

} // namespace fw
