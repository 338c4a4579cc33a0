#pragma once

#include "util/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

class MySqlConnection;

// A category of a website's own tables (a preset asks which one the
// articles go to): its id and its name.
struct SiteCategory {
    std::string id;
    std::string name;

    friend bool operator==(const SiteCategory &, const SiteCategory &) = default;
};

// The rows of a preset's category query (id, name) on `database`, selected
// right before; the server's reason when it refused.
Result<std::vector<SiteCategory>> readSiteCategories(
    MySqlConnection &db, std::string_view database, std::string_view query);

// How a list shows a category: "id  name".
std::string categoryLabel(const SiteCategory &category);

// The category id a box's text means: the id of the category the text is
// the label of, or the text itself when it is a number (an id typed where no
// list could be read); nothing otherwise.
std::optional<std::string> categoryIdOf(std::string_view text, const std::vector<SiteCategory> &categories);

} // namespace varnel
