// Pieces the report pages share: the using unit's name and showing a report in the print
// preview.
#pragma once

#include "reports/ReportDocument.h"
#include "shell/PageContext.h"

namespace reportpages {

// The using unit's name ("sydw"); empty without a configuration.
QString unitName(const PageContext& ctx);
// Lays the report out and shows it in the print preview (through the dialog seam); the preview
// of an earlier print is gone by then, so only this report is shown.
void preview(const report::Document& document);

} // namespace reportpages
