// Shared report page pieces.
#include "ReportPageParts.h"

#include "reports/render/RenderedReport.h"
#include "shell/AppConfig.h"
#include "shell/Dialogs.h"

#include <QHeaderView>
#include <QTableView>

namespace reportpages {

QTableView* makeGrid(const char* name, QAbstractItemModel* model, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(24);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QString unitName(const PageContext& ctx)
{
    return ctx.config ? ctx.config->value(QStringLiteral("sydw")) : QString();
}

void preview(const report::Document& document)
{
    RenderedReport rendered(document);
    Dialogs::instance().printPreview(rendered);
}

} // namespace reportpages
