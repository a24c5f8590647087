// A buffer of serialised XML handed on in large pieces, so a part is streamed, not built whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <pugixml.hpp>

namespace scribpak::word {

class XmlSink : public pugi::xml_writer {
public:
    explicit XmlSink(std::function<void(std::string_view)> flush) : flush_(std::move(flush)) {}
    ~XmlSink() override = default;

    std::string& buffer() { return buffer_; }
    // Hands the buffer on once it is large; call after each piece appended.
    void check() {
        if (buffer_.size() >= kChunk) finish();
    }
    void finish() {
        if (!buffer_.empty()) flush_(buffer_);
        buffer_.clear();
    }
    // Appends bytes as they stand; a large piece is handed on as it is, not copied.
    void append(std::string_view bytes) {
        if (buffer_.size() + bytes.size() < kChunk) {
            buffer_ += bytes;
            return;
        }
        finish();
        flush_(bytes);
    }
    void write(const void* data, std::size_t size) override {
        buffer_.append(static_cast<const char*>(data), size);
        check();
    }
    void print(pugi::xml_node node) {
        node.print(*this, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    }

private:
    static constexpr std::size_t kChunk = 1 << 16;
    std::function<void(std::string_view)> flush_;
    std::string buffer_;
};

// Appends the start tag of an element with its attributes, as `<name a="v"...>`.
void append_start_tag(std::string& out, pugi::xml_node node);

// Nodes written by a function of their own instead of as they stand.
using Replacements = std::unordered_map<pugi::xml_node_struct*, std::function<void()>>;

// Writes the children of parent as they stand, except the nodes in replaced, at any depth below
// it: those are written by their function, and the elements on the way to them are written
// open (start tag, children, end tag) so that the rest stays as it was.
void print_children(XmlSink& sink, pugi::xml_node parent, const Replacements& replaced);

}  // namespace scribpak::word
