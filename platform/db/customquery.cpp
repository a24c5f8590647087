#include "platform/db/customquery.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/typinfo.h"

namespace scribpak {

const TClassInfo& TCustomQuery::ClassInfo() {
    static const TClassInfo info = TClassBuilder<TCustomQuery, TDataSet>("TCustomQuery")
        .Property("SQL", &TCustomQuery::SQL, &TCustomQuery::setSQL)
        .Property("Params", &TCustomQuery::ParamLines, &TCustomQuery::setParamLines);
    return info;
}

TCustomQuery::TCustomQuery(TComponent* owner) : TDataSet(owner) {}

std::vector<AnsiString> TCustomQuery::ParamLines() const {
    std::vector<AnsiString> lines;
    for (int i = 0; i < params_.Count(); ++i) lines.push_back(params_[i]);
    return lines;
}

void TCustomQuery::setParamLines(std::vector<AnsiString> lines) {
    params_.Clear();
    for (const AnsiString& line : lines) params_.Add(line);
}

std::string TCustomQuery::SqlText() const {
    std::string sql = sql_.ToUtf8();
    while (!sql.empty() && (sql.back() == ';' || static_cast<unsigned char>(sql.back()) <= ' '))
        sql.pop_back();
    if (sql.find_first_not_of(" \t\r\n") == std::string::npos)
        throw EDatabaseError(AnsiString("cannot open ") + Described() + ": its SQL is empty");
    return sql;
}

std::vector<std::string> TCustomQuery::ParamValues(
    const std::vector<std::string>& names,
    std::vector<std::optional<FieldValue>>* fromMaster) const {
    const AnsiString where = AnsiString("cannot open ") + Described() + ": ";
    std::vector<bool> used(params_.Count(), false);
    for (int i = 0; i < params_.Count(); ++i) {
        if (params_[i].IsEmpty()) continue;
        const AnsiString name = params_.Names(i);
        if (name.IsEmpty())
            throw EDatabaseError(where + "Params line '" + params_[i] + "' is not name=value");
        for (int j = 0; j < i; ++j)
            if (AnsiSameText(params_.Names(j), name))
                throw EDatabaseError(where + "Params gives parameter '" + name + "' twice");
    }
    std::vector<std::string> values;
    if (fromMaster) fromMaster->clear();
    for (const std::string& utf8 : names) {
        const AnsiString name = AnsiString::FromUtf8(utf8);
        const int line = params_.IndexOfName(name);
        if (fromMaster) fromMaster->emplace_back();
        if (line >= 0) {
            used[line] = true;
            values.push_back(params_.Values(name).ToUtf8());
        } else if (const TField* field = master_ ? master_->FindField(name) : nullptr) {
            values.push_back(field->AsString().ToUtf8());
            if (fromMaster) fromMaster->back() = field->Value();
        } else {
            throw EDatabaseError(
                where + "parameter '" + name + "' has no value in Params" +
                (master_ ? AnsiString(" nor a field of the master dataset") : AnsiString()));
        }
    }
    for (int i = 0; i < params_.Count(); ++i)
        if (!used[i] && !params_[i].IsEmpty()) {
            if (onUnusedParam_)
                onUnusedParam_(params_.Names(i));
            else
                throw EDatabaseError(where + "Params names parameter '" + params_.Names(i) +
                                     "', which the SQL does not use");
        }
    return values;
}

void TCustomQuery::Requery() {
    CheckActive("run the query");
    DoRequery();
    ForgetCount();
    First();
}

std::string TCustomQuery::CountSql(std::string_view sql) {
    // The line breaks keep a comment at the end of sql from hiding the closing parenthesis.
    return "SELECT count(*) FROM (\n" + std::string(sql) + "\n) AS counted_rows";
}

}  // namespace scribpak
