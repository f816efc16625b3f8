#include "ui_common/Fortschritt.h"

#include "foundation/StringUtils.h"
#include "platform/Application.h"
#include "platform/ControlLayout.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace {
QPointer<Fortschritt> g_instance;
constexpr int BalkenSchritte = 1000;
} // namespace

Fortschritt::Balken::Balken(QWidget* parent)
    : QProgressBar(parent)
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

Fortschritt& Fortschritt::Instance()
{
    if (!g_instance) {
        g_instance = new Fortschritt;
        g_instance->show();
    }
    return *g_instance;
}

bool Fortschritt::Exists()
{
    return !g_instance.isNull();
}

Fortschritt::Fortschritt()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("Fortschritt"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(348, 95);
    CreateControls();
}

Fortschritt::~Fortschritt() = default;

void Fortschritt::closeEvent(QCloseEvent* event)
{
    // Only the caller ends the window: a close asked for by the window system
    // would free the other windows while the caller's work, and the
    // transaction it holds, still run.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // The closed window is deleted later; the next use must not find it in
    // the meantime, but create a new one.
    if (g_instance == this)
        g_instance = nullptr;
    QWidget::closeEvent(event);
}

void Fortschritt::CreateControls()
{
    balken_ = new Balken(this);
    balken_->setObjectName(QStringLiteral("FortschrittBalken"));
    fw::Place(balken_, 20, 51, 308, 24);
    hinweis_ = new QLabel(this);
    hinweis_->setObjectName(QStringLiteral("Hinweis"));
    hinweis_->setTextInteractionFlags(Qt::NoTextInteraction);
    fw::Place(hinweis_, 20, 20, 308, 18);
    setTabOrder(balken_, hinweis_);
}

void Fortschritt::showEvent(QShowEvent* event)
{
    Event_Open();
    QWidget::showEvent(event);
}

void Fortschritt::Event_Open()
{
    setWindowTitle(StringUtils::GetProgName());
}

void Fortschritt::Neuzeichnen()
{
    repaint();
}

void Fortschritt::EventLoopRun()
{
    fw::RunEventLoopOnce();
}

void Fortschritt::SetzeStart(const QString& text, qint64 maximum)
{
    hinweis_->setText(text);
    balken_->SetMaximum(maximum);
    balken_->SetValue(0);
    RefreshRate = 500;
    EventLoopRun();
    Neuzeichnen();
}

void Fortschritt::Weiter()
{
    if (balken_->Value() < static_cast<double>(balken_->Maximum())) {
        balken_->SetValue(balken_->Value() + 1);
        Neuzeichnen();
    }
    EventLoopRun();
}

void Fortschritt::SetzeAktWert(qint64 value)
{
    balken_->SetValue(static_cast<double>(value));
}

void Fortschritt::Bewege()
{
    ++RefreshValue;
    if (RefreshValue > RefreshRate) {
        Neuzeichnen();
        RefreshValue = 0;
    }
    EventLoopRun();
}

void Fortschritt::SetzeRefreshRate(qint64 rate)
{
    RefreshRate = rate;
}
