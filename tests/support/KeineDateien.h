#pragma once

// What a reader of outside files is handed instead of a file: a link to
// /dev/zero (read without end, it fills the memory), a named pipe (opened for
// reading, it waits for a writer) and a folder. A reader that still opens
// the pipe is let go after a few seconds: the guard then opens and closes its
// writing end, so the reader sees an empty file and the test fails instead
// of hanging.

#include <QDir>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

struct KeineDatei {
    const char* was;
    QString pfad;
};

class KeineDateien {
public:
    // Makes the three in the folder, under names with the extension given
    // (".zvx", ".rsd"), so that no file-type filter stands in the way.
    KeineDateien(const QDir& ordner, const QString& endung);
    ~KeineDateien();
    KeineDateien(const KeineDateien&) = delete;
    KeineDateien& operator=(const KeineDateien&) = delete;

    const std::vector<KeineDatei>& Faelle() const { return faelle_; }

private:
    void Wache();

    std::vector<KeineDatei> faelle_;
    QString pipe_;
    std::mutex mutex_;
    std::condition_variable ende_;
    bool fertig_ = false;
    std::thread wache_;
};

} // namespace testsupport
