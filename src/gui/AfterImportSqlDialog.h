#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace varnel::gui {

// The 导入后SQL… button's dialog: the statements run once after an import
// that stored at least one article, in a multi-line editor. The text comes
// and goes with CR LF line ends, as the form keeps it; nothing when the
// dialog was closed without 确定. With Prompts scripted a queued act of the
// test works it (the editor is "编辑框导入后SQL语句").
std::optional<QString> askAfterImportSql(QWidget *owner, const QString &statement);

// The button's tooltip: the statement, or that there is none.
QString afterImportSqlToolTip(const QString &statement);

} // namespace varnel::gui
