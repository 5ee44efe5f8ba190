// TOML documents through toml++.
// toml++ 3.3 asserts (and, built without assertions, tells the compiler to assume)
// that a key starts with a key's character, which input like "[.a]" breaks before
// the parser reports it as the error it is: the assumption is taken out, so that a
// bad file gets the parser's message in every build.
#include <toml++/impl/preprocessor.h>
#undef TOML_ASSERT_ASSUME
#define TOML_ASSERT_ASSUME(expr) static_assert(true)
#include <toml++/toml.h>

#include "interchange/document.h"
#include "interchange/text_input.h"

namespace {

doc_node tree_of(const toml::node& node, int depth, document_budget& budget) {
    doc_node out;
    out.line = static_cast<long>(node.source().begin.line);
    budget.count(depth, out.line);
    if (const auto* table = node.as_table()) {
        out.type = doc_node::kind::mapping;
        for (const auto& [key, value] : *table)
            out.members.push_back({std::string(key.str()), tree_of(value, depth + 1, budget)});
    } else if (const auto* array = node.as_array()) {
        out.type = doc_node::kind::sequence;
        for (const auto& value : *array) out.items.push_back(tree_of(value, depth + 1, budget));
    } else if (const auto* text = node.as_string()) {
        out.type = doc_node::kind::text;
        out.text = text->get();
    } else if (const auto* integer = node.as_integer()) {
        out.type = doc_node::kind::number;
        out.number = static_cast<double>(integer->get());
        out.text = std::to_string(integer->get());
    } else if (const auto* real = node.as_floating_point()) {
        out.type = doc_node::kind::number;
        out.number = real->get();
        out.text = std::to_string(real->get());
    } else if (const auto* boolean = node.as_boolean()) {
        out.type = doc_node::kind::boolean;
        out.text = boolean->get() ? "true" : "false";
    } else {
        out.type = doc_node::kind::text;  // a date or a time: no colour, but a value
    }
    return out;
}

// TOML allows other than ASCII only in strings and comments, and toml++ 3.3 reaches
// undefined behaviour on such a character elsewhere (in its test for Unicode
// whitespace): the text is checked for one first.
void check_ascii_outside_strings(std::string_view text) {
    long line = 1;
    std::size_t i = 0;
    const auto at = [&](std::string_view what) { return text.substr(i, what.size()) == what; };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line, ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '"' || c == '\'') {
            const std::string_view end = at("\"\"\"") ? "\"\"\""
                                         : at("'''")  ? "'''"
                                                      : std::string_view(&text[i], 1);
            i += end.size();
            while (i < text.size() && !at(end)) {
                // A backslash escapes the next character in basic strings, a line end
                // only in multi-line ones.
                if (text[i] == '\\' && c == '"' && i + 1 < text.size() &&
                    (end.size() == 3 || text[i + 1] != '\n'))
                    ++i;
                if (text[i] == '\n') {
                    if (end.size() == 1) break;  // a string that does not end: the parser says so
                    ++line;
                }
                ++i;
            }
            if (at(end)) i += end.size();
        } else if (static_cast<unsigned char>(c) >= 0x80) {
            fail_at_line(line, "a character that is not ASCII outside a string or a comment");
        } else {
            ++i;
        }
    }
}

}  // namespace

doc_node parse_toml(const byte_string& bytes) {
    check_ascii_outside_strings(text_of(bytes));
    toml::table root;
    try {
        root = toml::parse(text_of(bytes));
    } catch (const toml::parse_error& error) {
        fail_at_line(static_cast<long>(error.source().begin.line), std::string(error.description()));
    }
    document_budget budget;
    return tree_of(root, 0, budget);
}
