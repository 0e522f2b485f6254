#include "metadata/jsonvalue.h"

#include <QHash>

#include <algorithm>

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
    v.m_members.reserve(members.size());
    // The place of each key seen so far: calling set() for every member would
    // scan all earlier keys each time, and a file with many keys would take
    // quadratic time.
    QHash<QString, std::size_t> place;
    place.reserve(qsizetype(members.size()));
    for (JsonMember &m : members) {
        const auto found = place.constFind(m.key);
        if (found != place.constEnd()) {
            v.m_members[*found].value = std::move(m.value);
        } else {
            place.insert(m.key, v.m_members.size());
            v.m_members.push_back(std::move(m));
        }
    }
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

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void append_code_point(QString &out, char32_t cp)
{
    if (QChar::requiresSurrogates(cp)) {
        out += QChar(QChar::highSurrogate(cp));
        out += QChar(QChar::lowSurrogate(cp));
    } else {
        out += QChar(char16_t(cp));
    }
}

// A strict RFC 8259 reader. It keeps its open arrays and objects on a stack of
// its own instead of recursing, so the depth of the text can never exhaust the
// call stack; the depth limit then keeps the finished tree shallow enough for
// JsonValue's own (recursive) copying and destruction.
class Parser final
{
public:
    explicit Parser(const QByteArray &bytes)
        : m_p(bytes.constData())
        , m_end(bytes.constData() + bytes.size())
    {}

    std::optional<JsonValue> document();

private:
    struct Open {
        bool is_object = false;
        JsonValue::Array items;
        JsonValue::Object members;
        QString key; // the key of the member whose value comes next
    };

    const char *m_p;
    const char *m_end;
    std::vector<Open> m_open;

    void skip_space();
    bool at(char c) const { return m_p != m_end && *m_p == c; }
    bool member_key();
    bool scalar(JsonValue &value);
    bool literal(const char *word, std::size_t length);
    bool number(JsonValue &value);
    bool string(QString &out);
    bool escape(QString &out);
    bool hex4(char16_t &unit);
    bool utf8_sequence(QString &out);
    JsonValue close();
};

void Parser::skip_space()
{
    while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
        ++m_p;
}

std::optional<JsonValue> Parser::document()
{
    for (;;) {
        // A value starts here.
        skip_space();
        JsonValue value;
        if (at('[') || at('{')) {
            if (m_open.size() == std::size_t(JsonValue::MAX_DEPTH))
                return std::nullopt;
            Open open;
            open.is_object = *m_p++ == '{';
            m_open.push_back(std::move(open));
            skip_space();
            if (!at(m_open.back().is_object ? '}' : ']')) {
                if (m_open.back().is_object && !member_key())
                    return std::nullopt;
                continue;
            }
            ++m_p;
            value = close();
        } else if (!scalar(value)) {
            return std::nullopt;
        }

        // A value is complete: hand it to the innermost open container, and
        // close every container that ends right after it.
        for (;;) {
            if (m_open.empty()) {
                skip_space();
                if (m_p != m_end)
                    return std::nullopt;
                return value;
            }
            Open &top = m_open.back();
            if (top.is_object)
                top.members.push_back(JsonMember{std::move(top.key), std::move(value)});
            else
                top.items.push_back(std::move(value));
            skip_space();
            if (at(',')) {
                ++m_p;
                if (top.is_object && !member_key())
                    return std::nullopt;
                break;
            }
            if (!at(top.is_object ? '}' : ']'))
                return std::nullopt;
            ++m_p;
            value = close();
        }
    }
}

bool Parser::member_key()
{
    skip_space();
    if (!at('"') || !string(m_open.back().key))
        return false;
    skip_space();
    if (!at(':'))
        return false;
    ++m_p;
    return true;
}

JsonValue Parser::close()
{
    Open done = std::move(m_open.back());
    m_open.pop_back();
    // object() settles keys given twice: first place, last value.
    return done.is_object ? JsonValue::object(std::move(done.members))
                          : JsonValue::array(std::move(done.items));
}

bool Parser::scalar(JsonValue &value)
{
    if (m_p == m_end)
        return false;
    switch (*m_p) {
    case '"': {
        QString text;
        if (!string(text))
            return false;
        value = JsonValue::string(text);
        return true;
    }
    case 't':
        value = JsonValue::boolean(true);
        return literal("true", 4);
    case 'f':
        value = JsonValue::boolean(false);
        return literal("false", 5);
    case 'n':
        value = JsonValue();
        return literal("null", 4);
    default:
        return number(value);
    }
}

bool Parser::literal(const char *word, std::size_t length)
{
    if (std::size_t(m_end - m_p) < length || !std::equal(word, word + length, m_p))
        return false;
    m_p += length;
    return true;
}

// Only the grammar is checked: the number is never converted, so its text
// stays as written and no value is out of range (ExifTool prints 1e999 bare).
bool Parser::number(JsonValue &value)
{
    const char *start = m_p;
    if (at('-'))
        ++m_p;
    if (at('0')) {
        ++m_p;
    } else if (m_p != m_end && *m_p >= '1' && *m_p <= '9') {
        while (m_p != m_end && is_digit(*m_p))
            ++m_p;
    } else {
        return false;
    }
    bool whole = true;
    if (at('.')) {
        ++m_p;
        whole = false;
        if (m_p == m_end || !is_digit(*m_p))
            return false;
        while (m_p != m_end && is_digit(*m_p))
            ++m_p;
    }
    if (at('e') || at('E')) {
        ++m_p;
        whole = false;
        if (at('+') || at('-'))
            ++m_p;
        if (m_p == m_end || !is_digit(*m_p))
            return false;
        while (m_p != m_end && is_digit(*m_p))
            ++m_p;
    }
    value = JsonValue::number(QString::fromLatin1(start, m_p - start), whole);
    return true;
}

bool Parser::string(QString &out)
{
    out.clear();
    ++m_p; // the opening quotation mark
    for (;;) {
        const char *run = m_p;
        while (m_p != m_end && uchar(*m_p) >= 0x20 && uchar(*m_p) < 0x80 && *m_p != '"' &&
               *m_p != '\\')
            ++m_p;
        out += QLatin1String(run, m_p - run);
        if (m_p == m_end)
            return false;
        const uchar c = uchar(*m_p);
        if (c == '"') {
            ++m_p;
            return true;
        }
        if (c == '\\') {
            if (!escape(out))
                return false;
        } else if (c < 0x20) {
            return false;
        } else if (!utf8_sequence(out)) {
            return false;
        }
    }
}

bool Parser::escape(QString &out)
{
    ++m_p; // the backslash
    if (m_p == m_end)
        return false;
    const char c = *m_p++;
    switch (c) {
    case '"':
    case '\\':
    case '/':
        out += QLatin1Char(c);
        return true;
    case 'b':
        out += QLatin1Char('\b');
        return true;
    case 'f':
        out += QLatin1Char('\f');
        return true;
    case 'n':
        out += QLatin1Char('\n');
        return true;
    case 'r':
        out += QLatin1Char('\r');
        return true;
    case 't':
        out += QLatin1Char('\t');
        return true;
    case 'u':
        break;
    default:
        return false;
    }
    char16_t unit = 0;
    if (!hex4(unit))
        return false;
    if (QChar::isLowSurrogate(unit))
        return false;
    if (QChar::isHighSurrogate(unit)) {
        // Only a whole pair stands for a character; half of one stands for none.
        char16_t low = 0;
        if (!literal("\\u", 2) || !hex4(low) || !QChar::isLowSurrogate(low))
            return false;
        out += QChar(unit);
        out += QChar(low);
        return true;
    }
    out += QChar(unit);
    return true;
}

bool Parser::hex4(char16_t &unit)
{
    if (m_end - m_p < 4)
        return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hex_digit(*m_p++);
        if (d < 0)
            return false;
        unit = char16_t(unit << 4 | d);
    }
    return true;
}

// One character of UTF-8, refusing what strict UTF-8 refuses: overlong forms,
// encoded surrogates and anything past U+10FFFF.
bool Parser::utf8_sequence(QString &out)
{
    const uchar lead = uchar(*m_p);
    int trail = 0;
    char32_t cp = 0;
    uchar low = 0x80, high = 0xBF; // the range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return false;
    }
    if (m_end - m_p <= trail)
        return false;
    for (int i = 1; i <= trail; ++i) {
        const uchar b = uchar(m_p[i]);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF))
            return false;
        cp = cp << 6 | (b & 0x3F);
    }
    m_p += trail + 1;
    append_code_point(out, cp);
    return true;
}

} // namespace

std::optional<JsonValue> JsonValue::parse(const QByteArray &utf8)
{
    // Outside strings only ASCII is valid, and strings are checked as they are
    // read, so a byte-order mark or any other non-UTF-8 byte fails here too.
    return Parser(utf8).document();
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
