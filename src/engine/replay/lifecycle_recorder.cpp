/*
 * Turns scene lifecycle callbacks into recorded events while the recorder exists. Creation
 * remembers which template a root came from, destruction reports that name and forgets it, and
 * switching on or off records just the path. The map is keyed by address and paired with handles,
 * so lookups must go through templateOf.
 */
#include "engine/replay/lifecycle_recorder.h"

#include <nlohmann/json.hpp>

#include "engine/data/paths.h"
#include "engine/scene/runtime.h"

namespace engine {

namespace {
void record(const char* event, const platform::SceneObject& object, const std::string* templateName) {
    nlohmann::json fields{{"event", event}, {"path", objectPath(object)}};
    // A null pointer leaves the field out, while an empty name writes it as JSON null, meaning no
    // known template.
    if (templateName)
        fields["template"] = templateName->empty() ? nlohmann::json() : nlohmann::json(*templateName);
    recordEvent("lifecycle", std::move(fields));
}
}  // namespace

LifecycleRecorder::LifecycleRecorder() {
    setLifecycleObserver(this);
}

LifecycleRecorder::~LifecycleRecorder() {
    // Clears the observer only if it is still this one, so a recorder installed later stays in
    // place.
    if (lifecycleObserver() == this) setLifecycleObserver(nullptr);
}

std::string LifecycleRecorder::templateOf(const platform::SceneObject& object) const {
    const auto it = m_templates.find(&object);
    return it != m_templates.end() && it->second.first.get() == &object ? it->second.second : std::string();
}

void LifecycleRecorder::created(const platform::SceneObject& root, const platform::SceneObject* original) {
    // Drops entries whose object is gone, so they don't pile up.
    std::erase_if(m_templates, [](const auto& entry) { return !entry.second.first; });
    // A copy of a live copy comes from the same template.
    const std::string name = !original                ? std::string()
                             : original->isTemplate() ? original->name()
                                                      : templateOf(*original);
    if (!name.empty())
        m_templates[&root] = {platform::Ref<platform::SceneObject>(const_cast<platform::SceneObject*>(&root)),
                              name};
    record("created", root, &name);
}

void LifecycleRecorder::destroying(const platform::SceneObject& object) {
    // Read before the erase below, which would lose it.
    const std::string name = templateOf(object);
    record("destroyed", object, &name);
    m_templates.erase(&object);
}

void LifecycleRecorder::activeChanged(const platform::SceneObject& object, bool active) {
    record(active ? "activated" : "deactivated", object, nullptr);
}

}  // namespace engine
