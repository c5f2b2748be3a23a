// Everything the recording back ends saw (log lines, sounds, haptics, service calls), in order, for tests
// and for the state dump.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

/// An event's fields, built key by key: nlohmann's nested initializer lists copy every value several
/// times over, which made recording one service call cost thousands of instructions.
/// fieldsOf("call", "play", "loop", true) == {{"call", "play"}, {"loop", true}}.
inline nlohmann::json fieldsOf() {
    return nlohmann::json::object();
}
template <class Value, class... Rest>
nlohmann::json fieldsOf(const char* key, Value&& value, Rest&&... rest) {
    nlohmann::json fields = fieldsOf(std::forward<Rest>(rest)...);
    fields.emplace(key, std::forward<Value>(value));
    return fields;
}

/// The recorder's bytes, in blocks that are never moved: a long run adds blocks instead of copying
/// everything written so far into a bigger one. One event's bytes always lie in one block.
class EventBytes {
  public:
    /// Where one event's bytes lie.
    struct Range {
        std::size_t block, begin, end;
    };

    /// Starts an event's bytes.
    void begin() { m_start = m_size; }
    /// The bytes put since begin().
    Range end() const { return {m_blocks.empty() ? 0 : m_blocks.size() - 1, m_start, m_size}; }
    void put(char c) {
        if (m_size == m_capacity) spill(1);
        m_data[m_size++] = c;
    }
    void put(const char* bytes, std::size_t n) {
        if (m_capacity - m_size < n) spill(n);
        if (n) std::memcpy(m_data + m_size, bytes, n);
        m_size += n;
    }
    void put(std::string_view s) { put(s.data(), s.size()); }
    /// The first byte of a range.
    const char* at(const Range& r) const { return m_blocks[r.block].get() + r.begin; }
    /// Forgets every range; the block in use is kept for what comes next.
    void clear();

  private:
    // Continues the event being written in a new block with room for `more` bytes.
    void spill(std::size_t more);

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_data = nullptr;  // the last block
    std::size_t m_size = 0, m_capacity = 0, m_start = 0;
};

/// Writes one event's fields as compact bytes (CBOR) into the recorder's buffer; they become a JSON
/// object only when someone reads the events. Recording a call this way allocates nothing once the
/// buffer has grown, where a JSON tree costs a map node and often a string per field.
class EventWriter {
  public:
    explicit EventWriter(EventBytes& out) : m_out(out) {}

    /// Adds `key` with `value` to the innermost open object.
    template <class Value>
    EventWriter& field(std::string_view key, const Value& value) {
        text(key);
        return this->value(value);
    }
    /// Adds `key` whose value follows (a value, or an array or object begun next).
    EventWriter& key(std::string_view key) { return text(key); }

    /// A value: bool, an integer, a floating-point number, a string, null, or a vector of those.
    template <class Value>
    EventWriter& value(const Value& v) {
        using T = std::remove_cvref_t<Value>;
        if constexpr (std::is_same_v<T, bool>) {
            m_out.put(v ? char(0xf5) : char(0xf4));
        } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
            m_out.put(char(0xf6));
        } else if constexpr (std::integral<T>) {
            integer(static_cast<std::int64_t>(v));
        } else if constexpr (std::floating_point<T>) {
            number(static_cast<double>(v));
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            text(std::string_view(v));
        } else {
            beginArray();
            for (const auto& item : v) value(item);
            end();
        }
        return *this;
    }
    /// Opens an array value; end() closes it.
    EventWriter& beginArray() { return mark(0x9f); }
    /// Opens an object value; end() closes it.
    EventWriter& beginObject() { return mark(0xbf); }
    /// Closes the innermost open array or object.
    EventWriter& end() { return mark(0xff); }

    /// A string value made of `prefix`, `name`, '#' and `id` ("class android.os.Build$VERSION#6").
    EventWriter& numberedName(std::string_view prefix, std::string_view name, std::uint32_t id);

  private:
    EventWriter& mark(unsigned char byte) {
        m_out.put(char(byte));
        return *this;
    }
    // A CBOR item head: the major type and a count or value (one byte below 24).
    void head(unsigned major, std::uint64_t n) {
        if (n < 24) {
            m_out.put(char((major << 5) | n));
        } else if (n <= 0xff) {
            const char bytes[] = {char((major << 5) | 24), char(n)};
            m_out.put(bytes, sizeof bytes);
        } else {
            longHead(major, n);
        }
    }
    void longHead(unsigned major, std::uint64_t n);
    void integer(std::int64_t v) {
        if (v >= 0)
            head(0, static_cast<std::uint64_t>(v));
        else
            head(1, static_cast<std::uint64_t>(-(v + 1)));
    }
    void number(double v);
    EventWriter& text(std::string_view s) {
        head(3, s.size());
        m_out.put(s);
        return *this;
    }

    EventBytes& m_out;
};

/// One recorded call or line.
struct RecordedEvent {
    int frame = 0;          ///< frame number (1-based) in which it happened; 0 before the first frame
    std::string kind;       ///< "log", "sound", "haptic", "java", "ads", "remote", "notification", ...
    nlohmann::json fields;  ///< the call's arguments (an object)
};

/// The event list of one run (each runtime owns one; see Runtime::recorder()).
class EventRecorder {
  public:
    /// Appends an event stamped with the current frame number.
    void record(std::string kind, nlohmann::json fields);
    /// Appends an event whose fields `fill(EventWriter&)` writes (the object around them is implied).
    template <class Fill>
    void recordWith(std::string_view kind, Fill&& fill) {
        m_bytes.begin();
        m_bytes.put(char(0xbf));
        EventWriter writer(m_bytes);
        fill(writer);
        m_bytes.put(char(0xff));
        m_unread.push_back({m_events.size(), m_bytes.end()});
        m_events.push_back({m_frame, std::string(kind), nullptr});
    }
    /// Every event since the last clear.
    const std::vector<RecordedEvent>& events() const;
    /// Number of events since the last clear (without turning written fields into JSON).
    std::size_t size() const { return m_events.size(); }
    /// Events with index >= `from` (for dumps that list what happened since the previous snapshot).
    std::vector<RecordedEvent> since(std::size_t from) const;
    /// Events of one kind.
    std::vector<RecordedEvent> ofKind(std::string_view kind) const;
    /// Forgets everything.
    void clear();
    /// Sets the frame number stamped on new events.
    void setFrame(int frame) { m_frame = frame; }

  private:
    // Fields still in their written form: the event's index and where its bytes lie.
    struct Unread {
        std::size_t event;
        EventBytes::Range bytes;
    };
    void readAll() const;

    mutable std::vector<RecordedEvent> m_events;
    mutable std::vector<Unread> m_unread;
    mutable EventBytes m_bytes;
    int m_frame = 0;
};

}  // namespace engine
