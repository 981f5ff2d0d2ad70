// Reads an .xlsx back with a real reader (python3-openpyxl) for the export tests: every sheet's
// cells as text (numbers without a trailing ".0", dates as "yyyy-mm-dd hh:mm:ss", empty as "").
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

struct WorkbookContent {
    QStringList sheetNames;
    QList<QList<QStringList>> sheets; // sheet → rows → cells
};

inline WorkbookContent readWorkbook(const QString& path, QString* error)
{
    static const char* script = R"(
import json, sys, datetime
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = {"names": book.sheetnames, "sheets": []}
def text(v):
    if v is None: return ""
    if isinstance(v, bool): return str(int(v))
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    return str(v)
for ws in book.worksheets:
    out["sheets"].append([[text(c) for c in row] for row in ws.iter_rows(values_only=True)])
sys.stdout.write(json.dumps(out, ensure_ascii=False))
)";
    WorkbookContent content;
    // Debian's interpreter, which python3-openpyxl belongs to, before any other on the PATH.
    const QString interpreter = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    QProcess python;
    python.start(interpreter, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        *error = QStringLiteral("openpyxl could not read %1: %2")
                     .arg(path, QString::fromUtf8(python.readAllStandardError()));
        return content;
    }
    const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    for (const auto& name : root.value(QStringLiteral("names")).toArray())
        content.sheetNames << name.toString();
    for (const auto& sheet : root.value(QStringLiteral("sheets")).toArray()) {
        QList<QStringList> rows;
        for (const auto& row : sheet.toArray()) {
            QStringList cells;
            for (const auto& cell : row.toArray())
                cells << cell.toString();
            rows << cells;
        }
        content.sheets << rows;
    }
    error->clear();
    return content;
}
