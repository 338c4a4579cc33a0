#include "design/Presets.h"

#include "design/ConfigFile.h"
#include "design/FormTable.h"
#include "settings/SettingsStore.h"
#include "text/Charset.h"
#include "text/TextUtil.h"

#include <algorithm>
#include <system_error>

namespace varnel {
namespace {

constexpr std::string_view kPresetExtension = ".ini";

bool validName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

std::filesystem::path presetFolder(const std::filesystem::path &executableDir)
{
    std::error_code ec;
    if (std::filesystem::exists(executableDir / kBuildTreeMarker, ec))
        return executableDir / "presets";
    return (executableDir / ".." / "share" / "varnel" / "presets").lexically_normal();
}

std::vector<std::string> presetNames(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path &path = it->path();
        const std::string stem = path.stem().string();
        if (path.extension() == kPresetExtension && validName(stem) && it->is_regular_file(ec))
            names.push_back(stem);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Result<std::filesystem::path> presetFile(const std::filesystem::path &folder, std::string_view name)
{
    const std::vector<std::string> names = presetNames(folder);
    if (!validName(name) || std::find(names.begin(), names.end(), name) == names.end()) {
        std::string known;
        for (const std::string &n : names)
            known += (known.empty() ? "" : ", ") + n;
        return failure("没有这个预设：" + std::string(name) + "（可用的预设：" + (known.empty() ? "无" : known) + "）");
    }
    return folder / (std::string(name) + std::string(kPresetExtension));
}

Result<PresetQuestions> readPresetQuestions(const std::filesystem::path &file)
{
    SettingsStore store;
    if (Result<void> read = readConfigChecked(store, file, kPresetSection); !read)
        return failure("预设文件无法读取：" + file.string() + "：" + read.error().message);
    store.setSection(kPresetSection);
    PresetQuestions questions;
    questions.title = store.readText("名称", file.stem().string());
    questions.defaultPrefix = store.readText("默认前缀");
    questions.categoryQuery = store.readText("分类查询");
    questions.publishedValue = store.readText("发布");
    questions.draftValue = store.readText("草稿");
    return questions;
}

std::string fillPreset(std::string_view text, const PresetQuestions &questions, const PresetChoice &choice)
{
    std::string filled = replaceAll(std::string(text), kPrefixPlaceholder, choice.prefix);
    filled = replaceAll(std::move(filled), kCategoryPlaceholder, choice.category);
    return replaceAll(
        std::move(filled), kStatePlaceholder, choice.published ? questions.publishedValue : questions.draftValue);
}

std::optional<std::string> prefixRefusal(std::string_view prefix)
{
    const bool plain = std::all_of(prefix.begin(), prefix.end(),
        [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
    if (plain)
        return std::nullopt;
    return "表前缀只能由字母、数字和下划线组成：" + std::string(prefix);
}

std::string categoryQueryFor(const PresetQuestions &questions, std::string_view prefix)
{
    return replaceAll(questions.categoryQuery, kPrefixPlaceholder, prefix);
}

Result<void> applyPreset(Form &form, const std::filesystem::path &file, const PresetChoice &choice)
{
    if (auto refused = prefixRefusal(choice.prefix))
        return failure(std::move(*refused));
    // Both sites number their categories; anything else would be written
    // into the configuration's text as it is.
    if (choice.category.empty()
        || !std::all_of(choice.category.begin(), choice.category.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return failure("分类 ID 必须是数字：" + choice.category);
    Result<PresetQuestions> questions = readPresetQuestions(file);
    if (!questions)
        return failure(questions.error().message);
    SettingsStore store;
    if (Result<void> read = readConfigChecked(store, file, mainFormSpec().section); !read)
        return failure("预设文件无法读取：" + file.string() + "：" + read.error().message);
    // Filled in as text: a placeholder's bytes may not be looked for in
    // GB18030, whose second bytes include the braces.
    const std::string filled = fillPreset(fromGb18030(store.rawText()), *questions, choice);
    store.openReadOnly(file, toGb18030(filled));
    restoreMainConfig(store, form);
    return {};
}

} // namespace varnel
