// The item set of one catalogue node: its items as a numbered list under the node's name.
#pragma once

#include "ReportDocument.h"

#include <QList>
#include <QString>

class Database;

struct ItemSetData {
    bool found = false; // the catalogue node exists
    int id = 0;
    QString name;
    struct Item {
        QVariant number; // toplr.topid
        QString text;    // toplr.toplr
    };
    QList<Item> items;
};

class ItemSet {
public:
    // The node's name from the catalogue and its items; a group node has none. Throws DbError.
    static ItemSetData read(Database& bank, int nodeId);
    // The items of a node chosen in the catalogue tree, under the name it shows.
    static ItemSetData read(Database& bank, int nodeId, const QString& name);
    // Page header with the title and the headings "题号" "题目内容" on every page, one line
    // per item, footer with the unit's name and the page number.
    static report::Document build(const ItemSetData& data, const QString& unitName);
};
