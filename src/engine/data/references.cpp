// References by path, id or template, and signal bindings to operations by name.
#include <fmt/format.h>

#include "engine/data/builder.h"
#include "engine/data/numbers.h"
#include "engine/data/paths.h"

namespace engine {

using platform::FieldKind;
using platform::TypeDesc;

namespace {

// May be null, so findOp tests the result before looking for operations on it.
const TypeDesc* registeredType(const platform::Component& c) {
    return platform::Registry::instance().componentOf(c);
}

// Type names in component order, joined with ", ", for the "found ..." half of error messages.
std::string componentNames(const platform::SceneObject& o) {
    std::string out;
    for (const auto& c : o.components()) out += (out.empty() ? "" : ", ") + std::string(c->typeName());
    return out.empty() ? std::string("no components") : out;
}

}  // namespace

// Used only in error messages: the explicit target type wins, then the element's name, then plain
// "component".
std::string referenceTargetName(const TypeDesc& t) {
    if (!t.targetType.empty()) return t.targetType;
    return t.element ? t.element->name : std::string("component");
}

// Turns a reference into an object and, for an id, the component recorded with it. `componentType`
// is only handed back, never matched here: readReference and findOp compare it with the object's
// components. A failed lookup is reported here, so callers just return or move on to the next
// binding.
bool DataBuilder::resolveTarget(DataScope& scope, const Json& ref, const std::string& ptr,
                                platform::SceneObject*& object, platform::Component*& component,
                                std::string& componentType) {
    // Cleared first so that a failed call leaves nothing from an earlier one in the outputs.
    object = nullptr;
    component = nullptr;
    componentType.clear();
    std::string path, id, tmpl;
    bool hasPath = false, hasId = false, hasTemplate = false;
    if (ref.is_string()) {
        path = ref.get<std::string>();
        hasPath = true;
    } else if (ref.is_object()) {
        // Unknown keys stop the reference here, so a misspelled key is not silently ignored.
        if (!checkKeys(ref, {"path", "id", "template", "component"}, *scope.file, ptr, errors,
                       "reference key"))
            return false;
        // All four kinds are checked before any value is taken out, because get<std::string>()
        // throws on a value that is not a string.
        for (const char* k : {"path", "id", "template", "component"}) {
            if (ref.contains(k) && !ref[k].is_string()) {
                error(scope, pointerJoin(ptr, k), "expected a string, found " + describeJson(ref[k]));
                return false;
            }
        }
        // The assignments inside these conditions are intended: each flag records that the key was
        // present, since an empty string is a legal path.
        if ((hasPath = ref.contains("path"))) path = ref["path"].get<std::string>();
        if ((hasId = ref.contains("id"))) id = ref["id"].get<std::string>();
        if ((hasTemplate = ref.contains("template"))) tmpl = ref["template"].get<std::string>();
        if (ref.contains("component")) componentType = ref["component"].get<std::string>();
    }
    // A template with a path counts once, as the path is then read inside that template:
    // {"template", "path"} gives 1 + 0 + 0. The sum is 0 for {}, for {"component"} alone and for a
    // value that is neither string nor object. An id already names one target, so it cannot be
    // combined with a path or template.
    if (int(hasPath) + int(hasId) + int(hasTemplate && !hasPath) == 0 ||
        (hasId && (hasPath || hasTemplate))) {
        error(scope, ptr,
              "expected an object path, {\"path\": ...}, {\"id\": ...} or {\"template\": ..., \"path\": "
              "...}, found " +
                  describeJson(ref));
        return false;
    }
    if (hasId) {
        // Ids are looked up in the current scope only, so a template cannot reach an id defined
        // outside it.
        auto it = scope.ids.find(id);
        if (it == scope.ids.end()) {
            error(scope, ptr,
                  fmt::format("expected an id defined in this {}, found \"{}\" (no such id)",
                              scope.root ? "template" : "file", id));
            return false;
        }
        object = it->second.object;
        component = it->second.component;
        return true;
    }
    // Handled before the asset check below, so assets can still refer to templates. Without a
    // "path" key the path is "", which findBelow takes as the template's root.
    if (hasTemplate) {
        auto root = m_templateRoots.find(tmpl);
        if (root == m_templateRoots.end()) {
            error(scope, ptr, fmt::format("expected a template name, found \"{}\" (no such template)", tmpl));
            return false;
        }
        object = findBelow(*root->second, path);
        if (!object)
            error(scope, ptr,
                  fmt::format("expected an object at \"{}\" in template {}, found none", path, tmpl));
        return object != nullptr;
    }
    // Only a reference by plain path gets this far.
    if (scope.assetScope) {
        error(scope, ptr,
              fmt::format(
                  "expected a template reference (assets cannot point at scene objects), found path \"{}\"",
                  path));
        return false;
    }
    // Inside a template, paths start below its root; elsewhere they start at the scene roots.
    object = scope.root ? findBelow(*scope.root, path) : findInScene(scene, path);
    if (!object) {
        error(scope, ptr,
              fmt::format("expected an object at path \"{}\"{}, found none", path,
                          scope.root ? " in this template" : ""));
        return false;
    }
    return true;
}

// Fills the reference field at `a`. Null clears it, a template field takes a template's root, and
// the other kinds go through resolveTarget, after which the field's own setters decide whether the
// object or component fits. False means the problem has been reported.
bool DataBuilder::readReference(DataScope& scope, const TypeDesc& t, void* a, const Json& v,
                                const std::string& ptr) {
    if (v.is_null()) {
        t.setRefObject(a, nullptr);
        // The name is stored beside the pointer for types that keep one, so both must be cleared
        // together.
        if (t.templateName) t.templateName(a)->clear();
        return true;
    }
    if (t.kind == FieldKind::TemplateRef) {
        std::string name;
        // Accepts "Name" or {"template": "Name"} with no other key: a "path" beside it is refused,
        // because this kind of field holds a whole template.
        if (v.is_string())
            name = v.get<std::string>();
        else if (v.is_object() && v.size() == 1 && v.contains("template") && v["template"].is_string())
            name = v["template"].get<std::string>();
        else {
            error(scope, ptr, "expected a template name or null, found " + describeJson(v));
            return false;
        }
        auto root = m_templateRoots.find(name);
        if (root == m_templateRoots.end()) {
            error(scope, ptr, fmt::format("expected a template name, found \"{}\" (no such template)", name));
            return false;
        }
        t.setRefObject(a, root->second);
        if (t.templateName) *t.templateName(a) = name;
        return true;
    }
    platform::SceneObject* object = nullptr;
    platform::Component* component = nullptr;
    std::string componentType;
    // Checked before resolveTarget so that the message can say what this particular field expects.
    if (!v.is_string() && !v.is_object()) {
        error(scope, ptr, fmt::format("expected {}, found {}", expectedValueOf(t), describeJson(v)));
        return false;
    }
    if (!resolveTarget(scope, v, ptr, object, component, componentType)) return false;
    // An object field ignores any component that came with an id and takes the object, but a
    // component type written out in the reference is an error.
    if (t.kind == FieldKind::ObjectRef) {
        if (!componentType.empty()) {
            error(scope, pointerJoin(ptr, "component"),
                  "expected an object reference (this field holds an object), found a component type");
            return false;
        }
        t.setRefObject(a, object);
        return true;
    }
    // A component found through an id is used as it is; otherwise the name must equal the type
    // name exactly, and the first such component wins.
    if (!component && !componentType.empty()) {
        for (const auto& c : object->components())
            if (c->typeName() == componentType) {
                component = c.get();
                break;
            }
        if (!component) {
            error(scope, ptr,
                  fmt::format("expected a {} on \"{}\", found {}", componentType, objectPath(*object),
                              componentNames(*object)));
            return false;
        }
    }
    if (component) {
        // The setter refuses a component that does not suit the field's target type.
        if (!t.setRefComponent(a, component)) {
            error(scope, ptr,
                  fmt::format("expected a {}, found a {}", referenceTargetName(t), component->typeName()));
            return false;
        }
        return true;
    }
    // No component was named, so the field's type has to find a fitting one on the object; a
    // refusal is reported with the components the object does have.
    if (!t.setRefObject(a, object)) {
        error(scope, ptr,
              fmt::format("expected a {} on \"{}\", found {}", referenceTargetName(t), objectPath(*object),
                          componentNames(*object)));
        return false;
    }
    return true;
}

// Reads the argument the operation declares. A missing "arg" and a null one are treated alike.
// Each case returns when the value fits and breaks otherwise, so every mismatch ends in the one
// error at the bottom.
bool DataBuilder::readOpArg(DataScope& scope, const platform::OpInfo& op, const Json* v,
                            const std::string& ptr, platform::OpArg& out) {
    const bool absent = !v || v->is_null();
    switch (op.arg) {
        case platform::ArgKind::None:
            // `out` stays as the caller made it; an argument given to an operation that takes none
            // is an error.
            if (absent) return true;
            break;
        case platform::ArgKind::Int:
            // The value must be written as an integer: 3.0 is a floating-point number to the JSON
            // library and is refused, as is 2147483648, one past the largest int.
            if (!absent && v->is_number_integer() && v->get<std::int64_t>() >= INT32_MIN &&
                v->get<std::int64_t>() <= INT32_MAX) {
                out = v->get<int>();
                return true;
            }
            break;
        case platform::ArgKind::Float:
            // An integer such as 3 is accepted here too, while a number that a float cannot hold
            // is refused.
            if (float f = 0; !absent && readFloat(*v, f)) {
                out = f;
                return true;
            }
            break;
        case platform::ArgKind::Bool:
            if (!absent && v->is_boolean()) {
                out = v->get<bool>();
                return true;
            }
            break;
        case platform::ArgKind::String:
            if (!absent && v->is_string()) {
                out = v->get<std::string>();
                return true;
            }
            break;
    }
    // Indexed by the value of op.arg, so the entries must keep the order of ArgKind, and a new
    // kind needs a text here as well as a case above.
    static const char* kinds[] = {"no argument", "an int argument", "a float argument", "a bool argument",
                                  "a string argument"};
    error(scope, ptr,
          fmt::format("expected {} for {}, found {}", kinds[int(op.arg)], op.name,
                      absent ? std::string("nothing") : describeJson(*v)));
    return false;
}

namespace {

// The operation a binding names, on the component it gives or else on the object's components (of
// `componentType` when named): the first match, and how many there were.
struct OpFound {
    // The three pointers describe the first match and stay null when `matches` is 0.
    const platform::OpInfo* op = nullptr;
    const TypeDesc* type = nullptr;
    platform::Component* component = nullptr;
    int matches = 0;
};

// A given component is the only candidate, and `object` and `componentType` are then not
// consulted. Otherwise an empty `componentType` lets in every component of the object.
OpFound findOp(platform::Component* component, platform::SceneObject& object,
               const std::string& componentType, const std::string& opName) {
    std::vector<platform::Component*> candidates;
    if (component)
        candidates.push_back(component);
    else
        for (const auto& c : object.components())
            if (componentType.empty() || c->typeName() == componentType) candidates.push_back(c.get());
    OpFound out;
    for (platform::Component* c : candidates) {
        const TypeDesc* ct = registeredType(*c);
        const platform::OpInfo* found = ct ? platform::Registry::findOp(*ct, opName) : nullptr;
        if (!found) continue;
        // Counting goes on after the first match so that the caller can tell an ambiguous binding
        // from a clear one.
        if (++out.matches == 1) {
            out.op = found;
            out.type = ct;
            out.component = c;
        }
    }
    return out;
}

}  // namespace

// Each binding is read on its own: a bad one is reported and skipped and the rest are still read,
// so one run shows the problems of the whole array. Good bindings are added to the signal even
// when the result is false.
bool DataBuilder::readSignal(DataScope& scope, platform::Signal& signal, const Json& v,
                             const std::string& ptr) {
    if (!v.is_array()) {
        error(scope, ptr, "expected an array of bindings {\"target\", \"op\"}, found " + describeJson(v));
        return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const Json& b = v[i];
        const std::string at = pointerJoin(ptr, i);
        if (!b.is_object() || !b.contains("target") || !b.contains("op") || !b["op"].is_string()) {
            error(scope, at, "expected a binding {\"target\": PATH, \"op\": NAME}, found " + describeJson(b));
            ok = false;
            continue;
        }
        if (!checkKeys(b, {"target", "component", "op", "arg"}, *scope.file, at, errors, "binding key")) {
            ok = false;
            continue;
        }
        platform::SceneObject* object = nullptr;
        platform::Component* component = nullptr;
        std::string componentType;
        if (!resolveTarget(scope, b["target"], pointerJoin(at, "target"), object, component, componentType)) {
            ok = false;
            continue;
        }
        // A "component" on the binding replaces one named inside "target": with "A" in the target
        // and "B" here, "B" is searched.
        if (b.contains("component")) {
            if (!b["component"].is_string()) {
                error(scope, pointerJoin(at, "component"),
                      "expected a component type, found " + describeJson(b["component"]));
                ok = false;
                continue;
            }
            componentType = b["component"].get<std::string>();
        }
        const std::string opName = b["op"].get<std::string>();
        const OpFound found = findOp(component, *object, componentType, opName);
        const platform::OpInfo* op = found.op;
        const TypeDesc* type = found.type;
        component = found.component;
        const int matches = found.matches;
        // Also reached when the object has no component of the named type, not just when the
        // operation is unknown.
        if (matches == 0) {
            error(scope, pointerJoin(at, "op"),
                  fmt::format("expected an operation of {} on \"{}\", found \"{}\" (no such operation)",
                              componentType.empty() ? componentNames(*object) : componentType,
                              objectPath(*object), opName));
            ok = false;
            continue;
        }
        // Two components that both offer the operation give 2 here. Neither is picked, since the
        // choice would then hang on component order.
        if (matches > 1) {
            error(scope, pointerJoin(at, "op"),
                  fmt::format(
                      "expected one component with operation \"{}\" on \"{}\", found {} (name the component)",
                      opName, objectPath(*object), matches));
            ok = false;
            continue;
        }
        // Read only now because the operation found decides which kind of argument is valid.
        platform::OpArg arg;
        if (!readOpArg(scope, *op, b.contains("arg") ? &b["arg"] : nullptr, pointerJoin(at, "arg"), arg)) {
            ok = false;
            continue;
        }
        // The argument is copied into the binding, but `type` and `op` are captured as pointers,
        // so those descriptions must outlive the signal. The component is passed in at call time
        // rather than captured.
        signal.addBinding(component, [type, op, arg](platform::Component& c) {
            platform::Registry::call(*op, *type, c, arg);
        });
    }
    return ok;
}

}  // namespace engine
