// Printing and exporting a laid-out report.
#include "RenderedReport.h"

#include "reports/ReportWorkbook.h"

#include <QFileInfo>

void RenderedReport::paint(QPagedPaintDevice* device, int fromPage, int toPage)
{
    // Page numbers are 1-based; the renderer treats toPage 0 as the last page.
    m_renderer.paint(device, fromPage, toPage);
}

bool RenderedReport::write(Export kind, const QString& path, QString* error)
{
    // Every kind other than Pdf is written as a workbook.
    if (kind == Export::Pdf)
        return report::writePdf(m_renderer.document(), path, error);
    return report::writeWorkbook(m_renderer.document(), path, error);
}

bool RenderedReport::formatForPath(const QString& path, Export* kind)
{
    // QFileInfo::suffix takes the text after the last dot, lowercased here, so "a.b.PDF" counts as
    // "pdf". On refusal *kind is left as it was.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        *kind = Export::Pdf;
    else if (suffix == QLatin1String("xlsx"))
        *kind = Export::Spreadsheet;
    else
        return false;
    return true;
}
