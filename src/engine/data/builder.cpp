// The loader's object passes: templates first (as inert template trees), then the scene. Each file or
// expanded template is built in two passes: objects and components, then field values, so that
// references can point at anything the file defines, before or after.
#include "engine/data/builder.h"
#include "engine/data/numbers.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/motion/animation_system.h"
#include "engine/physics/world.h"
#include "engine/scene/scene_internal.h"
#include "platform/animation.h"
#include "platform/audio.h"

namespace engine {

namespace {

// Builds scene objects, templates and assets from parsed data and hands them back as LoadedData.
// build() sets the order: media assets, templates, the scene, the remaining assets, the checks,
// and last the settings of the scene's systems. buildObject calls itself for children and goes
// through expandTemplate for templates, creating components but only queuing their fields in the
// current DataScope. fillPending reads those fields once the whole scope is built, and each
// expanded template has a scope of its own. Scene roots stay inactive until LoadedData::activate
// is called.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

bool readVec3(const Json& v, platform::Vector3& out) {
    // One number stands for all three axes: 2 gives (2, 2, 2).
    if (v.is_number()) {
        float s = 0;
        if (!readFloat(v, s)) return false;
        out = {s, s, s};
        return true;
    }
    if (!v.is_array() || v.size() != 3) return false;
    for (const auto& c : v)
        if (!c.is_number()) return false;
    // If a later number does not fit a float, the earlier ones have already been written, so out
    // may be used only when the result is true.
    return readFloat(v[0], out.x) && readFloat(v[1], out.y) && readFloat(v[2], out.z);
}

}  // namespace

void AssetLibrary::add(const std::type_info& type, std::string name, std::shared_ptr<const void> asset) {
    // The index is taken before the push, so it is the place the new item will have. Indexes are
    // kept rather than pointers because m_items moves its items when it grows. A name leads to a
    // list, since assets of different types may share it.
    m_byName[name].push_back(m_items.size());
    // try_emplace keeps the first entry, so an asset added under two names is reported by nameOf
    // under the first.
    m_byAsset.try_emplace(asset.get(), m_items.size());
    m_items.push_back({&type, std::move(name), std::move(asset)});
}

std::shared_ptr<const void> AssetLibrary::find(const std::type_info& type, std::string_view name) const {
    const auto named = m_byName.find(name);
    if (named == m_byName.end()) return nullptr;
    // Among assets with the same type and name the one added first wins. The type_info objects are
    // compared by value, as one type need not have a single type_info address.
    for (const std::size_t i : named->second)
        if (*m_items[i].type == type) return m_items[i].asset;
    return nullptr;
}

std::string AssetLibrary::nameOf(const void* asset) const {
    const auto it = m_byAsset.find(asset);
    return it == m_byAsset.end() ? std::string() : m_items[it->second].name;
}

int AssetLibrary::count(const std::type_info& type) const {
    return int(std::count_if(m_items.begin(), m_items.end(), [&](const Item& i) { return *i.type == type; }));
}

std::vector<std::pair<std::string, std::shared_ptr<const void>>> AssetLibrary::all(
    const std::type_info& type) const {
    std::vector<std::pair<std::string, std::shared_ptr<const void>>> out;
    for (const Item& i : m_items)
        if (*i.type == type) out.emplace_back(i.name, i.asset);
    return out;
}

void LoadedData::activate() {
    // The list is moved out first because setActive may run component code, which must not disturb
    // the loop. clear() gives the moved-from vector a known empty state, so a second call does
    // nothing.
    auto pending = std::move(roots);
    roots.clear();
    // Activating one root may destroy another that is still waiting; its reference then gives null
    // and it is skipped.
    for (auto& [ref, active] : pending)
        if (platform::SceneObject* o = ref.get()) o->setActive(active);
}

DataBuilder::DataBuilder(LoadedData& d, platform::Scene& s, DataErrors& e) : data(d), scene(s), errors(e) {}

void DataBuilder::error(const DataScope& scope, const std::string& pointer, std::string message) {
    errors.add(scope.file ? scope.file->display : std::string("?"), pointer, std::move(message));
}

void DataBuilder::buildTemplates() {
    // Every template gets its root before the first is filled, so the roots of later templates
    // already exist while earlier ones are read.
    for (const DataEntry& e : data.set.templates) m_templateRoots[e.name] = scene.createTemplate(e.name);
    for (const DataEntry& e : data.set.templates) {
        DataScope scope;
        scope.file = e.file;
        scope.root = m_templateRoots[e.name];
        // The template's own name opens the list, so using it anywhere inside itself is caught by
        // expandTemplate.
        m_expanding = {e.name};
        // The parent is null here, which a template tree allows only because the root made above
        // is passed in to be filled.
        buildObject(scope, *e.value, e.pointer, nullptr, true, scope.root);
        fillPending(scope);
        m_expanding.clear();
        ++(e.level ? data.counts.levels : data.counts.templates);
    }
}

void DataBuilder::buildScene() {
    const DataFile* f = data.set.sceneFile;
    if (!f || !f->ok || !f->doc.is_object() || !f->doc.contains("objects")) return;
    const Json& objects = f->doc["objects"];
    DataScope scope;
    scope.file = f;
    if (!objects.is_array()) {
        error(scope, "/objects", "expected an array of objects, found " + describeJson(objects));
        return;
    }
    // All scene objects share one scope, so their ids must be unique across the scene and a field
    // can refer to an object under another root. That is why the fields wait until the last root
    // is built.
    for (std::size_t i = 0; i < objects.size(); ++i)
        buildObject(scope, objects[i], pointerJoin("/objects", i), nullptr, false, nullptr);
    fillPending(scope);
}

// Builds one object with its components and children, and returns null only when the value is not
// an object or the nesting is too deep. With templateTree set, either presetRoot or parent must be
// given, because a template child is created under *parent.
platform::SceneObject* DataBuilder::buildObject(DataScope& scope, const Json& v, const std::string& pointer,
                                                platform::SceneObject* parent, bool templateTree,
                                                platform::SceneObject* presetRoot) {
    if (!v.is_object()) {
        error(scope, pointer, "expected an object, found " + describeJson(v));
        return nullptr;
    }
    // Children and expanded templates together: each level is a call, so the depth stays bounded.
    if (m_objectDepth >= MaxObjectDepth) {
        error(scope, pointer,
              fmt::format(
                  "expected objects nested at most {} deep (children and templates together), found deeper",
                  MaxObjectDepth));
        return nullptr;
    }
    // The destructor lowers the count on every way out of the function, exceptions included, so
    // siblings start from the same depth.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(++d) {}
        ~DepthGuard() { --depth; }
    } guard(m_objectDepth);
    const ObjectKeys keys = objectKeys(scope, v, pointer);
    std::string name;
    const Json* nameIt = keys.name;
    const Json* templateIt = keys.templateName;
    // A name is required unless a template supplies one. If it is left out beside "template", name
    // stays empty and the template's own name is kept; a name that is written but unusable is
    // reported and becomes "?".
    if (nameIt && nameIt->is_string() && !nameIt->get_ref<const std::string&>().empty()) {
        name = nameIt->get<std::string>();
    } else if (nameIt || !templateIt) {
        error(scope, pointerJoin(pointer, "name"),
              "expected the object's name, found " +
                  (!nameIt ? std::string("nothing") : describeJson(*nameIt)));
        name = "?";
    }

    platform::SceneObject* object = nullptr;
    if (templateIt) {
        if (templateIt->is_string())
            object = expandTemplate(scope, templateIt->get<std::string>(), pointerJoin(pointer, "template"),
                                    parent, templateTree, presetRoot);
        else
            error(scope, pointerJoin(pointer, "template"),
                  "expected a template name, found " + describeJson(*templateIt));
        if (object && !name.empty()) object->setName(name);
        if (!object && name.empty()) name = templateIt->is_string() ? templateIt->get<std::string>() : "?";
    }
    // When the template could not be expanded, a plain object takes its place, so the components
    // and children listed here are still built and checked, and ids on it can still be referred
    // to.
    if (!object) {
        if (templateTree)
            object = presetRoot ? presetRoot : scene.createTemplateChild(name, *parent);
        else
            object = scene.createObject(name, parent);
        if (!templateTree && !parent) {
            // Roots wait inactive until everything is built, so created hooks see every field set.
            object->setActive(false);
            // The flag is the state activate() will give the root; setObjectProperties changes it
            // when "active" is written. Roots made inside a template expansion pass through here
            // as well.
            data.roots.emplace_back(object, true);
        }
        if (presetRoot) presetRoot->setName(name);
    }
    ++data.counts.objects;
    // This runs after the template was expanded, so properties written on the instance replace
    // those from the template.
    setObjectProperties(scope, *object, keys, pointer);
    // The id goes into the scope of the file that places the object; ids inside an expanded
    // template stay in that template's scope.
    registerId(scope, keys.id, pointer, object, nullptr);
    if (const Json* c = keys.components)
        addComponents(scope, *object, *c, pointerJoin(pointer, "components"), templateIt != nullptr);
    if (const Json* children = keys.children) {
        const std::string at = pointerJoin(pointer, "children");
        if (!children->is_array()) {
            error(scope, at, "expected an array of objects, found " + describeJson(*children));
        } else {
            // On a template instance these children come in addition to the ones the template
            // already has.
            for (std::size_t i = 0; i < children->size(); ++i)
                buildObject(scope, (*children)[i], pointerJoin(at, i), object, templateTree, nullptr);
        }
    }
    return object;
}

platform::SceneObject* DataBuilder::expandTemplate(DataScope& outer, const std::string& name,
                                                   const std::string& pointer, platform::SceneObject* parent,
                                                   bool templateTree, platform::SceneObject* presetRoot) {
    const DataEntry* entry = data.set.findTemplate(name);
    if (!entry) {
        error(outer, pointer, fmt::format("expected a template name, found \"{}\" (no such template)", name));
        return nullptr;
    }
    // The list holds the templates now being expanded, outermost first. If A includes B and B
    // includes A, it is [A, B] when A comes up again, and the message ends in "A -> B -> A". The
    // chain starts at the repeated name, leaving out templates that only led to the loop.
    if (std::find(m_expanding.begin(), m_expanding.end(), name) != m_expanding.end()) {
        std::string chain;
        auto from = std::find(m_expanding.begin(), m_expanding.end(), name);
        for (auto it = from; it != m_expanding.end(); ++it) chain += *it + " -> ";
        error(outer, pointer,
              fmt::format("expected a template that does not include itself, found \"{}\" ({}{})", name,
                          chain, name));
        return nullptr;
    }
    m_expanding.push_back(name);
    // A fresh scope for each expansion lets a template be used many times without its ids
    // clashing, and makes errors inside it name the template's file.
    DataScope inner;
    inner.file = entry->file;
    platform::SceneObject* object =
        buildObject(inner, *entry->value, entry->pointer, parent, templateTree, presetRoot);
    inner.root = object;
    // The template's fields are read before returning, while the fields written on the instance
    // wait in the outer scope. They are therefore read later and win over the template's values.
    fillPending(inner);
    m_expanding.pop_back();
    return object;
}

DataBuilder::ObjectKeys DataBuilder::objectKeys(DataScope& scope, const Json& v, const std::string& pointer) {
    // One pass over the keys: each is found once, and the unknown ones are reported in the order written.
    ObjectKeys keys;
    // The table maps each key to the ObjectKeys member that will point at its value. The pointers
    // lead into the parsed document, which must not change while they are in use.
    const std::pair<std::string_view, const Json * ObjectKeys::*> known[] = {
        {"name", &ObjectKeys::name},
        {"id", &ObjectKeys::id},
        {"template", &ObjectKeys::templateName},
        {"tag", &ObjectKeys::tag},
        {"layer", &ObjectKeys::layer},
        {"active", &ObjectKeys::active},
        {"position", &ObjectKeys::position},
        {"rotation", &ObjectKeys::rotation},
        {"scale", &ObjectKeys::scale},
        {"components", &ObjectKeys::components},
        {"children", &ObjectKeys::children},
    };
    bool unknown = false;
    // Plain names, not structured bindings: the lambda below captures them.
    for (const auto& member : v.get_ref<const Json::object_t&>()) {
        const std::string& key = member.first;
        const auto slot =
            std::find_if(std::begin(known), std::end(known), [&](const auto& k) { return key == k.first; });
        if (slot == std::end(known))
            unknown = true;
        else
            keys.*(slot->second) = &member.second;
    }
    // The slower check runs only when something unknown was seen. Its list must match the table
    // above: a key missing from it would be reported as unknown whenever another key is.
    if (unknown)
        checkKeys(v,
                  {"name", "id", "template", "tag", "layer", "active", "position", "rotation", "scale",
                   "components", "children"},
                  *scope.file, pointer, errors, "object key");
    return keys;
}

void DataBuilder::setObjectProperties(DataScope& scope, platform::SceneObject& object, const ObjectKeys& keys,
                                      const std::string& pointer) {
    if (const Json* it = keys.tag) {
        // With no tags declared in the project any tag is accepted, and "Untagged" is accepted in
        // any case.
        const auto& tags = data.set.project.tags;
        if (!it->is_string()) {
            error(scope, pointerJoin(pointer, "tag"), "expected a tag name, found " + describeJson(*it));
        } else if (const std::string tag = it->get<std::string>();
                   !tags.empty() && tag != "Untagged" &&
                   std::find(tags.begin(), tags.end(), tag) == tags.end()) {
            error(scope, pointerJoin(pointer, "tag"),
                  fmt::format("expected a tag declared in project.json, found \"{}\"", tag));
        } else {
            object.setTag(tag);
        }
    }
    if (const Json* it = keys.layer) {
        // -1 marks a layer that could not be read. A value such as true or 2.5 is neither an
        // integer nor a string, so it leaves -1 in place and is reported by the range check.
        int layer = -1;
        if (it->is_number_integer())
            layer = it->get<int>();
        else if (it->is_string())
            layer = data.set.project.layerOf(it->get<std::string>());
        if (layer < 0 || layer > 31)
            error(
                scope, pointerJoin(pointer, "layer"),
                "expected a layer number 0-31 or a layer name from project.json, found " + describeJson(*it));
        else
            object.setLayer(layer);
    }
    if (const Json* it = keys.active) {
        if (!it->is_boolean()) {
            error(scope, pointerJoin(pointer, "active"), "expected a bool, found " + describeJson(*it));
        } else {
            const bool active = it->get<bool>();
            // A scene root is not switched here, as that would activate it before its fields are
            // read; only the state that activate() will set is changed. For a root made from a
            // template, the instance's "active" is stored after the template's and so wins.
            auto root = std::find_if(data.roots.begin(), data.roots.end(),
                                     [&](const auto& r) { return r.first.get() == &object; });
            if (root != data.roots.end())
                root->second = active;
            else
                object.setActive(active);
        }
    }
    platform::Vector3 vec;
    const std::pair<const char*, const Json*> vectors[] = {
        {"position", keys.position}, {"rotation", keys.rotation}, {"scale", keys.scale}};
    // All three vectors are checked before one is applied, so a number too large for a float in
    // any of them leaves the whole transform as it was.
    for (const auto& [key, it] : vectors) {
        if (it) {
            // Where the number stands is only spelled out when one does not fit.
            if (const auto unfit = unfitFloatIn(*it, "")) {
                error(scope, pointerJoin(pointer, key) + unfit->pointer, unfitFloatMessage(*unfit->number));
                return;
            }
        }
    }
    if (const Json* it = keys.position) {
        // readVec3 also takes a single number, which makes sense only for scale, so position and
        // rotation ask for an array first.
        if (it->is_array() && readVec3(*it, vec))
            object.transform().setLocalPosition(vec);
        else
            error(scope, pointerJoin(pointer, "position"), "expected [x, y, z], found " + describeJson(*it));
    }
    if (const Json* it = keys.rotation) {
        if (it->is_array() && readVec3(*it, vec))
            object.transform().setLocalEulerAngles(vec);
        else
            error(scope, pointerJoin(pointer, "rotation"),
                  "expected Euler angles [x, y, z] in degrees, found " + describeJson(*it));
    }
    if (const Json* it = keys.scale) {
        if (readVec3(*it, vec))
            object.transform().setLocalScale(vec);
        else
            error(scope, pointerJoin(pointer, "scale"),
                  "expected [x, y, z] or one number, found " + describeJson(*it));
    }
}

void DataBuilder::registerId(DataScope& scope, const Json* it, const std::string& pointer,
                             platform::SceneObject* object, platform::Component* component) {
    if (!it) return;
    const std::string at = pointerJoin(pointer, "id");
    if (!it->is_string() || it->get<std::string>().empty()) {
        error(scope, at, "expected an id string, found " + describeJson(*it));
        return;
    }
    const std::string id = it->get<std::string>();
    // The first holder keeps the id, and the error names the place where it stands. The later
    // object or component is still built, but cannot be reached by that id.
    if (auto dup = scope.ids.find(id); dup != scope.ids.end()) {
        error(scope, at,
              fmt::format("expected a unique id, found \"{}\" already used at {}", id, dup->second.pointer));
        return;
    }
    scope.ids[id] = {object, component, at};
}

void DataBuilder::addComponents(DataScope& scope, platform::SceneObject& object, const Json& list,
                                const std::string& pointer, bool overrideExisting) {
    if (!list.is_array()) {
        error(scope, pointer, "expected an array of components, found " + describeJson(list));
        return;
    }
    // Keeps an existing component from being matched twice. If the template has one Light and the
    // instance lists two, the first entry changes the existing one and the second adds another.
    std::vector<platform::Component*> overridden;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        std::string at = pointerJoin(pointer, i);
        if (!c.is_object()) {
            error(scope, at, "expected a component object, found " + describeJson(c));
            continue;
        }
        checkKeys(c, {"type", "id", "enabled", "fields"}, *scope.file, at, errors, "component key");
        auto typeIt = c.find("type");
        if (typeIt == c.end() || !typeIt->is_string()) {
            error(scope, pointerJoin(at, "type"),
                  "expected the component type, found " +
                      (typeIt == c.end() ? std::string("nothing") : describeJson(*typeIt)));
            continue;
        }
        const std::string typeName = typeIt->get<std::string>();
        const platform::TypeDesc* type = platform::Registry::instance().component(typeName);
        // A bad entry is skipped with an error and the rest of the list is still handled.
        if (!type) {
            error(scope, pointerJoin(at, "type"),
                  fmt::format("expected a registered component type, found \"{}\"", typeName));
            continue;
        }
        platform::Component* component = nullptr;
        if (overrideExisting) {
            // On a template instance, a listed type that the instance already has changes that component.
            for (const auto& existing : object.components()) {
                if (existing->typeName() == typeName &&
                    std::find(overridden.begin(), overridden.end(), existing.get()) == overridden.end()) {
                    component = existing.get();
                    overridden.push_back(component);
                    break;
                }
            }
        }
        if (!component) {
            // A type that cannot be created has no addTo. The test comes after the search above,
            // since changing an existing component does not need it.
            if (!type->addTo) {
                error(scope, pointerJoin(at, "type"),
                      fmt::format("expected a component type that can be created, found abstract \"{}\"",
                                  typeName));
                continue;
            }
            component = type->addTo(object);
            ++data.counts.components;
        }
        if (auto en = c.find("enabled"); en != c.end()) {
            if (en->is_boolean())
                component->setEnabled(en->get<bool>());
            else
                error(scope, pointerJoin(at, "enabled"), "expected a bool, found " + describeJson(*en));
        }
        const auto id = c.find("id");
        // The id is registered before fields are read, so fields anywhere in the scope can refer
        // to this component, including those of components listed earlier.
        registerId(scope, id == c.end() ? nullptr : &*id, at, &object, component);
        auto fields = c.find("fields");
        if (fields != c.end() && !fields->is_object()) {
            error(scope, pointerJoin(at, "fields"),
                  "expected an object of field values, found " + describeJson(*fields));
            continue;
        }
        pointerAppend(at, "fields");
        // A component without "fields" is queued too, with null, so that fillPending still visits
        // it. The type and the JSON are kept as pointers, so both must stay in place until then.
        // at is moved from here, its last use.
        scope.pending.push_back({component, type, fields == c.end() ? nullptr : &*fields, std::move(at)});
    }
}

void DataBuilder::fillPending(DataScope& scope) {
    // Reads in the order queued. readFields must not queue more into this scope, since a growing
    // vector would break the loop.
    for (const DataScope::Pending& p : scope.pending) {
        // The description works on its own part of the object, so the component pointer is first
        // turned into a pointer to that part.
        void* owner = p.type->fromComponent(*p.component);
        if (!owner) continue;
        readFields(scope, *p.type, owner, p.fields ? *p.fields : emptyObject(), p.pointer);
        // Remembers where each animator was written, so that checkAnimationEvents can name the
        // file and place once everything is built.
        if (auto* animator = dynamic_cast<platform::Animator*>(p.component))
            m_animators.push_back({animator, scope.file->display, p.pointer});
    }
    scope.pending.clear();
}

void applyProjectSettings(const ProjectSettings& project, platform::Scene& scene) {
    PhysicsWorld& world = PhysicsWorld::of(scene);
    world.setGravity(project.gravity);
    // Every pair is reset before the exceptions are applied, so exceptions from settings applied
    // earlier do not linger. b starts at a, which visits each unordered pair once, a layer with
    // itself included: 32 * 33 / 2 = 528 pairs.
    for (int a = 0; a < 32; ++a)
        for (int b = a; b < 32; ++b) {
            world.setLayersCollide(a, b, true);
            world.setLayersMeetOnlyDynamic(a, b, false);
        }
    for (const auto& [a, b] : project.ignoredPairs) world.setLayersCollide(a, b, false);
    for (const auto& [a, b] : project.dynamicOnlyPairs) world.setLayersMeetOnlyDynamic(a, b, true);
}

namespace {

std::unique_ptr<LoadedData> build(std::unique_ptr<LoadedData> out, platform::Scene& scene, DataErrors& errors,
                                  LoadOptions options) {
    // Without the project settings every layer and tag name would read as unknown: one error is enough.
    if (!out->set.projectFile || !out->set.projectFile->ok) return out;
    DataBuilder builder(*out, scene, errors);
    // Media assets come first because fields in templates and the scene look up sounds, materials
    // and controllers by name and do not build them.
    builder.buildMediaAssets();
    builder.buildTemplates();
    if (options.buildScene) builder.buildScene();
    // Typed assets nobody refers to are still checked.
    for (const DataEntry& e : out->set.assets) builder.checkAsset(e);
    // Must follow both object passes, since they are what fills the list of animators.
    builder.checkAnimationEvents();
    builder.checkTemplateRoots();

    DataCounts& c = out->counts;
    // Clips, controllers and assets are counted as entries in the data, broken ones included,
    // while sounds are counted from the library and so only if they could be made.
    c.files = int(out->set.files.size());
    c.clips = int(out->set.clips.size());
    c.controllers = int(out->set.controllers.size());
    c.sounds = out->assets.count(typeid(platform::AudioClip));
    c.assets = int(out->set.assets.size());

    // Animation events call operations by name on the components of the animator's object.
    AnimationSystem::of(scene).setDefaultDispatcher(
        [](std::string_view operation, const platform::AnimationEventArg& arg) {
            // The lambda captures nothing from the builder or the loaded data, so it stays valid
            // after they are gone. The first component that has the operation gets the event.
            for (const auto& component : arg.object.components()) {
                const platform::TypeDesc* type = platform::Registry::instance().componentOf(*component);
                const platform::OpInfo* op = type ? platform::Registry::findOp(*type, operation) : nullptr;
                if (!op) continue;
                platform::OpArg value;
                // The event's parameter is chosen by what the operation takes, because call()
                // converts nothing but int to float. For None the value is left as constructed:
                // convertArg accepts only std::monostate there.
                switch (op->arg) {
                    case platform::ArgKind::None:
                        break;
                    case platform::ArgKind::Int:
                        value = arg.event.intParameter;
                        break;
                    case platform::ArgKind::Float:
                        value = arg.event.floatParameter;
                        break;
                    case platform::ArgKind::Bool:
                        // Bools come from the int parameter: 0 is false, and any other number,
                        // such as 2, is true.
                        value = arg.event.intParameter != 0;
                        break;
                    case platform::ArgKind::String:
                        value = arg.event.stringParameter;
                        break;
                }
                return platform::Registry::call(*op, *type, *component, value);
            }
            return false;
        });
    applyProjectSettings(out->set.project, scene);
    // Laid out for copying once, at load, rather than by the first copies of a play.
    SceneAccess::prepareTemplates(scene);
    return out;
}

}  // namespace

// The result is never null, even when the data is faulty, so callers must look at errors to learn
// whether loading went well. The roots are still inactive on return.
std::unique_ptr<LoadedData> loadData(const std::filesystem::path& dir, platform::Scene& scene,
                                     DataErrors& errors, LoadOptions options) {
    auto out = std::make_unique<LoadedData>();
    out->set = readDataFolder(dir, errors);
    return build(std::move(out), scene, errors, options);
}

std::unique_ptr<LoadedData> loadData(const std::filesystem::path& dir, DataFilesInMemory& files,
                                     platform::Scene& scene, DataErrors& errors, LoadOptions options) {
    auto out = std::make_unique<LoadedData>();
    // Differs from the folder version only in where the files come from; everything after that is
    // shared in build().
    out->set = readDataFiles(dir, files, errors);
    return build(std::move(out), scene, errors, options);
}

}  // namespace engine
