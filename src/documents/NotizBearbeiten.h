#pragma once

#include "platform/windows/Window.h"

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class StilLeiste;

namespace fw {
class BevelButton;
class Canvas;
class StyledTextArea;
class TextField;
} // namespace fw

// "Notice": the modal window in which a note attached to an entry is written
// or changed, a title and a styled text with its styling bar. Made anew for
// each use; an existing note is handed in before the run and the result is
// read after it:
//
//   NotizBearbeiten editor;
//   editor.SetWerte(titel, text, rtf); // an existing note only
//   fw::ExecModal(editor);
//   if (editor.GetWerte(titel, text, rtf)) ...
//
// The window reads and stores nothing itself: no database, no setting, no
// position.
class NotizBearbeiten : public fw::ModalWindow {
    Q_OBJECT
public:
    NotizBearbeiten();

    fw::TextField* Titel() const { return ui_.Titel; }
    fw::StyledTextArea* Text() const { return ui_.Text; }
    QPushButton* Abbrechen() const { return ui_.Abbrechen; }
    QPushButton* OK() const { return ui_.OK; }
    fw::BevelButton* FontMenuPop() const { return ui_.FontMenuPop; }
    fw::BevelButton* SizeMenuPop() const { return ui_.SizeMenuPop; }
    fw::BevelButton* BoldButton() const { return ui_.BoldButton; }
    fw::BevelButton* ItalicButton() const { return ui_.ItalicButton; }
    fw::BevelButton* UnderLineButton() const { return ui_.UnderLineButton; }
    fw::Canvas* ColorButton() const { return ui_.ColorButton; }
    // The colour the swatch shows.
    QColor TextFarbe() const;

    // Before the window is shown: the title, and the styled text (RTF) when
    // it is not empty, else the plain text unformatted. Nothing is cut; text
    // that is no RTF, or RTF that cannot be read, shows as plain text.
    void SetWerte(const QString& titel, const QString& text, const QString& styledText);
    // Title, plain text and RTF as they stood at OK; true only after OK.
    // Reads only what OK kept, so it answers after the window is gone.
    bool GetWerte(QString& titel, QString& text, QString& styledText) const;

private:
    void Event_Open() override;
    void OK_Action();
    void Abbrechen_Action();

    QString DiagTitel;
    QString DiagPlainText;
    bool DiagOK = false;
    QString DiagStyledText;

    struct Ui {
        QLabel* TitelText = nullptr;
        fw::TextField* Titel = nullptr;
        QLabel* TextText = nullptr;
        fw::StyledTextArea* Text = nullptr;
        QPushButton* Abbrechen = nullptr;
        QPushButton* OK = nullptr;
        QLabel* FontMenuText = nullptr;
        QLabel* ColorButtonText = nullptr;
        fw::Canvas* ColorButton = nullptr;
        fw::BevelButton* UnderLineButton = nullptr;
        fw::BevelButton* ItalicButton = nullptr;
        fw::BevelButton* BoldButton = nullptr;
        QLabel* SizeMenuText = nullptr;
        fw::BevelButton* SizeMenuPop = nullptr;
        fw::BevelButton* FontMenuPop = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;
    StilLeiste* leiste_ = nullptr;
};
