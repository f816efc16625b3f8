#include "platform/controls/PopupMenu.h"

#include <QKeyEvent>
#include <QListView>
#include <QRegularExpression>
#include <QWheelEvent>

namespace fw {
namespace {

constexpr int TagRole = Qt::UserRole + 1;

// The drop-down list must not jump to a row by a typed letter either.
class NoSearchListView : public QListView {
public:
    using QListView::QListView;
    void keyboardSearch(const QString&) override {}
};

} // namespace

// Marks a removal or refill: the combo box's own index moves are not changes
// of the selection the program made, and the selection is put back afterwards.
class PopupMenu::Refill {
public:
    explicit Refill(PopupMenu& popup, int keepIndex) : popup_(popup), keep_(keepIndex) { ++popup_.refilling_; }
    ~Refill()
    {
        if (popup_.currentIndex() != keep_)
            popup_.setCurrentIndex(keep_);
        popup_.lastIndex_ = popup_.currentIndex();
        --popup_.refilling_;
    }

private:
    PopupMenu& popup_;
    int keep_;
};

PopupMenu::PopupMenu(QWidget* parent) : QComboBox(parent)
{
    setView(new NoSearchListView(this));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::currentIndexChanged, this, &PopupMenu::IndexChanged);
}

void PopupMenu::IndexChanged(int index)
{
    if (refilling_ > 0 || index == lastIndex_)
        return;
    lastIndex_ = index;
    emit Change();
}

void PopupMenu::AddRow(const QString& text, const QVariant& tag)
{
    InsertRow(count(), text, tag);
}

void PopupMenu::AddRows(const QString& rows)
{
    static const QRegularExpression zeilenende(QStringLiteral("[\\r\\n]"));
    for (const QString& row : rows.split(zeilenende))
        AddRow(row);
}

void PopupMenu::AddSeparator()
{
    Refill refill(*this, currentIndex());
    insertSeparator(count());
}

void PopupMenu::InsertRow(int index, const QString& text, const QVariant& tag)
{
    int keep = currentIndex();
    if (keep >= 0 && index >= 0 && index <= keep)
        ++keep; // the selected row moves down with the insertion
    const int at = index < 0 || index > count() ? count() : index;
    Refill refill(*this, keep);
    insertItem(at, text);
    setItemData(at, tag, TagRole);
}

void PopupMenu::RemoveRow(int index)
{
    if (index < 0 || index >= count())
        return;
    int keep = currentIndex();
    if (index == keep)
        keep = -1;
    else if (index < keep)
        --keep;
    Refill refill(*this, keep);
    removeItem(index);
}

void PopupMenu::DeleteAllRows()
{
    Refill refill(*this, -1);
    clear();
}

void PopupMenu::SetListIndex(int index)
{
    if (index < 0 || index >= count())
        index = -1;
    setCurrentIndex(index);
}

QString PopupMenu::List(int index) const
{
    return itemText(index);
}

QString PopupMenu::Text() const
{
    return currentIndex() < 0 ? QString() : currentText();
}

QVariant PopupMenu::RowTag(int index) const
{
    return itemData(index, TagRole);
}

void PopupMenu::SetRowTag(int index, const QVariant& tag)
{
    setItemData(index, tag, TagRole);
}

QString PopupMenu::SelectedTag() const
{
    return currentIndex() < 0 ? QString() : RowTag(currentIndex()).toString();
}

bool PopupMenu::IsSeparator(int index) const
{
    return itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

void PopupMenu::keyPressEvent(QKeyEvent* event)
{
    // Letters would jump to a row and arrows step through the rows; only the
    // keys that open the list are the popup's own.
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        showPopup();
        event->accept();
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (event->modifiers() & Qt::AltModifier) {
            showPopup();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    event->ignore();
}

void PopupMenu::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

} // namespace fw
