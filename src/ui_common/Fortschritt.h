#pragma once

#include "platform/windows/Window.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>

// The one progress window of the program. Long operations show it, set a
// text, step it while they work and close it. While it is shown no other
// window takes input: the operations that show it hold a transaction open,
// and a menu command or a list click in between would run inside it. The
// caller is not blocked; the event loop runs on every step so that the
// windows are redrawn.
class Fortschritt : public fw::Window, public fw::ImplicitInstance<Fortschritt> {
    Q_OBJECT
public:
    // The bar as the window's callers see it: a 64-bit maximum and a
    // floating-point value. A maximum of 0 shows an empty bar.
    class Balken : public QProgressBar {
    public:
        explicit Balken(QWidget* parent);
        qint64 Maximum() const { return maximum_; }
        void SetMaximum(qint64 maximum);
        double Value() const { return value_; }
        void SetValue(double value);
        // Whether the bar on screen already shows its value at its size.
        bool Gezeichnet() const { return gezeichnet_ == value() && gezeichneteGroesse_ == size(); }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        void Zeige();
        qint64 maximum_ = 0;
        double value_ = 0;
        int gezeichnet_ = -1;
        QSize gezeichneteGroesse_;
    };

    // The text above the bar, which knows whether it is on screen as it is.
    class Hinweistext : public QLabel {
    public:
        using QLabel::QLabel;
        // Whether the label on screen already shows its text at its size.
        bool Gezeichnet() const { return gezeichnet_ && gezeichneterText_ == text() && gezeichneteGroesse_ == size(); }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        bool gezeichnet_ = false;
        QString gezeichneterText_;
        QSize gezeichneteGroesse_;
    };

    // The core's progress scopes show this window (fw::ProgressScope), and
    // its steps (fw::ProgressStep) move it on.
    static void InstalliereAnzeige();

    qint64 RefreshRate = 0;  // Bewege calls that may pass without a redraw
    qint64 RefreshValue = 0; // Bewege calls since the last redraw by Bewege
    // Milliseconds Bewege lets pass between two runs of the event loop: a
    // step per row stays cheap, yet input and the window system are served
    // several times a second.
    qint64 Intervall = 20;

    Balken* FortschrittBalken() const { return ui_.FortschrittBalken; }
    QLabel* Hinweis() const { return ui_.Hinweis; }

    void SetzeStart(const QString& text, qint64 maximum);
    void Weiter();
    void SetzeAktWert(qint64 value);
    void Bewege();
    void SetzeRefreshRate(qint64 rate);

private:
    friend class fw::ImplicitInstance<Fortschritt>;
    Fortschritt();

    void Event_Open() override;
    bool Event_CancelClose(bool byUser) override;
    void Neuzeichnen();
    void EventLoopRun();

    struct Ui {
        Balken* FortschrittBalken = nullptr;
        Hinweistext* Hinweis = nullptr;
    };
    static const fw::WindowLayout<Ui> Layout;
    Ui ui_;
    QElapsedTimer seitLauf_; // since the event loop last ran
};
