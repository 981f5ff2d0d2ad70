// A report ready for the print preview: laid out on pages, printable, exportable to PDF and to
// a workbook.
#pragma once

#include "ReportRenderer.h"
#include "shell/PrintDocument.h"

class RenderedReport : public PrintDocument {
public:
    explicit RenderedReport(report::Document document) : m_renderer(std::move(document)) {}

    const report::Document& document() const { return m_renderer.document(); }

    QString title() const override { return m_renderer.document().title; }
    int pageCount() override { return m_renderer.pageCount(); }
    void paint(QPagedPaintDevice* device, int fromPage = 1, int toPage = 0) override;
    bool write(Export kind, const QString& path, QString* error) override;

    // Writes by the file's suffix: ".pdf" or ".xlsx" (any case); other names are refused.
    static bool formatForPath(const QString& path, Export* kind);

private:
    report::ReportRenderer m_renderer;
};
