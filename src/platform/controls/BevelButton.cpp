/*
 * Extends a tool button with a caption, an optional picture, a pressed value and a drop-down menu
 * of text rows. The value is Qt's checked state, but a click flips it only when toggles_ is set.
 * The menu is rebuilt from rows_ whenever the rows or the menu style change. Choosing a row stores
 * its index in menuValue_ and then fires Action. Plain cases are painted by the style; a picture
 * with a caption is painted here.
 */
#include "platform/controls/BevelButton.h"

#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace fw {

BevelButton::BevelButton(QWidget* parent) : QToolButton(parent)
{
    // Checkable so that Value and SetValue can use isChecked; nextCheckState decides whether a
    // click changes it.
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setAutoRaise(false);
    // A button whose whole face opens its menu acts only by a chosen row.
    connect(this, &QToolButton::clicked, this, [this] {
        // With the None and Right styles a click also fires Action; with Right the arrow opens the
        // menu instead.
        if (menuStyle_ != MenuStyle::Normal)
            emit Action();
    });
}

QColor BevelButton::CaptionColor() const
{
    return palette().color(QPalette::ButtonText);
}

void BevelButton::SetCaptionColor(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, colour);
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void BevelButton::SetIcon(const QPixmap& picture)
{
    // Kept apart from the QIcon because paintEvent draws this pixmap itself when there is a
    // caption.
    icon_ = picture;
    setIcon(QIcon(picture));
    if (!picture.isNull()) {
        // Logical size, so a 64 by 64 pixmap at device pixel ratio 2 gives a 32 by 32 icon.
        setIconSize(picture.deviceIndependentSize().toSize());
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
}

void BevelButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Trailing line ends are dropped only for drawing: "OK\r\n" is drawn as "OK" while text()
    // keeps them.
    QString caption = text();
    while (caption.endsWith(QLatin1Char('\r')) || caption.endsWith(QLatin1Char('\n')))
        caption.chop(1);
    if (icon_.isNull() || caption.isEmpty()) {
        option.text = caption;
        option.toolButtonStyle = icon_.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly;
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        return;
    }
    // The bevel, the picture as its background, the caption on top.
    option.text.clear();
    // Both are cleared so the style draws the bevel alone.
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    QRect picture(QPoint(), icon_.deviceIndependentSize().toSize());
    picture.moveCenter(rect().center());
    painter.drawPixmap(picture, icon_);
    // The caption takes the disabled colour group while the button is disabled.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter, caption);
}

void BevelButton::nextCheckState()
{
    // Plain bevel buttons do not latch: only the program sets their value.
    if (toggles_)
        QToolButton::nextCheckState();
}

void BevelButton::SetHasMenu(MenuStyle style)
{
    menuStyle_ = style;
    RebuildMenu();
}

void BevelButton::AddRow(const QString& text)
{
    rows_ << text;
    RebuildMenu();
}

void BevelButton::DeleteAllRows()
{
    rows_.clear();
    // The old index could point past the new rows, so the value goes back to none.
    menuValue_ = -1;
    RebuildMenu();
}

void BevelButton::ChooseMenuRow(int index)
{
    if (index < 0 || index >= rows_.size())
        return;
    menuValue_ = index;
    emit Action();
}

void BevelButton::RebuildMenu()
{
    if (menuStyle_ == MenuStyle::None) {
        setMenu(nullptr);
        delete menu_;
        menu_ = nullptr;
        setPopupMode(QToolButton::DelayedPopup);
        return;
    }
    if (!menu_)
        menu_ = new QMenu(this);
    // Clearing drops the old actions, and their connections with them, before the rows are added
    // again.
    menu_->clear();
    for (int i = 0; i < rows_.size(); ++i) {
        QAction* action = menu_->addAction(rows_.at(i));
        // The captured index stays right because the menu is rebuilt on every change to rows_.
        connect(action, &QAction::triggered, this, [this, i] { ChooseMenuRow(i); });
    }
    setMenu(menu_);
    setPopupMode(menuStyle_ == MenuStyle::Right ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
}

} // namespace fw
