#include "platform/word/model/detail/merge.h"

#include <algorithm>
#include <optional>

#include "platform/rtl/detail/ident.h"
#include "platform/rtl/sysutils.h"
#include "platform/word/model/detail/merge_format.h"
#include "platform/word/model/detail/xml_text.h"

namespace scribpak::word {
namespace {

bool merges(int type) { return type == field_types::kMergeField || type == field_types::kIf; }

struct Merge {
    StoryFields& story;
    const MergeValues& values;
    const std::string& part;
    MergeOutcome& outcome;

    void unknown(const std::string& name) {
        if (std::find(outcome.unknown_names.begin(), outcome.unknown_names.end(), name) ==
            outcome.unknown_names.end())
            outcome.unknown_names.push_back(name);
    }
    void problem(std::size_t field, const std::string& why) {
        outcome.problems.push_back(part + ": the field {" + field_code_text(story, field) +
                                   "} is left as it is: " + why);
    }

    // The field's merged text; nullopt when it is left as it is (and why has been noted).
    std::optional<std::string> evaluate(std::size_t field) {
        std::vector<CodePiece> code;
        for (const ScannedField::Piece& piece : story.fields[field].code) {
            if (piece.field < 0) {
                code.push_back({piece.text, false});
                continue;
            }
            if (const std::string& why = story.fields[piece.field].problem; !why.empty()) {
                problem(field, why);
                return std::nullopt;
            }
            std::optional<std::string> nested;
            if (merges(field_type(story, piece.field)))
                nested = evaluate(piece.field);
            else
                nested = field_result_text(story.fields[piece.field]);
            if (!nested) return std::nullopt;
            code.push_back({*nested, true});
        }
        const ParsedCode parsed = parse_code(code);
        if (!parsed.problem.empty()) {
            problem(field, parsed.problem);
            return std::nullopt;
        }
        if (parsed.type == field_types::kMergeField) return merge_field(field, parsed);
        return choose_branch(field, parsed);
    }

    std::optional<std::string> merge_field(std::size_t field, const ParsedCode& parsed) {
        if (parsed.arguments.empty()) {
            problem(field, "it names no field");
            return std::nullopt;
        }
        const std::string& name = parsed.arguments[0].text;
        const std::string* value = values.find(name);
        if (!value) {
            unknown(name);
            return std::nullopt;
        }
        return apply_switches(*value, parsed.switches);
    }

    std::optional<std::string> choose_branch(std::size_t field, const ParsedCode& parsed) {
        const auto& a = parsed.arguments;
        if (a.size() < 3) {
            problem(field, "an IF needs two values and an operator between them");
            return std::nullopt;
        }
        const std::optional<bool> holds = compare(a[0], a[1].text, a[2]);
        if (!holds) {
            problem(field, "\"" + a[1].text + "\" is not one of =, <>, <, >, <=, >=");
            return std::nullopt;
        }
        const std::size_t branch = *holds ? 3 : 4;
        return apply_switches(branch < a.size() ? a[branch].text : std::string(), parsed.switches);
    }

    static std::optional<bool> compare(const CodeToken& left, std::string_view op,
                                       const CodeToken& right) {
        int order;
        const std::optional<double> x = parse_number(left.text), y = parse_number(right.text);
        if (x && y) {
            order = *x < *y ? -1 : *x > *y ? 1 : 0;
        } else if ((op == "=" || op == "<>") && right.quoted &&
                   right.text.find_first_of("*?") != std::string::npos) {
            order = wildcard_match(right.text, left.text) ? 0 : 1;
        } else {
            order = left.text.compare(right.text);
            order = order < 0 ? -1 : order > 0 ? 1 : 0;
        }
        if (op == "=") return order == 0;
        if (op == "<>") return order != 0;
        if (op == "<") return order < 0;
        if (op == ">") return order > 0;
        if (op == "<=") return order <= 0;
        if (op == ">=") return order >= 0;
        return std::nullopt;
    }

    // Why the field cannot be merged, from itself or a field around it; "" when it can.
    std::string broken(std::size_t field) const {
        for (int f = static_cast<int>(field); f >= 0; f = story.fields[f].parent)
            if (!story.fields[f].problem.empty()) return story.fields[f].problem;
        return "";
    }

    // A field merged with the field around it, or left with it: only the outermost are merged.
    bool inside_other(std::size_t field) const {
        for (const ScannedField* f = &story.fields[field]; f->parent >= 0;
             f = &story.fields[f->parent])
            if (f->in_code || merges(field_type(story, f->parent))) return true;
        return false;
    }

    void run() {
        for (std::size_t i = 0; i < story.fields.size(); ++i) {
            ScannedField& f = story.fields[i];
            if (f.gone || f.depth > kMaxFieldDepth || !merges(field_type(story, i)) ||
                inside_other(i))
                continue;
            if (const std::string why = broken(i); !why.empty()) {
                problem(i, why);
                continue;
            }
            if (!replaceable(f)) {
                problem(i,
                        "it reaches over more than one paragraph, or shares a run with other text");
                continue;
            }
            if (holds_protected_content(f)) {
                problem(i, "it holds a form field or a table");
                continue;
            }
            const std::optional<std::string> text = evaluate(i);
            if (!text) continue;
            std::string cleaned;
            clean_text(*text, cleaned);
            const ParsedCode own = parse_code(field_code_text(story, i));
            const bool code_format =
                std::any_of(own.switches.formats.begin(), own.switches.formats.end(),
                            [](const std::string& s) { return SameIdent(s, "CHARFORMAT"); });
            replace_field(f, cleaned, code_format);
            mark_gone(story, i);
            ++outcome.merged;
        }
    }
};

}  // namespace

const std::string* MergeValues::find(std::string_view name) const {
    for (const auto& [key, value] : values_)
        if (SameTextUtf8(key, name)) return &value;
    return nullptr;
}

void merge_story(StoryFields& story, const MergeValues& values, const std::string& part,
                 MergeOutcome& outcome) {
    for (const std::string& problem : story.problems)
        outcome.problems.push_back(part + ": " + problem);
    Merge{story, values, part, outcome}.run();
}

std::vector<MergeFieldUse> merge_field_uses(const StoryFields& story) {
    std::vector<MergeFieldUse> uses;
    for (std::size_t i = 0; i < story.fields.size(); ++i) {
        const ScannedField& f = story.fields[i];
        if (f.gone || f.in_fallback || field_type(story, i) != field_types::kMergeField) continue;
        const std::string code = field_code_text(story, i);
        const ParsedCode parsed = parse_code(code);
        if (parsed.arguments.empty()) continue;
        MergeFieldUse use{parsed.arguments[0].text, ""};
        if (const std::size_t slash = code.find('\\'); slash != std::string::npos) {
            use.switches = code.substr(slash);
            while (!use.switches.empty() && use.switches.back() == ' ') use.switches.pop_back();
        }
        uses.push_back(std::move(use));
    }
    return uses;
}

bool wildcard_match(std::string_view pattern, std::string_view text) {
    const std::u16string p = utf16_from_utf8(pattern), t = utf16_from_utf8(text);
    std::size_t pi = 0, ti = 0, star = std::u16string::npos, mark = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == u'?' || p[pi] == t[ti])) {
            ++pi, ++ti;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            mark = ti;
        } else if (star != std::u16string::npos) {
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*') ++pi;
    return pi == p.size();
}

}  // namespace scribpak::word
