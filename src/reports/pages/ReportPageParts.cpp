// Shared report page pieces.
#include "ReportPageParts.h"

#include "reports/render/RenderedReport.h"
#include "shell/AppConfig.h"
#include "shell/Dialogs.h"


namespace reportpages {

// Reads the using unit's name from the page's configuration, if the page has one.
QString unitName(const PageContext& ctx)
{
    // Without a configuration the name is empty; otherwise it is the value stored under "sydw".
    return ctx.config ? ctx.config->value(QStringLiteral("sydw")) : QString();
}

void preview(const report::Document& document)
{
    // The constructor takes the document by value, so the rendered report works on its own copy.
    RenderedReport rendered(document);
    Dialogs::instance().printPreview(rendered);
}

} // namespace reportpages
