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
// Changes to SQL and Params take effect at the next Open.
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
    // Params gives no value.
    std::vector<std::string> ParamValues(const std::vector<std::string>& names) const;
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
    mutable std::optional<int> count_;
    std::function<void(const AnsiString&)> onUnusedParam_;
};

}  // namespace scribpak
