// JSON documents through nlohmann-json, comments allowed, read event by event so
// that each value keeps its line.
#include <iterator>
#include <nlohmann/json.hpp>

#include "interchange/document.h"
#include "interchange/text_input.h"

namespace {

// A pointer into the text that remembers the last character the parser read.
struct tracking_iterator {
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;
    const char* at = nullptr;
    const char** last_read = nullptr;
    reference operator*() const {
        *last_read = at;
        return *at;
    }
    tracking_iterator& operator++() {
        ++at;
        return *this;
    }
    tracking_iterator operator++(int) {
        tracking_iterator before = *this;
        ++at;
        return before;
    }
    bool operator==(const tracking_iterator& other) const { return at == other.at; }
};

// Builds the tree from the parser's events; a value's line is that of the last
// character read when the parser reports it (the end of a string or a literal).
class tree_builder {
public:
    using number_integer_t = nlohmann::json::number_integer_t;
    using number_unsigned_t = nlohmann::json::number_unsigned_t;
    using number_float_t = nlohmann::json::number_float_t;
    using string_t = std::string;
    using binary_t = nlohmann::json::binary_t;

    explicit tree_builder(std::string_view text) : last_(text.data()), text_(text) {}
    const char* last_;  // the last character the parser read
    doc_node root;

    bool null() { return add({}); }
    bool boolean(bool value) {
        doc_node n;
        n.type = doc_node::kind::boolean;
        n.text = value ? "true" : "false";
        return add(std::move(n));
    }
    bool number_integer(number_integer_t value) { return number(static_cast<double>(value)); }
    bool number_unsigned(number_unsigned_t value) { return number(static_cast<double>(value)); }
    bool number_float(number_float_t value, const string_t& written) {
        doc_node n;
        n.type = doc_node::kind::number;
        n.number = value;
        n.text = written;
        return add(std::move(n));
    }
    bool string(string_t& value) {
        doc_node n;
        n.type = doc_node::kind::text;
        n.text = std::move(value);
        return add(std::move(n));
    }
    bool binary(binary_t&) { return add({}); }
    bool start_object(std::size_t) { return open(doc_node::kind::mapping); }
    bool start_array(std::size_t) { return open(doc_node::kind::sequence); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(string_t& name) {
        key_ = std::move(name);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& error) {
        // "[json.exception.parse_error.101] parse error at line 2, column 5: syntax error ..."
        std::string message = error.what();
        const auto colon = message.find(": ");
        if (colon != std::string::npos) message = message.substr(colon + 2);
        fail_at_line(line_at(position > 0 ? position - 1 : 0), message);
    }

private:
    long line_now() { return line_at(static_cast<std::size_t>(last_ - text_.data())); }
    long line_at(std::size_t offset) {
        if (offset > text_.size()) offset = text_.size();
        for (; counted_ < offset; ++counted_) line_ += text_[counted_] == '\n';
        return line_;
    }
    bool number(double value) {
        doc_node n;
        n.type = doc_node::kind::number;
        n.number = value;
        n.text = std::to_string(value);
        return add(std::move(n));
    }
    // Places a finished value in the open container, or as the root.
    doc_node* place(doc_node&& n) {
        n.line = line_now();
        budget_.count(static_cast<int>(open_.size()), n.line);
        if (open_.empty()) {
            root = std::move(n);
            return &root;
        }
        doc_node& parent = *open_.back();
        if (parent.type == doc_node::kind::mapping) {
            parent.members.push_back({std::move(key_), std::move(n)});
            return &parent.members.back().value;
        }
        parent.items.push_back(std::move(n));
        return &parent.items.back();
    }
    bool add(doc_node&& n) {
        place(std::move(n));
        return true;
    }
    bool open(doc_node::kind type) {
        doc_node n;
        n.type = type;
        open_.push_back(place(std::move(n)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    std::string_view text_;
    std::size_t counted_ = 0;
    long line_ = 1;
    std::string key_;
    std::vector<doc_node*> open_;
    document_budget budget_;
};

// A comma before a closing } or ], which VS Code's settings and other JSON with
// comments allow, blanked to a space, so that offsets and lines stay the same.
std::string without_trailing_commas(std::string_view json) {
    std::string text(json);
    std::size_t comma = std::string::npos;  // the last comma seen outside strings and comments
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            comma = std::string::npos;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const auto end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
        } else if (c == ',') {
            comma = i;
        } else if ((c == '}' || c == ']') && comma != std::string::npos) {
            text[comma] = ' ';
            comma = std::string::npos;
        } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            comma = std::string::npos;
        }
    }
    return text;
}

}  // namespace

doc_node parse_json(const byte_string& bytes) {
    const std::string json = without_trailing_commas(text_of(bytes));
    const std::string_view text = json;
    tree_builder builder(text);
    const tracking_iterator first{text.data(), &builder.last_},
        last{text.data() + text.size(), &builder.last_};
    nlohmann::json::sax_parse(first, last, &builder, nlohmann::json::input_format_t::json, true, true);
    return std::move(builder.root);
}
