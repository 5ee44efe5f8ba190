// TOML documents through toml++.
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
            out.members.emplace_back(std::string(key.str()), tree_of(value, depth + 1, budget));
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

}  // namespace

doc_node parse_toml(const byte_string& bytes) {
    toml::table root;
    try {
        root = toml::parse(text_of(bytes));
    } catch (const toml::parse_error& error) {
        fail_at_line(static_cast<long>(error.source().begin.line), std::string(error.description()));
    }
    document_budget budget;
    return tree_of(root, 0, budget);
}
