#pragma once

#include "admin/SiteCategories.h"
#include "design/Presets.h"
#include "util/Result.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace varnel::gui {

// Reads the site's categories for a table prefix (the preset's category
// query on the window's connection).
using CategoryReader = std::function<Result<std::vector<SiteCategory>>(const std::string &prefix)>;

// The dialog a preset asks its questions in: the table prefix, the category
// the articles go to (the site's categories when they can be read, or an id
// typed), and whether they are published or drafts. It only gives back the
// answers; the window applies the preset with them.
class PresetDialog : public QDialog {
    Q_OBJECT
public:
    // The answers confirmed with 确定; nothing when the dialog was closed
    // otherwise. Without a reader the categories are not listed, and
    // `unavailable` says why. With Prompts scripted a queued act of the test
    // works it.
    static std::optional<PresetChoice> ask(
        QWidget *owner, const PresetQuestions &questions, CategoryReader reader, const QString &unavailable);

    PresetDialog(
        const PresetQuestions &questions, CategoryReader reader, const QString &unavailable, QWidget *parent = nullptr);

    // Valid once confirmed.
    PresetChoice choice() const;

private:
    // The categories for the prefix now in its box, into the list.
    void readCategories();
    // 确定: closes when the prefix and the category can be taken, otherwise
    // says why and stays at the box to mend.
    void confirm();

    CategoryReader m_reader;
    std::vector<SiteCategory> m_categories;
    QString m_readFor;
    QLineEdit *m_prefix = nullptr;
    QComboBox *m_category = nullptr;
    QLabel *m_categoryNote = nullptr;
    QRadioButton *m_published = nullptr;
    QRadioButton *m_draft = nullptr;
};

} // namespace varnel::gui
