// YAML documents through yaml-cpp. yaml-cpp resolves anchors and aliases; merge keys
// ("<<: *base", or a sequence of aliases) it leaves as a key named "<<", so they are
// resolved here: the mapping's own keys win, then the merged mappings in order.
#include <yaml-cpp/yaml.h>

#include <cstdlib>

#include "interchange/document.h"
#include "interchange/text_input.h"

namespace {

bool is_merge_key(const YAML::Node& key) {
    return key.IsScalar() && key.Scalar() == "<<" && key.Tag() == "?";  // plain, not quoted
}

doc_node tree_of(const YAML::Node& node, int depth, document_budget& budget);

// Adds the members of a merged mapping that out does not have yet.
void merge_into(doc_node& out, const YAML::Node& merged, int depth, document_budget& budget) {
    if (!merged.IsMap()) fail_at_line(merged.Mark().line + 1, "a merge key's value is not a mapping");
    const doc_node from = tree_of(merged, depth, budget);
    for (const auto& [key, value] : from.members)
        if (out.member(key) == nullptr) out.members.push_back({key, value});
}

doc_node tree_of(const YAML::Node& node, int depth, document_budget& budget) {
    doc_node out;
    out.line = node.Mark().line + 1;
    budget.count(depth, out.line);
    switch (node.Type()) {
    case YAML::NodeType::Map: {
        out.type = doc_node::kind::mapping;
        std::vector<YAML::Node> merges;
        for (const auto& pair : node) {
            if (is_merge_key(pair.first)) {
                merges.push_back(pair.second);
                continue;
            }
            out.members.push_back({pair.first.IsScalar() ? pair.first.Scalar() : std::string{},
                                   tree_of(pair.second, depth + 1, budget)});
        }
        for (const auto& merge : merges) {
            if (merge.IsSequence())
                for (const auto& each : merge) merge_into(out, each, depth + 1, budget);
            else
                merge_into(out, merge, depth + 1, budget);
        }
        break;
    }
    case YAML::NodeType::Sequence:
        out.type = doc_node::kind::sequence;
        for (const auto& item : node) out.items.push_back(tree_of(item, depth + 1, budget));
        break;
    case YAML::NodeType::Scalar: {
        out.type = doc_node::kind::text;
        out.text = node.Scalar();
        char* end = nullptr;
        out.number = std::strtod(out.text.c_str(), &end);
        break;
    }
    default:
        break;
    }
    return out;
}

}  // namespace

doc_node parse_yaml(const byte_string& bytes) {
    YAML::Node root;
    try {
        root = YAML::Load(std::string(text_of(bytes)));
    } catch (const YAML::Exception& error) {
        fail_at_line(error.mark.line + 1, error.msg);
    }
    document_budget budget;
    return tree_of(root, 0, budget);
}
