// A small map keyed by an enum that keeps the order in which its entries were listed (design data).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/assert.h"

namespace platform {

/// Ordered map from an enum to a value, iterated in listed (insertion) order.
template <class Enum, class Value>
class DesignMap {
  public:
    /// One listed entry.
    using Entry = std::pair<Enum, Value>;
    /// Iterator over entries in listed order.
    using iterator = typename std::vector<Entry>::iterator;
    /// Read-only iterator over entries in listed order.
    using const_iterator = typename std::vector<Entry>::const_iterator;

    /// Empty map.
    DesignMap() = default;
    /// Map of the listed entries; a repeated key keeps its first value.
    DesignMap(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) insert(e.first, e.second);
    }

    /// Appends an entry; returns false and changes nothing when the key is already listed.
    bool insert(Enum key, Value value) {
        if (contains(key)) return false;
        m_entries.emplace_back(key, std::move(value));
        return true;
    }
    /// Replaces the value of a listed key in place, or appends a new entry.
    void set(Enum key, Value value) {
        if (Value* v = find(key))
            *v = std::move(value);
        else
            m_entries.emplace_back(key, std::move(value));
    }
    /// Removes a key; returns whether it was listed.
    bool erase(Enum key) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->first == key) {
                m_entries.erase(it);
                return true;
            }
        }
        return false;
    }
    /// Forgets every entry.
    void clear() { m_entries.clear(); }

    /// The value of a key, or null when it is not listed.
    Value* find(Enum key) {
        for (Entry& e : m_entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    /// The value of a key, or null when it is not listed.
    const Value* find(Enum key) const {
        for (const Entry& e : m_entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    /// The value of a listed key; asserts that it is listed.
    Value& at(Enum key) {
        Value* v = find(key);
        HF_ASSERT(v != nullptr);
        return *v;
    }
    /// The value of a listed key; asserts that it is listed.
    const Value& at(Enum key) const {
        const Value* v = find(key);
        HF_ASSERT(v != nullptr);
        return *v;
    }
    /// The value of a key, appending a default one when it is not listed.
    Value& operator[](Enum key) {
        if (Value* v = find(key)) return *v;
        return m_entries.emplace_back(key, Value{}).second;
    }
    /// True when the key is listed.
    bool contains(Enum key) const { return find(key) != nullptr; }
    /// Number of entries.
    std::size_t size() const { return m_entries.size(); }
    /// True without entries.
    bool empty() const { return m_entries.empty(); }
    /// Keys in listed order.
    std::vector<Enum> keys() const {
        std::vector<Enum> out;
        out.reserve(m_entries.size());
        for (const Entry& e : m_entries) out.push_back(e.first);
        return out;
    }

    /// First entry in listed order.
    iterator begin() { return m_entries.begin(); }
    /// Past the last entry.
    iterator end() { return m_entries.end(); }
    /// First entry in listed order.
    const_iterator begin() const { return m_entries.begin(); }
    /// Past the last entry.
    const_iterator end() const { return m_entries.end(); }
    /// The entries in listed order.
    const std::vector<Entry>& entries() const { return m_entries; }

    /// Same entries in the same order.
    bool operator==(const DesignMap& o) const { return m_entries == o.m_entries; }

  private:
    std::vector<Entry> m_entries;
};

}  // namespace platform
