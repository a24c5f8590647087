#include "cli/record_pictures.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/rtl/exceptions.h"
#include "platform/word/model/image_header.h"

namespace scribpak::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCacheBytes = 256u << 20;  // files kept for the documents after the first

bool looks_like_image(std::string_view bytes) {
    return bytes.starts_with("\x89PNG") || bytes.starts_with("\xFF\xD8\xFF") ||
           bytes.starts_with("GIF8");
}

// PostgreSQL's text form of a bytea, "\x89504e47...", as bytes; "" when it is not one.
std::string from_hex(std::string_view text) {
    if (!text.starts_with("\\x") || text.size() % 2 != 0) return "";
    std::string out;
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (std::size_t i = 2; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return "";
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

// The field a control names, by its tag, else its title.
const TField* named_field(const TDataSet& data, const std::string& tag, const std::string& title) {
    if (const TField* f = tag.empty() ? nullptr : data.FindField(AnsiString::FromUtf8(tag)))
        return f;
    return title.empty() ? nullptr : data.FindField(AnsiString::FromUtf8(title));
}

}  // namespace

void RecordPictures::note(const std::string& what, const std::string& why) {
    if (noted_.emplace(what, true).second) problems_.push_back(what + " (" + why + ")");
}

std::shared_ptr<const std::string> RecordPictures::file(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end()) return it->second;
    std::vector<fs::path> tried;
    if (fs::path(path).is_relative() && !folder_.empty()) tried.push_back(fs::path(folder_) / path);
    tried.push_back(path);
    std::shared_ptr<const std::string> bytes;
    std::string why = "no such file";
    for (const fs::path& candidate : tried) {
        struct stat st {};
        if (::stat(candidate.c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode)) {
            why = "not a regular file";
            break;
        }
        if (static_cast<std::uint64_t>(st.st_size) > word::ImageLimits{}.max_bytes) {
            why = std::to_string(st.st_size) + " bytes, more than the limit of " +
                  std::to_string(word::ImageLimits{}.max_bytes);
            break;
        }
        std::ifstream in(candidate, std::ios::binary);
        if (!in) {
            why = std::strerror(errno);
            break;
        }
        std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes = std::make_shared<const std::string>(std::move(read));
        break;
    }
    if (!bytes) note(path, why);
    if (!bytes || cached_bytes_ + bytes->size() <= kCacheBytes) {
        files_[path] = bytes;
        cached_bytes_ += bytes ? bytes->size() : 0;
    }
    return bytes;
}

void RecordPictures::fill(word::Document& document, const TDataSet& data) {
    if (data.Eof()) return;
    for (int control = 1; control <= document.picture_count(); ++control) {
        const TField* field =
            named_field(data, document.picture_tag(control), document.picture_title(control));
        if (!field || field->IsNull()) continue;
        const AnsiString value = field->AsString();
        if (value.IsEmpty()) continue;
        std::string bytes = std::string(value.bytes());
        std::string what =
            "record " + std::to_string(data.RecNo()) + ", field " + field->FieldName().ToUtf8();
        if (!looks_like_image(bytes)) {
            if (std::string decoded = from_hex(bytes); !decoded.empty()) {
                bytes = std::move(decoded);
            } else {
                what = value.ToUtf8();
                const std::shared_ptr<const std::string> read = file(what);
                if (!read) continue;
                bytes = *read;
            }
        }
        try {
            document.set_picture(control, std::move(bytes));
        } catch (const EDocumentError& e) {
            note(what, e.what());
        }
    }
}

void RecordPictures::add_control_names(const word::Document& document,
                                       std::vector<std::string>& names) {
    for (int control = 1; control <= document.picture_count(); ++control)
        for (std::string name : {document.picture_tag(control), document.picture_title(control)})
            if (!name.empty()) names.push_back(std::move(name));
}

std::string RecordPictures::problems() const {
    if (problems_.empty()) return "";
    const std::size_t n = problems_.size();
    std::string text = std::to_string(n) + (n == 1 ? " image was" : " images were") +
                       " not put in (" +
                       (n == 1 ? "its placeholder is" : "their placeholders are") + " kept): ";
    constexpr std::size_t kShown = 5;
    for (std::size_t i = 0; i < n && i < kShown; ++i) text += (i ? "; " : "") + problems_[i];
    if (n > kShown) text += "; and " + std::to_string(n - kShown) + " more";
    return text;
}

}  // namespace scribpak::cli
