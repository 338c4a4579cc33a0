#include "admin/SiteCategories.h"

#include "admin/ManagerTexts.h"
#include "admin/QueryRows.h"
#include "mysql/MySqlConnection.h"
#include "text/TextUtil.h"

#include <algorithm>

namespace varnel {

Result<std::vector<SiteCategory>> readSiteCategories(
    MySqlConnection &db, std::string_view database, std::string_view query)
{
    if (database.empty() || !db.ensureDatabase(database))
        return failure("无法打开库 " + std::string(database) + "：" + failureReason(db), db.lastErrorNumber());
    const StatementRun run = runStatement(db, query);
    if (!run.ok)
        return failure(run.failure, db.lastErrorNumber());
    std::vector<SiteCategory> categories;
    if (!run.rows || run.rows->columnCount() < 2)
        return categories;
    for (std::uint64_t r = 0; r < run.rows->rowCount(); ++r)
        categories.push_back({run.rows->cell(r, 0), run.rows->cell(r, 1)});
    return categories;
}

std::string categoryLabel(const SiteCategory &category)
{
    return category.id + "  " + category.name;
}

std::optional<std::string> categoryIdOf(std::string_view text, const std::vector<SiteCategory> &categories)
{
    const std::string_view typed = trimSpaces(text);
    for (const SiteCategory &category : categories) {
        if (typed == trimSpaces(categoryLabel(category)))
            return category.id;
    }
    if (!typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::string(typed);
    return std::nullopt;
}

} // namespace varnel
