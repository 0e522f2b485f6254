#include "metadata/jsonvalue.h"

#include <nlohmann/json.hpp>

#include <string>

JsonValue JsonValue::boolean(bool value)
{
    JsonValue v;
    v.m_type = Type::Bool;
    v.m_bool = value;
    return v;
}

JsonValue JsonValue::number(const QString &text, bool whole)
{
    JsonValue v;
    v.m_type = Type::Number;
    v.m_text = text;
    v.m_whole = whole;
    return v;
}

JsonValue JsonValue::string(const QString &text)
{
    JsonValue v;
    v.m_type = Type::String;
    v.m_text = text;
    return v;
}

JsonValue JsonValue::array(Array items)
{
    JsonValue v;
    v.m_type = Type::Array;
    v.m_items = std::move(items);
    return v;
}

JsonValue JsonValue::object(Object members)
{
    JsonValue v;
    v.m_type = Type::Object;
    for (JsonMember &m : members)
        v.set(m.key, std::move(m.value));
    return v;
}

const JsonValue *JsonValue::find(const QString &key) const
{
    for (const JsonMember &m : m_members) {
        if (m.key == key)
            return &m.value;
    }
    return nullptr;
}

void JsonValue::set(const QString &key, JsonValue value)
{
    for (JsonMember &m : m_members) {
        if (m.key == key) {
            m.value = std::move(value);
            return;
        }
    }
    m_members.push_back(JsonMember{key, std::move(value)});
}

namespace {

// Builds JsonValues from nlohmann's SAX events. nlohmann validates the text
// (UTF-8 included) and hands over each number's own text, which its DOM would
// turn into a double.
class Builder final : public nlohmann::json_sax<nlohmann::json>
{
public:
    std::optional<JsonValue> result;

    bool null() override { return add(JsonValue()); }
    bool boolean(bool val) override { return add(JsonValue::boolean(val)); }
    bool number_integer(number_integer_t val) override
    {
        return add(JsonValue::number(QString::number(val), true));
    }
    bool number_unsigned(number_unsigned_t val) override
    {
        return add(JsonValue::number(QString::number(val), true));
    }
    bool number_float(number_float_t, const string_t &s) override
    {
        // Whole numbers too long for 64 bits arrive here as well.
        const bool whole = s.find_first_of(".eE") == std::string::npos;
        return add(JsonValue::number(QString::fromStdString(s), whole));
    }
    bool string(string_t &val) override
    {
        return add(JsonValue::string(QString::fromStdString(val)));
    }
    bool binary(binary_t &) override { return false; }
    bool start_object(std::size_t) override
    {
        m_stack.push_back(Frame{JsonValue::object(), QString()});
        return true;
    }
    bool key(string_t &val) override
    {
        m_stack.back().key = QString::fromStdString(val);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override
    {
        m_stack.push_back(Frame{JsonValue::array(), QString()});
        return true;
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        return false;
    }

private:
    struct Frame {
        JsonValue value;
        QString key;
    };
    std::vector<Frame> m_stack;

    bool add(JsonValue value)
    {
        if (m_stack.empty()) {
            result = std::move(value);
        } else if (m_stack.back().value.is_array()) {
            m_stack.back().value.append(std::move(value));
        } else {
            m_stack.back().value.set(m_stack.back().key, std::move(value));
        }
        return true;
    }

    bool close()
    {
        JsonValue done = std::move(m_stack.back().value);
        m_stack.pop_back();
        return add(std::move(done));
    }
};

} // namespace

std::optional<JsonValue> JsonValue::parse(const QByteArray &utf8)
{
    // nlohmann skips a byte-order mark; plain JSON has none, and a settings file
    // that starts with one counts as damaged.
    if (utf8.startsWith("\xEF\xBB\xBF"))
        return std::nullopt;
    Builder builder;
    const bool ok = nlohmann::json::sax_parse(utf8.constBegin(), utf8.constEnd(), &builder,
                                              nlohmann::json::input_format_t::json, true);
    if (!ok)
        return std::nullopt;
    return builder.result;
}

QString json_quote(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\b':
            out += QLatin1String("\\b");
            break;
        case u'\f':
            out += QLatin1String("\\f");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (u < 0x20)
                out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}
