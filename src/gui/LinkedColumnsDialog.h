#pragma once

#include "mapping/LinkedRows.h"
#include "transfer/TableFields.h"

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QTreeWidget;

namespace varnel::gui {

// What the dialog "添加关联表字段" lists: the tables of the database besides
// the main one with their columns, the source a column that does not point
// back at the main row gets, and the targets the mapping has already.
struct LinkedColumnsRequest {
    std::string database;
    std::string mainTable;
    std::vector<LinkableTable> tables;
    DataSource chosen = DataSource::FixedText;
    std::vector<std::string> present;
};

// Each table a branch of its columns, each column with a tick box and the
// source its row will get. Gives back the ticked columns; the window adds
// the rows.
class LinkedColumnsDialog : public QDialog {
    Q_OBJECT
public:
    // The columns ticked when 确定 was pressed; nothing when the dialog was
    // closed otherwise. With Prompts scripted a queued act of the test works
    // it (the list is "列表关联表字段").
    static std::optional<std::vector<LinkedPick>> ask(QWidget *owner, const LinkedColumnsRequest &request);

    LinkedColumnsDialog(const LinkedColumnsRequest &request, QWidget *parent = nullptr);

    std::vector<LinkedPick> picks() const;

private:
    void fill(const LinkedColumnsRequest &request);
    void confirm();

    QTreeWidget *m_tree = nullptr;
};

} // namespace varnel::gui
