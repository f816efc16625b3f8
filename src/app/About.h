#pragma once

#include "platform/controls/Canvas.h"
#include "platform/windows/Window.h"

#include <QLabel>
#include <QPushButton>

// The small box that shows the product lettering, the version and the maker
// line. During start-up it is the start window ("Starting...", no OK); the
// About command shows it modally with its OK button. A plain box: no title
// bar, no menu bar.
//
// The start-up shows it and calls SetzeStart; at its end it hides it and
// closes it, except with the Linux-distribution setting 5, where the hidden
// box lives on and serves every later About command of the run:
//
//     About& box = About::Instance();
//     box.show();
//     box.SetzeStart();
//     ...
//     About::StartEnde();
//
// The About command:
//
//     About& box = About::Instance();
//     box.SetzeAufruf();
//     fw::ExecModal(box);
class About : public fw::ModalWindow, public fw::ImplicitInstance<About> {
    Q_OBJECT
public:
    QLabel* Version() const { return ui_.Version; }
    QPushButton* OK() const { return ui_.OK; }
    QLabel* StartText() const { return ui_.StartText; }
    QLabel* Copyright() const { return ui_.Copyright; }
    fw::Canvas* SchriftLin() const { return ui_.SchriftLin; }
    fw::Canvas* SchriftWin() const { return ui_.SchriftWin; }
    fw::Canvas* SchriftMac() const { return ui_.SchriftMac; }
    fw::Canvas* SchriftX() const { return ui_.SchriftX; }
    fw::Canvas* SchriftStore() const { return ui_.SchriftStore; }

    // Start mode: the start text, no OK; drawn at once, since the start-up
    // goes on without letting the event loop run.
    void SetzeStart();
    // About mode: OK, no start text.
    void SetzeAufruf();

    // The end of start-up: hides the open box, and closes it unless the
    // Linux-distribution setting keeps it (5).
    static void StartEnde();

    static QString ResStarte();

private:
    friend class fw::ImplicitInstance<About>;
    About();

    void Event_Open() override;
    void Version_Open();
    void Copyright_Open();
    void OK_Action();
    // Hidden, or closed unless the setting keeps the box for later use.
    void Beiseite();
    void ZeichneSofort();

    struct Ui {
        QLabel* Version = nullptr;
        QPushButton* OK = nullptr;
        QLabel* StartText = nullptr;
        QLabel* Copyright = nullptr;
        fw::Canvas* SchriftLin = nullptr;
        fw::Canvas* SchriftWin = nullptr;
        fw::Canvas* SchriftMac = nullptr;
        fw::Canvas* SchriftX = nullptr;
        fw::Canvas* SchriftStore = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;
};
