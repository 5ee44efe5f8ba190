// Property lists, XML or binary, through libplist. It gives no lines: what is
// wrong in a value is named by its keys.
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "interchange/document.h"
#include "interchange/text_input.h"

namespace {

std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

doc_node tree_of(plist_t node, int depth, document_budget& budget) {
    doc_node out;
    budget.count(depth, 0);
    switch (plist_get_node_type(node)) {
    case PLIST_DICT: {
        out.type = doc_node::kind::mapping;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (value == nullptr) {
                std::free(key);
                break;
            }
            const std::string name = key != nullptr ? key : "";
            std::free(key);
            out.members.push_back({name, tree_of(value, depth + 1, budget)});
        }
        std::free(iter);
        break;
    }
    case PLIST_ARRAY:
        out.type = doc_node::kind::sequence;
        for (std::uint32_t i = 0; i < plist_array_get_size(node); ++i)
            out.items.push_back(tree_of(plist_array_get_item(node, i), depth + 1, budget));
        break;
    case PLIST_STRING: {
        out.type = doc_node::kind::text;
        char* text = nullptr;
        plist_get_string_val(node, &text);
        if (text != nullptr) out.text = text;
        std::free(text);
        break;
    }
    case PLIST_REAL:
        out.type = doc_node::kind::number;
        plist_get_real_val(node, &out.number);
        out.text = number_text(out.number);
        break;
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        out.type = doc_node::kind::number;
        out.number = static_cast<double>(value);
        out.text = std::to_string(value);
        break;
    }
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        out.type = doc_node::kind::boolean;
        out.text = value ? "true" : "false";
        break;
    }
    default:
        break;
    }
    return out;
}

// How deeply the elements of an XML property list nest, counted before libplist,
// which descends into them by recursion, reads it.
int xml_depth(std::string_view text) {
    int depth = 0, deepest = 0;
    for (std::size_t i = text.find('<'); i != std::string_view::npos; i = text.find('<', i + 1)) {
        const auto close = text.find('>', i);
        if (close == std::string_view::npos) break;
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        if (tag.starts_with('/'))
            --depth;
        else if (!tag.ends_with('/') && !tag.starts_with('?') && !tag.starts_with('!'))
            deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

}  // namespace

doc_node parse_plist(const byte_string& bytes) {
    const std::string_view text = text_of(bytes);
    const bool binary = plist_is_binary(text.data(), static_cast<std::uint32_t>(text.size())) != 0;
    if (!binary && xml_depth(text) > document_max_depth)
        fail_in_file("nested more than " + std::to_string(document_max_depth) + " levels deep");
    plist_t root = nullptr;
    plist_from_memory(text.data(), static_cast<std::uint32_t>(text.size()), &root);
    if (root == nullptr)
        fail_in_file(binary ? "not a readable binary property list" : "not a readable XML property list");
    const std::unique_ptr<void, void (*)(plist_t)> owned(root, plist_free);
    document_budget budget;
    return tree_of(root, 0, budget);
}
