// Registrations of the probes the design-data and input-script tests load from their fixtures.
#include "engine/data/test_probes.h"

using namespace probe;

// Ties the probe types to the names their data uses: enumerators to strings in declaration order,
// members to keys, and methods to operation names that signal bindings can call. A key spelled
// differently here no longer matches the fixtures or the field names the loader test expects in
// the dump.
HF_REGISTER_ENUM(ProbeMode, "Slow", "Fast");
HF_REGISTER_RECORD(ProbeStep, [](auto& t) {
    t.field("label", &ProbeStep::label);
    t.field("weight", &ProbeStep::weight);
});
HF_REGISTER_RECORD(ProbeSettings, [](auto& t) {
    t.field("speeds", &ProbeSettings::speeds);
    t.field("prefab", &ProbeSettings::prefab);
    // Only this list is marked nonEmpty; the steps of ProbeCounter carry no such rule.
    t.field("steps", &ProbeSettings::steps).nonEmpty();
});
HF_REGISTER_COMPONENT(ProbeCounter, [](auto& t) {
    t.field("flag", &ProbeCounter::flag);
    t.field("count", &ProbeCounter::count);
    t.field("big", &ProbeCounter::big);
    t.field("speed", &ProbeCounter::speed);
    t.field("label", &ProbeCounter::label);
    t.field("offset", &ProbeCounter::offset);
    t.field("aim", &ProbeCounter::aim);
    t.field("turn", &ProbeCounter::turn);
    t.field("tint", &ProbeCounter::tint);
    t.field("mode", &ProbeCounter::mode);
    t.field("partner", &ProbeCounter::partner);
    t.field("partnerCounter", &ProbeCounter::partnerCounter);
    t.field("prefab", &ProbeCounter::prefab);
    t.field("steps", &ProbeCounter::steps);
    t.field("triple", &ProbeCounter::triple);
    t.field("byMode", &ProbeCounter::byMode);
    t.field("onPoke", &ProbeCounter::onPoke);
    t.field("clip", &ProbeCounter::clip);
    t.field("settings", &ProbeCounter::settings);
    // Registered as state rather than as a field, yet the loader test still finds it among the
    // dumped fields. awakeBumps is not registered at all.
    t.state("bumps", &ProbeCounter::bumps);
    t.op("Bump", &ProbeCounter::Bump);
    t.op("Poke", &ProbeCounter::Poke);
    // Zero fails as well as negative values; the default speed of 1 passes.
    t.invariant("speed", "must be positive", [](const ProbeCounter& c) { return c.speed > 0; });
});
HF_REGISTER_COMPONENT(ProbeLink, [](auto& t) {
    t.field("target", &ProbeLink::target);
    t.field("gem", &ProbeLink::gem);
    t.field("self", &ProbeLink::self);
    t.field("label", &ProbeLink::label);
});
