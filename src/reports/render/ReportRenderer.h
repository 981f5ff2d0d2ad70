// Lays a report out on A4 portrait pages and paints them with one QPainter path onto any paged
// device: the PDF writer, a printer, the print preview.
#pragma once

#include "reports/ReportDocument.h"

#include <QRectF>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

namespace report {

class ReportRenderer {
public:
    // Logical units: tenths of a millimetre on an A4 portrait page.
    static constexpr double pageWidth = 2100;
    static constexpr double pageHeight = 2970;

    explicit ReportRenderer(Document document);
    ~ReportRenderer();

    const Document& document() const { return m_document; }
    // Lays the pages out on first use.
    int pageCount();
    // Paints pages from..to (1-based; to 0 = the last) onto the device, one device page each,
    // scaled to fit the device's page. False when the device cannot be painted on.
    bool paint(QPagedPaintDevice* device, int fromPage = 1, int toPage = 0);
    // The texts printed on a page (1-based) in the order they were placed, footer included with
    // its counters filled in; wrapped texts joined again. For tests and the benchmark.
    QStringList pageTexts(int page);
    // One page (1-based) in logical units; the caller has set the painter's transform.
    void paintPage(QPainter& painter, int page);

private:
    void layout();

    Document m_document;
    bool m_laidOut = false;
    std::vector<std::vector<std::function<void(QPainter&)>>> m_pages;
    std::vector<QStringList> m_texts;
};

// Paints a chart into a rectangle (logical units).
void paintChart(QPainter& painter, const Chart& chart, const QRectF& rect);

// The document as a PDF file, A4 portrait, written whole or not at all; false with a Chinese
// message otherwise.
bool writePdf(const Document& document, const QString& path, QString* error, int* pages = nullptr);

} // namespace report
