#include "admin/SiteCategories.h"

#include <gtest/gtest.h>

namespace varnel {
namespace {

TEST(SiteCategories, TheBoxGivesAnIdFromTheListOrTyped)
{
    const std::vector<SiteCategory> list = {{"3", "新闻"}, {"12", "12 号"}};
    EXPECT_EQ(categoryLabel(list[0]), "3  新闻");
    EXPECT_EQ(categoryIdOf("3  新闻", list), "3");
    EXPECT_EQ(categoryIdOf(" 12  12 号 ", list), "12");
    // Typed where no list could be read, or not on it.
    EXPECT_EQ(categoryIdOf("7", {}), "7");
    EXPECT_EQ(categoryIdOf(" 41 ", list), "41");
    for (const char *text : {"", "  ", "新闻", "3 新闻", "-1", "1.5", "x7"})
        EXPECT_EQ(categoryIdOf(text, list), std::nullopt) << text;
}

} // namespace
} // namespace varnel
