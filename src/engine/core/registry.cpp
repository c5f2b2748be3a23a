// The process-wide list of registered component types and calls of bindable operations by name.
#include "platform/registry.h"

#include <algorithm>

namespace platform {

// Keeps pointers to type descriptions in two lists, one for components and one for records, and
// calls an operation found by its name. callOnObject gets each component's description by type
// name, findOp searches that description and its bases, and call converts the argument and then
// steps the component pointer along the same base chain to the part that declares the operation.
// The descriptions are not copied, so they must stay alive and in place for as long as the
// registry is used.
Registry& Registry::instance() {
    // Never destroyed: static registrations and late static destructors may still reach it.
    static Registry* registry = new Registry();
    return *registry;
}

void Registry::addComponent(TypeDesc& type) {
    // Registering the same description again changes nothing. A different one under a taken name
    // is left out and its name noted in m_duplicates, so lookups keep finding the first.
    for (TypeDesc* t : m_types) {
        if (t == &type) return;
        if (t->name == type.name) {
            m_duplicates.push_back(type.name);
            return;
        }
    }
    m_types.push_back(&type);
}

void Registry::addRecord(TypeDesc& type) {
    for (TypeDesc* t : m_records)
        if (t == &type) return;
    m_records.push_back(&type);
}

const TypeDesc* Registry::record(std::string_view name) const {
    for (const TypeDesc* t : m_records)
        if (t->name == name) return t;
    return nullptr;
}

const TypeDesc* Registry::component(std::string_view name) const {
    for (const TypeDesc* t : m_types)
        if (t->name == name) return t;
    return nullptr;
}

const TypeDesc* Registry::componentOf(const Component& component) const {
    return this->component(component.typeName());
}

std::vector<const TypeDesc*> Registry::components() const {
    std::vector<const TypeDesc*> out(m_types.begin(), m_types.end());
    // m_types is in registration order; sorting by name gives callers an order that does not
    // depend on it.
    std::sort(out.begin(), out.end(), [](const TypeDesc* a, const TypeDesc* b) { return a->name < b->name; });
    return out;
}

const OpInfo* Registry::findOp(const TypeDesc& type, std::string_view name) {
    // The search starts at the type itself, so an operation declared again in a derived type hides
    // the base's one of the same name.
    for (const TypeDesc* t = &type; t; t = t->base)
        for (const OpInfo& op : t->ops)
            if (op.name == name) return &op;
    return nullptr;
}

namespace {

// Converts a supplied argument to what the operation takes; ints widen to floats, nothing else converts.
bool convertArg(ArgKind kind, const OpArg& in, OpArg& out) {
    switch (kind) {
        case ArgKind::None:
            out = std::monostate{};
            // An operation without a parameter refuses a supplied argument instead of dropping it.
            return std::holds_alternative<std::monostate>(in);
        case ArgKind::Int:
            if (const int* v = std::get_if<int>(&in)) {
                out = *v;
                return true;
            }
            return false;
        case ArgKind::Float:
            if (const float* v = std::get_if<float>(&in)) {
                out = *v;
                return true;
            }
            if (const int* v = std::get_if<int>(&in)) {
                out = static_cast<float>(*v);
                return true;
            }
            return false;
        case ArgKind::Bool:
            if (const bool* v = std::get_if<bool>(&in)) {
                out = *v;
                return true;
            }
            return false;
        case ArgKind::String:
            if (const std::string* v = std::get_if<std::string>(&in)) {
                out = *v;
                return true;
            }
            return false;
    }
    return false;
}

// Pointer to the part of `component` that `owner` (the type declaring the operation) describes.
void* ownerPart(const TypeDesc& type, const OpInfo& op, Component& component) {
    void* p = type.fromComponent ? type.fromComponent(component) : nullptr;
    // Operations are matched by address, so op must be the very element findOp returned, not a
    // copy. p moves to the base part together with t, so it always fits the operations being
    // compared.
    for (const TypeDesc* t = &type; t && p; t = t->base) {
        for (const OpInfo& o : t->ops)
            if (&o == &op) return p;
        p = t->base && t->toBase ? t->toBase(p) : nullptr;
    }
    return nullptr;
}

}  // namespace

bool Registry::call(const OpInfo& op, const TypeDesc& type, Component& component, const OpArg& arg) {
    OpArg converted;
    if (!convertArg(op.arg, arg, converted)) return false;
    void* owner = ownerPart(type, op, component);
    if (!owner) return false;
    op.call(owner, converted);
    return true;
}

bool Registry::callOnObject(SceneObject& object, std::string_view name, const OpArg& arg) const {
    // Copy: the operation may add or remove components of this object.
    const auto components = object.components();
    for (const auto& c : components) {
        const TypeDesc* type = componentOf(*c);
        if (!type) continue;
        // The first component that has the operation decides: if the argument does not convert,
        // the result is false and later components are not tried.
        if (const OpInfo* op = findOp(*type, name)) return call(*op, *type, *c, arg);
    }
    return false;
}

}  // namespace platform
