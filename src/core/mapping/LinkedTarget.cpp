#include "mapping/LinkedTarget.h"

#include <vector>

namespace varnel {
namespace {

// One part of a target: plain text up to a dot, or a name in backticks.
struct Part {
    std::string name;
    bool quoted = false;
};

// The parts of a target split at dots outside backticks; nothing when a
// backtick is not closed or text follows a closing one directly.
std::optional<std::vector<Part>> splitParts(std::string_view target)
{
    std::vector<Part> parts(1);
    std::size_t i = 0;
    bool afterQuote = false;
    while (i < target.size()) {
        const char c = target[i];
        if (c == '.') {
            parts.emplace_back();
            afterQuote = false;
            ++i;
            continue;
        }
        if (afterQuote)
            return std::nullopt;
        if (c == '`' && parts.back().name.empty() && !parts.back().quoted) {
            Part &part = parts.back();
            part.quoted = true;
            for (++i;; ++i) {
                if (i >= target.size())
                    return std::nullopt;
                if (target[i] == '`') {
                    if (i + 1 < target.size() && target[i + 1] == '`') {
                        part.name += '`';
                        ++i;
                        continue;
                    }
                    break;
                }
                part.name += target[i];
            }
            ++i;
            afterQuote = true;
            continue;
        }
        parts.back().name += c;
        ++i;
    }
    return parts;
}

} // namespace

std::optional<std::string> linkedTablePart(std::string_view target)
{
    const auto parts = splitParts(target);
    if (!parts || parts->size() != 2 || (*parts)[0].name.empty() || (*parts)[1].name.empty())
        return std::nullopt;
    return (*parts)[0].name;
}

TargetColumn resolveTarget(
    std::string_view target, std::string_view mainTable, const std::function<bool(std::string_view)> &isTable)
{
    const auto parts = splitParts(target);
    if (parts && parts->size() == 1 && (*parts)[0].quoted)
        return {{}, (*parts)[0].name};
    if (parts && parts->size() == 2 && !(*parts)[0].name.empty() && !(*parts)[1].name.empty()) {
        const std::string &table = (*parts)[0].name;
        if (table == mainTable)
            return {{}, (*parts)[1].name};
        if (isTable && isTable(table))
            return {table, (*parts)[1].name};
    }
    return {{}, std::string(target)};
}

} // namespace varnel
