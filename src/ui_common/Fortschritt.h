#pragma once

#include <QProgressBar>
#include <QWidget>

class QLabel;

// The one progress window of the program. Long operations show it, set a
// text, step it while they work and close it. While it is shown no other
// window takes input: the operations that show it hold a transaction open,
// and a menu command or a list click in between would run inside it. The
// caller is not blocked; the event loop runs on every step so that the
// windows are redrawn.
class Fortschritt : public QWidget {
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

    private:
        void Zeige();
        qint64 maximum_ = 0;
        double value_ = 0;
    };

    // The shared instance; created and shown when there is none. Closing the
    // window ends it, and the next use creates a new one.
    static Fortschritt& Instance();
    static bool Exists();

    qint64 RefreshRate = 0;  // Bewege calls that may pass without a redraw
    qint64 RefreshValue = 0; // Bewege calls since the last redraw by Bewege

    Balken* FortschrittBalken() const { return balken_; }
    QLabel* Hinweis() const { return hinweis_; }

    void SetzeStart(const QString& text, qint64 maximum);
    void Weiter();
    void SetzeAktWert(qint64 value);
    void Bewege();
    void SetzeRefreshRate(qint64 rate);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Fortschritt();
    ~Fortschritt() override;
    void CreateControls();
    void Event_Open();
    void Neuzeichnen();
    void EventLoopRun();

    Balken* balken_ = nullptr;
    QLabel* hinweis_ = nullptr;
};
