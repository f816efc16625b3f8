#pragma once

#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <QToolButton>

class QMenu;

namespace fw {

// A bevel button: caption, icon, caption colour, an on/off value and an
// optional drop-down menu whose chosen row is the menu value. An icon with a
// caption is the button's background: it lies centred under the caption (the
// dark look's pictures). Line ends at the end of a caption stay in the
// caption but are not drawn.
// Action fires when the button is clicked and when a menu row is chosen (the
// menu value is set first); the handler usually puts the menu value back to -1.
// A button with a Normal menu opens it with any click and fires Action only
// for a chosen row.
class BevelButton : public QToolButton {
    Q_OBJECT
public:
    enum class MenuStyle { None, Normal, Right }; // Right: the menu opens from an arrow at the right

    explicit BevelButton(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    QColor CaptionColor() const;
    void SetCaptionColor(const QColor& colour);
    QPixmap Icon() const { return icon_; }
    void SetIcon(const QPixmap& picture);

    // The pressed state. A toggle button flips it on each click; otherwise
    // only the program sets it.
    bool Value() const { return isChecked(); }
    void SetValue(bool pressed) { setChecked(pressed); }
    bool Toggles() const { return toggles_; }
    void SetToggles(bool toggles) { toggles_ = toggles; }

    MenuStyle HasMenu() const { return menuStyle_; }
    void SetHasMenu(MenuStyle style);
    void AddRow(const QString& text); // shown only while HasMenu() is not None
    void DeleteAllRows();
    int MenuCount() const { return static_cast<int>(rows_.size()); }
    QString MenuRow(int index) const { return rows_.value(index); }
    int MenuValue() const { return menuValue_; }
    void SetMenuValue(int index) { menuValue_ = index; }
    QMenu* Menu() const { return menu_; }

    // Chooses a menu row as the user would (tests, keyboard access).
    void ChooseMenuRow(int index);

signals:
    void Action();

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RebuildMenu();

    QPixmap icon_;
    bool toggles_ = false;
    MenuStyle menuStyle_ = MenuStyle::None;
    QStringList rows_;
    int menuValue_ = -1;
    QMenu* menu_ = nullptr;
};

} // namespace fw
