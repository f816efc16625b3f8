#pragma once

#include <QWidget>

namespace fw {

// A progress wheel: a small round spinner that says "working". The work it
// stands for runs on the event thread without giving the event loop a turn,
// so showing the wheel draws it at once; it does not turn by itself. Takes no
// focus and no clicks.
class BusyWheel : public QWidget {
    Q_OBJECT
public:
    explicit BusyWheel(QWidget* parent = nullptr);

    void setVisible(bool visible) override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace fw
