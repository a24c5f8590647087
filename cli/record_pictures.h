// The images of a record for the picture content controls of its document.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/word/model/document.h"

namespace scribpak::cli {

// A picture control whose tag, else its title, names a field of the dataset (case ignored) takes
// that field's image: the bytes the field holds when they are a PNG, JPEG or GIF image (a BLOB, or
// PostgreSQL's \x hex form of a bytea), else the file the field names, a path taken from the data
// source's folder and then from the current folder. An empty field leaves the control as it is.
class RecordPictures {
public:
    // source_folder: the data source's folder, "" when it has none (PostgreSQL, standard input).
    explicit RecordPictures(std::string source_folder) : folder_(std::move(source_folder)) {}

    // Fills the picture controls of document from the dataset's current record. An image that is
    // missing or cannot be used leaves the control's placeholder, and is noted.
    void fill(word::Document& document, const TDataSet& data);
    // One line naming the images that were not put in, and why; "" when there were none.
    std::string problems() const;
    // Adds the tags and titles of the document's picture controls to names.
    static void add_control_names(const word::Document& document, std::vector<std::string>& names);

private:
    // The bytes of a file, read once for the run; a failure is noted under the path.
    std::shared_ptr<const std::string> file(const std::string& path);
    void note(const std::string& what, const std::string& why);

    std::string folder_;
    std::map<std::string, std::shared_ptr<const std::string>> files_;
    std::size_t cached_bytes_ = 0;
    std::vector<std::string> problems_;  // "missing.png (no such file)", each once
    std::map<std::string, bool> noted_;
};

}  // namespace scribpak::cli
