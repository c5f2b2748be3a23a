/*
 * Stores events in order and delays the cost of building JSON until someone reads them. Fields
 * written through EventWriter land as CBOR in EventBytes, while the event itself waits with null
 * fields. The first events() call, also made by since() and ofKind(), decodes all waiting bytes
 * and then reuses the buffer. Fields given to record() are JSON already and skip that path.
 */
#include "engine/core/event_recorder.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace engine {

void EventBytes::spill(std::size_t more) {
    constexpr std::size_t BlockSize = 64 * 1024;
    const std::size_t partial = m_size - m_start;
    // Room for twice the current event keeps a growing one from being copied at every step. 40000
    // bytes written and 1000 more give 82000; small events get the 64 KiB minimum.
    const std::size_t capacity = std::max(BlockSize, 2 * (partial + more));
    auto block = std::make_unique_for_overwrite<char[]>(capacity);
    // Only the unfinished event moves. Finished ones stay in their old block, so their ranges
    // remain valid.
    if (partial) std::memcpy(block.get(), m_data + m_start, partial);
    m_data = block.get();
    m_blocks.push_back(std::move(block));
    m_capacity = capacity;
    m_size = partial;
    m_start = 0;
}

void EventBytes::clear() {
    // The last block is the one m_data and m_capacity describe, so it is the one to keep.
    if (m_blocks.size() > 1) m_blocks.erase(m_blocks.begin(), m_blocks.end() - 1);
    m_size = 0;
    m_start = 0;
}

// The low five bits say how many bytes follow, highest first. A text length of 300 (major 3)
// becomes 79 01 2c in hex.
void EventWriter::longHead(unsigned major, std::uint64_t n) {
    int bytes = 8;
    unsigned char extra = 27;
    if (n <= 0xff) {
        bytes = 1;
        extra = 24;
    } else if (n <= 0xffff) {
        bytes = 2;
        extra = 25;
    } else if (n <= 0xffffffff) {
        bytes = 4;
        extra = 26;
    }
    char out[9];
    out[0] = char((major << 5) | extra);
    for (int i = 0; i < bytes; ++i) out[1 + i] = char((n >> (8 * (bytes - 1 - i))) & 0xff);
    m_out.put(out, std::size_t(bytes) + 1);
}

void EventWriter::number(double v) {
    // A double as it is: the JSON read back holds the very same value.
    const auto bits = std::bit_cast<std::uint64_t>(v);
    char out[9];
    out[0] = char(0xfb);
    for (int i = 0; i < 8; ++i) out[1 + i] = char((bits >> (8 * (7 - i))) & 0xff);
    m_out.put(out, sizeof out);
}

EventWriter& EventWriter::numberedName(std::string_view prefix, std::string_view name, std::uint32_t id) {
    // Ten digits hold the largest 32-bit id, 4294967295, so the conversion cannot run out of room.
    char digits[10];
    const auto [last, ec] = std::to_chars(digits, digits + sizeof digits, id);
    const auto idLength = static_cast<std::size_t>(last - digits);
    // The length precedes the text, so the digits are made first. "class ", "A" and 6 give 6 + 1 +
    // 1 + 1 = 9 bytes.
    head(3, prefix.size() + name.size() + 1 + idLength);
    m_out.put(prefix);
    m_out.put(name);
    m_out.put('#');
    m_out.put(digits, idLength);
    return *this;
}

void EventRecorder::record(std::string kind, nlohmann::json fields) {
    // Keeps the rule that an event's fields are an object; any other value is replaced by an empty
    // one.
    if (!fields.is_object()) fields = nlohmann::json::object();
    m_events.push_back({m_frame, std::move(kind), std::move(fields)});
}

void EventRecorder::readAll() const {
    for (const Unread& u : m_unread) {
        const auto* first = reinterpret_cast<const std::uint8_t*>(m_bytes.at(u.bytes));
        m_events[u.event].fields = nlohmann::json::from_cbor(first, first + (u.bytes.end - u.bytes.begin));
    }
    m_unread.clear();
    // Only after every range has been decoded, since clearing lets new events overwrite the bytes.
    m_bytes.clear();
}

const std::vector<RecordedEvent>& EventRecorder::events() const {
    if (!m_unread.empty()) readAll();
    return m_events;
}

std::vector<RecordedEvent> EventRecorder::since(std::size_t from) const {
    const auto& all = events();
    // An index past the end gives an empty list, as after a clear() that made an earlier size too
    // large.
    if (from >= all.size()) return {};
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
}

std::vector<RecordedEvent> EventRecorder::ofKind(std::string_view kind) const {
    std::vector<RecordedEvent> out;
    for (const auto& e : events())
        if (e.kind == kind) out.push_back(e);
    return out;
}

// Events and unread ranges go together, since the ranges index both the events and the bytes. The
// frame number stays.
void EventRecorder::clear() {
    m_events.clear();
    m_unread.clear();
    m_bytes.clear();
}

}  // namespace engine
