#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <vector>

namespace testsupport {

// Sets an environment variable for the scope and puts the old value back.
class Umgebung {
public:
    Umgebung(const char* name, const QByteArray& wert);
    ~Umgebung();
    Umgebung(const Umgebung&) = delete;
    Umgebung& operator=(const Umgebung&) = delete;

private:
    const char* name_;
    bool hatte_;
    QByteArray vorher_;
};

// Fake lpr and rm first on PATH for the scope, and TMPDIR pointing at a
// folder of the given name inside the scope's own. Both commands note their
// arguments; lpr also keeps a copy of every page file it gets ("seite0.jpg",
// "seite1.jpg" ... in Protokoll()) and notes the mode of its folder; rm
// removes what it is given.
class FalscheDruckBefehle {
public:
    explicit FalscheDruckBefehle(const QString& tmpName = QStringLiteral("tmp mit 'Quote"));

    // False when the folders or the scripts could not be made.
    bool Bereit() const { return bereit_; }
    QString Basis() const { return basis_.path(); }
    QString Tmp() const;
    QString Protokoll() const;
    // The copy lpr made of its n-th page file (counted from 0).
    QString Seite(int n) const;

    // Stores the command template under the setting ("CUPSDrucken",
    // "CUPSLoeschen") and confirms it as the user's own, as typing it into the
    // Print dialog does; the preferences folder is then one inside the
    // scope's, unless the test has set one.
    void Eigener(const QString& feld, const QString& vorlage);

    // The calls in order, each as the program's name and its arguments.
    std::vector<QStringList> Aufrufe() const;
    // The mode of each page file's folder, as lpr saw it ("700").
    QStringList Modi() const;

private:
    bool Skript(const QString& name, const char* text);

    QTemporaryDir basis_;
    QString tmpName_;
    bool bereit_ = false;
    std::optional<Umgebung> pfad_;
    std::optional<Umgebung> tmp_;
    std::optional<Umgebung> protokoll_;
};

} // namespace testsupport
