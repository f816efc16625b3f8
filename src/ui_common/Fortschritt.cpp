#include "ui_common/Fortschritt.h"

#include "foundation/StringUtils.h"
#include "platform/application/Application.h"
#include "platform/application/Progress.h"

#include <QRegion>

#include <algorithm>

namespace {
constexpr int BalkenSchritte = 1000;
} // namespace

const fw::WindowLayout<Fortschritt::Ui> Fortschritt::Layout{
    .key = "Fortschritt",
    .frame = fw::Frame::Sheet,
    .size = {348, 95},
    .buttons = Qt::WindowMinimizeButtonHint,
    .controls =
        {
            {&Ui::FortschrittBalken, "FortschrittBalken", 20, 51, 308, 24},
            {&Ui::Hinweis, "Hinweis", 20, 20, 308, 18},
        },
};

Fortschritt::Balken::Balken(QWidget* parent) : QProgressBar(parent)
{
    // A fixed range: a range of 0..0 would make Qt animate a busy bar,
    // which every caller (all start with maximum 0) would see.
    setRange(0, BalkenSchritte);
    setValue(0);
    setTextVisible(false);
}

void Fortschritt::Balken::SetMaximum(qint64 maximum)
{
    maximum_ = maximum;
    Zeige();
}

void Fortschritt::Balken::SetValue(double value)
{
    value_ = value;
    Zeige();
}

void Fortschritt::Balken::Zeige()
{
    double anteil = maximum_ > 0 ? value_ / static_cast<double>(maximum_) : 0.0;
    anteil = std::clamp(anteil, 0.0, 1.0);
    // QProgressBar repaints at once on a visible change; the bar is drawn
    // with the window's next redraw instead.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    setValue(static_cast<int>(anteil * BalkenSchritte));
    setUpdatesEnabled(updates);
}

void Fortschritt::Balken::paintEvent(QPaintEvent* event)
{
    gezeichnet_ = value();
    gezeichneteGroesse_ = size();
    QProgressBar::paintEvent(event);
}

void Fortschritt::Hinweistext::paintEvent(QPaintEvent* event)
{
    gezeichnet_ = true;
    gezeichneterText_ = text();
    gezeichneteGroesse_ = size();
    QLabel::paintEvent(event);
}

void Fortschritt::InstalliereAnzeige()
{
    fw::SetProgressHooks({
        [](const QString& text) { Instance().SetzeStart(text, 0); },
        [] {
            if (Fortschritt* offen = IfOpen())
                offen->close();
        },
        [] {
            if (Fortschritt* offen = IfOpen())
                offen->Bewege();
        },
    });
}

Fortschritt::Fortschritt()
{
    Build(Layout, ui_);
    ui_.Hinweis->setTextInteractionFlags(Qt::NoTextInteraction);
}

void Fortschritt::Event_Open()
{
    setWindowTitle(StringUtils::GetProgName());
}

bool Fortschritt::Event_CancelClose(bool byUser)
{
    // Only the caller ends the window: a close asked for by the window system
    // would free the other windows while the caller's work, and the
    // transaction it holds, still run.
    return byUser;
}

void Fortschritt::Neuzeichnen()
{
    // Drawing the bar and laying out the text are most of a redraw, and a
    // long run redraws a bar that has not moved and the same text thousands
    // of times: each is drawn only when it changed. A style's own animation
    // of the bar repaints it by itself.
    QRegion bereich(rect());
    if (ui_.FortschrittBalken->Gezeichnet())
        bereich -= ui_.FortschrittBalken->geometry();
    if (ui_.Hinweis->Gezeichnet())
        bereich -= ui_.Hinweis->geometry();
    repaint(bereich);
}

void Fortschritt::EventLoopRun()
{
    fw::RunEventLoopOnce();
    seitLauf_.start();
}

void Fortschritt::SetzeStart(const QString& text, qint64 maximum)
{
    ui_.Hinweis->setText(text);
    ui_.FortschrittBalken->SetMaximum(maximum);
    ui_.FortschrittBalken->SetValue(0);
    RefreshRate = 500;
    EventLoopRun();
    Neuzeichnen();
}

void Fortschritt::Weiter()
{
    Balken* balken = ui_.FortschrittBalken;
    if (balken->Value() < static_cast<double>(balken->Maximum())) {
        balken->SetValue(balken->Value() + 1);
        Neuzeichnen();
    }
    EventLoopRun();
}

void Fortschritt::SetzeAktWert(qint64 value)
{
    ui_.FortschrittBalken->SetValue(static_cast<double>(value));
}

void Fortschritt::Bewege()
{
    ++RefreshValue;
    bool laufen = !seitLauf_.isValid() || seitLauf_.elapsed() >= Intervall;
    if (RefreshValue > RefreshRate) {
        Neuzeichnen();
        RefreshValue = 0;
        laufen = true;
    }
    // Running the event loop is what costs: only when its interval has
    // passed or the window was just redrawn.
    if (laufen)
        EventLoopRun();
}

void Fortschritt::SetzeRefreshRate(qint64 rate)
{
    RefreshRate = rate;
}
