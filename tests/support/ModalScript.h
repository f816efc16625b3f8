#pragma once

// Answers the program's own modal windows (dialogs on fw::ModalWindow, run by
// fw::ExecModal) while a test runs them: each step acts on the next modal
// window that comes to the front, by its key, typically by pressing one of
// its buttons, which may open the next modal window inside it:
//
//     testsupport::ModalScript script;
//     script.On<WaehleDB>("WaehleDB", [](WaehleDB& w) { w.Neu()->click(); })
//         .On<ServerEingabe>("ServerEingabe", [](ServerEingabe& d) { d.OK()->click(); });
//     WaehleDB::Zeige();
//
// A modal window that comes to the front with no step left, or another window
// than the step expects, fails the test and is ended at once, so that no test
// ever waits on a window. Steps left over when the script ends fail the test.
// Message boxes and file dialogs are the scripted seam's, not this.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

namespace testsupport {

class ModalScript {
public:
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& On(const QString& key, std::function<void(QDialog&)> step);

    template <class Window> ModalScript& On(const QString& key, std::function<void(Window&)> step)
    {
        return On(key, [step = std::move(step)](QDialog& dialog) { step(dynamic_cast<Window&>(dialog)); });
    }

    // The keys of the windows the steps acted on, in order.
    const QStringList& Seen() const { return seen_; }

private:
    struct Step {
        QString key;
        std::function<void(QDialog&)> act;
    };
    void Tick();

    QTimer timer_;
    QList<Step> steps_;
    QList<QPointer<QDialog>> acting_; // windows whose step is still running
    QStringList seen_;
};

} // namespace testsupport
