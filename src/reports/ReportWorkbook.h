// A report's header fields and tables as spreadsheet cells (.xlsx), for the preview's export and
// the headless report command.
#pragma once

#include "ReportDocument.h"

#include <QString>

namespace report {

// One sheet named after the report: the title line, then every band's content in order (texts,
// label/value pairs side by side, table headings and rows with numbers as numbers, text boxes
// as label and text). Written whole or not at all; false with a Chinese message otherwise.
bool writeWorkbook(const Document& document, const QString& path, QString* error);

} // namespace report
