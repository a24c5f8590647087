#include "cli/detail_source.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/csvdataset.h"
#include "platform/db/customquery.h"
#include "platform/db/drivers.h"
#include "platform/rtl/exceptions.h"

namespace scribpak::cli {
namespace {

AnsiString ansi(const std::string& utf8) { return AnsiString::FromUtf8(utf8); }

class QueryDetail : public DetailRows {
public:
    explicit QueryDetail(TCustomQuery& query) : query_(query) {}
    TDataSet& of(TDataSet& master) override {
        if (query_.Active()) {
            query_.Requery();
        } else {
            query_.setMaster(&master);
            query_.Open();
        }
        return query_;
    }

private:
    TCustomQuery& query_;
};

// The records of a CSV file held in memory, showing those of one key at a time. Every field is
// text, as the file's are.
class TKeyedRows : public TDataSet {
public:
    explicit TKeyedRows(TComponent* owner) : TDataSet(owner) {}

    // Reads the file through once; EDatabaseError when it has no field called key.
    void Load(TCsvDataSet& csv, const std::string& key) {
        csv.Open();
        const TField* keyField = csv.FindField(ansi(key));
        if (!keyField)
            throw EDatabaseError(AnsiString("--detail-key: the detail CSV file '") +
                                 csv.FileName() + "' has no field '" + ansi(key) + "'");
        for (int i = 0; i < csv.FieldCount(); ++i)
            DefineField(csv.Fields(i)->FieldName(), ftString);
        width_ = static_cast<std::size_t>(csv.FieldCount());
        for (; !csv.Eof(); csv.Next()) {
            byKey_[keyField->AsString().ToUtf8()].push_back(values_.size() / width_);
            for (int i = 0; i < csv.FieldCount(); ++i) values_.push_back(csv.Fields(i)->AsString());
        }
        csv.Close();
    }
    // Shows the records whose key field holds this text; Open or First then stands on the first.
    void Select(const std::string& key) {
        auto it = byKey_.find(key);
        selected_ = it == byKey_.end() ? nullptr : &it->second;
    }

protected:
    void DoOpen() override {}
    bool DoFirst() override {
        current_ = 0;
        return selected_ && !selected_->empty();
    }
    bool DoNext() override { return ++current_ < selected_->size(); }
    int DoRecordCount() const override {
        return selected_ ? static_cast<int>(selected_->size()) : 0;
    }
    FieldValue GetFieldValue(int index) const override {
        return FieldValue(
            values_[(*selected_)[current_] * width_ + static_cast<std::size_t>(index)]);
    }

private:
    std::vector<AnsiString> values_;  // record by record, width_ values each
    std::size_t width_ = 0;
    std::unordered_map<std::string, std::vector<std::size_t>> byKey_;  // key text -> records
    const std::vector<std::size_t>* selected_ = nullptr;
    std::size_t current_ = 0;
};

class CsvDetail : public DetailRows {
public:
    CsvDetail(TCsvDataSet& csv, std::pair<std::string, std::string> key, TComponent* owner)
        : csv_(csv), key_(std::move(key)), rows_(new TKeyedRows(owner)) {}
    TDataSet& of(TDataSet& master) override {
        if (!rows_->Active()) {
            if (!master.FindField(ansi(key_.second)))
                throw EDatabaseError(AnsiString("--detail-key: the data source has no field '") +
                                     ansi(key_.second) + "'");
            rows_->Load(csv_, key_.first);
        }
        rows_->Select(master.FieldByName(ansi(key_.second))->AsString().ToUtf8());
        if (rows_->Active())
            rows_->First();
        else
            rows_->Open();
        return *rows_;
    }

private:
    TCsvDataSet& csv_;
    std::pair<std::string, std::string> key_;  // detail field, master field
    TKeyedRows* rows_;                         // owned by the owner
};

}  // namespace

std::unique_ptr<DetailRows> make_detail_rows(const RunOptions& o, TComponent* owner) {
    const DetailOptions& d = o.detail;
    if (!d.csv.empty()) {
        auto* csv = static_cast<TCsvDataSet*>(FindDatasetDriver("--csv")->Make(owner, ansi(d.csv)));
        csv->setName("Detail");
        return std::make_unique<CsvDetail>(*csv, d.key, owner);
    }
    const char* flag = !o.db.empty() ? "--db" : "--pg";
    const std::string location = !o.db.empty() ? o.db : *o.pg;
    auto* query = static_cast<TCustomQuery*>(FindDatasetDriver(flag)->Make(owner, ansi(location)));
    query->setName("Detail");
    query->setSQL(ansi(d.sql));
    return std::make_unique<QueryDetail>(*query);
}

}  // namespace scribpak::cli
