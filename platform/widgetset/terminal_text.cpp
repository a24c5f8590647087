#include "platform/widgetset/terminal_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/rtl/sysutils.h"

namespace scribpak::terminal {

namespace {

constexpr int kBarWidth = 30;
constexpr int kNarrowestBar = 10;

bool IsGauge(const ScreenControl& c) { return c.Percent >= 0; }

std::string Padded(std::string text, int width) {
    for (int w = DisplayWidth(text); w < width; ++w) text += ' ';
    return text;
}

std::string Percent(const ScreenControl& gauge) {
    std::string text = std::to_string(gauge.Percent) + "%";
    return std::string(text.size() < 4 ? 4 - text.size() : 0, ' ') + text;
}

std::string FrameRule(int width) {
    std::string rule(static_cast<std::size_t>(width) + 4, '-');
    rule.front() = rule.back() = '+';
    return rule + "\n";
}

}  // namespace

int DisplayWidth(std::string_view utf8) {
    int width = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t length = static_cast<int32_t>(utf8.size()), i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            ++width;  // a broken byte shows as one replacement character
            continue;
        }
        int8_t category = u_charType(c);
        if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR) continue;
        int eastAsian = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
        width += eastAsian == U_EA_WIDE || eastAsian == U_EA_FULLWIDTH ? 2 : 1;
    }
    return width;
}

std::vector<const ScreenControl*> ShowingControls(const ScreenForm& form) {
    std::vector<const ScreenControl*> showing;
    std::vector<bool> shownAtDepth;  // whether the latest control seen at each depth is shown
    for (const ScreenControl& c : form.Controls) {
        auto depth = static_cast<std::size_t>(c.Depth);
        bool shown = c.Visible && (depth == 0 || (depth <= shownAtDepth.size() && shownAtDepth[depth - 1]));
        shownAtDepth.resize(depth + 1);
        shownAtDepth[depth] = shown;
        if (shown) showing.push_back(&c);
    }
    return showing;
}

std::string GaugeCount(const ScreenControl& gauge) {
    std::string count;
    if (AnsiSameText(gauge.Name, "jd")) count = "record ";
    else if (AnsiSameText(gauge.Name, "jd2")) count = "field ";
    count += std::to_string(gauge.Progress);
    if (gauge.MaxValue >= 0) count += " of " + std::to_string(gauge.MaxValue);
    return count;
}

std::string GaugeLine(const ScreenControl& gauge, int width, const std::string& suffix) {
    const std::string count = GaugeCount(gauge);
    if (gauge.MaxValue < 0) return count + suffix;
    const std::string tail = " " + Percent(gauge) + "  " + count;
    int barWidth = kBarWidth;
    std::string shownSuffix = suffix;
    if (width > 0) {
        barWidth = width - 2 - DisplayWidth(tail) - DisplayWidth(suffix);
        if (barWidth < kNarrowestBar) {
            shownSuffix.clear();
            barWidth = std::max(kNarrowestBar, width - 2 - DisplayWidth(tail));
        }
    }
    int filled = std::clamp(gauge.Percent, 0, 100) * barWidth / 100;
    std::string bar(static_cast<std::size_t>(barWidth) + 2, '.');
    bar.front() = '[';
    bar.back() = ']';
    bar.replace(1, filled, filled, '#');
    return bar + tail + shownSuffix;
}

std::string Fitted(const std::string& utf8, int width) {
    if (width <= 0 || DisplayWidth(utf8) <= width) return utf8;
    std::string out;
    int used = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    int32_t length = static_cast<int32_t>(utf8.size()), i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        const std::string piece = utf8.substr(start, i - start);
        const int w = DisplayWidth(piece);
        if (used + w > width) break;
        out += piece;
        used += w;
    }
    return out;
}

std::string RateText(double perSecond, long left) {
    char rate[32];
    std::snprintf(rate, sizeof rate, perSecond < 10 ? "%.1f/s" : "%.0f/s", perSecond);
    std::string text = rate;
    if (left < 0 || perSecond <= 0) return text;
    const long seconds = std::lround(static_cast<double>(left) / perSecond);
    char eta[32];
    if (seconds >= 3600)
        std::snprintf(eta, sizeof eta, "  ETA %ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(eta, sizeof eta, "  ETA %ld:%02ld", seconds / 60, seconds % 60);
    return text + eta;
}

std::string GaugeLogLine(const ScreenControl& gauge) {
    if (gauge.MaxValue < 0) return GaugeCount(gauge);
    return GaugeCount(gauge) + " " + Percent(gauge);
}

std::vector<std::string> ProgressLines(const ScreenForm& form, const std::string& hint, int width,
                                       const std::string& firstSuffix) {
    std::vector<std::string> lines{form.Caption.ToUtf8()};
    if (!hint.empty()) lines[0] += "  " + hint;
    lines[0] = Fitted(lines[0], width);
    const int barLine = width > 0 ? width - 2 : 0;
    for (const ScreenControl* c : ShowingControls(form))
        if (IsGauge(*c))
            lines.push_back(Fitted("  " + GaugeLine(*c, barLine, lines.size() == 1 ? firstSuffix : ""), width));
    return lines;
}

const ScreenControl* FirstGauge(const ScreenForm& form) {
    for (const ScreenControl* c : ShowingControls(form))
        if (IsGauge(*c)) return c;
    return nullptr;
}

std::string FramedForm(const ScreenForm& form) {
    std::string caption = form.Caption.ToUtf8();
    std::vector<std::string> texts;
    for (const ScreenControl* c : ShowingControls(form))
        if ((c->ClassName == "TPanel" || c->ClassName == "TLabel") && !c->Caption.IsEmpty()) {
            std::string text = MessageText(c->Caption);
            for (std::size_t from = 0, to; from <= text.size(); from = to + 1) {
                to = std::min(text.find('\n', from), text.size());
                texts.push_back(text.substr(from, to - from));
            }
        }
    int width = DisplayWidth(caption);
    for (const std::string& t : texts) width = std::max(width, DisplayWidth(t));

    std::string out = FrameRule(width) + "| " + Padded(caption, width) + " |\n" + FrameRule(width);
    if (texts.empty()) return out;
    for (const std::string& t : texts) {
        int left = (width - DisplayWidth(t)) / 2;
        out += "| " + Padded(std::string(left, ' ') + t, width) + " |\n";
    }
    return out + FrameRule(width);
}

std::string MessageText(const AnsiString& text) {
    std::string utf8 = text.ToUtf8(), out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '\r') out += utf8[i];
        else if (i + 1 == utf8.size() || utf8[i + 1] != '\n') out += '\n';
    }
    return out;
}

}  // namespace scribpak::terminal
