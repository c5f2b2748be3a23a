// The loader's working state: scopes for paths and ids, the two passes over objects (create, then
// fill), value reading through the registry, and assets made on demand.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/data/loader.h"
#include "platform/animation.h"
#include "platform/registry.h"

namespace engine {

/// Where references of one file (or one expanded template) are resolved.
struct DataScope {
    const DataFile* file = nullptr;
    /// Template or expansion root: paths are relative to it. Null: paths start at the scene roots.
    platform::SceneObject* root = nullptr;
    /// Asset values: only templates and assets can be referred to.
    bool assetScope = false;
    /// Objects and components by id.
    struct Named {
        platform::SceneObject* object = nullptr;
        platform::Component* component = nullptr;
        std::string pointer;
    };
    std::map<std::string, Named, std::less<>> ids;
    /// Components whose fields are filled in the second pass.
    struct Pending {
        platform::Component* component = nullptr;
        const platform::TypeDesc* type = nullptr;
        const Json* fields = nullptr;
        std::string pointer;  ///< of the fields ("/.../components/N/fields")
    };
    std::vector<Pending> pending;
};

/// A field of a type or of one of its registered bases; `level` counts the steps from the type down
/// to the base that declares it.
struct FieldSlot {
    const platform::FieldInfo* field = nullptr;
    const platform::TypeDesc* owner = nullptr;
    std::size_t level = 0;
};

/// Builds one data set into one scene.
class DataBuilder {
  public:
    DataBuilder(LoadedData& data, platform::Scene& scene, DataErrors& errors);

    /// Makes the empty roots of every template (so references can point at them), then fills them.
    void buildTemplates();
    /// Builds the scene file's objects (inactive roots).
    void buildScene();
    /// Sounds, clips and controllers.
    void buildMediaAssets();
    /// Builds a typed asset entry (so assets nobody refers to are checked too).
    void checkAsset(const DataEntry& entry);
    /// Checks that needs the whole build (animation events reaching operations).
    void checkAnimationEvents();

    // Value reading (data_values.cpp).
    /// Reads a value of type `type` into `address`.
    bool readValue(DataScope& scope, const platform::TypeDesc& type, void* address, const Json& value,
                   const std::string& pointer);
    /// Reads an object of fields into a record or component; checks required fields and invariants.
    bool readFields(DataScope& scope, const platform::TypeDesc& type, void* owner, const Json& fields,
                    const std::string& pointer, bool allowMissing = false);
    /// Template roots that must carry a component type: checked once every template is built.
    void queueRootCheck(const DataScope& scope, const platform::TypeDesc& type, void* address,
                        const platform::FieldInfo& field, const std::string& pointer);
    /// Reports the queued templates whose root lacks its component.
    void checkTemplateRoots();
    /// The fields of a type and of its registered bases, base fields first (made once per type).
    const std::vector<FieldSlot>& fieldSlots(const platform::TypeDesc& type);
    /// Checks nonEmpty and invariants of an owner (after its fields were read).
    void checkRules(DataScope& scope, const platform::TypeDesc& type, void* owner,
                    const std::string& pointer);

    /// The record asset or media asset of a type and name, built on first use; null (reported) when missing.
    std::shared_ptr<const void> asset(DataScope& scope, const platform::TypeDesc& type,
                                      const std::string& name, const std::string& pointer);

    /// Reports a problem in the scope's file.
    void error(const DataScope& scope, const std::string& pointer, std::string message);

  private:
    friend struct ValueRead;  // the reader of each kind of value (values.cpp)

    /// Reads the value written in the asset `name` names ({"$asset": NAME}).
    bool readAssetValue(DataScope& scope, const platform::TypeDesc& type, void* address, const Json& name,
                        const std::string& pointer);

    // Objects (data_builder.cpp).
    platform::SceneObject* buildObject(DataScope& scope, const Json& value, const std::string& pointer,
                                       platform::SceneObject* parent, bool templateTree,
                                       platform::SceneObject* presetRoot);
    platform::SceneObject* expandTemplate(DataScope& outer, const std::string& name,
                                          const std::string& pointer, platform::SceneObject* parent,
                                          bool templateTree, platform::SceneObject* presetRoot);
    void addComponents(DataScope& scope, platform::SceneObject& object, const Json& list,
                       const std::string& pointer, bool overrideExisting);
    // The values of an object's keys, null where a key is not given.
    struct ObjectKeys {
        const Json *name = nullptr, *id = nullptr, *templateName = nullptr, *tag = nullptr, *layer = nullptr,
                   *active = nullptr, *position = nullptr, *rotation = nullptr, *scale = nullptr,
                   *components = nullptr, *children = nullptr;
    };
    ObjectKeys objectKeys(DataScope& scope, const Json& value, const std::string& pointer);
    void setObjectProperties(DataScope& scope, platform::SceneObject& object, const ObjectKeys& keys,
                             const std::string& pointer);
    void registerId(DataScope& scope, const Json* id, const std::string& pointer,
                    platform::SceneObject* object, platform::Component* component);
    void fillPending(DataScope& scope);

    // References (data_references.cpp).
    bool resolveTarget(DataScope& scope, const Json& ref, const std::string& pointer,
                       platform::SceneObject*& object, platform::Component*& component,
                       std::string& componentType);
    bool readReference(DataScope& scope, const platform::TypeDesc& type, void* address, const Json& value,
                       const std::string& pointer);
    bool readSignal(DataScope& scope, platform::Signal& signal, const Json& value,
                    const std::string& pointer);
    bool readOpArg(DataScope& scope, const platform::OpInfo& op, const Json* value,
                   const std::string& pointer, platform::OpArg& out);

    // Assets (data_assets.cpp).
    std::shared_ptr<const void> buildRecordAsset(const DataEntry& entry, const platform::TypeDesc& type);
    std::shared_ptr<const void> buildController(const DataEntry& entry);
    bool readClip(DataScope& scope, platform::AnimationClip& clip, const Json& value,
                  const std::string& pointer);
    /// A clip of the animation files, read once however many states play it; false when it has errors.
    bool readNamedClip(const DataEntry& entry, platform::AnimationClip& clip);

  public:
    LoadedData& data;
    platform::Scene& scene;
    DataErrors& errors;

  private:
    int m_objectDepth = 0;                      // objects being built, nested
    std::vector<std::string> m_expanding;       // templates being expanded (cycle check)
    std::vector<std::string> m_assetsBuilding;  // assets being built (cycle check)
    std::map<std::string, platform::SceneObject*, std::less<>> m_templateRoots;
    std::map<std::string, std::shared_ptr<const void>, std::less<>> m_builtAssets;
    std::map<std::string, bool, std::less<>> m_failedAssets;
    struct AnimatorSite {
        platform::Ref<platform::Animator> animator;
        std::string file;
        std::string pointer;
    };
    std::vector<AnimatorSite> m_animators;  // animators built, for the event check
    struct RootCheck {
        platform::Ref<platform::SceneObject> root;
        std::string component, childFlag, templateName, file, pointer;
    };
    std::vector<RootCheck> m_rootChecks;  // template roots that must carry a component type
    std::map<const platform::TypeDesc*, std::vector<FieldSlot>> m_fieldSlots;
    const std::vector<FieldSlot> m_noFields;  // of an owner that is not there
    struct ClipRead {
        bool ok = false;
        platform::AnimationClip clip;
    };
    std::map<const DataEntry*, ClipRead> m_namedClips;  // clips of the animation files, as read
};

/// What a value of `type` is written as, for messages ("a bool", "[x, y, z]", ...).
std::string expectedValueOf(const platform::TypeDesc& type);
/// The component type a reference field points at.
std::string referenceTargetName(const platform::TypeDesc& type);

/// A value as the dump shows it (references as paths, assets by name, routines as whether they run).
Json dumpValue(const platform::TypeDesc& type, const void* address, const AssetLibrary* assets);
/// Every registered field of a component or record, in registration order (base fields first).
Json dumpFields(const platform::TypeDesc& type, const void* owner, const AssetLibrary* assets);

}  // namespace engine
