// Translate: identity while no translation is active, the table's rules once one is.
#include <gtest/gtest.h>

#include "platformqt/Translate.h"

namespace arvelon::platformqt {
namespace {

TEST(TranslateTest, WithoutATranslationEveryTextIsItsOwn) {
    // A text shaped like a table line, "{OK}x", must come back whole too, as nothing is parsed
    // here. QString compares null and empty as equal, so the first case accepts either.
    for (const QString& text : {QString(), QString("OK"), QString("{OK}x")}) {
        EXPECT_EQ(Translate(text), text);
    }
}

TEST(TranslateTest, TheFirstMatchingLineWinsAndAnEmptyTranslationKeepsTheSource) {
    // "{Send}" and "{OK}" occur twice on purpose. Send must give Senden, from its earlier line,
    // and OK must stay OK: its empty first line settles it, so the later "Gut" is not used.
    const Translation german{
        "Deutsch", {"{Cancel}Abbrechen", "{OK}", "{OK}Gut", "{Send}Senden", "{Send}Schicken"}};
    const struct {
        const char* source;
        const char* result;
    } cases[] = {{"Send", "Senden"},   {"OK", "OK"},       {"Cancel", "Abbrechen"},
                 {"cancel", "cancel"}, {"Close", "Close"}, {"Can", "Can"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Translate(c.source, german), c.result) << c.source;
    }
    EXPECT_EQ(Translate("Send", {{}, german.Table}), "Send") << "a table without a name is off";
}

}  // namespace
}  // namespace arvelon::platformqt
