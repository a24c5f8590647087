#include "platform/word/model/detail/data_binding.h"

#include <map>
#include <optional>

#include "platform/word/model/detail/xml_part.h"

namespace scribpak::word {
namespace {

bool named(pugi::xml_node n, std::string_view name) { return name == n.name(); }

// Bounds on resolving a path, far above what Word writes, so that a hostile one costs little.
constexpr std::size_t kMaxSteps = 256;
constexpr std::size_t kMaxNodes = 10000;  // nodes a step may reach

// prefix -> namespace, from "xmlns:ns0='urn:x' xmlns:ns1=\"urn:y\""; nullopt when malformed.
std::optional<std::map<std::string, std::string, std::less<>>> parse_mappings(std::string_view s) {
    std::map<std::string, std::string, std::less<>> out;
    std::size_t at = 0;
    auto skip_space = [&] {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r' || s[at] == '\n'))
            ++at;
    };
    for (skip_space(); at < s.size(); skip_space()) {
        if (s.substr(at, 6) != "xmlns:") return std::nullopt;
        std::size_t eq = s.find('=', at);
        if (eq == std::string_view::npos || eq + 1 >= s.size()) return std::nullopt;
        std::string prefix(s.substr(at + 6, eq - at - 6));
        char quote = s[eq + 1];
        std::size_t end = s.find(quote, eq + 2);
        if ((quote != '\'' && quote != '"') || end == std::string_view::npos || prefix.empty())
            return std::nullopt;
        out[prefix] = std::string(s.substr(eq + 2, end - eq - 2));
        at = end + 1;
    }
    return out;
}

struct Step {
    bool attribute = false;
    std::string ns, local;
    std::vector<std::size_t> positions;  // 1-based, applied in turn
};

bool name_char(char c, bool first) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80 ||
           (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// The steps of an XPath of the forms resolve_binding reads; nullopt for any other.
std::optional<std::vector<Step>> parse_path(std::string_view path, std::string_view mappings_text) {
    auto mappings = parse_mappings(mappings_text);
    if (!mappings || !path.starts_with('/')) return std::nullopt;
    std::vector<Step> steps;
    std::size_t at = 1;
    while (true) {
        Step step;
        if (at < path.size() && path[at] == '@') {
            step.attribute = true;
            ++at;
        }
        std::string qualified;
        for (bool first = true;
             at < path.size() && (name_char(path[at], first) || (!first && path[at] == ':'));
             first = path[at] == ':', ++at)
            qualified += path[at];
        if (qualified.empty() || qualified.back() == ':') return std::nullopt;
        std::size_t colon = qualified.find(':');
        if (colon != std::string::npos) {
            auto it = mappings->find(qualified.substr(0, colon));
            if (it == mappings->end() || qualified.find(':', colon + 1) != std::string::npos)
                return std::nullopt;
            step.ns = it->second;
        }
        step.local = std::string(local_name(qualified));
        while (at < path.size() && path[at] == '[') {
            std::size_t end = path.find(']', at);
            if (end == std::string_view::npos || end == at + 1) return std::nullopt;
            std::size_t n = 0;
            for (char c : path.substr(at + 1, end - at - 1)) {
                if (c < '0' || c > '9' || n > 1000000) return std::nullopt;
                n = n * 10 + static_cast<std::size_t>(c - '0');
            }
            if (n == 0) return std::nullopt;
            step.positions.push_back(n);
            at = end + 1;
        }
        if (step.attribute && !step.positions.empty()) return std::nullopt;
        steps.push_back(std::move(step));
        if (at == path.size()) return steps;
        if (steps.size() == kMaxSteps) return std::nullopt;
        if (path[at] != '/' || steps.back().attribute) return std::nullopt;
        ++at;
    }
}

void append_paragraph_text(pugi::xml_node p, std::string& out) {
    // Iterative: runs sit at any depth (hyperlinks, smart tags, nested controls).
    for (pugi::xml_node n = p.first_child(); n && n != p;) {
        std::string_view name = n.name();
        bool in_run = named(n.parent(), "w:r");
        if (in_run && name == "w:t")
            out += n.text().get();
        else if (in_run && name == "w:tab")
            out += '\t';
        else if (in_run && (name == "w:br" || name == "w:cr"))
            out += '\n';
        if (n.first_child() && name != "w:pPr" && name != "w:rPr" && !(in_run && name == "w:t")) {
            n = n.first_child();
            continue;
        }
        while (n != p && !n.next_sibling()) n = n.parent();
        if (n != p) n = n.next_sibling();
    }
}

}  // namespace

std::vector<pugi::xml_node> controls_around(pugi::xml_node node) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node n = node.parent(); n && !named(n, "w:tr") && !named(n, "w:body");
         n = n.parent())
        if (named(n, "w:sdt")) out.push_back(n);
    return out;
}

bool control_needs_update(pugi::xml_node sdt) {
    pugi::xml_node pr = sdt.child("w:sdtPr");
    return pr.child("w:dataBinding") || pr.child("w:showingPlcHdr");
}

std::string control_text(pugi::xml_node sdt) {
    std::string out;
    pugi::xml_node content = sdt.child("w:sdtContent");
    bool first = true;
    bool any_paragraph = false;
    for (const auto& hit : content.select_nodes(".//w:p")) {
        if (!first) out += '\n';
        first = false;
        any_paragraph = true;
        append_paragraph_text(hit.node(), out);
    }
    if (!any_paragraph) append_paragraph_text(content, out);  // a run-level control
    return out;
}

std::string bound_text(std::string_view cleaned) {
    std::string out;
    out.reserve(cleaned.size());
    for (std::size_t i = 0; i < cleaned.size(); ++i) {
        char c = cleaned[i];
        if (c == '\r' && i + 1 < cleaned.size() && cleaned[i + 1] == '\n') continue;
        out += c == '\r' || c == '\v' || c == '\f' ? '\n' : c;
    }
    return out;
}

BoundNode resolve_binding(const pugi::xml_document& store, std::string_view xpath,
                          std::string_view prefix_mappings) {
    auto steps = parse_path(xpath, prefix_mappings);
    if (!steps) return {};
    std::vector<pugi::xml_node> current{store};
    for (const Step& step : *steps) {
        if (step.attribute) {
            if (current.size() != 1) return {};
            BoundNode found;
            for (pugi::xml_attribute a : current.front().attributes()) {
                std::string_view name = a.name();
                if (name == "xmlns" || name.starts_with("xmlns:")) continue;
                if (local_name(name) == step.local &&
                    namespace_of(current.front(), name, true) == step.ns) {
                    if (found) return {};
                    found.attribute = a;
                }
            }
            return found;
        }
        std::vector<pugi::xml_node> next;
        for (pugi::xml_node parent : current) {
            std::vector<pugi::xml_node> matching;
            for (pugi::xml_node c : parent.children())
                if (c.type() == pugi::node_element && local_name(c.name()) == step.local &&
                    namespace_of(c, c.name()) == step.ns)
                    matching.push_back(c);
            for (std::size_t position : step.positions) {
                if (position > matching.size()) {
                    matching.clear();
                    break;
                }
                matching = {matching[position - 1]};
            }
            next.insert(next.end(), matching.begin(), matching.end());
        }
        current = std::move(next);
        if (current.empty() || current.size() > kMaxNodes) return {};
    }
    if (current.size() != 1) return {};
    // Only a leaf holds a control's text: writing it into one with elements would lose them.
    for (pugi::xml_node c : current.front().children())
        if (c.type() == pugi::node_element) return {};
    BoundNode found;
    found.element = current.front();
    return found;
}

void set_bound_text(BoundNode node, std::string_view text) {
    const std::string value(text);
    if (node.attribute) {
        node.attribute.set_value(value.c_str());
        return;
    }
    while (node.element.first_child()) node.element.remove_child(node.element.first_child());
    if (!value.empty()) node.element.append_child(pugi::node_pcdata).set_value(value.c_str());
}

}  // namespace scribpak::word
