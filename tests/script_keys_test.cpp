// Key text of the scripted front end.
#include "platform/script/script_keys.h"

#include <gtest/gtest.h>

TEST(ScriptKeys, NamesBecomeTheirKeyCodes) {
    struct case_t {
        const char* text;
        std::vector<int> codes;
    };
    const case_t cases[] = {
        {"aQ+", {'a', 'Q', '+'}},
        {"<up><down><left><right>", {0, 0x48, 0, 0x50, 0, 0x4B, 0, 0x4D}},
        {"<home><end><pgup><pgdn><ins><del>", {0, 0x47, 0, 0x4F, 0, 0x49, 0, 0x51, 0, 0x52, 0, 0x53}},
        {"<f1><f8><f10><f11><f12>", {0, 0x3B, 0, 0x42, 0, 0x44, 0, 0x85, 0, 0x86}},
        {"<enter><esc><bs><tab>", {0x0D, 0x1B, 0x08, 0x09}},
        {"<alt-x><alt-a><ALT-Q>", {0, 0x2D, 0, 0x1E, 0, 0x10}},
        {"<0x51><0xff>", {0x51, 0xFF}},
        {"<<up>", {'<', 'u', 'p', '>'}},
        {"a\nb\r\n", {'a', 'b'}},
    };
    for (const auto& c : cases) {
        std::vector<int> codes;
        EXPECT_EQ(script_parse_keys(c.text, codes), "") << c.text;
        EXPECT_EQ(codes, c.codes) << c.text;
    }
}

TEST(ScriptKeys, UnknownNamesAreErrors) {
    for (const char* text : {"<nope>", "<up", "<alt-1>", "<0x1>", "<0xzz>"}) {
        std::vector<int> codes;
        EXPECT_NE(script_parse_keys(text, codes), "") << text;
    }
}
