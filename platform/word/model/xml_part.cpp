/*
 * Brings the bytes of an XML part to UTF-8 and refuses what is not well formed, including faults
 * pugixml lets pass. xml_part_text does the decoding; parse_checked then scans the raw text,
 * parses it, and looks in the tree for a second root or a repeated attribute. check_xml_part wants
 * only the verdict, while parse_xml_part returns the tree. Faults end in an EDocumentError that
 * starts with the caller's label.
 */
#include "platform/word/model/detail/xml_part.h"

#include <array>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/detail/xml_text.h"

namespace scribpak::word {
namespace {

// The fault text starts with a verb, such as "is" or "holds", so that label and fault read as one
// sentence.
[[noreturn]] void fail(const std::string& label, const std::string& what) {
    throw EDocumentError::Utf8(label + " " + what);
}

std::string at_byte(std::size_t at) { return "at byte " + std::to_string(at); }

// UTF-16 from offset start of bytes, as UTF-8.
std::string utf8_from_utf16(std::string_view bytes, std::size_t start, bool big_endian,
                            const std::string& label) {
    auto unit = [&](std::size_t at) -> char32_t {
        auto hi = static_cast<unsigned char>(bytes[big_endian ? at : at + 1]);
        auto lo = static_cast<unsigned char>(bytes[big_endian ? at + 1 : at]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    auto invalid = [&](std::size_t at) {
        fail(label, "is not valid UTF-16 (byte " + std::to_string(at) + ")");
    };
    // An odd number of bytes is refused up front, so unit() can read two bytes at each even step
    // without passing the end.
    if ((bytes.size() - start) % 2 != 0) invalid(bytes.size() - 1);
    std::string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t at = start; at < bytes.size(); at += 2) {
        char32_t c = unit(at);
        // A low surrogate is consumed together with its high one below, so meeting one here means
        // it stands alone.
        if (c >= 0xDC00 && c < 0xE000) invalid(at);
        if (c >= 0xD800 && c < 0xDC00) {
            if (at + 2 >= bytes.size()) invalid(at);
            char32_t low = unit(at + 2);
            if (low < 0xDC00 || low >= 0xE000) invalid(at);
            // Ten bits come from each half: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            // Steps over the low half; the loop adds the other two bytes.
            at += 2;
        }
        append_utf8(out, c);
    }
    return out;
}

// The character range of XML 1.0: tab, line feed and carriage return are the only control
// characters below 0x20, and surrogates, U+FFFE and U+FFFF are left out.
bool allowed_reference(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The fault of the reference at text[at] ('&'), or "" when it is a predefined entity or a
// reference to an allowed character (to any character when forbidden ones are allowed).
std::string reference_fault(std::string_view text, std::size_t at, ForbiddenCharacters forbidden) {
    std::size_t end = text.find(';', at);
    // Bounds the distance to the semicolon, so a stray '&' is not joined to one far off in the
    // text. The longest code point, "&#x10FFFF;", has its semicolon 9 characters on and fits.
    if (end == std::string_view::npos || end - at > 12) return "holds a bare '&' " + at_byte(at);
    std::string_view ref = text.substr(at + 1, end - at - 1);
    for (std::string_view known : {"lt", "gt", "amp", "apos", "quot"})
        if (ref == known) return "";
    if (ref.starts_with('#')) {
        bool hex = ref.size() > 1 && ref[1] == 'x';
        std::string_view digits = ref.substr(hex ? 2 : 1);
        std::uint32_t value = 0;
        // Covers "&#;" and "&#x;", which have no digits to fail on.
        bool ok = !digits.empty();
        for (char d : digits) {
            int v = d >= '0' && d <= '9'          ? d - '0'
                    : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                    : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                  : -1;
            // Tested before multiplying, so value stops growing once it is past the last code
            // point and the 32 bits cannot overflow, however many digits follow.
            if (v < 0 || value > 0x10FFFF)
                ok = false;
            else
                value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
        }
        // "&#x1F;" gives 1 * 16 + 15 = 31, a control character, and is refused unless forbidden
        // characters are allowed.
        if (ok && (forbidden == ForbiddenCharacters::Allowed || allowed_reference(value)))
            return "";
        return "holds the reference &" + std::string(ref) +
               "; to a character XML does not allow, " + at_byte(at);
    }
    return "holds the undefined reference &" + std::string(ref) + "; " + at_byte(at);
}

// The first character XML forbids, reference that is not one XML reads, or '<' in an attribute
// value, in text; "" when none. References are looked for outside comments, CDATA sections and
// processing instructions.
std::string lexical_fault(std::string_view text, ForbiddenCharacters forbidden) {
    const bool refuse = forbidden == ForbiddenCharacters::Refused;
    std::size_t skip_to = 0;  // the end of the comment, CDATA section or instruction being read
    bool in_tag = false;
    char quote = 0;  // the quote of the attribute value being read
    // The bytes that can matter; all others are passed over at once.
    static constexpr auto kMarks = [] {
        std::array<bool, 256> marks{};
        for (int b = 0; b < 0x20; ++b) marks[b] = b != '\t' && b != '\n' && b != '\r';
        for (char b : {'&', '<', '>', '"', '\''}) marks[static_cast<unsigned char>(b)] = true;
        marks[0xEF] = true;  // the lead byte of U+FFFE and U+FFFF
        return marks;
    }();
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto b = static_cast<unsigned char>(text[at]);
        if (!kMarks[b]) continue;
        // Stands before the skip_to test, because forbidden characters are not allowed inside
        // comments and CDATA sections either.
        if (refuse && b < 0x20 && b != '\t' && b != '\n' && b != '\r')
            return "holds the control character " + std::to_string(b) +
                   ", which XML does not allow, " + at_byte(at);
        // U+FFFE is EF BF BE and U+FFFF is EF BF BF. Other characters that start with EF match no
        // branch and pass.
        if (refuse && b == 0xEF && text.substr(at, 2) == "\xEF\xBF" && at + 2 < text.size() &&
            (text[at + 2] == '\xBE' || text[at + 2] == '\xBF'))
            return "holds the non-character U+FFF" +
                   std::string(text[at + 2] == '\xBE' ? "E" : "F") +
                   ", which XML does not allow, " + at_byte(at);
        if (at < skip_to) continue;
        // Comes before the quote and tag tests, so references are checked in attribute values as
        // well as in text.
        if (b == '&') {
            if (std::string fault = reference_fault(text, at, forbidden); !fault.empty())
                return fault;
        } else if (quote) {
            if (b == '<') return "holds a '<' in an attribute value " + at_byte(at);
            // Only the same kind of quote closes the value, so an apostrophe inside double quotes
            // is plain text.
            if (b == quote) quote = 0;
        } else if (in_tag) {
            // A '>' inside a quoted value never gets here, so it does not end the tag.
            if (b == '"' || b == '\'')
                quote = static_cast<char>(b);
            else if (b == '>')
                in_tag = false;
        } else if (b == '<') {
            std::string_view rest = text.substr(at);
            const char* close = rest.starts_with("<!--")        ? "-->"
                                : rest.starts_with("<![CDATA[") ? "]]>"
                                : rest.starts_with("<?")        ? "?>"
                                                                : nullptr;
            if (close) {
                // Without a closing mark the rest of the text is skipped, which leaves the
                // unclosed construct for the parser to report.
                std::size_t end = text.find(close, at);
                skip_to = end == std::string_view::npos ? text.size() : end;
            } else {
                in_tag = true;
            }
        }
    }
    return "";
}

// The first element with an attribute given twice, which XML does not allow; "" when none.
std::string duplicate_attribute(const pugi::xml_document& xml) {
    // Iterative: the tree may be deep.
    for (pugi::xml_node n = xml.first_child(); n;) {
        // pugixml keeps both attributes without complaint, so each is compared with those after
        // it.
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
                if (std::string_view(a.name()) == b.name())
                    return "is malformed XML: <" + std::string(n.name()) + "> has the attribute " +
                           a.name() + " twice";
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling()) n = n.parent();
        if (n) n = n.next_sibling();
    }
    return "";
}

// Expects text that is already UTF-8. The steps go from cheap to costly, and xml is meant for use
// only when the call returns without throwing.
void parse_checked(pugi::xml_document& xml, std::string_view text, unsigned options,
                   const std::string& label, ForbiddenCharacters forbidden) {
    if (std::string fault = lexical_fault(text, forbidden); !fault.empty()) fail(label, fault);
    // The encoding is given explicitly, so a declaration that still says UTF-16 after the
    // conversion does not mislead the parser.
    pugi::xml_parse_result parsed =
        xml.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed)
        fail(label, "is malformed XML " + at_byte(static_cast<std::size_t>(parsed.offset)) + ": " +
                        parsed.description());
    int roots = 0;
    // Only elements count, since comments and processing instructions may stand beside the root.
    for (pugi::xml_node n : xml.children())
        if (n.type() == pugi::node_element) ++roots;
    if (roots > 1)
        fail(label, "is malformed XML: it has " + std::to_string(roots) + " root elements");
    if (std::string fault = duplicate_attribute(xml); !fault.empty()) fail(label, fault);
}

}  // namespace

// Byte order marks are tried first; without one, a '<' next to a zero byte reveals UTF-16 and its
// byte order. Anything else has to be valid UTF-8 and is returned as it came.
std::string xml_part_text(std::string bytes, const std::string& label) {
    std::string_view b(bytes);
    if (b.starts_with("\xFF\xFE")) return utf8_from_utf16(b, 2, false, label);
    if (b.starts_with("\xFE\xFF")) return utf8_from_utf16(b, 2, true, label);
    // The length is given because the literal contains a zero byte, which would otherwise end the
    // view early.
    if (b.starts_with(std::string_view("<\0", 2))) return utf8_from_utf16(b, 0, false, label);
    if (b.starts_with(std::string_view("\0<", 2))) return utf8_from_utf16(b, 0, true, label);
    if (std::size_t bad = invalid_utf8_at(bytes); bad != std::string::npos)
        fail(label, "is not valid UTF-8 (byte " + std::to_string(bad) + ")");
    return bytes;
}

// The tree is dropped on return, so the least parsing will do; lexical_fault has looked at the
// references already.
void check_xml_part(std::string_view text, const std::string& label,
                    ForbiddenCharacters forbidden) {
    pugi::xml_document xml;
    parse_checked(xml, text, pugi::parse_minimal, label, forbidden);
}

// "w:p" gives "p", and a name without a prefix comes back whole. The view points into the
// argument.
std::string_view local_name(std::string_view qualified) {
    std::size_t colon = qualified.find(':');
    return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// An attribute without a prefix has no namespace, while an element without one takes the default
// xmlns. The xml prefix is bound without a declaration. An undeclared prefix gives "".
std::string_view namespace_of(pugi::xml_node node, std::string_view qualified, bool attribute) {
    std::size_t colon = qualified.find(':');
    if (colon == std::string_view::npos && attribute) return "";
    if (colon != std::string_view::npos && qualified.substr(0, colon) == "xml")
        return "http://www.w3.org/XML/1998/namespace";
    std::string attr = colon == std::string_view::npos
                           ? "xmlns"
                           : "xmlns:" + std::string(qualified.substr(0, colon));
    // Starts at the node itself, so the nearest declaration wins. The view returned points into
    // the tree and lasts no longer than that attribute.
    for (; node; node = node.parent())
        if (pugi::xml_attribute a = node.attribute(attr.c_str())) return a.value();
    return "";
}

// load_buffer works on its own copy, so the returned tree does not depend on text, which ends with
// this call.
pugi::xml_document parse_xml_part(std::string bytes, const std::string& label,
                                  ForbiddenCharacters forbidden) {
    const std::string text = xml_part_text(std::move(bytes), label);
    pugi::xml_document xml;
    parse_checked(xml, text, kPartParseOptions, label, forbidden);
    return xml;
}

}  // namespace scribpak::word
