/*
 * A 1 ms timer polls the front modal window through the event loop that runs it. Tick matches the
 * window's objectName against the first step's key and runs that step, which is then consumed.
 * While a step runs, the window is listed in acting_. A nested modal window opened by the step is
 * answered by later ticks, while its outer window is skipped until the step returns.
 */
#include "support/ModalScript.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace testsupport {

ModalScript::ModalScript()
{
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
}

ModalScript::~ModalScript()
{
    timer_.stop();
    for (const Step& step : steps_)
        ADD_FAILURE() << "modal window " << step.key.toStdString() << " never came";
}

ModalScript& ModalScript::On(const QString& key, std::function<void(QDialog&)> step)
{
    steps_.append({key, std::move(step)});
    return *this;
}

void ModalScript::Tick()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // acting_ holds the outer window whose step has not returned yet; once a nested window closes,
    // that outer window is at the front again and must not be matched a second time.
    if (!dialog || !dialog->isVisible() || acting_.contains(dialog))
        return;
    if (steps_.isEmpty() || steps_.first().key != dialog->objectName()) {
        ADD_FAILURE() << "unexpected modal window " << dialog->objectName().toStdString()
                      << (steps_.isEmpty() ? std::string(" (no step left)")
                                           : " (expected " + steps_.first().key.toStdString() + ")");
        dialog->done(QDialog::Rejected);
        return;
    }
    const Step step = steps_.takeFirst();
    seen_ << step.key;
    acting_.append(dialog);
    // The step may raise (a forced quit unwinds); the window is free again
    // either way.
    struct Release {
        QList<QPointer<QDialog>>& acting;
        QDialog* dialog;
        ~Release()
        {
            acting.removeAll(dialog);
            // The QPointer entries of windows deleted meanwhile have become null and are dropped
            // here.
            acting.removeAll(nullptr);
        }
    } release{acting_, dialog};
    step.act(*dialog);
}

} // namespace testsupport
