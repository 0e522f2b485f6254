#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct JsonMember;

/// A parsed JSON value that keeps what the metadata code needs and Qt's JSON
/// classes lose: object keys in document order, and every number's text exactly
/// as it was written (1.50 stays 1.50, a 30-digit whole number keeps its digits).
class JsonValue final
{
public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    using Array = std::vector<JsonValue>;
    using Object = std::vector<JsonMember>;

    JsonValue() = default;
    static JsonValue boolean(bool value);
    static JsonValue number(const QString &text, bool whole);
    static JsonValue string(const QString &text);
    static JsonValue array(Array items = {});
    /// A key given twice keeps the place of its first occurrence and the value of
    /// its last; linear in the number of members.
    static JsonValue object(Object members = {});

    /// The deepest nesting of arrays and objects that parse() accepts.
    static constexpr int MAX_DEPTH = 256;

    /// Parses UTF-8 JSON text (RFC 8259, strictly: no byte-order mark, nothing
    /// after the value, no lone surrogate escapes). A key given twice in one object
    /// keeps the place of its first occurrence and the value of its last. Numbers
    /// are never converted, so none is out of range. Nothing on invalid input,
    /// including nesting deeper than MAX_DEPTH.
    static std::optional<JsonValue> parse(const QByteArray &utf8);

    Type type() const { return m_type; }
    bool is_null() const { return m_type == Type::Null; }
    bool is_string() const { return m_type == Type::String; }
    bool is_number() const { return m_type == Type::Number; }
    bool is_array() const { return m_type == Type::Array; }
    bool is_object() const { return m_type == Type::Object; }
    bool is_bool() const { return m_type == Type::Bool; }

    bool bool_value() const { return m_bool; }
    /// A string's text, or a number's text as written.
    const QString &text() const { return m_text; }
    /// A number written without a fraction or an exponent.
    bool is_whole_number() const { return m_type == Type::Number && m_whole; }

    const Array &items() const { return m_items; }
    const Object &members() const { return m_members; }

    /// The value of the key with exactly this text, or null when there is none.
    const JsonValue *find(const QString &key) const;
    /// Sets a member: an existing key keeps its place and takes the new value.
    /// Scans the members, so building a large object should go through object().
    void set(const QString &key, JsonValue value);
    void append(JsonValue value) { m_items.push_back(std::move(value)); }

private:
    Type m_type = Type::Null;
    bool m_bool = false;
    bool m_whole = false;
    QString m_text;
    Array m_items;
    Object m_members;
};

struct JsonMember {
    QString key;
    JsonValue value;
};

/// The JSON string literal for a text: quotation mark, backslash and control
/// characters escaped as JSON requires (short forms where JSON has them,
/// otherwise \u with four lowercase hex digits); every other character,
/// non-ASCII ones included, written as itself.
QString json_quote(const QString &text);
