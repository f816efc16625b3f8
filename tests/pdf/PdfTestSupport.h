#pragma once

#include "pdf/rada.h"
#include "pdf/zlib.h"
#include "platform/application/Clock.h"
#include "support/ProgramScope.h"
#include "support/Werkzeuge.h"

#include <QByteArray>
#include <QDateTime>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

namespace pdftest {

// Every PDF test: scripted seam, fixed clock, compression as the test wants.
class PdfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        programm_.SetzeJetzt(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        zlib::SetCompressionEnabled(false);
    }
    void TearDown() override { zlib::SetCompressionEnabled(true); }

    testsupport::ProgramScope programm_;

    // The content of the page as written so far.
    static QString PageText(const fpdf& pdf, int page = 1) { return QString::fromLatin1(pdf.pages.at(page)); }
    // The lines of a page's content after the two lines every page begins with.
    static QStringList Lines(const fpdf& pdf, int page = 1)
    {
        QStringList lines = PageText(pdf, page).split(u'\n', Qt::SkipEmptyParts);
        return lines;
    }
    static QString LastLine(const fpdf& pdf, int page = 1)
    {
        const QStringList lines = Lines(pdf, page);
        return lines.isEmpty() ? QString() : lines.last();
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    testsupport::ScriptedSeam& seam = programm_.Seam();

private:
    QTemporaryDir dir_;
};

// Inflates a zlib stream; empty on failure.
QByteArray Inflate(const QByteArray& data);

// The indirect objects of a finished (uncompressed or compressed) file: object
// number -> its text between "N 0 obj\n" and "endobj", and the stream data.
struct PdfObject {
    QByteArray dictionary; // text before "stream"
    QByteArray stream;     // raw stream bytes (without the line feeds around them)
    bool hasStream = false;
};
std::map<int, PdfObject> Objects(const QByteArray& file);

using testsupport::RunTool;
using testsupport::ToolResult;

} // namespace pdftest
