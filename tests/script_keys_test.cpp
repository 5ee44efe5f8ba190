// Key text of the scripted front end.
#include "platform/script/script_keys.h"

#include <gtest/gtest.h>

// Feeds key scripts to script_parse_keys, which fills a vector of key codes and returns an error
// text, empty on success. Good scripts are checked for their exact codes, bad ones only for the
// returned text.
TEST(ScriptKeys, NamesBecomeTheirKeyCodes) {
    struct case_t {
        const char* text;
        std::vector<int> codes;
    };
    // Extended keys give two codes, 0 and then a scan code, so <alt-x> is 0, 0x2D. A doubled "<"
    // is one literal "<", which leaves "up>" as plain characters; line breaks give no code.
    const case_t cases[] = {
        {"aQ+", {'a', 'Q', '+'}},
        {"<up><down><left><right>", {0, 0x48, 0, 0x50, 0, 0x4B, 0, 0x4D}},
        {"<home><end><pgup><pgdn><ins><del>", {0, 0x47, 0, 0x4F, 0, 0x49, 0, 0x51, 0, 0x52, 0, 0x53}},
        {"<f1><f8><f10><f11><f12>", {0, 0x3B, 0, 0x42, 0, 0x44, 0, 0x85, 0, 0x86}},
        {"<enter><esc><bs><tab>", {0x0D, 0x1B, 0x08, 0x09}},
        {"<alt-x><alt-a><ALT-Q>", {0, 0x2D, 0, 0x1E, 0, 0x10}},
        {"<0x51><0xff><0xFF><0x00>", {0x51, 0xFF, 0xFF, 0x00}},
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
    for (const char* text : {"<nope>", "<up", "<alt-1>", "<>"}) {
        std::vector<int> codes;
        EXPECT_NE(script_parse_keys(text, codes), "") << text;
    }
}

// Regression: strtol took <0x-1> as code -1, which ended the script as if its keys ran out,
// and <0x 5> as 5.
TEST(ScriptKeys, AKeyCodeIsExactlyTwoHexDigits) {
    // "0x-1", "0x 5" and "0xzz" have the right length, so only a check of both digits rejects
    // them.
    for (const char* name : {"0x-1", "0x 5", "0x+5", "0x5", "0x123", "0x", "0xzz", "0x1g"}) {
        std::vector<int> codes;
        // The valid "a" in front must not hide the error, and the message quotes just the bad
        // name.
        EXPECT_EQ(script_parse_keys("a<" + std::string(name) + ">", codes),
                  "bad key code <" + std::string(name) + ">: write 0x and two hex digits, as <0x1b>");
    }
}
