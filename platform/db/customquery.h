// TCustomQuery: the SQL text and the parameters shared by the SQL drivers.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/rtl/strings.h"

namespace scribpak {

// The SQL names its parameters :name; Params gives their values as "name=value" lines (names
// case-insensitive). Values are always bound to the statement as text, never put into the SQL.
// Changes to SQL and Params take effect at the next Open, or at Requery.
//
// Master and detail: with a Master dataset, a parameter that Params gives no value takes the
// value of the master's field of that name (case-insensitive) in its current record, bound as
// what it is: a number as a number, Null as NULL, anything else as its text.
// Requery then runs the statement prepared at Open again with the values of the master's new
// record, so one statement serves every master record.
class TCustomQuery : public TDataSet {
public:
    explicit TCustomQuery(TComponent* owner = nullptr);

    static const TClassInfo& ClassInfo();
    const TClassInfo& ClassType() const override { return ClassInfo(); }

    // Published "SQL".
    const AnsiString& SQL() const { return sql_; }
    void setSQL(const AnsiString& value) { sql_ = value; }
    // Published "Params".
    TStrings& Params() { return params_; }
    const TStrings& Params() const { return params_; }
    // The dataset whose current record gives the parameters Params leaves out; nullptr (the
    // default) when there is none. Not owned: it must stay while this query opens or requeries.
    TDataSet* Master() const { return master_; }
    void setMaster(TDataSet* value) { master_ = value; }

    // Reads Params (and the master's current record) again and runs the open query with those
    // values on the statement prepared at Open, standing on its first row afterwards. The
    // parameters are the same as at Open; EDatabaseError as at Open when one has no value, and
    // when the query is closed.
    void Requery();

    // Called at Open with each name of Params that the SQL does not use, which then goes
    // unbound; unset (the default), such a name is an EDatabaseError.
    void setOnUnusedParam(std::function<void(const AnsiString& name)> handler) {
        onUnusedParam_ = std::move(handler);
    }

protected:
    // The SQL in UTF-8 without trailing spaces and semicolons; EDatabaseError when it is empty.
    std::string SqlText() const;
    // The values (UTF-8) of the parameters that the SQL uses, one per name of names (UTF-8,
    // without the ':'). EDatabaseError for a Params line that is not "name=value", a name given
    // twice, a name the SQL does not use (unless OnUnusedParam takes it), or a parameter that
    // neither Params nor the master's fields give a value.
    // fromMaster, when given, receives for each name the master field's value that gave it, or
    // nullopt when Params gave it.
    std::vector<std::string> ParamValues(
        const std::vector<std::string>& names,
        std::vector<std::optional<FieldValue>>* fromMaster = nullptr) const;
    // Binds the values of ParamValues anew to the statement prepared at Open; the base then goes
    // to the first row (DoFirst), which runs it.
    virtual void DoRequery() = 0;
    // A query that counts the rows of sql.
    static std::string CountSql(std::string_view sql);

    // The record count of the open dataset, counted once by count() (which gives -1 when it
    // cannot count); Close forgets it.
    template <class Count>
    int CachedCount(Count count) const {
        if (!count_) count_ = count();
        return *count_;
    }
    void ForgetCount() { count_.reset(); }

private:
    std::vector<AnsiString> ParamLines() const;
    void setParamLines(std::vector<AnsiString> lines);

    AnsiString sql_;
    TStringList params_;
    TDataSet* master_ = nullptr;
    mutable std::optional<int> count_;
    std::function<void(const AnsiString&)> onUnusedParam_;
};

}  // namespace scribpak
