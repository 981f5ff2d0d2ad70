// Item-set dataset and layout.
#include "ItemSet.h"

#include "data/Database.h"

using namespace report;

// Looks up the node's name in treename first. When no row has that id, it returns a default
// ItemSetData, so found stays false and the item list is empty. Otherwise it hands the name to the
// three-argument read.
ItemSetData ItemSet::read(Database& bank, int nodeId)
{
    QSqlQuery node = bank.run(QStringLiteral("select name from treename where id=:i"), {nodeId});
    if (!node.next())
        return {};
    return read(bank, nodeId, node.value(0).toString());
}

// Marks the data as found without consulting treename. Items are the toplr rows whose hmid equals
// the node id, in topid order, so a node with no items gives found true and an empty list.
ItemSetData ItemSet::read(Database& bank, int nodeId, const QString& name)
{
    ItemSetData data;
    data.found = true;
    data.id = nodeId;
    data.name = name;
    QSqlQuery items = bank.run(QStringLiteral("select * from toplr where hmid=:l order by topid "), {nodeId});
    while (items.next())
        data.items << ItemSetData::Item{items.value(QStringLiteral("topid")), items.value(QStringLiteral("toplr")).toString()};
    return data;
}

Document ItemSet::build(const ItemSetData& data, const QString& unitName)
{
    Document doc;
    doc.title = data.name + QStringLiteral("试题集");
    doc.pageHeader << TextLine{doc.title, TextStyle::Heading, Qt::AlignHCenter} << Spacer{2};
    Table items;
    items.headings = QStringList{QStringLiteral("题号"), QStringLiteral("题目内容")};
    // Relative widths: the number column gets one twelfth of the line and the item text gets
    // eleven twelfths.
    items.widths = {1, 11};
    items.framed = false;
    items.centerFirstColumn = true;
    for (const ItemSetData::Item& item : data.items)
        items.rows << QVariantList{item.number, item.text};
    doc.bands << Band{QStringLiteral("items"), {items}};
    doc.footer.rule = true;
    doc.footer.center = unitName;
    doc.footer.centerBold = true;
    doc.footer.right = QStringLiteral("[Page#]");
    return doc;
}
