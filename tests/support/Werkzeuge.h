#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Runs an outside tool (qpdf, poppler's pdftotext ...) to its end, at most a
// minute; its exit code (-1 when it did not end normally) and its standard
// output and error.
struct ToolResult {
    int exitCode = -1;
    QString output;
};
ToolResult RunTool(const QString& program, const QStringList& arguments);

} // namespace testsupport
