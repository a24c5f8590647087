#include "platform/db/csvreader.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace scribpak {

CsvReader::CsvReader(const AnsiString& fileName, const AnsiString& encoding, char16_t delimiter,
                     AnsiString where)
    : encoding_(encoding), delimiter_(delimiter), where_(std::move(where)), file_(nullptr, &std::fclose) {
    UErrorCode status = U_ZERO_ERROR;
    converter_ = ucnv_open(encoding.ToUtf8().c_str(), &status);
    if (U_FAILURE(status)) {
        ucnv_close(converter_);
        converter_ = nullptr;
        throw EDatabaseError(where_ + ": unknown encoding '" + encoding + "'");
    }
    // Bytes that are not valid in the encoding stop the decoding instead of becoming U+FFFD.
    ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (!FileExists(fileName)) {
        ucnv_close(converter_);
        throw EDatabaseError(where_ + ": the file does not exist");
    }
    file_.reset(std::fopen(fileName.ToUtf8().c_str(), "rb"));
    if (!file_) {
        const int error = errno;
        ucnv_close(converter_);
        throw EDatabaseError(where_ + ": " + AnsiString::FromAnsiBytes(std::strerror(error)));
    }
}

CsvReader::~CsvReader() { ucnv_close(converter_); }

void CsvReader::Malformed(int line, const AnsiString& what) const {
    throw EDatabaseError(where_ + ", line " + IntToStr(line) + ": " + what);
}

bool CsvReader::Fill() {
    if (atEnd_ || invalidBytes_) return false;
    text_.clear();
    pos_ = 0;
    char bytes[1 << 16];
    const std::size_t n = std::fread(bytes, 1, sizeof bytes, file_.get());
    if (n < sizeof bytes) {
        if (std::ferror(file_.get())) Malformed(line_, "the file cannot be read");
        atEnd_ = true;
    }
    const char* source = bytes;
    char16_t decoded[1 << 14];
    for (;;) {
        char16_t* target = decoded;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter_, &target, decoded + std::size(decoded), &source, bytes + n, nullptr,
                       atEnd_, &status);
        text_.append(decoded, static_cast<std::size_t>(target - decoded));
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (U_FAILURE(status)) invalidBytes_ = true;
        break;
    }
    if (!started_ && !text_.empty()) {
        started_ = true;
        if (text_[0] == u'\uFEFF') pos_ = 1;
    }
    return true;
}

int CsvReader::Peek() {
    while (pos_ >= text_.size()) {
        if (Fill()) continue;
        if (invalidBytes_) Malformed(line_, AnsiString("it holds bytes that are not valid ") + encoding_);
        return -1;
    }
    return text_[pos_];
}

char16_t CsvReader::Take() {
    const char16_t c = text_[pos_++];
    if (c == u'\n' || (c == u'\r' && Peek() != u'\n')) ++line_;
    return c;
}

bool CsvReader::Next(std::vector<std::u16string>& fields) {
    fields.clear();
    int c;
    while ((c = Peek()) == u'\r' || c == u'\n') Take();
    if (c == -1) return false;
    recordLine_ = line_;
    for (;;) {
        std::u16string field;
        if (Peek() == u'"') {
            const int quoteLine = line_;
            Take();
            for (;;) {
                if (Peek() == -1) Malformed(quoteLine, "a quoted field is not closed");
                const char16_t taken = Take();
                if (taken == u'"') {
                    if (Peek() != u'"') break;
                    Take();
                }
                field += taken;
            }
            c = Peek();
            if (c != -1 && c != delimiter_ && c != u'\r' && c != u'\n')
                Malformed(line_, "text follows the closing quote of a field");
        } else {
            while ((c = Peek()) != -1 && c != delimiter_ && c != u'\r' && c != u'\n') {
                if (c == u'"') Malformed(line_, "a quote inside a field that does not start with one");
                field += Take();
            }
        }
        fields.push_back(std::move(field));
        if (Peek() != delimiter_) break;
        Take();
    }
    if (Peek() == u'\r') Take();
    if (Peek() == u'\n') Take();
    return true;
}

}  // namespace scribpak
