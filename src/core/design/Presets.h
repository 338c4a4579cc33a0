#pragma once

#include "util/Result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnel {

class Form;

// A preset is a configuration of the main window for a website's own tables
// (WordPress, DedeCMS): a GBK (GB18030) file like the ones 导出配置 writes,
// with a section [预设] that says what to ask before it is applied. Its
// texts may hold three placeholders, filled in from the answers:
// {前缀} the table prefix, {分类} the category's id, {状态} the value of the
// published (or draft) state.
inline constexpr std::string_view kPresetSection = "预设";
inline constexpr std::string_view kPrefixPlaceholder = "{前缀}";
inline constexpr std::string_view kCategoryPlaceholder = "{分类}";
inline constexpr std::string_view kStatePlaceholder = "{状态}";

// What a preset asks for.
struct PresetQuestions {
    std::string title; // 名称: how menus show it
    std::string defaultPrefix; // 默认前缀
    // 分类查询: rows of (id, name) of the site's categories, with {前缀}.
    std::string categoryQuery;
    std::string publishedValue; // 发布
    std::string draftValue; // 草稿
};

// The answers.
struct PresetChoice {
    std::string prefix;
    std::string category;
    bool published = true;
};

// Where the presets are: beside the program in its build tree, otherwise in
// the data folder of the installation (share/varnel/presets).
std::filesystem::path presetFolder(const std::filesystem::path &executableDir);
// The names of the presets found there (file names without ".ini"), sorted.
std::vector<std::string> presetNames(const std::filesystem::path &folder);
// The file of a preset by name; a name is letters, digits, '-' and '_' only.
Result<std::filesystem::path> presetFile(const std::filesystem::path &folder, std::string_view name);

Result<PresetQuestions> readPresetQuestions(const std::filesystem::path &file);
// A text with the placeholders filled in.
std::string fillPreset(std::string_view text, const PresetQuestions &questions, const PresetChoice &choice);
// A table prefix is letters, digits and underscores (it is written into
// statements): why not, or nothing.
std::optional<std::string> prefixRefusal(std::string_view prefix);
// The category query with the prefix filled in.
std::string categoryQueryFor(const PresetQuestions &questions, std::string_view prefix);

// Restores the preset's configuration into the main form, the answers
// filled in: the mapping rows are replaced; every control the preset does
// not name keeps its value (the connection, the folder).
Result<void> applyPreset(Form &form, const std::filesystem::path &file, const PresetChoice &choice);

} // namespace varnel
