// Assets made from the data: synthesized sounds, animation clips and controllers, and named data
// records (the GameData asset, the shop catalogue) built when first referred to.
#include <algorithm>

#include <fmt/format.h>

#include "engine/audio/sound_synth.h"
#include "engine/data/builder.h"
#include "engine/data/paths.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/materials.h"

namespace engine {

using platform::TypeDesc;

// Turns parsed data entries into shared assets and files what is wrong with them as errors instead
// of stopping. Sounds, materials and controllers are built up front and put in data.assets, where
// asset() later finds them for the fields that name them. Record assets are built when a field
// first refers to them, or by checkAsset, and their success or failure is remembered by name.
// Named clips are likewise read once and then copied into the states that use them. The event
// check comes last, as it needs the animators gathered while component fields were filled.
void DataBuilder::buildMediaAssets() {
    if (const DataFile* f = data.set.soundsFile; f && f->ok && f->doc.is_object()) {
        for (const auto& [name, value] : f->doc.items()) {
            const std::string at = pointerJoin("", name);
            SoundDescriptionResult r = parseSoundDescription(nlohmann::json(value), at);
            if (!r.ok()) {
                // The parser may put its own pointer in front of the message: "/beep/volume:
                // expected a number" is split into "/beep/volume" and "expected a number", with
                // colon + 2 skipping the separator. Text that does not start with a slash, or has
                // no ": ", is filed whole under the sound's own pointer.
                const auto colon = r.error.find(": ");
                if (colon != std::string::npos && r.error.compare(0, 1, "/") == 0)
                    errors.add(f->display, r.error.substr(0, colon), r.error.substr(colon + 2));
                else
                    errors.add(f->display, at, r.error);
                continue;
            }
            auto clip = std::make_shared<platform::AudioClip>(synthesizeSound(name, r.description));
            data.assets.add(typeid(platform::AudioClip), name, std::move(clip));
        }
    }
    if (const DataFile* f = data.set.materialsFile; f && f->ok && f->doc.is_object()) {
        DataScope scope;
        scope.file = f;
        scope.assetScope = true;
        for (const auto& [name, value] : f->doc.items()) {
            const std::string at = pointerJoin("", name);
            if (!value.is_object()) {
                error(scope, at,
                      "expected a material {\"color\", \"mainTexture\", \"offset\", \"scale\", "
                      "\"emission\"}, found " +
                          describeJson(value));
                continue;
            }
            // An unknown key is reported but does not touch ok, so the material is still built
            // from the keys that are known.
            checkKeys(value, {"color", "mainTexture", "offset", "scale", "emission"}, *f, at, errors,
                      "material key");
            auto material = std::make_shared<platform::Material>(name);
            // The locals start from the new material's own values, so a key that is left out keeps
            // the default.
            platform::Color color = material->color(), emission = material->emission();
            std::string texture;
            platform::Vector2 offset = material->mainTextureOffset(), scale = material->mainTextureScale();
            bool ok = true;
            // readValue stands before "&& ok" so that it runs even after an earlier key has
            // failed, and one load reports the bad values of all five keys. Written the other way
            // round, the first failure would hide the rest.
            if (value.contains("color"))
                ok = readValue(scope, platform::typeOf<platform::Color>(), &color, value["color"],
                               pointerJoin(at, "color")) &&
                     ok;
            if (value.contains("mainTexture"))
                ok = readValue(scope, platform::typeOf<std::string>(), &texture, value["mainTexture"],
                               pointerJoin(at, "mainTexture")) &&
                     ok;
            if (value.contains("offset"))
                ok = readValue(scope, platform::typeOf<platform::Vector2>(), &offset, value["offset"],
                               pointerJoin(at, "offset")) &&
                     ok;
            if (value.contains("scale"))
                ok = readValue(scope, platform::typeOf<platform::Vector2>(), &scale, value["scale"],
                               pointerJoin(at, "scale")) &&
                     ok;
            if (value.contains("emission"))
                ok = readValue(scope, platform::typeOf<platform::Color>(), &emission, value["emission"],
                               pointerJoin(at, "emission")) &&
                     ok;
            // A material with an unreadable value is not added at all, so a field that names it
            // gets an error from asset() as well.
            if (!ok) continue;
            material->setColor(color);
            material->setEmission(emission);
            material->setMainTexture(texture);
            material->setMainTextureOffset(offset);
            material->setMainTextureScale(scale);
            data.assets.add(typeid(platform::Material), name, std::move(material));
        }
    }
    for (const DataEntry& e : data.set.controllers)
        if (auto c = buildController(e))
            data.assets.add(typeid(platform::AnimatorController), e.name, std::move(c));
    // Clips nobody plays are checked as well.
    for (const DataEntry& e : data.set.clips) {
        platform::AnimationClip clip;
        // A clip that a controller has already read comes from the cache here, so its errors are
        // not filed twice. The copy itself is thrown away.
        readNamedClip(e, clip);
    }
}

bool DataBuilder::readNamedClip(const DataEntry& entry, platform::AnimationClip& clip) {
    // The cache is keyed by the entry's address, so the entries must not move while the builder is
    // in use. try_emplace reports whether the entry is new, and only then is the JSON read; later
    // calls repeat the stored clip and result.
    auto [read, added] = m_namedClips.try_emplace(&entry);
    if (added) {
        DataScope scope;
        scope.file = entry.file;
        scope.assetScope = true;
        read->second.ok = readClip(scope, read->second.clip, *entry.value, entry.pointer);
    }
    // The clip is copied out even when reading it failed, so callers must go by the returned flag.
    clip = read->second.clip;
    return read->second.ok;
}

bool DataBuilder::readClip(DataScope& scope, platform::AnimationClip& clip, const Json& value,
                           const std::string& pointer) {
    const TypeDesc& type = platform::typeOf<platform::AnimationClip>();
    if (!value.is_object()) {
        error(scope, pointer, "expected a clip object, found " + describeJson(value));
        return false;
    }
    return readFields(scope, type, &clip, value, pointer);
}

// Returns null if a part could not be read, but reads on after most failures so that one load
// shows as many errors as possible. A controller that reads well but is inconsistent is reported
// and still returned.
std::shared_ptr<const void> DataBuilder::buildController(const DataEntry& e) {
    DataScope scope;
    scope.file = e.file;
    scope.assetScope = true;
    const Json& v = *e.value;
    checkKeys(v, {"name", "parameters", "states", "defaultState", "transitions"}, *e.file, e.pointer, errors,
              "controller key");
    auto controller = std::make_shared<platform::AnimatorController>();
    controller->name = e.name;
    bool ok = true;
    if (v.contains("parameters"))
        ok = readValue(scope, platform::typeOf<std::vector<platform::AnimatorParameter>>(),
                       &controller->parameters, v["parameters"], pointerJoin(e.pointer, "parameters")) &&
             ok;
    if (v.contains("transitions"))
        ok = readValue(scope, platform::typeOf<std::vector<platform::AnimatorTransition>>(),
                       &controller->transitions, v["transitions"], pointerJoin(e.pointer, "transitions")) &&
             ok;
    if (v.contains("defaultState"))
        ok = readValue(scope, platform::typeOf<std::string>(), &controller->defaultState, v["defaultState"],
                       pointerJoin(e.pointer, "defaultState")) &&
             ok;
    const std::string statesAt = pointerJoin(e.pointer, "states");
    // contains comes first because operator[] on a const JSON object has undefined behaviour for a
    // missing key.
    if (!v.contains("states") || !v["states"].is_array() || v["states"].empty()) {
        error(scope, statesAt,
              "expected a non-empty array of states, found " +
                  (v.contains("states") ? describeJson(v["states"]) : std::string("nothing")));
        return nullptr;
    }
    const Json& states = v["states"];
    for (std::size_t i = 0; i < states.size(); ++i) {
        const Json& s = states[i];
        const std::string at = pointerJoin(statesAt, i);
        if (!s.is_object()) {
            error(scope, at, "expected a state object, found " + describeJson(s));
            // The loop goes on to check the remaining states. The skipped one shifts the positions
            // in controller->states, which does no harm because ok is now false and the controller
            // is dropped below.
            ok = false;
            continue;
        }
        checkKeys(s, {"name", "clip", "speed"}, *e.file, at, errors, "state key");
        platform::AnimatorState state;
        if (s.contains("name"))
            ok = readValue(scope, platform::typeOf<std::string>(), &state.name, s["name"],
                           pointerJoin(at, "name")) &&
                 ok;
        if (s.contains("speed"))
            ok = readValue(scope, platform::typeOf<float>(), &state.speed, s["speed"],
                           pointerJoin(at, "speed")) &&
                 ok;
        if (!s.contains("clip")) {
            error(scope, at,
                  "expected field \"clip\" of the state (a clip name or a clip object), found nothing");
            ok = false;
        } else if (s["clip"].is_string()) {
            // A string refers to a clip defined elsewhere in the data, and the state gets its own
            // copy of it. Any other value is taken as a clip written in place, so "clip": 5 ends
            // as readClip's "expected a clip object" error.
            const std::string clipName = s["clip"].get<std::string>();
            const DataEntry* clip = data.set.findClip(clipName);
            if (!clip) {
                error(scope, pointerJoin(at, "clip"),
                      fmt::format("expected a clip name, found \"{}\" (no such clip)", clipName));
                ok = false;
            } else {
                // A broken named clip fails every controller that uses it, although its own errors
                // are filed just once, at the clip.
                ok = readNamedClip(*clip, state.clip) && ok;
            }
        } else {
            ok = readClip(scope, state.clip, s["clip"], pointerJoin(at, "clip")) && ok;
        }
        controller->states.push_back(std::move(state));
    }
    if (!ok) return nullptr;
    // Consistency is checked only when all parts were read, so that a value that failed to read
    // does not cause follow-up problems here. The controller is kept in spite of the problems
    // found, so fields that name it do not add a "no such name" error.
    for (const std::string& problem : controller->validate())
        error(scope, e.pointer, fmt::format("expected a consistent controller, found: {}", problem));
    return controller;
}

std::shared_ptr<const void> DataBuilder::asset(DataScope& scope, const TypeDesc& type,
                                               const std::string& name, const std::string& pointer) {
    const std::type_info& kind = *type.assetType;
    // These three kinds are only looked up, never built here, so buildMediaAssets must have run
    // before a field that names one is read.
    if (kind == typeid(platform::AudioClip) || kind == typeid(platform::AnimatorController) ||
        kind == typeid(platform::Material)) {
        auto a = data.assets.find(kind, name);
        if (!a) {
            const char* what = kind == typeid(platform::AudioClip)  ? "a sound name from sounds.json"
                               : kind == typeid(platform::Material) ? "a material name from materials.json"
                                                                    : "an animation controller name";
            // Tells a controller that exists in the data but was dropped for its errors from a
            // name that is not there at all, so the message sends the reader to the right place.
            const bool defined =
                kind == typeid(platform::AnimatorController) && data.set.findController(name);
            error(scope, pointer,
                  fmt::format("expected {}, found \"{}\" ({})", what, name,
                              defined ? "the controller has errors" : "no such name"));
        }
        return a;
    }
    const DataEntry* entry = data.set.findAsset(name);
    if (!entry) {
        error(scope, pointer, fmt::format("expected an asset name, found \"{}\" (no such asset)", name));
        return nullptr;
    }
    const TypeDesc* record = type.assetDesc;
    if (!record || !record->registered) {
        error(scope, pointer,
              fmt::format("expected a field of a registered asset type, found unregistered {}",
                          record ? record->name : std::string("?")));
        return nullptr;
    }
    const Json* typeName = entry->value->contains("type") ? &(*entry->value)["type"] : nullptr;
    // The entry must name exactly the record type the field expects; a type derived from it is not
    // accepted. The null check comes first because an entry may have no "type", which is then
    // shown as "none".
    if (!typeName || !typeName->is_string() || typeName->get<std::string>() != record->name) {
        error(scope, pointer,
              fmt::format("expected an asset of type {}, found \"{}\" of type {}", record->name, name,
                          typeName ? typeName->dump() : std::string("none")));
        return nullptr;
    }
    return buildRecordAsset(*entry, *record);
}

void DataBuilder::checkAsset(const DataEntry& entry) {
    DataScope scope;
    scope.file = entry.file;
    scope.assetScope = true;
    const Json& v = *entry.value;
    checkKeys(v, {"name", "type", "value"}, *entry.file, entry.pointer, errors, "asset key");
    // The missing value is reported here and not in buildRecordAsset, which may have met the same
    // entry earlier through a field.
    if (!v.contains("value"))
        error(scope, pointerJoin(entry.pointer, "value"), "expected the asset's value, found nothing");
    if (!v.contains("type")) return;  // an untyped value is checked where a field reads it
    const std::string at = pointerJoin(entry.pointer, "type");
    const TypeDesc* record =
        v["type"].is_string() ? platform::Registry::instance().record(v["type"].get<std::string>()) : nullptr;
    if (!record) {
        error(scope, at, "expected a registered record type, found " + describeJson(v["type"]));
        return;
    }
    // If a field has already had this asset built, this call just gets the remembered result and
    // reports nothing new.
    buildRecordAsset(entry, *record);
}

std::shared_ptr<const void> DataBuilder::buildRecordAsset(const DataEntry& entry, const TypeDesc& record) {
    // Finished and failed assets are answered first, so an entry's fields are read at most once to
    // completion. A failed one gives null without a new error, since its errors were filed when it
    // failed.
    if (auto built = m_builtAssets.find(entry.name); built != m_builtAssets.end()) return built->second;
    if (m_failedAssets.count(entry.name)) return nullptr;
    DataScope scope;
    scope.file = entry.file;
    scope.assetScope = true;
    // The name stays in m_assetsBuilding while the asset's fields are read. If A refers to B and B
    // back to A, the list holds A and B when A is asked for again, and the loop ends here with an
    // error instead of endless recursion.
    if (std::find(m_assetsBuilding.begin(), m_assetsBuilding.end(), entry.name) != m_assetsBuilding.end()) {
        error(scope, entry.pointer,
              fmt::format("expected an asset that does not refer to itself, found \"{}\"", entry.name));
        return nullptr;
    }
    const Json& v = *entry.value;
    if (!record.make || !v.contains("value") || !v["value"].is_object()) {
        // A missing value only marks the asset as failed, without a message, because checkAsset
        // reports it.
        if (v.contains("value"))
            error(scope, pointerJoin(entry.pointer, "value"),
                  fmt::format("expected an object of {} fields, found {}", record.name,
                              describeJson(v["value"])));
        m_failedAssets[entry.name] = true;
        return nullptr;
    }
    m_assetsBuilding.push_back(entry.name);
    // The record is filled through a non-const pointer and shared as const from then on, so the
    // fields that refer to it all see one finished object.
    std::shared_ptr<void> value = record.make();
    const bool ok = readFields(scope, record, value.get(), v["value"], pointerJoin(entry.pointer, "value"));
    m_assetsBuilding.pop_back();
    if (!ok) {
        m_failedAssets[entry.name] = true;
        return nullptr;
    }
    std::shared_ptr<const void> asset = std::move(value);
    m_builtAssets[entry.name] = asset;
    // m_builtAssets serves the builder by name alone; the library entry lets the asset be found by
    // its C++ type and name, and its name by its address.
    data.assets.add(*record.cppType, entry.name, asset);
    return asset;
}

void DataBuilder::checkAnimationEvents() {
    for (const AnimatorSite& site : m_animators) {
        platform::Animator* animator = site.animator.get();
        // The animator may be gone by now or have been given no controller; then there are no
        // events to check.
        if (!animator || !animator->controller()) continue;
        platform::SceneObject* object = animator->gameObject();
        if (!object) continue;
        for (const platform::AnimatorState& state : animator->controller()->states) {
            for (const platform::AnimationEvent& event : state.clip.events) {
                bool found = false;
                // Only components of the animator's own object count, not those of its children,
                // because the dispatcher set in build() looks nowhere else. The check is for the
                // operation's name; the kind of argument is not compared.
                for (const auto& c : object->components()) {
                    const TypeDesc* t = platform::Registry::instance().componentOf(*c);
                    if (t && platform::Registry::findOp(*t, event.operation)) found = true;
                }
                if (found) continue;
                // Lists the component types that were searched, for example "Animator,
                // AudioSource", so that a misspelled operation can be told from a missing
                // component.
                std::string names;
                for (const auto& c : object->components())
                    names += (names.empty() ? "" : ", ") + std::string(c->typeName());
                errors.add(
                    site.file, site.pointer,
                    fmt::format(
                        "expected operation \"{}\" (event of state {} in controller {}) on a component of "
                        "\"{}\", found none ({})",
                        event.operation, state.name, animator->controller()->name, objectPath(*object),
                        names));
            }
        }
    }
}

}  // namespace engine
