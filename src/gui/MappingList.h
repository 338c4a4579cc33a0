#pragma once

#include "mapping/LinkedRows.h"

#include <QTreeWidget>

#include <string>
#include <vector>

namespace varnel::gui {

// The field mapping list. Focus arriving by Tab does not make a row current
// on its own: a current row is loaded into the editors, which would replace
// what the user was typing there.
//
// Rows that go to linked tables are shown under a group line with their
// table's name, and the main table's under one of its own; a linked row
// then shows only its column, the table being named once above it. The rows
// themselves stay as stored, one item each, in their order: the group lines
// are drawn above the rows that start a group, not items of their own.
class MappingList : public QTreeWidget {
    Q_OBJECT
public:
    explicit MappingList(QWidget *parent = nullptr);
    // The items go in the base class's destructor, after the groups: the
    // model's signals must not reach them then.
    ~MappingList() override;

    int currentRow() const;
    void makeCurrent(int row);

    // The table the rows without a linked table go to (编辑框表名).
    void setMainTable(const QString &table);
    // The group line drawn above a row ("" for none), and the text its
    // field cell shows.
    QString groupTitle(int row) const;
    QString shownTarget(int row) const;
    int groupLineHeight() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void regroup();

    std::string m_mainTable;
    std::vector<RowGroup> m_groups;
};

} // namespace varnel::gui
