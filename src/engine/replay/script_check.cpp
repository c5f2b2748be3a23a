// The start-up check of a script's click and call events.
#include "engine/replay/script_check.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "engine/data/paths.h"
#include "platform/registry.h"
#include "platform/ui_rect.h"

namespace engine {

namespace {

// Whether an argument as the script wrote it reaches an operation of this kind (ints widen to floats).
bool argFits(platform::ArgKind kind, const Json& arg) {
    // The same int range as opArgOf uses, so the check and the player agree. 3 fits Int and Float,
    // 3.0 fits only Float, and 3000000000 fits only Float, because opArgOf turns it into one.
    const bool smallInt = arg.is_number_integer() && arg.get<std::int64_t>() >= INT32_MIN &&
                          arg.get<std::int64_t>() <= INT32_MAX;
    switch (kind) {
        case platform::ArgKind::None:
            return arg.is_null();
        case platform::ArgKind::Int:
            return smallInt;
        case platform::ArgKind::Float:
            return arg.is_number();
        case platform::ArgKind::Bool:
            return arg.is_boolean();
        case platform::ArgKind::String:
            return arg.is_string();
    }
    // Reached only for a value outside the listed kinds, which then counts as not fitting.
    return false;
}

// The operation is looked at only when problem is empty, since without a match target.op is null.
void checkCall(const ScriptEvent& e, const platform::SceneObject& object, const std::string& file,
               DataErrors& errors) {
    const CallTarget target = findCallTarget(object, e);
    if (!target.problem.empty())
        errors.add(file, e.pointer, target.problem);
    else if (!argFits(target.op->arg, e.arg))
        errors.add(file, e.pointer, wrongArgumentMessage(target, e));
}

}  // namespace

// Adds every problem it finds instead of stopping at the first, and changes nothing in the scene.
// Pointer, store and other events that name no object are skipped.
void checkScriptAgainstScene(const InputScript& script, const platform::Scene& scene, DataErrors& errors) {
    for (const ScriptEvent& e : script.events) {
        if (e.kind != ScriptEvent::Kind::Click && e.kind != ScriptEvent::Kind::Call &&
            e.kind != ScriptEvent::Kind::Enable)
            continue;
        const platform::SceneObject* object = findInScene(scene, e.path);
        if (!object) continue;  // made later, or never: the player tells when the event comes
        if (e.kind == ScriptEvent::Kind::Enable) {
            const bool found = e.component.empty() ||
                               std::any_of(object->components().begin(), object->components().end(),
                                           [&](const auto& c) { return c->typeName() == e.component; });
            if (!found)
                errors.add(script.file, e.pointer,
                           fmt::format("expected a {} on \"{}\" to switch, found none", e.component, e.path));
        } else if (e.kind == ScriptEvent::Kind::Click) {
            if (!object->getComponent<platform::RectTransform>())
                errors.add(script.file, e.pointer,
                           fmt::format("expected a UI rectangle on \"{}\" to click, found none", e.path));
        } else {
            // Only call events are left at this point, because the filter at the top of the loop
            // lets three kinds through.
            checkCall(e, *object, script.file, errors);
        }
    }
}

// Goes through all components and counts those that have the operation. With no match the pointers
// stay null and problem is set, so callers must test problem before using them.
CallTarget findCallTarget(const platform::SceneObject& object, const ScriptEvent& e) {
    const platform::Registry& registry = platform::Registry::instance();
    CallTarget target;
    int matches = 0;
    for (const auto& c : object.components()) {
        if (!e.component.empty() && c->typeName() != e.component) continue;
        // A component with no registered type gives null and is passed over, as it has no
        // operations to search.
        const platform::TypeDesc* t = registry.componentOf(*c);
        const platform::OpInfo* found = t ? platform::Registry::findOp(*t, e.op) : nullptr;
        if (!found) continue;
        // The first match is kept while the count goes on. Two matches are an error if the event
        // names no component; if it names a type the object has twice, the first of them is used.
        if (++matches == 1) {
            target.component = c.get();
            target.type = t;
            target.op = found;
        }
    }
    if (matches == 0)
        target.problem =
            fmt::format("expected an operation \"{}\" on {} of \"{}\", found none", e.op,
                        e.component.empty() ? std::string("a component") : "a " + e.component, e.path);
    else if (matches > 1 && e.component.empty())
        target.problem = fmt::format(
            "expected one component with operation \"{}\" on \"{}\", found {} (give \"component\")", e.op,
            e.path, matches);
    return target;
}

// Needs a target whose problem is empty, as it reads both op and type.
std::string wrongArgumentMessage(const CallTarget& target, const ScriptEvent& e) {
    // Indexed by the number of the ArgKind, so the texts must stand in the order of the enum's
    // values, and a new kind needs a text here as well as a case in argFits.
    static const char* kinds[] = {"no argument", "an int", "a float", "a bool", "a string"};
    return fmt::format("expected {} for {}.{}, found {}", kinds[int(target.op->arg)], target.type->name, e.op,
                       e.arg.is_null() ? std::string("nothing") : describeJson(e.arg));
}

}  // namespace engine
